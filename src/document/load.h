#pragma once
// Reading a stored report document of any form into the model.

#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// Detects the form (document/stored_form.h) and runs its reader. Throws DocumentError when the
// text cannot be read.
Document LoadDocument(std::string_view stored);

}  // namespace qb6::doc
