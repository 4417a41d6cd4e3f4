/*
 * Builds numbered character formats from header tags and looks them up for the text. Read keeps
 * font names by number and turns other numbered tags into a CharFormat; Get returns the stored
 * entry or the default. A format copies its font's name while it is read, so a font tag has to
 * come before the formats that refer to its number.
 */
#include "document/tag_form_formats.h"

#include <initializer_list>
#include <string_view>

#include "document/markup_text.h"
#include "document/object_description.h"

namespace qb6::doc {
namespace {

// The order of `names` sets the priority, not the order in the tag. The first name present wins
// even if its value turns out unreadable; the next one is not tried.
const MarkupAttribute* FindAny(const MarkupScanner& tag, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const MarkupAttribute* attribute = tag.Find(name)) return attribute;
    }
    return nullptr;
}

bool IsOn(const MarkupAttribute* attribute) {
    if (!attribute) return false;
    return attribute->value.empty() || attribute->value == "1" ||
           EqualsIgnoringAsciiCase(attribute->value, "true");
}

// "#RRGGBB".
bool ParseColor(std::string_view text, Color& color) {
    // With the length fixed at 7, the index below runs from 1 to 6 and stays inside the text.
    if (text.size() != 7 || text[0] != '#') return false;
    uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = text[1 + 2 * i + j];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return false;
            }
            // Two hex digits make one byte: "1A" gives 1 * 16 + 10 = 26.
            value = value * 16 + digit;
        }
        parts[i] = static_cast<uint8_t>(value);
    }
    color = {parts[0], parts[1], parts[2]};
    return true;
}

// Points as "11", "10.5" or "10,5", into half points; sizes outside 1..1638 pt are ignored.
bool ParseSize(std::string_view text, int32_t& half_points) {
    int32_t whole = 0;
    size_t pos = 0;
    size_t digits = 0;
    // Stopping after five digits keeps `whole` far from overflow; a longer number leaves digits
    // unread and fails the end test below.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 5; ++pos, ++digits)
        whole = whole * 10 + (text[pos] - '0');
    if (digits == 0) return false;
    int32_t half = 0;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Only the first decimal counts, cut down to a half point: "10,5" gives 21 half
            // points, "10.25" gives 20.
            half = text[pos] >= '5' ? 1 : 0;
            ++pos;
        }
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
    }
    // Any leftover character, such as a unit, rejects the size. `half_points` is written only on
    // success, so the caller's default survives.
    if (pos != text.size() || whole < 1 || whole > 1638) return false;
    half_points = whole * 2 + half;
    return true;
}

// Compares whole words between separators, so "bold" is found in "fsBold,fsItalic" but not in
// "semibold".
bool HasWord(std::string_view text, std::string_view word) {
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',' || text[pos] == ';' ||
                                     text[pos] == '+' || text[pos] == '|'))
            ++pos;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != ';' &&
               text[end] != '+' && text[end] != '|')
            ++end;
        std::string_view piece = text.substr(pos, end - pos);
        if (piece.starts_with("fs")) piece.remove_prefix(2);  // Delphi's fsBold and its kin
        if (!piece.empty() && EqualsIgnoringAsciiCase(piece, word)) return true;
        pos = end;
    }
    return false;
}

}  // namespace

void TagFormFormats::Read(const MarkupScanner& tag) {
    const MarkupAttribute* nr = tag.Find("nr");
    int32_t number = 0;
    if (!nr || !ParseTagNumber(nr->value, number)) return;

    if (EqualsIgnoringAsciiCase(tag.Name(), "font")) {
        if (const MarkupAttribute* name = tag.Find("name")) {
            fonts_[number] = DecodeAttributeValue(name->value);
        }
        return;
    }

    CharFormat format;
    if (const MarkupAttribute* font = FindAny(tag, {"font", "fontname", "face"})) {
        int32_t font_number = 0;
        if (ParseTagNumber(font->value, font_number)) {
            // An unknown font number leaves the default font; a value that is not a number is
            // taken as the font's name.
            auto found = fonts_.find(font_number);
            if (found != fonts_.end()) format.font = found->second;
        } else {
            format.font = DecodeAttributeValue(font->value);
        }
    }
    if (const MarkupAttribute* size = FindAny(tag, {"size", "fontsize"})) {
        ParseSize(size->value, format.size_half_points);
    }
    std::string_view style;
    if (const MarkupAttribute* words = FindAny(tag, {"style", "fontstyle"})) style = words->value;
    // Flag and style word are joined by "or": b="0" does not cancel a "bold" in the style.
    format.bold = IsOn(FindAny(tag, {"b", "bold"})) || HasWord(style, "bold");
    format.italic = IsOn(FindAny(tag, {"i", "italic"})) || HasWord(style, "italic");
    format.strike = IsOn(FindAny(tag, {"s", "strikeout"})) || HasWord(style, "strikeout");
    if (IsOn(FindAny(tag, {"u", "underline"})) || HasWord(style, "underline")) {
        format.underline = Underline::kSingle;
    }
    Color color;
    if (const MarkupAttribute* value = FindAny(tag, {"color", "textcolor"})) {
        if (ParseColor(value->value, color)) format.color = color;
    }
    if (const MarkupAttribute* value = FindAny(tag, {"bgcolor", "highlight"})) {
        if (ParseColor(value->value, color)) format.highlight = color;
    }
    // A later entry with the same number replaces the earlier one whole; nothing is merged.
    formats_[number] = std::move(format);
}

// The reference points into this object, and a later Read of the same number changes what it
// shows.
const CharFormat& TagFormFormats::Get(int32_t number) const {
    auto found = formats_.find(number);
    return found == formats_.end() ? default_format_ : found->second;
}

}  // namespace qb6::doc
