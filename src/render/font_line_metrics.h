#pragma once
// The single line spacing of a font as Windows computes it for TrueType and OpenType fonts,
// which is what Word's single spacing steps by: the OS/2 table's Windows ascent and descent,
// plus only the part of the hhea line gap that reaches beyond them (the font's external
// leading). Qt adds the whole line gap, which makes lines of Calibri a sixth too tall.

#include <QFont>
#include <optional>

namespace qb6::render {

// Lengths in the font's pixels.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double external_leading = 0;

    double Height() const { return ascent + descent + external_leading; }
};

// The metrics of the face `font` is drawn with, at its pixel size; none when the face lacks
// the tables (a bitmap or Type 1 font). The tables are read once per face.
std::optional<LineMetrics> WindowsLineMetrics(const QFont& font);

}  // namespace qb6::render
