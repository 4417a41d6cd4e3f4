#pragma once
// A list of blocks (paragraphs and tables) stacked at one width without pages: the content of
// a table cell, a header, a footer or a footnote, and the body's blocks before the page flow
// places them. Tables sit on a column grid of their own (column_grid.h).

#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

#include "document/model.h"
#include "render/paragraph_layout.h"

namespace qb6::render {

struct LayoutContext;
struct LaidTable;

struct StackEntry {
    std::unique_ptr<LaidParagraph> paragraph;
    std::unique_ptr<LaidTable> table;
    double top = 0;     // of the paragraph's first line (below its spacing) or of the table
    double height = 0;  // lines and borders, or the table's rows
};

struct LaidBlocks {
    std::vector<StackEntry> entries;
    double height = 0;  // spacing included
};

struct LaidCell {
    QRectF rect;  // x from the table's text area; y from the row's top; spans merged rows
    QPointF content_origin;   // top left of the content, same coordinates
    double inset_bottom = 0;  // padding and border below the content
    double inset_right = 0;   // padding right of the content
    doc::CellVerticalAlignment vertical_alignment = doc::CellVerticalAlignment::kTop;
    // Turned text: its lines run along the cell's height, and the vertical alignment places
    // them across the cell, `across` from the side the text's top faces.
    doc::CellTextFlow text_flow = doc::CellTextFlow::kHorizontal;
    double across = 0;
    LaidBlocks content;
    doc::Borders borders;  // resolved from the cell and the row
    std::optional<doc::Color> shading;
    int row_span = 1;
};

struct LaidRow {
    const doc::Row* source = nullptr;
    double height = 0;
    std::vector<LaidCell> cells;
    bool header = false;
    bool keep_together = false;
    bool exact = false;  // of an exact height: the cells' text is cut at their edges
};

struct LaidTable {
    std::vector<LaidRow> rows;
};

// Lays out `blocks` at a text area `width` twips wide; `depth` counts the tables around them.
LaidBlocks LayOutBlocks(const std::vector<doc::Block>& blocks, double width, LayoutContext& context,
                        int depth = 0);

// Lays out one paragraph for the body (numbered for the caret when the context is in the body).
std::unique_ptr<LaidParagraph> LayOutBodyParagraph(const doc::Paragraph& paragraph, double width,
                                                   LayoutContext& context);

std::unique_ptr<LaidTable> LayOutTable(const doc::Table& table, double width,
                                       LayoutContext& context, int depth);

// The spacing between two neighbouring paragraphs: the space after the first and before the
// second, without either where both ask for contextual spacing in the same style.
double SpacingBetween(const LaidParagraph& above, const LaidParagraph& below);

}  // namespace qb6::render
