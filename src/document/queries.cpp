/*
 * Answers lookups on a finished document without changing it: text variables, merge fields and
 * their texts, the plain text of a part, and the body. Names are compared in two ways: variables
 * fold ASCII letters only, while field names also fold Latin-1 capitals. FoldedName produces the
 * map key that matches NamesEqualIgnoringCase, so a search through the fields and a lookup in the
 * map must keep using the same folding.
 */
#include "document/queries.h"

#include "base/cp1252.h"
#include "document/field_text.h"
#include "document/paragraph_walk.h"

namespace qb6::doc {
namespace {

// Capitals lie 32 below their small letters in both ranges, as with U+00C4 and U+00E4. U+00D7 is
// the multiplication sign and has no small form. Letters outside these ranges stay as they are.
char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1 capitals
    return c;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

// Compares code point by code point, with DecodeUtf8 advancing each index. Both names must be used
// up together, so "Ort" and "Ort1" differ.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCase(DecodeUtf8(a, i)) != FoldCase(DecodeUtf8(b, j))) return false;
    return i == a.size() && j == b.size();
}

// Bytes outside ASCII must match exactly: "Ä" and "ä" are different here, unlike in
// NamesEqualIgnoringCase.
bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string AsciiFoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = AsciiLower(c);
    return folded;
}

// The first matching text variable wins. A missing variable and one with an empty value look the
// same to the caller.
std::string VariableText(const Document& document, std::string_view name) {
    for (const Variable& variable : document.variables)
        if (variable.kind == VariableKind::kText && AsciiEqualIgnoringCase(variable.name, name))
            return variable.value;
    return {};
}

// Parts are taken from last to first, but the fields inside a part in text order, including those
// in floating objects. Repeated names are kept, and fields without a name are left out.
std::vector<std::string> MergeFieldNames(const Document& document) {
    std::vector<std::string> names;
    for (auto part = document.parts.rbegin(); part != document.parts.rend(); ++part) {
        ForEachParagraph(
            part->blocks,
            [&](const auto&, size_t, const Paragraph& paragraph) {
                for (const Inline& item : paragraph.inlines)
                    if (item.kind == InlineKind::kFieldStart && !item.field.name.empty())
                        names.push_back(item.field.name);
            },
            FloatTexts::kVisited);
    }
    return names;
}

// Searches the parts from first to last, so with several fields of the same name the first one
// decides. No match gives an empty text.
std::string MergeFieldTextUtf8(const Document& document, std::string_view name) {
    for (const Part& part : document.parts) {
        std::vector<const Paragraph*> paragraphs = ParagraphsOf(part);
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            const std::vector<Inline>& inlines = paragraphs[p]->inlines;
            for (size_t i = 0; i < inlines.size(); ++i)
                if (inlines[i].kind == InlineKind::kFieldStart &&
                    NamesEqualIgnoringCase(inlines[i].field.name, name))
                    return FieldText(paragraphs, {p, i});
        }
    }
    return {};
}

std::unordered_map<std::string, std::string> MergeFieldTextsUtf8(const Document& document) {
    std::unordered_map<std::string, std::string> texts;
    for (const Part& part : document.parts) {
        std::vector<const Paragraph*> paragraphs = ParagraphsOf(part);
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            const std::vector<Inline>& inlines = paragraphs[p]->inlines;
            for (size_t i = 0; i < inlines.size(); ++i) {
                if (inlines[i].kind != InlineKind::kFieldStart) continue;
                // try_emplace keeps an existing entry, so the first field wins as in
                // MergeFieldTextUtf8, and FieldText runs just once per name: "Ort" and a later
                // "ORT" share the key "ort" with the text of "Ort".
                auto [text, added] = texts.try_emplace(FoldedName(inlines[i].field.name));
                if (added) text->second = FieldText(paragraphs, {p, i});
            }
        }
    }
    return texts;
}

std::string MergeFields::Text(std::string_view name) const {
    const auto text = texts.find(FoldedName(name));
    return text == texts.end() ? std::string() : text->second;
}

// The names keep their spelling and repeats, while the texts have one entry per folded name;
// MergeFields::Text folds its argument to bridge the two.
MergeFields MergeFieldsOf(const Document& document) {
    return {MergeFieldNames(document), MergeFieldTextsUtf8(document)};
}

std::string FoldedName(std::string_view name) {
    // Field names are mostly ASCII: copied whole and folded in place, the rest byte by byte.
    size_t ascii = 0;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80)
        ++ascii;
    std::string folded;
    folded.reserve(name.size());
    folded.assign(name.data(), ascii);
    for (char& c : folded)
        c = AsciiLower(c);
    // The loop header does not advance `i`; each branch does, DecodeUtf8 by a whole sequence.
    // "STRAßE" has "STRA" folded above, then "ß" kept and "E" folded here, giving "straße".
    for (size_t i = ascii; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80)
            folded += AsciiLower(name[i++]);
        else
            AppendUtf8(folded, FoldCase(DecodeUtf8(name, i)));
    }
    return folded;
}

// Only the result is converted; `name` is still compared as UTF-8.
std::string MergeFieldText(const Document& document, std::string_view name) {
    return Utf8ToCp1252(MergeFieldTextUtf8(document, name));
}

std::string PartText(const Part& part) {
    std::string out;
    int32_t notes = 0;
    ForEachParagraph(
        part.blocks,
        [&](const auto&, size_t, const Paragraph& paragraph) {
            if (!paragraph.format.list_text.empty()) {
                out += paragraph.format.list_text;
            }
            for (const Inline& item : paragraph.inlines) {
                // The counter runs through the whole part and advances only for footnotes without
                // a text of their own: an empty one, "*" and another empty one give "1", "*" and
                // "2".
                if (item.kind == InlineKind::kFootnote)
                    out += item.text.empty() ? std::to_string(++notes) : item.text;
                else
                    AppendFieldCharacters(out, item);
            }
            out += '\n';
        },
        FloatTexts::kVisited);
    return out;
}

// Gives the first body part or null. The pointer refers into `document` and is valid only as long
// as its parts stay in place.
const Part* FindBody(const Document& document) {
    for (const Part& part : document.parts)
        if (part.kind == PartKind::kBody) return &part;
    return nullptr;
}

}  // namespace qb6::doc
