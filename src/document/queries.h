#pragma once
// Questions the viewer and the grade-file export ask of a loaded document.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/model.h"

namespace qb6::doc {

// The value of the first text-kind variable whose name equals `name`, ASCII letters compared
// without regard to case; empty when there is none.
std::string VariableText(const Document& document, std::string_view name);

// The names of all merge fields: the parts from the last stored to the first, each in text
// order; a name that occurs several times is listed each time; fields without a name are left
// out.
std::vector<std::string> MergeFieldNames(const Document& document);

// The current text of the first merge field named `name` (without regard to case), searching
// the parts in storage order: its paragraphs' texts joined by a line feed, formatting dropped.
// Empty when there is no such field. UTF-8, and as Windows-1252 bytes.
std::string MergeFieldTextUtf8(const Document& document, std::string_view name);
std::string MergeFieldText(const Document& document, std::string_view name);

// Every field name (as FoldedName gives it) with the UTF-8 text that MergeFieldTextUtf8 gives
// for it, in one walk over the document: for asking the texts of many fields.
std::unordered_map<std::string, std::string> MergeFieldTextsUtf8(const Document& document);

// What the grade-file export needs of a document: MergeFieldNames and MergeFieldTextsUtf8.
struct MergeFields {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::string> texts;
    bool operator==(const MergeFields&) const = default;
    // MergeFieldTextUtf8 of `name`: its text by the folded name; empty when there is none.
    std::string Text(std::string_view name) const;
};
MergeFields MergeFieldsOf(const Document& document);

// A name with its ASCII and Latin-1 capitals in lower case: names that NamesEqualIgnoringCase
// finds equal have the same folded name.
std::string FoldedName(std::string_view name);

// The text of one part: one line per paragraph (cells of a table in text order), a list
// item's label and a tab before its text, tabs as tabs, field results as stored, hidden text
// included, a footnote as its mark (its own, or its number in the part) without its text.
std::string PartText(const Part& part);

// The body, or nullptr when the document has none.
const Part* FindBody(const Document& document);

// Names equal when compared without regard to case (ASCII and Latin-1 letters).
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// Names equal when ASCII letters are compared without regard to case (variable names).
bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b);

// A name with its ASCII capitals in lower case: names that AsciiEqualIgnoringCase finds equal
// have the same folded name.
std::string AsciiFoldedName(std::string_view name);

}  // namespace qb6::doc
