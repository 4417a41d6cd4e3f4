#pragma once
// A laid-out document as pages of positioned boxes: lines of text, fills, border rules and
// pictures, in page twips (from the page's top left corner). The boxes point into the laid-out
// paragraphs that own the shaped text; `PageBoxes` keeps those alive.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

#include "document/model.h"
#include "render/block_layout.h"

namespace qb6::render {

// Lines [first, last) of a paragraph, its line tops counted from `origin.y()` and its x from
// `origin.x()` (the left side of its text area).
struct PlacedLines {
    const LaidParagraph* paragraph = nullptr;
    QPointF origin;
    int first = 0;
    int last = 0;
    bool body = false;  // part of the body: the caret may stand in it
    QRectF clip;        // the lines are cut at this rectangle; empty: not cut
    QRectF cell;        // the innermost table cell the lines stand in; empty: none
    // Turns the lines' coordinates into the page's: identity but for text turned in a cell.
    QTransform turn;
};

struct PlacedFill {
    QRectF rect;
    doc::Color color;
};

// One border line between two points, drawn centred on them.
struct PlacedRule {
    QPointF from;
    QPointF to;
    doc::Border border;
};

struct PlacedPicture {
    QRectF rect;
    std::shared_ptr<const doc::Picture> picture;
};

struct Page;

// A floating object on its page: its box, filled and outlined, showing a picture or the boxes of
// its text.
struct PlacedFloat {
    QRectF rect;
    bool behind_text = false;
    int32_t z_order = 0;
    std::optional<doc::Color> fill;
    doc::Border outline;
    std::shared_ptr<const doc::Picture> picture;
    std::shared_ptr<Page> text;  // in page twips; its own floats are not shown
};

struct Page {
    QSizeF size;
    QRectF body;     // the body's text area on this page
    QRectF margins;  // the area within the page's margins, which headers do not move
    int number = 1;
    std::vector<PlacedFill> fills;
    std::vector<PlacedPicture> pictures;
    std::vector<PlacedLines> lines;
    std::vector<PlacedRule> rules;
    std::vector<PlacedFloat> floats;  // in document order
};

struct PageBoxes {
    std::vector<Page> pages;
    // Laid-out blocks that the pages point into: the body, the headers and footers, the notes.
    std::vector<std::unique_ptr<LaidBlocks>> owned;
    // The body's paragraphs in body order (tables' cells included), for the caret.
    std::vector<const LaidParagraph*> body;
    int body_length = 0;   // body places, as the caret counts them
    bool cut_off = false;  // the body ran past the most pages laid out
};

// Adds the boxes of a paragraph's lines [first, last) to `page`: its shading and borders
// around them, the lines and the pictures in them. `origin` as in PlacedLines.
void PlaceLines(const LaidParagraph& paragraph, QPointF origin, int first, int last, Page& page);
// Adds a table row (cells, their content, borders) with its top left at `origin`.
void PlaceRow(const LaidRow& row, QPointF origin, Page& page);
// Adds every entry of `blocks` with the stack's top left at `origin`.
void PlaceBlocks(const LaidBlocks& blocks, QPointF origin, Page& page);

// A row split over pages: each cell shows its content from `from[i]` (content coordinates of
// cell i) on; the slice is `height` high. A cell's content is cut below its last line (or
// nested row) that ends at or above `from[i] + room`.
struct RowSlice {
    std::vector<double> from;
    std::vector<double> to;
    double height = 0;
};
// The part of `row` that fits into `room` below the start of `from` (a first part when `from`
// is empty); its height is 0 when not even one line fits.
RowSlice SliceRow(const LaidRow& row, const std::vector<double>& from, double room);
// Whether `row` can be split at all (no cell merged over rows).
bool Splittable(const LaidRow& row);
void PlaceRowSlice(const LaidRow& row, const RowSlice& slice, QPointF origin, Page& page);

}  // namespace qb6::render
