#pragma once
// Builds the parts of a document from a markup reader's events: parts, paragraph, table, row and
// cell tags with their end tags, text, breaks and merge-field markers.
//
// Stored markup is not always well formed, so the builder repairs what it can: text outside a
// paragraph gets one, a row or cell without its table gets one, an end tag closes everything
// opened after its start tag and is ignored when no such tag is open, and a part's end closes
// what is still open in it, its merge fields included. Nesting is kept on an explicit stack of
// bounded depth. Tag names are kept as views: they must outlive the builder. What the document
// holds is counted in a SizeBudget: past a limit DocumentError ends the reading.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/model.h"
#include "document/size_budget.h"

namespace qb6::doc {

class BlockBuilder {
  public:
    // More text objects open at once are refused; a report has a handful. The bound keeps the
    // search for the object a closing marker ends short.
    static constexpr size_t kMaxOpenObjects = 1024;

    // Opening more than `max_depth` nested blocks (tables, rows, cells, paragraphs) raises
    // DocumentError. Paragraphs the builder supplies, and those opened without a format, get
    // `paragraph_format`.
    explicit BlockBuilder(size_t max_depth, ParagraphFormat paragraph_format = {})
        : max_depth_(max_depth), paragraph_format_(std::move(paragraph_format)) {}

    // Starts a part; ends an open one first. Blocks and text outside a part are dropped.
    void BeginPart(Part part);
    void EndPart();
    bool InPart() const { return !frames_.empty(); }

    void OpenParagraph(std::string_view tag) { OpenParagraph(tag, paragraph_format_); }
    void OpenParagraph(std::string_view tag, const ParagraphFormat& format);
    // The rows of the table get `cell_padding` as their padding.
    void OpenTable(std::string_view tag, const Padding& cell_padding = {});
    void OpenRow(std::string_view tag);
    void OpenCell(std::string_view tag, const CellFormat& format = {});
    // An end tag: closes the innermost open block of that name (ASCII letters without regard to
    // case) and all opened after it; false when none is open. Never closes the part.
    bool Close(std::string_view tag);
    // True when the innermost open block has that tag name.
    bool TopIs(std::string_view tag) const;

    void AppendText(std::string_view utf8, const CharFormat& format);
    // A tab, line break, page break or column break.
    void AppendBreak(InlineKind kind, const CharFormat& format);

    // Opens a text object numbered `number` as the stored text numbers it (DocumentError past
    // kMaxOpenObjects open ones). With a field it is a
    // merge field and gets an opening marker; without one it is another kind of object, only
    // paired so that its closing marker is not taken for a merge field's. The model's pairing
    // numbers are given anew, unique in the document.
    void BeginField(std::optional<FieldMarker> field, int64_t number, const CharFormat& format);
    // Closes the most recently opened object with that number; ignored when none is open.
    void EndField(int64_t number, const CharFormat& format);

    // Ends an open part and hands over all parts in storage order.
    std::vector<Part> TakeParts();

  private:
    enum class FrameKind : uint8_t { kPart, kCell, kTable, kRow, kParagraph };
    static constexpr size_t kNoParagraph = static_cast<size_t>(-1);

    struct Frame {
        FrameKind kind;
        std::string_view tag;  // empty for a block the builder supplied
        // kPart, kCell: the blocks inside; kTable, kParagraph: the blocks holding it.
        std::vector<Block>* blocks = nullptr;
        size_t index = kNoParagraph;  // kTable, kParagraph: position in `blocks`
        Table* table = nullptr;       // kTable, kRow
        Row* row = nullptr;           // kRow
        Padding padding{};            // kTable: of its rows
    };

    struct OpenObject {
        int64_t number;  // as the stored text numbers it
        int32_t pairing;
        bool merge_field;
        CharFormat format;
    };

    void Push(Frame frame);
    void Pop();
    void PopAbove(size_t keep);
    std::vector<Block>* PrepareForBlock();
    void OpenImpliedCell();
    Paragraph* CurrentParagraph();
    Paragraph* LastParagraphOfTop();
    void PlaceMarker(InlineKind kind, const CharFormat& format, FieldMarker&& field);
    void CloseOpenFields();
    Inline& NewInline(Paragraph& paragraph, InlineKind kind, const CharFormat& format);
    Paragraph& NewParagraph(std::vector<Block>& blocks);

    size_t max_depth_;
    SizeBudget budget_;
    ParagraphFormat paragraph_format_;
    std::vector<Part> parts_;
    std::vector<Frame> frames_;
    std::vector<Inline> pending_;           // markers waiting for the next paragraph
    std::vector<OpenObject> open_objects_;  // in the order opened
    int32_t next_pairing_ = 1;
};

}  // namespace qb6::doc
