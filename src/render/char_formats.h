#pragma once
// Character formats of the document as Qt text formats for the page layout. Fonts are sized in
// pixels of one twip each, so that every length the layout measures is in twips whatever the
// resolution of the screen, and formats repeat run after run: each distinct one is converted
// once.

#include <QFont>
#include <QTextCharFormat>
#include <string>
#include <unordered_map>

#include "document/model.h"

namespace qb6::render {

// Vertical extent of a font's line in twips: above and below the baseline.
struct FontExtent {
    double ascent = 0;
    double descent = 0;
};

class CharFormats {
  public:
    explicit CharFormats(const doc::CharFormat& default_format);

    // The Qt format of `format`: font, size, emphasis, lines, colours, letter spacing.
    QTextCharFormat Of(const doc::CharFormat& format);
    // The extent of a line of text in `format` (superscript and subscript shift included).
    FontExtent ExtentOf(const doc::CharFormat& format);
    // The Qt format of the lower-case letters of `format` in small capitals: capitals of a
    // smaller size.
    QTextCharFormat SmallLettersOf(const doc::CharFormat& format);

  private:
    struct Converted {
        QTextCharFormat format;
        QTextCharFormat small_letters;  // with small capitals
        QFont font;
        FontExtent extent;
    };
    const Converted& Entry(const doc::CharFormat& format);
    Converted Convert(const doc::CharFormat& format) const;

    std::string default_font_;
    doc::FontFamily default_family_;
    // Shared by every layout of the thread: each report of a class uses the same few formats,
    // and finding a font is costly. Bounded: past kMostCachedFormats it starts afresh.
    static constexpr size_t kMostCachedFormats = 4096;
    static std::unordered_map<std::string, Converted>& Cache();
};

// Small capitals stand for lower-case letters at this share of the font's size, as
// LibreOffice draws them.
inline constexpr double kSmallCapitalsScale = 0.8;

// The capital a letter is shown as in capitals: one character for one, so that shown places
// stay those of the text (ß: ẞ).
QChar CapitalOf(QChar letter);

// The Qt line style of an underline.
QTextCharFormat::UnderlineStyle UnderlineStyleOf(doc::Underline underline);

// Twips per font pixel: 1. A font of `half_points` half points is 10 × half_points twips tall.
int FontPixelSize(int size_half_points);

}  // namespace qb6::render
