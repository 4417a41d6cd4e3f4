#include "document/block_builder.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "document/document_error.h"
#include "document/markup_scanner.h"

namespace qb6::doc {
// Inlines are large: they are made in place, and room for a few saves the first moves of a
// growing paragraph.
Inline& BlockBuilder::NewInline(Paragraph& paragraph, InlineKind kind, const CharFormat& format) {
    budget_.AddInline();
    if (paragraph.inlines.capacity() == 0) paragraph.inlines.reserve(8);
    Inline& item = paragraph.inlines.emplace_back();
    item.kind = kind;
    item.format = format;
    return item;
}

// Built in place: a block starts as an empty paragraph.
Paragraph& BlockBuilder::NewParagraph(std::vector<Block>& blocks) {
    budget_.AddParagraph();
    return std::get<Paragraph>(blocks.emplace_back().content);
}

void BlockBuilder::BeginPart(Part part) {
    EndPart();
    budget_.AddParagraph();  // a part has at least one
    parts_.push_back(std::move(part));
    Push({FrameKind::kPart, {}, &parts_.back().blocks});
}

void BlockBuilder::EndPart() {
    if (frames_.empty()) return;
    CloseOpenFields();
    if (!pending_.empty()) CurrentParagraph();  // takes the waiting markers
    PopAbove(1);
    if (parts_.back().blocks.empty()) parts_.back().blocks.emplace_back();  // an empty paragraph
    frames_.clear();
}

std::vector<Part> BlockBuilder::TakeParts() {
    EndPart();
    return std::move(parts_);
}

void BlockBuilder::Push(Frame frame) {
    if (frames_.size() >= max_depth_) {
        throw DocumentError("Das Dokument ist zu tief verschachtelt (mehr als " +
                            std::to_string(max_depth_) + " Ebenen).");
    }
    frames_.push_back(frame);
}

void BlockBuilder::Pop() {
    Frame frame = frames_.back();
    frames_.pop_back();
    switch (frame.kind) {
        case FrameKind::kCell:
            if (frame.blocks->empty()) frame.blocks->emplace_back();  // an empty paragraph
            break;
        case FrameKind::kTable:
            // A table without rows shows nothing; it is the last block of its holder.
            if (frame.table->rows.empty()) frame.blocks->erase(frame.blocks->begin() + frame.index);
            break;
        case FrameKind::kRow:
            if (frame.row->cells.empty()) frame.table->rows.pop_back();
            break;
        case FrameKind::kPart:
        case FrameKind::kParagraph:
            break;
    }
}

void BlockBuilder::PopAbove(size_t keep) {
    while (frames_.size() > keep)
        Pop();
}

// Where a new block goes: the innermost part or cell, or the blocks that hold the open
// paragraph, which ends there (text after the new block starts a paragraph of its own). Inside
// a table or row the block gets a cell.
std::vector<Block>* BlockBuilder::PrepareForBlock() {
    if (frames_.empty()) return nullptr;
    // A table or row the builder supplied ends where a block follows outside its cells.
    while (frames_.back().tag.empty() &&
           (frames_.back().kind == FrameKind::kTable || frames_.back().kind == FrameKind::kRow))
        Pop();
    Frame& top = frames_.back();
    switch (top.kind) {
        case FrameKind::kPart:
        case FrameKind::kCell:
            return top.blocks;
        case FrameKind::kParagraph:
            if (top.tag.empty()) {
                std::vector<Block>* blocks = top.blocks;
                Pop();
                return blocks;
            }
            top.index = kNoParagraph;
            return top.blocks;
        case FrameKind::kTable:
        case FrameKind::kRow:
            OpenImpliedCell();
            return frames_.back().blocks;
    }
    return nullptr;
}

void BlockBuilder::OpenParagraph(std::string_view tag, const ParagraphFormat& format) {
    std::vector<Block>* blocks = PrepareForBlock();
    if (!blocks) return;
    Frame frame{FrameKind::kParagraph, tag, blocks, blocks->size()};
    Push(frame);
    Paragraph& paragraph = NewParagraph(*blocks);
    paragraph.format = format;
    paragraph.inlines = std::move(pending_);
    pending_.clear();
}

void BlockBuilder::OpenTable(std::string_view tag, const Padding& cell_padding) {
    std::vector<Block>* blocks = PrepareForBlock();
    if (!blocks) return;
    Frame frame{FrameKind::kTable, tag, blocks, blocks->size()};
    frame.padding = cell_padding;
    Push(frame);
    frames_.back().table = &blocks->emplace_back().content.emplace<Table>();
}

void BlockBuilder::OpenRow(std::string_view tag) {
    if (frames_.empty()) return;
    size_t table = frames_.size();
    while (table > 0 && frames_[table - 1].kind != FrameKind::kTable)
        --table;
    if (table == 0) {
        OpenTable({});
        table = frames_.size();
    }
    PopAbove(table);
    Table* owner = frames_.back().table;
    const Padding padding = frames_.back().padding;
    Frame frame{FrameKind::kRow, tag};
    frame.table = owner;
    Push(frame);
    owner->rows.emplace_back().format.padding = padding;
    frames_.back().row = &owner->rows.back();
}

void BlockBuilder::OpenCell(std::string_view tag, const CellFormat& format) {
    if (frames_.empty()) return;
    size_t holder = frames_.size();
    while (holder > 0 && frames_[holder - 1].kind != FrameKind::kRow &&
           frames_[holder - 1].kind != FrameKind::kTable)
        --holder;
    if (holder == 0) {
        OpenRow({});
    } else {
        PopAbove(holder);
        if (frames_.back().kind == FrameKind::kTable) OpenRow({});
    }
    Row* row = frames_.back().row;
    budget_.AddCell();
    Push({FrameKind::kCell, tag});
    row->cells.emplace_back().format = format;
    frames_.back().blocks = &row->cells.back().blocks;
}

void BlockBuilder::OpenImpliedCell() {
    OpenCell({});
}

bool BlockBuilder::Close(std::string_view tag) {
    for (size_t i = frames_.size(); i > 1; --i) {
        if (!frames_[i - 1].tag.empty() && EqualsIgnoringAsciiCase(frames_[i - 1].tag, tag)) {
            PopAbove(i - 1);
            return true;
        }
    }
    return false;
}

bool BlockBuilder::TopIs(std::string_view tag) const {
    return frames_.size() > 1 && !frames_.back().tag.empty() &&
           EqualsIgnoringAsciiCase(frames_.back().tag, tag);
}

Paragraph* BlockBuilder::CurrentParagraph() {
    if (frames_.empty()) return nullptr;
    Frame& top = frames_.back();
    if (top.kind == FrameKind::kParagraph) {
        if (top.index == kNoParagraph) {
            top.index = top.blocks->size();
            Paragraph& paragraph = NewParagraph(*top.blocks);
            paragraph.format = paragraph_format_;
            paragraph.inlines = std::move(pending_);
            pending_.clear();
        }
        return &std::get<Paragraph>((*top.blocks)[top.index].content);
    }
    OpenParagraph({});
    return &std::get<Paragraph>(frames_.back().blocks->back().content);
}

// The last paragraph inside the innermost open part or cell, tables searched from their last
// cell; nullptr when there is none.
Paragraph* BlockBuilder::LastParagraphOfTop() {
    if (frames_.empty()) return nullptr;
    const Frame& top = frames_.back();
    if (top.kind != FrameKind::kPart && top.kind != FrameKind::kCell) return nullptr;
    std::vector<Block>* blocks = top.blocks;
    // Each step goes one table deeper into the last cell; the depth is bounded by max_depth_.
    while (blocks && !blocks->empty()) {
        Block& last = blocks->back();
        if (auto* paragraph = std::get_if<Paragraph>(&last.content)) return paragraph;
        Table& table = std::get<Table>(last.content);
        if (table.rows.empty() || table.rows.back().cells.empty()) return nullptr;
        blocks = &table.rows.back().cells.back().blocks;
    }
    return nullptr;
}

// An opening marker outside a paragraph belongs to the next one; a closing marker outside a
// paragraph to the end of the previous one, so that no line feed is added to the field's text.
void BlockBuilder::PlaceMarker(InlineKind kind, const CharFormat& format, FieldMarker&& field) {
    const bool closing = kind == InlineKind::kFieldEnd;
    if (frames_.empty()) return;
    const Frame& top = frames_.back();
    Paragraph* paragraph = nullptr;
    if (top.kind == FrameKind::kParagraph && top.index != kNoParagraph) {
        paragraph = CurrentParagraph();
    } else if (closing && pending_.empty()) {
        paragraph = LastParagraphOfTop();
    }
    if (paragraph) {
        NewInline(*paragraph, kind, format).field = std::move(field);
    } else {
        budget_.AddInline();
        Inline& marker = pending_.emplace_back();
        marker.kind = kind;
        marker.format = format;
        marker.field = std::move(field);
    }
}

void BlockBuilder::AppendText(std::string_view utf8, const CharFormat& format) {
    if (utf8.empty()) return;
    Paragraph* paragraph = CurrentParagraph();
    if (!paragraph) return;
    budget_.AddCharacters(utf8.size());
    if (!paragraph->inlines.empty()) {
        Inline& last = paragraph->inlines.back();
        if (last.kind == InlineKind::kText && last.format == format) {
            last.text.append(utf8);
            return;
        }
    }
    NewInline(*paragraph, InlineKind::kText, format).text.assign(utf8);
}

void BlockBuilder::AppendBreak(InlineKind kind, const CharFormat& format) {
    Paragraph* paragraph = CurrentParagraph();
    if (!paragraph) return;
    NewInline(*paragraph, kind, format);
}

void BlockBuilder::BeginField(std::optional<FieldMarker> field, int64_t number,
                              const CharFormat& format) {
    if (frames_.empty()) return;
    if (open_objects_.size() >= kMaxOpenObjects) {
        throw DocumentError("Das Dokument hat mehr als " + std::to_string(kMaxOpenObjects) +
                            " gleichzeitig offene Seriendruckfelder.");
    }
    OpenObject object{number, next_pairing_++, field.has_value(), format};
    if (field) {
        field->pairing = object.pairing;
        PlaceMarker(InlineKind::kFieldStart, format, std::move(*field));
    }
    open_objects_.push_back(std::move(object));
}

void BlockBuilder::EndField(int64_t number, const CharFormat& format) {
    auto found = std::find_if(open_objects_.rbegin(), open_objects_.rend(),
                              [number](const OpenObject& open) { return open.number == number; });
    if (found == open_objects_.rend()) return;
    const OpenObject object = std::move(*found);
    open_objects_.erase(std::next(found).base());
    if (!object.merge_field) return;
    FieldMarker end;
    end.pairing = object.pairing;
    PlaceMarker(InlineKind::kFieldEnd, format, std::move(end));
}

// At a part's end every object still open is closed, the latest opened first.
void BlockBuilder::CloseOpenFields() {
    std::vector<OpenObject> open = std::move(open_objects_);
    open_objects_.clear();
    for (auto object = open.rbegin(); object != open.rend(); ++object) {
        if (!object->merge_field) continue;
        FieldMarker end;
        end.pairing = object->pairing;
        PlaceMarker(InlineKind::kFieldEnd, object->format, std::move(end));
    }
}

}  // namespace qb6::doc
