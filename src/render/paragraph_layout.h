#pragma once
// One paragraph laid out at a width: Qt breaks its shown text into lines (shaping, bidi, tab
// stops, hyphens); the line heights, line spacing, indents, spacing and borders are ours.
// Lengths are twips; x counts from the left edge of the text area the paragraph stands in, y
// from the top of the paragraph's first line (below its spacing and top border).

#include <QTextLayout>
#include <QTextOption>
#include <functional>
#include <memory>
#include <vector>

#include "document/model.h"
#include "render/paragraph_text.h"

namespace qb6::render {

struct LayoutContext;

struct ParagraphLine {
    int start = 0;  // shown places
    int length = 0;
    double top = 0;
    double height = 0;
    double baseline = 0;  // from the line's top
    bool page_break_after = false;
};

// A tab leader drawn along one tab's gap.
struct TabLeaderRun {
    int line = 0;
    double from = 0;
    double to = 0;
    doc::TabLeader leader = doc::TabLeader::kNone;
    QFont font;
    QColor color;
};

struct LaidParagraph {
    const doc::Paragraph* source = nullptr;
    ParagraphText text;
    std::unique_ptr<QTextLayout> layout;  // lines positioned as `lines` says
    std::vector<ParagraphLine> lines;
    std::vector<TabLeaderRun> leaders;
    int leader_tabs = 0;      // tabs it counted towards LayoutContext::leader_tabs
    double width = 0;         // of the text area
    double space_before = 0;  // as the format asks; the page flow may drop it at a page top
    double space_after = 0;
    double border_top = 0;  // room the borders take above and below the lines
    double border_bottom = 0;
    double lines_height = 0;
    int body_start = -1;  // body position of the paragraph's first place; -1: not in the body
    // Neighbouring paragraphs with the same borders share one box: no border between them, the
    // sides and the shading run through the spacing between them (`gap_below`).
    bool joined_above = false;
    bool joined_below = false;
    double gap_below = 0;

    // Height of lines [first, last) with the borders, without spacing.
    double LinesHeight(int first, int last) const;
};

// Lays out `paragraph` at a text area `width` twips wide. The paragraph must outlive the
// result.
std::unique_ptr<LaidParagraph> LayOutParagraph(const doc::Paragraph& paragraph, double width,
                                               LayoutContext& context);

// The room that floating objects leave a line: its text stays within [from, to] of the text
// area, or (when `below` lies below the line's top) the line moves down to `below`. Lengths
// in the paragraph's coordinates.
struct LineRoom {
    double from = -1e9;
    double to = 1e9;
    double below = -1e9;
};
// The room for a line at `top`, `height` high.
using LineRoomAt = std::function<LineRoom(double top, double height)>;

// Breaks the laid paragraph's lines again, each within the room that `room` gives it.
void BreakLines(LaidParagraph& laid, LayoutContext& context, const LineRoomAt& room);

// Joins `below` to the box of `above` when both have the same borders and indents; returns the
// room that `above` gave up at its bottom (0 when not joined).
double JoinBorderBoxes(LaidParagraph& above, LaidParagraph& below, double spacing);

// A tab stop of the document as Qt's, at `position` in the layout's units.
QTextOption::Tab QtTab(const doc::TabStop& tab, double position);

// Room a border takes beside the text: its line and its spacing.
double BorderRoom(const doc::Border& border);
// The drawn width of a border's line(s).
double BorderLineWidth(const doc::Border& border);

}  // namespace qb6::render
