#pragma once
// The merge fields of an RTF document without building the document. The grade-file export
// needs only each field's name and text, and building the whole model costs several times as
// much as reading the text. The scan follows the reader's rules for everything that decides a
// field's name, its text and the order of the fields, and the reader's limits from below. Where a
// document uses what the scan does not follow (code pages other than Windows-1252, frames,
// shapes, footnotes, a field inside a field, a header opened inside a field) or could come near a
// limit, it gives no answer and the document is to be read whole.

#include <optional>
#include <string_view>

#include "document/queries.h"

namespace qb6::doc {

// What MergeFieldsOf(ReadRtf(rtf)) gives, when the scan is sure of it; nothing otherwise, also
// for every text that ReadRtf refuses.
std::optional<MergeFields> ScanRtfMergeFields(std::string_view rtf);

}  // namespace qb6::doc
