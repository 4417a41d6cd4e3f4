#pragma once
// Reader of the tag form (text beginning "<!WPTools_Format") into the document model.

#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// Throws DocumentError when the text cannot be read.
Document ReadTagForm(std::string_view stored);

}  // namespace qb6::doc
