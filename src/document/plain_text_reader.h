#pragma once
// Readers of plain text: single-byte Windows-1252 and UTF-16 little-endian. Such documents have
// no variables and no merge fields.

#include <string_view>

#include "document/model.h"

namespace qb6::doc {

Document ReadPlainText(std::string_view stored);

// `text` is the UTF-16 little-endian text after the FF FE byte-order mark.
Document ReadUtf16Text(std::string_view text);

}  // namespace qb6::doc
