/*
 * Collects the distinct subject field parts and derives a kind, a short code and a width for each
 * when the table is written. Add only stores a part together with its folded form; WriteXml later
 * passes each part to SubjectKindOf and SubjectCode, which read the two constant tables here.
 */
#include "export/subject_table.h"

#include <algorithm>
#include <array>

#include "base/cp1252.h"
#include "base/text_token.h"

namespace qb6 {

namespace {

struct KindRow {
    std::string_view marker;
    SubjectKind kind;
};
// Searched from top to bottom and the first hit wins, so the order decides for a part that
// contains two markers.
constexpr std::array<KindRow, 4> kKinds{{
    {"Note_", {1, "", 35}},
    {"Text_", {4, "T-", 50}},
    {"Fach_", {5, "F-", 120}},
    {"Kurs_", {6, "K-", 35}},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kAbbreviations{{
    {"Arbeitsverhalten", "AV"},
    {"Sozialverhalten", "SV"},
    {"Interessen", "IN"},
    {"Lesen", "LS"},
    {"Schreiben", "SR"},
    {"RaumForm", "RF"},
    {"Messen", "ME"},
    {"Zahlen", "ZA"},
    {"Fremdsprachenarbeit", "FSA"},
    {"Mitarbeit/Verhalten", "MW"},
    {"Lernbereiche", "LB"},
    {"Beurteilung", "BU"},
    {"Bemerkungen", "BM"},
}};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement containing `from` could not
    // loop forever. `from` must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
    // Counts decoded characters and cuts at a byte position between two of them, so an umlaut is
    // not split.
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n)
        DecodeUtf8(text, pos);
    return text.substr(0, pos);
}

// Lower case for the letters of Windows-1252 (ASCII, Latin-1 and the four pairs above 0xFF).
char32_t FoldLetter(char32_t c) {
    // In both ranges the small letter lies 0x20 higher, as 0xC4 (Ä) to 0xE4 (ä). 0xD7 is the
    // multiplication sign and has no small form.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    switch (c) {
        case 0x160:
            return 0x161;  // Š
        case 0x152:
            return 0x153;  // Œ
        case 0x17D:
            return 0x17E;  // Ž
        case 0x178:
            return 0xFF;  // Ÿ
        default:
            return c;
    }
}

std::string Fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        // Field parts are mostly ASCII, which folds byte by byte.
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            out += static_cast<char>(FoldLetter(byte));
            ++pos;
        } else {
            AppendUtf8(out, FoldLetter(DecodeUtf8(text, pos)));
        }
    }
    return out;
}

}  // namespace

SubjectKind SubjectKindOf(std::string_view field_part) {
    for (const auto& row : kKinds) {
        if (field_part.find(row.marker) != std::string_view::npos) return row.kind;
    }
    // No marker found: kind 0, no prefix, width 0.
    return {};
}

// Abbreviates before cutting, or long words would no longer be recognised:
// "Fach_Fremdsprachenarbeit" becomes "F-Fremdsprachenarbeit", then "F-FSA". A word not in the
// table is just cut, so "Text_Deutsch" gives "T-Deut". The prefix counts towards the six
// characters.
std::string SubjectCode(std::string_view field_part) {
    std::string code =
        std::string(SubjectKindOf(field_part).prefix) + TextToken(field_part, '_', 2);
    for (const auto& [word, abbreviation] : kAbbreviations)
        ReplaceAll(code, word, abbreviation);
    return FirstCharacters(code, 6);
}

// parts_ and folded_ grow together, one entry each per part. The folded form is only compared; the
// spelling met first is the one written, so "note_deutsch" after "Note_Deutsch" adds nothing.
void SubjectTable::Add(std::string_view field_part) {
    std::string folded = Fold(field_part);
    if (std::find(folded_.begin(), folded_.end(), folded) != folded_.end()) return;
    parts_.emplace_back(field_part);
    folded_.push_back(std::move(folded));
}

void SubjectTable::WriteXml(XmlWriter& xml) const {
    xml.Open("Z-Tabelle");
    for (const auto& part : parts_) {
        SubjectKind kind = SubjectKindOf(part);
        xml.Open("S")
            .Attribute("F", part)
            .Attribute("KZ", SubjectCode(part))
            .Attribute("A", std::to_string(kind.kind))
            .Attribute("PX", std::to_string(kind.width))
            .Close();
    }
    xml.Close();
}

}  // namespace qb6
