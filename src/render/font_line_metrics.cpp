#include "render/font_line_metrics.h"

#include <QHash>
#include <QRawFont>
#include <mutex>

namespace qb6::render {

namespace {

// Metrics per em, as the face's tables give them.
struct EmMetrics {
    double ascent = 0;
    double descent = 0;
    double external_leading = 0;
};

// Caladea draws Cambria's characters at Cambria's widths, but its Windows ascent and descent
// are 1.3 em where Cambria's are 1.172 em (1946 and 455 of 2048 units, no line gap): lines
// set in Cambria's stand-in step as they do in Cambria.
constexpr EmMetrics kCambria{1946.0 / 2048, 455.0 / 2048, 0};

int BigEndian16(const QByteArray& table, int offset) {
    return (static_cast<uint8_t>(table[offset]) << 8) | static_cast<uint8_t>(table[offset + 1]);
}

int Signed16(const QByteArray& table, int offset) {
    return static_cast<int16_t>(BigEndian16(table, offset));
}

std::optional<EmMetrics> ReadEmMetrics(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return std::nullopt;
    if (raw.familyName() == QLatin1String("Caladea")) return kCambria;
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray hhea = raw.fontTable("hhea");
    const double units = raw.unitsPerEm();
    // usWinAscent and usWinDescent stand at bytes 74 and 76 of every version of OS/2;
    // ascender, descender and line gap at bytes 4, 6 and 8 of hhea.
    if (os2.size() < 78 || hhea.size() < 10 || units <= 0) return std::nullopt;
    const int win_ascent = BigEndian16(os2, 74);
    const int win_descent = BigEndian16(os2, 76);
    if (win_ascent + win_descent <= 0) return std::nullopt;
    const int hhea_height = Signed16(hhea, 4) - Signed16(hhea, 6) + Signed16(hhea, 8);
    const int external = std::max(0, hhea_height - (win_ascent + win_descent));
    return EmMetrics{win_ascent / units, win_descent / units, external / units};
}

class MetricsCache {
  public:
    std::optional<EmMetrics> Of(const QFont& font) {
        std::lock_guard lock(mutex_);
        const QString key = font.families().value(0, font.family()) + QLatin1Char('/') +
                            QString::number(font.weight()) + QLatin1Char('/') +
                            QString::number(font.style());
        auto found = cache_.constFind(key);
        if (found != cache_.constEnd()) return found.value();
        const std::optional<EmMetrics> metrics = ReadEmMetrics(font);
        // Faces are few; a session naming thousands of fonts starts afresh.
        if (cache_.size() >= kMostFaces) cache_.clear();
        cache_.insert(key, metrics);
        return metrics;
    }

  private:
    static constexpr qsizetype kMostFaces = 1024;
    std::mutex mutex_;
    QHash<QString, std::optional<EmMetrics>> cache_;  // family/weight/style: metrics
};

}  // namespace

std::optional<LineMetrics> WindowsLineMetrics(const QFont& font) {
    static MetricsCache cache;
    const std::optional<EmMetrics> em = cache.Of(font);
    if (!em) return std::nullopt;
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    return LineMetrics{em->ascent * size, em->descent * size, em->external_leading * size};
}

}  // namespace qb6::render
