/*
 * Turns the attributes and style declarations of a tag into paragraph, cell and padding formats
 * measured in twips. The Markup functions fetch attributes from the scanner, StyleValue cuts
 * single declarations out of a style, and ParseAlignment and ParseLength read the words and
 * numbers. A value that cannot be read yields nothing and leaves the earlier setting in place,
 * which is why the style is applied after the plain attribute: it wins only where it is readable.
 * No state is kept between calls.
 */
#include "document/markup_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "document/markup_scanner.h"

namespace qb6::doc {
namespace {

constexpr Twips kTwipsPerPixel = 15;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number with an optional fraction at the start of `text`; moves past it.
std::optional<double> TakeNumber(std::string_view& text) {
    size_t pos = 0;
    double value = 0;
    // Tells "0" from a text without any digit, such as "." or "px", where the value would be 0 as
    // well.
    bool digits = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        digits = true;
    }
    // Digits may be missing on one side of the point: ".5" and "5." are both numbers. For "12.5"
    // the loop adds 5 * 0.1 to 12.
    if (pos < text.size() && text[pos] == '.') {
        double scale = 0.1;
        for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            value += (text[pos] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    // On failure `text` has not been moved. A sign is not a digit, so "-3" ends here too and
    // negative lengths never arise.
    if (!digits) return std::nullopt;
    text.remove_prefix(pos);
    return value;
}

}  // namespace

ParagraphFormat MarkupParagraphFormat(const MarkupScanner& tag) {
    ParagraphFormat format = MarkupParagraphFormat();
    // value_or puts the present alignment back when the word is unknown, so a misspelt one changes
    // nothing.
    if (const MarkupAttribute* align = tag.Find("align"))
        format.alignment = ParseAlignment(align->value).value_or(format.alignment);
    if (const MarkupAttribute* style = tag.Find("style"))
        if (std::optional<std::string_view> value = StyleValue(style->value, "text-align"))
            format.alignment = ParseAlignment(*value).value_or(format.alignment);
    return format;
}

CellFormat MarkupCellFormat(const MarkupScanner& tag, Twips unit) {
    CellFormat format;
    // The attribute goes first and the style second, as each successful call of ApplyCellWidth
    // replaces the width set before.
    if (const MarkupAttribute* width = tag.Find("width"))
        ApplyCellWidth(width->value, unit, format);
    if (const MarkupAttribute* style = tag.Find("style")) {
        if (std::optional<std::string_view> width = StyleValue(style->value, "width"))
            ApplyCellWidth(*width, unit, format);
        ApplyPaddingStyle(style->value, unit, format.padding);
    }
    if (const MarkupAttribute* border = tag.Find("border")) {
        // The length serves only as a test for more than 0; it does not set the thickness of the
        // line, so "1" and "5" give the same border.
        if (std::optional<Twips> width = ParseLength(border->value, 1); width && *width > 0) {
            const Border line{BorderStyle::kSingle, 0, 0, std::nullopt};
            format.borders = {line, line, line, line};
        }
    }
    return format;
}

// A missing or unreadable attribute leaves all four sides without a value, which is not the same
// as a padding of 0.
Padding MarkupTablePadding(const MarkupScanner& tag, Twips unit) {
    const MarkupAttribute* attribute = tag.Find("cellpadding");
    std::optional<Twips> padding = attribute ? ParseLength(attribute->value, unit) : std::nullopt;
    return {padding, padding, padding, padding};
}

std::optional<Alignment> ParseAlignment(std::string_view word) {
    word = Trim(word);
    if (EqualsIgnoringAsciiCase(word, "left")) return Alignment::kLeft;
    if (EqualsIgnoringAsciiCase(word, "center")) return Alignment::kCenter;
    if (EqualsIgnoringAsciiCase(word, "right")) return Alignment::kRight;
    if (EqualsIgnoringAsciiCase(word, "justify")) return Alignment::kJustify;
    return std::nullopt;
}

std::optional<Twips> ParseLength(std::string_view text, Twips unit) {
    text = Trim(text);
    std::optional<double> number = TakeNumber(text);
    if (!number) return std::nullopt;
    // The empty name matches a bare number and gives it the caller's unit. The other factors are
    // twips per unit, from 1440 twips to the inch and 2.54 cm to the inch.
    const std::array<std::pair<std::string_view, double>, 6> kUnits = {{
        {"", static_cast<double>(unit)},
        {"px", kTwipsPerPixel},
        {"pt", 20},
        {"in", 1440},
        {"cm", 1440 / 2.54},
        {"mm", 144 / 2.54},
    }};
    for (const auto& [name, twips] : kUnits) {
        // All that follows the number must be the unit, so "12 px" is read while "12em" or "20%"
        // matches no entry and yields nothing.
        if (!EqualsIgnoringAsciiCase(Trim(text), name)) continue;
        // Adding 0.5 before the cast rounds to the nearest twip: "1.5cm" is 850.39 twips and
        // becomes 850. The cap comes before the cast because converting a double beyond the range
        // of the target type is undefined.
        double value = *number * twips + 0.5;
        return static_cast<Twips>(std::min<double>(value, std::numeric_limits<Twips>::max()));
    }
    return std::nullopt;
}

// The result is a view into `style` and lives no longer than that text. A declaration with nothing
// after its colon gives an empty view, not nullopt.
std::optional<std::string_view> StyleValue(std::string_view style, std::string_view property) {
    std::optional<std::string_view> found;
    while (!style.empty()) {
        size_t end = style.find(';');
        std::string_view declaration = style.substr(0, end);
        // The last declaration may lack its ";": find then returns npos and the whole rest is
        // consumed, which ends the loop.
        style.remove_prefix(end == std::string_view::npos ? style.size() : end + 1);
        size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        // The whole name is compared, so "padding" does not match "padding-left". Only the first
        // colon separates; later ones belong to the value.
        if (EqualsIgnoringAsciiCase(Trim(declaration.substr(0, colon)), property))
            found = Trim(declaration.substr(colon + 1));
    }
    return found;
}

// A width is either a percentage or a length: setting one clears the other. Zero or unreadable
// values leave the cell as it was.
void ApplyCellWidth(std::string_view value, Twips unit, CellFormat& cell) {
    value = Trim(value);
    if (value.ends_with('%')) {
        value.remove_suffix(1);
        std::optional<double> percent = TakeNumber(value);
        if (percent && Trim(value).empty() && *percent > 0) {
            // Capped at 100 and rounded: "33.5%" becomes 34 and "250%" becomes 100.
            cell.preferred_width_percent = static_cast<int32_t>(std::min(*percent, 100.0) + 0.5);
            cell.preferred_width = 0;
        }
        return;
    }
    if (std::optional<Twips> twips = ParseLength(value, unit); twips && *twips > 0) {
        cell.preferred_width = *twips;
        cell.preferred_width_percent = 0;
    }
}

void ApplyPaddingStyle(std::string_view style, Twips unit, Padding& padding) {
    if (std::optional<std::string_view> all = StyleValue(style, "padding")) {
        std::array<Twips, 4> values{};
        size_t count = 0;
        std::string_view rest = *all;
        // Takes at most four blank-separated lengths; anything after the fourth is ignored.
        while (count < values.size()) {
            rest = Trim(rest);
            size_t end = 0;
            while (end < rest.size() && !IsBlank(rest[end]))
                ++end;
            if (end == 0) break;
            std::optional<Twips> length = ParseLength(rest.substr(0, end), unit);
            if (!length) return;  // a declaration that cannot be read counts as not made
            values[count++] = *length;
            rest.remove_prefix(end);
        }
        if (count > 0) {
            // CSS order: top, right, bottom, left; missing ones repeat their opposite side.
            Twips top = values[0];
            // With kHtmlUnit, "2px 4px" gives top 30 and right 60; bottom repeats top and left
            // repeats right. Left must be derived after right, since it falls back to it.
            Twips right = count > 1 ? values[1] : top;
            Twips bottom = count > 2 ? values[2] : top;
            Twips left = count > 3 ? values[3] : right;
            // Padding lists its sides from the left, unlike the CSS order of `values`.
            padding = {left, top, right, bottom};
        }
    }
    // The single sides come after the shorthand and override it, wherever they stand in the style.
    // An unreadable one keeps the side's present value.
    const std::pair<std::string_view, std::optional<Twips> Padding::*> sides[] = {
        {"padding-left", &Padding::left},
        {"padding-top", &Padding::top},
        {"padding-right", &Padding::right},
        {"padding-bottom", &Padding::bottom},
    };
    for (const auto& [property, side] : sides)
        if (std::optional<std::string_view> value = StyleValue(style, property))
            if (std::optional<Twips> length = ParseLength(*value, unit)) padding.*side = *length;
}

}  // namespace qb6::doc
