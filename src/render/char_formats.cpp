/*
 * Turns document character formats into Qt text formats, together with the room they need above
 * and below the baseline. Of and ExtentOf both go through Entry, which builds a key, looks it up
 * in a cache and runs Convert only on a miss. The cache belongs to the thread and outlives any one
 * CharFormats object, so the key also carries the default font. One font pixel stands for one
 * twip, the unit of the layout's widths.
 */
#include "render/char_formats.h"

#include <QColor>
#include <QFontMetricsF>
#include <algorithm>

#include "render/font_line_metrics.h"
#include "render/fonts.h"

namespace qb6::render {

namespace {

// Qt draws superscript and subscript at two thirds of the size, raised by half or lowered by a
// sixth of the smaller font's height: the room they take above and below the line.
constexpr double kSuperscriptRise = 1.0 / 3.0;
constexpr double kSubscriptDrop = 1.0 / 9.0;

// Formats are told apart by the font they are shown in, not by the name the document gives
// it: a document naming thousands of missing fonts has only a few shown ones.
std::string KeyOf(const doc::CharFormat& f, const QString& shown_family) {
    // A property that Convert reads must also go into this key, or two formats that differ only
    // there would share one cached result.
    std::string key = shown_family.toStdString();
    key += '\x1f';
    key += f.font_family == doc::FontFamily::kTechnical ? 'T' : '-';
    key += std::to_string(f.size_half_points);
    // The separator keeps neighbouring numbers apart: size 24 with spacing 5 and size 2 with
    // spacing 45 would otherwise both read 245.
    key += '/';
    key += std::to_string(f.letter_spacing);
    for (bool flag : {f.bold, f.italic, f.strike, f.double_strike, f.caps, f.small_caps}) {
        key += flag ? '1' : '0';
    }
    key += static_cast<char>('a' + static_cast<int>(f.underline));
    key += static_cast<char>('a' + static_cast<int>(f.vertical));
    for (const auto& color : {f.color, f.highlight}) {
        if (color) {
            key += static_cast<char>(color->red);
            key += static_cast<char>(color->green);
            key += static_cast<char>(color->blue);
        } else {
            key += '-';
        }
    }
    return key;
}

}  // namespace

QTextCharFormat::UnderlineStyle UnderlineStyleOf(doc::Underline underline) {
    switch (underline) {
        case doc::Underline::kNone:
            return QTextCharFormat::NoUnderline;
        case doc::Underline::kDotted:
            return QTextCharFormat::DotLine;
        case doc::Underline::kDash:
            return QTextCharFormat::DashUnderline;
        case doc::Underline::kDashDot:
            return QTextCharFormat::DashDotLine;
        case doc::Underline::kDashDotDot:
            return QTextCharFormat::DashDotDotLine;
        case doc::Underline::kWave:
            return QTextCharFormat::WaveUnderline;
        // An underline kind without a case above still shows, as a single line.
        default:
            return QTextCharFormat::SingleUnderline;
    }
}

int FontPixelSize(int size_half_points) {
    // A half point is 10 twips, so 24 gives 240 pixels for 12 points. Zero or negative sizes count
    // as 24; the rest are held between 20 and 32760 pixels.
    return 10 * std::clamp(size_half_points > 0 ? size_half_points : 24, 2, 3276);
}

CharFormats::CharFormats(const doc::CharFormat& default_format)
    : default_font_(default_format.font.empty() ? kFallbackFont : default_format.font),
      default_family_(default_format.font.empty() ? doc::FontFamily::kUnknown
                                                  : default_format.font_family) {}

std::unordered_map<std::string, CharFormats::Converted>& CharFormats::Cache() {
    thread_local std::unordered_map<std::string, Converted> cache;
    return cache;
}

// The reference lasts only until a later call on this thread empties the cache, so Of and ExtentOf
// copy their part out at once.
const CharFormats::Converted& CharFormats::Entry(const doc::CharFormat& format) {
    std::string key = default_font_;
    key += static_cast<char>('a' + static_cast<int>(default_family_));
    key += '\x1e';
    key += KeyOf(format, format.font.empty() ? InstalledFamily(default_font_, default_family_)
                                             : InstalledFamily(format.font, format.font_family));
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        // A full cache is emptied as a whole, before the new entry goes in.
        if (cache.size() >= kMostCachedFormats) cache.clear();
        it = cache.emplace(std::move(key), Convert(format)).first;
    }
    return it->second;
}

QTextCharFormat CharFormats::Of(const doc::CharFormat& format) {
    return Entry(format).format;
}

FontExtent CharFormats::ExtentOf(const doc::CharFormat& format) {
    return Entry(format).extent;
}

CharFormats::Converted CharFormats::Convert(const doc::CharFormat& f) const {
    const int full = FontPixelSize(f.size_half_points);
    // The 24 passed here does not last: setPixelSize below replaces the size.
    QFont font = f.font.empty() ? DocumentFont(default_font_, 24, default_font_, default_family_)
                                : DocumentFont(f.font, 24, default_font_, f.font_family);
    font.setPixelSize(full);
    // Without hinting, glyph widths scale evenly, so lines measured in twips still fit when drawn
    // at another scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // QFont has a single strike-out line, so a double strike is drawn as one.
    font.setStrikeOut(f.strike || f.double_strike);
    if (f.caps) {
        font.setCapitalization(QFont::AllUppercase);
    } else if (f.small_caps) {
        font.setCapitalization(QFont::SmallCaps);
    }
    if (f.letter_spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, f.letter_spacing);

    Converted out;
    out.font = font;
    out.format.setFont(font);
    out.format.setUnderlineStyle(UnderlineStyleOf(f.underline));
    out.format.setForeground(f.color ? QColor(f.color->red, f.color->green, f.color->blue)
                                     : QColor(Qt::black));
    if (f.vertical == doc::VerticalPosition::kSuperscript) {
        out.format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (f.vertical == doc::VerticalPosition::kSubscript) {
        out.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    if (f.highlight) {
        out.format.setBackground(QColor(f.highlight->red, f.highlight->green, f.highlight->blue));
    }
    const QFontMetricsF metrics(font);
    // A line is as high as the font's single line spacing, its leading above the characters.
    if (const auto windows = WindowsLineMetrics(font)) {
        out.extent = {windows->ascent + windows->external_leading, windows->descent};
    } else {
        // A negative leading counts as zero, so it can't cut into the ascent.
        out.extent = {metrics.ascent() + std::max(0.0, metrics.leading()), metrics.descent()};
    }
    if (f.vertical == doc::VerticalPosition::kSuperscript) {
        // The metrics are those of the full-size font, hence the two thirds. With ascent 270 and
        // height 330, the raised text reaches 110 + 180 = 290, so the line's ascent grows to 290.
        out.extent.ascent = std::max(
            out.extent.ascent, metrics.height() * kSuperscriptRise + metrics.ascent() * 2 / 3);
    } else if (f.vertical == doc::VerticalPosition::kSubscript) {
        out.extent.descent += metrics.height() * kSubscriptDrop;
    }
    return out;
}

}  // namespace qb6::render
