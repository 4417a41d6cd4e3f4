#pragma once
// The instruction text of an RTF field ({\*\fldinst ...}).

#include <string>
#include <string_view>

namespace qb6::doc {

enum class FieldKind { kOther, kMergeField, kPageNumber, kPageCount };

struct FieldInstruction {
    FieldKind kind = FieldKind::kOther;
    std::string name;     // kMergeField
    std::string command;  // kMergeField: what follows the name
};

// Characters of code 32 and below separate the words. A merge field reads "MERGEFIELD" (any
// case), then the name, in double quotes when it holds blanks, then the command text.
FieldInstruction ParseFieldInstruction(std::string_view instruction);

}  // namespace qb6::doc
