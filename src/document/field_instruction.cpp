/*
 * Reads a field instruction word by word: the first word picks the kind, and a merge field's name
 * and command are cut from what follows. SkipBlanks moves the position between words, so each step
 * starts on a word or at the end. Unknown or empty instructions keep kOther, and only merge fields
 * fill the strings.
 */
#include "document/field_instruction.h"

namespace qb6::doc {
namespace {

bool IsBlank(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // blanks.
    return static_cast<unsigned char>(c) <= 32;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

bool EqualsUpper(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace

FieldInstruction ParseFieldInstruction(std::string_view text) {
    FieldInstruction result;
    size_t pos = 0;
    SkipBlanks(text, pos);
    size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos]))
        ++pos;
    std::string_view word = text.substr(start, pos - start);
    if (EqualsUpper(word, "PAGE")) {
        result.kind = FieldKind::kPageNumber;
    } else if (EqualsUpper(word, "NUMPAGES") || EqualsUpper(word, "SECTIONPAGES")) {
        result.kind = FieldKind::kPageCount;
    } else if (EqualsUpper(word, "MERGEFIELD")) {
        result.kind = FieldKind::kMergeField;
        SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == '"') {
            size_t close = text.find('"', pos + 1);
            // With no closing quote the name runs to the end of the text and the command stays
            // empty.
            if (close == std::string_view::npos) close = text.size();
            result.name = text.substr(pos + 1, close - pos - 1);
            pos = close < text.size() ? close + 1 : close;
        } else {
            start = pos;
            while (pos < text.size() && !IsBlank(text[pos]))
                ++pos;
            result.name = text.substr(start, pos - start);
        }
        SkipBlanks(text, pos);
        result.command = text.substr(pos);
    }
    return result;
}

}  // namespace qb6::doc
