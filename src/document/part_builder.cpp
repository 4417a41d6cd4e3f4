/*
 * Builds a part bottom-up from end marks. Inlines and floating objects gather for the open
 * paragraph; EndParagraph wraps them into a block, EndCell turns blocks into a cell, EndRow turns
 * cells into a row, and CloseTablesAbove puts a finished table into the container one level
 * further out. The entry tables_[n - 1] holds the unfinished table of level n, so the stack's size
 * is the current nesting depth. Finish moves the part out and must be the last call.
 */
#include "document/part_builder.h"

#include <algorithm>
#include <cstdint>

namespace qb6::doc {
namespace {

// Width given to a cell that its row does not describe.
constexpr Twips kDefaultCellWidth = 1440;

// Pairs cells with formats by index; surplus formats are ignored. Cells without one are laid out
// to the right of the last boundary: with left 0 and one described cell ending at 2000, two
// further cells end at 3440 and 4880.
Row MakeRow(std::vector<Cell> cells, const RowFormat& format, std::span<const CellFormat> formats) {
    Row row;
    row.format = format;
    Twips boundary = format.left;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i < formats.size()) {
            cells[i].format = formats[i];
        } else {
            cells[i].format = CellFormat{};
            cells[i].format.right_boundary = static_cast<Twips>(
                std::min<int64_t>(int64_t{boundary} + kDefaultCellWidth, INT32_MAX));
        }
        // The boundary only grows, so a described cell that ends further left does not pull later
        // default cells back.
        boundary = std::max(boundary, cells[i].format.right_boundary);
    }
    row.cells = std::move(cells);
    return row;
}

}  // namespace

// Negative levels become 0 and deep ones kMaxTableDepth, which also bounds how many entries
// OpenTablesTo can create.
size_t PartBuilder::Clamp(int level) {
    return static_cast<size_t>(std::clamp(level, 0, kMaxTableDepth));
}

void PartBuilder::AddText(std::string_view utf8, const CharFormat& format) {
    if (utf8.empty()) return;
    // Counted before anything is stored, so text past the limit is never appended. A joined run
    // costs characters but no further inline.
    budget_->AddCharacters(utf8.size());
    if (!inlines_.empty() && inlines_.back().kind == InlineKind::kText &&
        inlines_.back().format == format) {
        inlines_.back().text += utf8;
        return;
    }
    budget_->AddInline();
    Inline item;
    item.text = utf8;
    item.format = format;
    inlines_.push_back(std::move(item));
}

void PartBuilder::AddInline(Inline item) {
    budget_->AddInline();
    if (item.kind == InlineKind::kPicture) budget_->AddPicture();
    budget_->AddCharacters(item.text.size());
    inlines_.push_back(std::move(item));
}

void PartBuilder::AddCell(std::vector<Cell>& cells, std::vector<Block> blocks) {
    budget_->AddCell();
    Cell& cell = cells.emplace_back();
    cell.blocks = std::move(blocks);
}

bool PartBuilder::AddFloat(FloatingObject object) {
    if (floats_.size() >= kMaxFloats) return false;
    floats_.push_back(std::move(object));
    return true;
}

// A table as last block, or a paragraph that ends a section, is not given back. The counter
// paragraphs_ is not lowered, so a Position taken in that paragraph stays invalid for TakeSince.
std::optional<Paragraph> PartBuilder::TakeLastParagraph() {
    if (!tables_.empty() || !inlines_.empty() || !floats_.empty() || part_.blocks.empty())
        return std::nullopt;
    auto* last = std::get_if<Paragraph>(&part_.blocks.back().content);
    if (last == nullptr || last->ends_section) return std::nullopt;
    Paragraph paragraph = std::move(*last);
    part_.blocks.pop_back();
    return paragraph;
}

// For levels above 0 the table must already be open. The reference does not survive opening or
// closing tables.
std::vector<Block>& PartBuilder::Container(size_t level) {
    return level == 0 ? part_.blocks : tables_[level - 1].blocks;
}

void PartBuilder::OpenTablesTo(size_t level) {
    while (tables_.size() < level)
        tables_.emplace_back();
}

// Works from the innermost table outwards. Each is popped first, so Container(tables_.size()) is
// then the enclosing cell or the part itself. Leftover blocks become a last cell and leftover
// cells a last row with default formats; a table without rows leaves no block.
void PartBuilder::CloseTablesAbove(size_t level) {
    while (tables_.size() > level) {
        OpenTable open = std::move(tables_.back());
        tables_.pop_back();
        if (!open.blocks.empty()) AddCell(open.cells, std::move(open.blocks));
        if (!open.cells.empty())
            open.table.rows.push_back(MakeRow(std::move(open.cells), RowFormat{}, {}));
        if (!open.table.rows.empty()) {
            Block& block = Container(tables_.size()).emplace_back();
            block.content.emplace<Table>(std::move(open.table));
        }
    }
}

PartBuilder::Position PartBuilder::Here() const {
    size_t text = inlines_.empty() ? 0 : inlines_.back().text.size();
    return {paragraphs_, inlines_.size(), text};
}

PartBuilder::Position PartBuilder::BeforeLast() const {
    if (inlines_.empty()) return Here();
    size_t count = inlines_.size() - 1;
    return {paragraphs_, count, count == 0 ? 0 : inlines_[count - 1].text.size()};
}

// AddText may have lengthened the run that was last at `from`, so a count of inlines alone is not
// enough. If "ab" was there and "cd" was joined to it, "cd" is returned as its own run with the
// same format and "ab" stays.
std::vector<Inline> PartBuilder::TakeSince(Position from) {
    std::vector<Inline> taken;
    if (from.paragraph != paragraphs_ || from.inlines > inlines_.size()) return taken;
    // A run joined to the one open at `from` gives back the text added to it.
    if (from.inlines > 0) {
        Inline& joined = inlines_[from.inlines - 1];
        if (joined.kind == InlineKind::kText && joined.text.size() > from.text) {
            Inline tail = joined;
            tail.text = joined.text.substr(from.text);
            joined.text.resize(from.text);
            taken.push_back(std::move(tail));
        }
    }
    for (size_t i = from.inlines; i < inlines_.size(); ++i)
        taken.push_back(std::move(inlines_[i]));
    inlines_.resize(from.inlines);
    return taken;
}

void PartBuilder::EndParagraph(int level, ParagraphFormat format, CharFormat mark) {
    size_t depth = Clamp(level);
    budget_->AddParagraph();
    // Closing comes before opening and before the paragraph is stored: going from level 2 to 1,
    // the nested table lands in the outer cell ahead of this paragraph.
    CloseTablesAbove(depth);
    OpenTablesTo(depth);
    Paragraph paragraph{std::move(format), std::move(inlines_), std::move(mark)};
    paragraph.floats = std::move(floats_);
    inlines_.clear();
    floats_.clear();
    ++paragraphs_;
    Container(depth).push_back(Block{std::move(paragraph)});
}

void PartBuilder::EndSection(int level, ParagraphFormat format, CharFormat mark) {
    // Passes copies, since `format` and `mark` may be needed again for the empty paragraph below.
    if (!inlines_.empty()) EndParagraph(level, format, mark);
    CloseTablesAbove(0);
    Paragraph* last =
        part_.blocks.empty() ? nullptr : std::get_if<Paragraph>(&part_.blocks.back().content);
    // Only the very last block is considered. If closing the tables has just put a table there, an
    // empty paragraph is added behind it to carry the section end.
    if (!last || last->ends_section) {
        EndParagraph(0, std::move(format), std::move(mark));
        last = &std::get<Paragraph>(part_.blocks.back().content);
    }
    last->ends_section = true;
}

void PartBuilder::EndCell(int level, ParagraphFormat format, CharFormat mark) {
    // A cell end at level 0 is treated as level 1. EndParagraph then brings tables_ to exactly
    // `depth` entries, which makes the index below valid, and gives the cell at least one
    // paragraph.
    size_t depth = std::max<size_t>(1, Clamp(level));
    EndParagraph(static_cast<int>(depth), std::move(format), std::move(mark));
    OpenTable& open = tables_[depth - 1];
    AddCell(open.cells, std::move(open.blocks));
    open.blocks.clear();
}

void PartBuilder::EndRow(int level, const RowFormat& row, std::span<const CellFormat> cells) {
    size_t depth = std::max<size_t>(1, Clamp(level));
    // Deeper tables must close first, because their blocks go into this level's open cell, which
    // is collected next.
    CloseTablesAbove(depth);
    OpenTablesTo(depth);
    OpenTable& open = tables_[depth - 1];
    if (!open.blocks.empty()) {  // text after the last cell end belongs to one more cell
        AddCell(open.cells, std::move(open.blocks));
        open.blocks.clear();
    }
    // A row end without any cells adds no row.
    if (open.cells.empty()) return;
    open.table.rows.push_back(MakeRow(std::move(open.cells), row, cells));
    open.cells.clear();
}

Part PartBuilder::Finish(int level, ParagraphFormat format, CharFormat mark) {
    if (!inlines_.empty() || !floats_.empty())
        EndParagraph(level, std::move(format), std::move(mark));
    CloseTablesAbove(0);
    // Not counted here, as the constructor has already counted one paragraph.
    if (part_.blocks.empty()) part_.blocks.push_back(Block{Paragraph{}});
    return std::move(part_);
}

}  // namespace qb6::doc
