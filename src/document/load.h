#pragma once
// Reading a stored report document of any form into the model.

#include <string_view>

#include "document/model.h"
#include "document/queries.h"

namespace qb6::doc {

// Detects the form (document/stored_form.h) and runs its reader. Throws DocumentError when the
// text cannot be read.
Document LoadDocument(std::string_view stored);

// MergeFieldsOf(LoadDocument(stored)), from a scan of the text where that is sure of the
// answer (most RTF text), else from the whole document. Throws as LoadDocument does.
MergeFields LoadMergeFields(std::string_view stored);

}  // namespace qb6::doc
