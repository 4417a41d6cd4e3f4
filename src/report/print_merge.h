#pragma once
// The merge pass that prepares a report document for printing: the merge rules applied to the
// document's fields.

#include "document/merge_pass.h"
#include "report/merge_rules.h"

namespace qb6 {

// The callback for doc::RunMergePass that applies MergeReplacement. The rules work on the
// tables' Windows-1252 text while the document holds UTF-8, so names and texts are converted
// on the way in and replacements on the way out.
doc::MergeCallback PrintMergeCallback(const MergeSettings& settings = {});

}  // namespace qb6
