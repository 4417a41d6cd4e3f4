#pragma once
// Layout attributes shared by the HTML and tag-form readers: alignment words, lengths, the
// declarations of a "style" attribute, cell widths and paddings.
//
// A length may name its unit ("12px", "12pt", "1cm", "5mm", "0.5in"; a pixel is 15 twips, as
// on a screen of 96 pixels per inch). A bare number counts in the form's own unit: pixels in
// HTML (kHtmlUnit), twips in the tag form (kTagFormUnit), where the writer gives cell widths
// that add up to the text width in twips.

#include <optional>
#include <string_view>

#include "document/markup_scanner.h"
#include "document/model.h"

namespace qb6::doc {

inline constexpr Twips kHtmlUnit = 15;
inline constexpr Twips kTagFormUnit = 1;

// Paragraphs of the viewer's own forms avoid widows and orphans.
inline ParagraphFormat MarkupParagraphFormat() {
    ParagraphFormat format;
    format.widow_control = true;
    return format;
}

// The format of a paragraph tag the scanner stands on: MarkupParagraphFormat() with the
// alignment of its "align" attribute or its style's "text-align".
ParagraphFormat MarkupParagraphFormat(const MarkupScanner& tag);

// The format of a cell tag: its "width" attribute or style width as the preferred width, its
// style's padding, and with "border" above 0 a thin single line on every side. The right
// boundary stays 0: the layout gives the cells their widths.
CellFormat MarkupCellFormat(const MarkupScanner& tag, Twips unit);

// A table tag's "cellpadding" on every side of its cells.
Padding MarkupTablePadding(const MarkupScanner& tag, Twips unit);

// "left", "center", "right", "justify" (ASCII letters without regard to case).
std::optional<Alignment> ParseAlignment(std::string_view word);

// A non-negative length as above; nothing for anything else.
std::optional<Twips> ParseLength(std::string_view text, Twips unit);

// The value of `property` in declarations such as "width: 20%; padding: 2px 4px", blanks
// around it removed; the last one wins. Nothing when it is not declared.
std::optional<std::string_view> StyleValue(std::string_view style, std::string_view property);

// A width as a length or "N%" into the cell's preferred width.
void ApplyCellWidth(std::string_view value, Twips unit, CellFormat& cell);

// "padding" (one to four lengths, in CSS order) and "padding-left" and the like.
void ApplyPaddingStyle(std::string_view style, Twips unit, Padding& padding);

}  // namespace qb6::doc
