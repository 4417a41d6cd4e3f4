#pragma once
// Reader of the Rich Text Format into the document model.

#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// Group nesting deeper than this is refused.
inline constexpr int kMaxRtfGroupDepth = 512;

// Reads an RTF text (bytes from "{\rtf" on). Throws DocumentError when it cannot be read:
// not RTF, nesting past kMaxRtfGroupDepth, \binN or picture data past the end of the text.
Document ReadRtf(std::string_view rtf);

}  // namespace qb6::doc
