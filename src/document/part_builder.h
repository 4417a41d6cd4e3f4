#pragma once
// Assembles the blocks of one document part from a stream of inlines and paragraph, cell and
// row ends, each given with its table nesting level (0: not in a table, 1: in a table, 2: in a
// table inside a table's cell, ...). A paragraph end gives the paragraph's format and the
// character format of its mark.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/model.h"
#include "document/size_budget.h"

namespace qb6::doc {

// Deeper table nesting is read as this level.
inline constexpr int kMaxTableDepth = 64;
// Floating objects anchored to one paragraph; more are dropped.
inline constexpr size_t kMaxFloats = 64;

// Every paragraph, cell, inline, character and picture is counted in the budget that the
// builders of one document share; past a limit DocumentError ends the reading.
class PartBuilder {
  public:
    PartBuilder(Part part, SizeBudget& budget) : part_(std::move(part)), budget_(&budget) {
        budget_->AddParagraph();  // a part has at least one
    }

    // Appends text to the open paragraph, joining it to the last run of the same format.
    void AddText(std::string_view utf8, const CharFormat& format);
    void AddInline(Inline item);
    bool HasInlines() const { return !inlines_.empty(); }
    // Anchors a floating object to the open paragraph; false when it holds kMaxFloats already.
    bool AddFloat(FloatingObject object);
    // Takes back the paragraph that ended last, when it stands outside tables and nothing was
    // added since.
    std::optional<Paragraph> TakeLastParagraph();

    // A place in the open paragraph's inlines, for taking back what was added after it.
    struct Position {
        size_t paragraph = 0;  // paragraphs ended before
        size_t inlines = 0;
        size_t text = 0;  // length of the last inline's text
        bool operator==(const Position&) const = default;
    };
    Position Here() const;
    // Before the last inline (Here() when there is none).
    Position BeforeLast() const;
    const Inline* LastInline() const { return inlines_.empty() ? nullptr : &inlines_.back(); }
    // Removes and returns what was added since `from`; nothing when a paragraph ended since.
    std::vector<Inline> TakeSince(Position from);

    void EndParagraph(int level, ParagraphFormat format, CharFormat mark);
    // Ends the open paragraph and with it the cell at `level`.
    void EndCell(int level, ParagraphFormat format, CharFormat mark);
    // Ends the row at `level`; `cells` describes its cells in order.
    void EndRow(int level, const RowFormat& row, std::span<const CellFormat> cells);
    // Ends the section with the open paragraph when it holds inlines, else with the last
    // paragraph outside tables; an empty paragraph ends it when there is none (or that one
    // ends a section already). Open tables end.
    void EndSection(int level, ParagraphFormat format, CharFormat mark);

    // Ends the open paragraph when it holds inlines or floating objects, closes open tables,
    // and hands the part out (with one empty paragraph when it has no blocks at all).
    Part Finish(int level, ParagraphFormat format, CharFormat mark);

  private:
    struct OpenTable {
        Table table;
        std::vector<Cell> cells;    // finished cells of the open row
        std::vector<Block> blocks;  // blocks of the open cell
    };

    std::vector<Block>& Container(size_t level);
    void OpenTablesTo(size_t level);
    void CloseTablesAbove(size_t level);
    static size_t Clamp(int level);
    void AddCell(std::vector<Cell>& cells, std::vector<Block> blocks);

    Part part_;
    SizeBudget* budget_;
    std::vector<Inline> inlines_;
    std::vector<FloatingObject> floats_;  // of the open paragraph
    std::vector<OpenTable> tables_;
    size_t paragraphs_ = 0;  // ended so far
};

}  // namespace qb6::doc
