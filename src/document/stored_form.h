#pragma once
// The form of a stored report document, told by its first bytes.

#include <string_view>

namespace qb6::doc {

enum class StoredForm { kUtf16, kRtf, kTagForm, kHtml, kPlainText };

// How many leading bytes decide the form.
inline constexpr size_t kFormProbeLength = 500;

// Looks at the first kFormProbeLength bytes: FF FE starts UTF-16 little-endian text; "{\rtf"
// at the start is RTF; "<!WPTools_Format" anywhere is the tag form; then the HTML test; else
// plain single-byte text.
StoredForm DetectStoredForm(std::string_view stored);

// "utf16", "rtf", "wptools", "html", "text".
const char* StoredFormName(StoredForm form);

}  // namespace qb6::doc
