#include "render/block_layout.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "render/column_grid.h"
#include "render/layout_context.h"

namespace qb6::render {

namespace {

// A row narrower than this per cell is widened: cells never collapse to nothing.
constexpr double kNarrowestCell = 60;

int ModelLength(const LaidParagraph& paragraph) {
    return static_cast<int>(paragraph.text.shown_of_model.size()) - 1;
}

// Tables too deep for layout show their cells' paragraphs one below the other.
void Flatten(const doc::Table& table, std::vector<const doc::Block*>& out) {
    for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
            for (const auto& block : cell.blocks) {
                if (const auto* inner = std::get_if<doc::Table>(&block.content)) {
                    Flatten(*inner, out);
                } else {
                    out.push_back(&block);
                }
            }
        }
    }
}

double Resolve(const std::optional<doc::Twips>& cell, const std::optional<doc::Twips>& row,
               double fallback) {
    if (cell) return std::max<double>(*cell, 0);
    if (row) return std::max<double>(*row, 0);
    return std::max(fallback, 0.0);
}

// The left and right edges of every cell of `row`, from the text area's left side: as the row
// gives them, or (when it gives none) from the cells' preferred widths and an even share of the
// rest of `width`.
std::vector<std::pair<double, double>> CellEdges(const doc::Row& row, double width) {
    const size_t n = row.cells.size();
    std::vector<std::pair<double, double>> edges(n);
    bool given = n > 0;
    double previous = row.format.left;
    for (const auto& cell : row.cells) {
        if (cell.format.right_boundary <= previous) given = false;
        previous = cell.format.right_boundary;
    }
    if (given) {
        double left = row.format.left;
        for (size_t i = 0; i < n; ++i) {
            edges[i] = {left, static_cast<double>(row.cells[i].format.right_boundary)};
            left = edges[i].second;
        }
        return edges;
    }
    const double available =
        std::max(width - row.format.left, kNarrowestCell * static_cast<double>(n));
    std::vector<double> widths(n, 0);
    double taken = 0;
    size_t open = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& f = row.cells[i].format;
        if (f.preferred_width > 0) {
            widths[i] = f.preferred_width;
        } else if (f.preferred_width_percent > 0) {
            widths[i] = available * std::min(f.preferred_width_percent, 100) / 100.0;
        } else {
            ++open;
            continue;
        }
        taken += widths[i];
    }
    const double share =
        open > 0 ? std::max(kNarrowestCell, (available - taken) / static_cast<double>(open)) : 0;
    double total = 0;
    for (auto& w : widths) {
        if (w <= 0) w = share;
        total += w;
    }
    // Given widths that add up to more than there is are scaled down together.
    const double scale = total > available ? available / total : 1.0;
    double left = row.format.left;
    for (size_t i = 0; i < n; ++i) {
        edges[i] = {left, left + widths[i] * scale};
        left = edges[i].second;
    }
    return edges;
}

// A cell's borders: its own where it has them, else the row's outer or inside borders.
doc::Borders ResolveBorders(const doc::Row& row, const doc::Cell& cell, bool first_row,
                            bool last_row, bool first_cell, bool last_cell) {
    doc::Borders b = cell.format.borders;
    const auto& r = row.format;
    if (!b.top.Present()) b.top = first_row ? r.borders.top : r.inside_horizontal;
    if (!b.bottom.Present()) b.bottom = last_row ? r.borders.bottom : r.inside_horizontal;
    if (!b.left.Present()) b.left = first_cell ? r.borders.left : r.inside_vertical;
    if (!b.right.Present()) b.right = last_cell ? r.borders.right : r.inside_vertical;
    return b;
}

// The length of the longest line of `blocks` laid out without breaks: turned text in a row of
// no given height runs that long. The context counts nothing of this trial layout.
double UnbrokenLength(const std::vector<doc::Block>& blocks, LayoutContext& context, int depth) {
    constexpr double kUnbroken = 22 * 1440;
    const LayoutContext::Counts counts = context.SaveCounts();
    const LaidBlocks trial = LayOutBlocks(blocks, kUnbroken, context, depth);
    context.RestoreCounts(counts);
    double longest = 0;
    for (const StackEntry& entry : trial.entries) {
        if (!entry.paragraph) continue;
        const doc::ParagraphFormat& f = entry.paragraph->source->format;
        const QTextLayout& layout = *entry.paragraph->layout;
        for (int k = 0; k < layout.lineCount(); ++k) {
            const double indents =
                f.left_indent + f.right_indent + (k == 0 ? f.first_line_indent : 0);
            longest = std::max(longest, indents + layout.lineAt(k).naturalTextWidth());
        }
    }
    // A twip of room, so that laying the lines out at this length breaks none of them.
    return std::ceil(longest) + 1;
}

struct PendingCell {
    size_t row = 0;
    size_t cell = 0;
    double content_height = 0;  // content and vertical insets
};

}  // namespace

double SpacingBetween(const LaidParagraph& above, const LaidParagraph& below) {
    const auto& a = above.source->format;
    const auto& b = below.source->format;
    const bool same_style = a.style == b.style;
    const double after = a.contextual_spacing && same_style ? 0 : above.space_after;
    const double before = b.contextual_spacing && same_style ? 0 : below.space_before;
    return after + before;
}

std::unique_ptr<LaidParagraph> LayOutBodyParagraph(const doc::Paragraph& paragraph, double width,
                                                   LayoutContext& context) {
    auto laid = LayOutParagraph(paragraph, width, context);
    if (context.in_body) {
        laid->body_start = context.body_position;
        context.body_position += ModelLength(*laid) + 1;
        context.body_paragraphs.push_back(laid.get());
    }
    return laid;
}

LaidBlocks LayOutBlocks(const std::vector<doc::Block>& blocks, double width, LayoutContext& context,
                        int depth) {
    LaidBlocks out;
    double y = 0;
    const LaidParagraph* previous = nullptr;
    LaidParagraph* previous_laid = nullptr;
    auto add_paragraph = [&](const doc::Paragraph& paragraph) {
        StackEntry entry;
        entry.paragraph = LayOutBodyParagraph(paragraph, width, context);
        LaidParagraph& p = *entry.paragraph;
        const double spacing = previous != nullptr ? SpacingBetween(*previous, p) : p.space_before;
        if (previous_laid != nullptr) {
            const double given_up = JoinBorderBoxes(*previous_laid, p, spacing);
            out.entries.back().height -= given_up;
            y -= given_up;
        }
        y += spacing;
        entry.top = y;
        entry.height = p.LinesHeight(0, static_cast<int>(p.lines.size()));
        y += entry.height;
        previous = entry.paragraph.get();
        previous_laid = entry.paragraph.get();
        out.entries.push_back(std::move(entry));
    };
    for (const auto& block : blocks) {
        if (const auto* paragraph = std::get_if<doc::Paragraph>(&block.content)) {
            add_paragraph(*paragraph);
            continue;
        }
        const auto& table = std::get<doc::Table>(block.content);
        if (depth >= kDeepestTable) {
            std::vector<const doc::Block*> flat;
            Flatten(table, flat);
            for (const doc::Block* inner : flat) {
                add_paragraph(std::get<doc::Paragraph>(inner->content));
            }
            continue;
        }
        if (previous != nullptr) y += previous->space_after;
        previous = nullptr;
        previous_laid = nullptr;
        StackEntry entry;
        entry.table = LayOutTable(table, width, context, depth + 1);
        entry.top = y;
        for (const auto& row : entry.table->rows) {
            entry.height += row.height;
        }
        y += entry.height;
        out.entries.push_back(std::move(entry));
    }
    if (previous != nullptr) y += previous->space_after;
    out.height = y;
    return out;
}

namespace {

// Every row's cell edges (shifted by the row's alignment) and one column grid for all of them.
struct TableEdges {
    std::vector<std::vector<std::pair<double, double>>> rows;
    std::vector<double> all;
};

TableEdges EdgesOfRows(const doc::Table& table, double width) {
    TableEdges out;
    for (const auto& row : table.rows) {
        auto edges = CellEdges(row, width);
        double shift = 0;
        if (!edges.empty() && row.format.alignment != doc::Alignment::kLeft) {
            const double row_width = edges.back().second - row.format.left;
            const double room = width - row_width;
            shift = (row.format.alignment == doc::Alignment::kCenter ? room / 2 : room) -
                    row.format.left;
        }
        for (auto& [left, right] : edges) {
            left += shift;
            right += shift;
            out.all.push_back(left);
            out.all.push_back(right);
        }
        out.rows.push_back(std::move(edges));
    }
    return out;
}

// Lays out the cells of row `r` on the grid; cells that start a vertical merge are listed in
// `spans` and do not count towards the row's height.
LaidRow LayOutRow(const doc::Table& table, size_t r,
                  const std::vector<std::pair<double, double>>& edges, const ColumnGrid& grid,
                  LayoutContext& context, int depth, std::vector<PendingCell>& spans) {
    const doc::Row& row = table.rows[r];
    LaidRow out;
    out.source = &row;
    out.header = row.format.header;
    out.keep_together = row.format.keep_together;
    double content_height = 0;
    for (size_t c = 0; c < row.cells.size(); ++c) {
        const doc::Cell& cell = row.cells[c];
        const auto& f = cell.format;
        if (f.horizontal_merge == doc::CellMerge::kContinue) {
            LayOutBlocks(cell.blocks, 0, context, depth);  // counted, not shown
            continue;
        }
        size_t last = c;
        if (f.horizontal_merge == doc::CellMerge::kFirst) {
            while (last + 1 < row.cells.size() &&
                   row.cells[last + 1].format.horizontal_merge == doc::CellMerge::kContinue) {
                ++last;
            }
        }
        LaidCell laid_cell;
        const double left = grid.Snap(edges[c].first);
        const double right = std::max(grid.Snap(edges[last].second), left);
        laid_cell.borders = ResolveBorders(row, cell, r == 0, r + 1 == table.rows.size(), c == 0,
                                           last + 1 == row.cells.size());
        laid_cell.shading = f.shading;
        if (f.vertical_merge == doc::CellMerge::kContinue) {
            // Drawn by the cell above that it is merged into; keeps its place for borders.
            // Its text is laid out all the same: body places count every paragraph.
            LayOutBlocks(cell.blocks, right - left, context, depth);
            laid_cell.rect = QRectF(left, 0, right - left, 0);
            laid_cell.row_span = 0;
            out.cells.push_back(std::move(laid_cell));
            continue;
        }
        const double pad_left = Resolve(f.padding.left, row.format.padding.left, row.format.gap);
        const double pad_right = Resolve(f.padding.right, row.format.padding.right, row.format.gap);
        // Borders take room beside the padding; neighbouring rows share the line between
        // them, so a row counts its top border, and the last row its bottom border too.
        const bool last_row = r + 1 == table.rows.size();
        const double pad_top = Resolve(f.padding.top, row.format.padding.top, 0) +
                               BorderLineWidth(laid_cell.borders.top);
        const double pad_bottom = Resolve(f.padding.bottom, row.format.padding.bottom, 0) +
                                  (last_row ? BorderLineWidth(laid_cell.borders.bottom) : 0);
        laid_cell.rect = QRectF(left, 0, right - left, 0);
        laid_cell.content_origin = QPointF(left + pad_left, pad_top);
        laid_cell.inset_bottom = pad_bottom;
        laid_cell.inset_right = pad_right;
        laid_cell.vertical_alignment = f.vertical_alignment;
        laid_cell.text_flow = f.text_flow;
        double needed = 0;
        if (f.text_flow == doc::CellTextFlow::kHorizontal) {
            const double content_width = std::max(right - left - pad_left - pad_right, 0.0);
            laid_cell.content = LayOutBlocks(cell.blocks, content_width, context, depth);
            needed = laid_cell.content.height + pad_top + pad_bottom;
        } else {
            // Turned lines are as long as the row's given height leaves; a row of no given height
            // grows to the longest line.
            const double asked = std::abs(static_cast<double>(row.format.height));
            const double length = asked > 0 ? std::max(asked - pad_top - pad_bottom, 0.0)
                                            : UnbrokenLength(cell.blocks, context, depth);
            laid_cell.content = LayOutBlocks(cell.blocks, length, context, depth);
            needed = length + pad_top + pad_bottom;
        }
        if (f.vertical_merge == doc::CellMerge::kFirst) {
            spans.push_back({r, out.cells.size(), needed});
        } else {
            content_height = std::max(content_height, needed);
        }
        out.cells.push_back(std::move(laid_cell));
    }
    const double asked = std::abs(static_cast<double>(row.format.height));
    if (row.format.height_exact && asked > 0) {
        out.height = asked;
        out.exact = true;
    } else {
        out.height = std::max(content_height, asked);
    }
    return out;
}

// Vertical merges: the first cell spans the rows below it whose cell at the same left edge
// continues it; the last of those rows grows when the merged content needs more room.
void SpanMergedCells(LaidTable& laid, const std::vector<PendingCell>& spans) {
    for (const PendingCell& span : spans) {
        LaidCell& cell = laid.rows[span.row].cells[span.cell];
        size_t last = span.row;
        while (last + 1 < laid.rows.size()) {
            const auto& below = laid.rows[last + 1].cells;
            const auto it = std::find_if(below.begin(), below.end(), [&](const LaidCell& c) {
                return c.row_span == 0 && std::abs(c.rect.left() - cell.rect.left()) < 1;
            });
            if (it == below.end()) break;
            ++last;
        }
        cell.row_span = static_cast<int>(last - span.row + 1);
        double height = 0;
        for (size_t r = span.row; r <= last; ++r) {
            height += laid.rows[r].height;
        }
        if (height < span.content_height) laid.rows[last].height += span.content_height - height;
    }
}

// Final heights and the vertical place of each cell's content.
void PlaceCellContents(LaidTable& laid) {
    for (size_t r = 0; r < laid.rows.size(); ++r) {
        for (size_t c = 0; c < laid.rows[r].cells.size(); ++c) {
            LaidCell& cell = laid.rows[r].cells[c];
            double height = 0;
            for (size_t k = r;
                 k < r + static_cast<size_t>(std::max(cell.row_span, 1)) && k < laid.rows.size();
                 ++k) {
                height += laid.rows[k].height;
            }
            if (cell.row_span == 0) height = laid.rows[r].height;
            cell.rect.setHeight(height);
            if (cell.row_span == 0) continue;
            if (cell.text_flow != doc::CellTextFlow::kHorizontal) {
                const double across = cell.rect.right() - cell.content_origin.x() -
                                      cell.inset_right - cell.content.height;
                if (across <= 0) continue;
                if (cell.vertical_alignment == doc::CellVerticalAlignment::kCenter) {
                    cell.across = across / 2;
                } else if (cell.vertical_alignment == doc::CellVerticalAlignment::kBottom) {
                    cell.across = across;
                }
                continue;
            }
            const double room =
                height - cell.content_origin.y() - cell.inset_bottom - cell.content.height;
            if (room <= 0) continue;
            if (cell.vertical_alignment == doc::CellVerticalAlignment::kCenter) {
                cell.content_origin.ry() += room / 2;
            } else if (cell.vertical_alignment == doc::CellVerticalAlignment::kBottom) {
                cell.content_origin.ry() += room;
            }
        }
    }
}

}  // namespace

std::unique_ptr<LaidTable> LayOutTable(const doc::Table& table, double width,
                                       LayoutContext& context, int depth) {
    auto laid = std::make_unique<LaidTable>();
    const TableEdges edges = EdgesOfRows(table, width);
    const ColumnGrid grid(edges.all);
    std::vector<PendingCell> spans;  // vertically merged cells, laid out with their first row
    for (size_t r = 0; r < table.rows.size(); ++r) {
        laid->rows.push_back(LayOutRow(table, r, edges.rows[r], grid, context, depth, spans));
    }
    SpanMergedCells(*laid, spans);
    PlaceCellContents(*laid);
    return laid;
}

}  // namespace qb6::render
