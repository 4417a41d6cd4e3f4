/*
 * Keeps a document together with its layout, the edits made in it, the caret and the watermark
 * picture, and paints its pages at a device's resolution. Edits go into the laid-out body, not the
 * document: Edit applies one and records it in edits_, and Relayout builds a new layout and plays
 * the record back. The layout refers to the document, so it is dropped before the document
 * changes. The other methods use the layout without a check, so each change has to end in
 * Relayout.
 */
#include "render/page_view.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

#include "render/units.h"
#include "render/watermark_painter.h"

namespace qb6::render {

PageView::PageView() : document_(std::make_unique<doc::Document>()) {
    Relayout();
}

PageView::~PageView() = default;

void PageView::SetDocument(doc::Document document) {
    // The layout refers to the document: drop it before the document it points into.
    layout_.reset();
    document_ = std::make_unique<doc::Document>(std::move(document));
    background_.reset();
    edits_.clear();
    caret_ = 0;
    Relayout();
}

void PageView::Clear() {
    SetDocument(doc::Document{});
}

void PageView::SetPictureFolder(std::filesystem::path folder) {
    picture_folder_ = std::move(folder);
    background_.reset();
}

void PageView::SetMarkersShown(bool shown) {
    if (shown == markers_shown_) return;
    markers_shown_ = shown;
    Relayout();
}

void PageView::RunMergePass(const doc::MergeCallback& callback) {
    markers_shown_ = false;
    layout_.reset();
    // layout_ is empty while the callback runs, so the callback must not call back into the view.
    // The edits stay recorded, and Relayout puts them into the merged text.
    doc::RunMergePass(*document_, callback);
    Relayout();
}

void PageView::Relayout() {
    // An anchor carries the caret over to a layout whose places have shifted, as markers add
    // characters. With the layout already dropped, the caret starts from the default anchor.
    const TextAnchor caret = layout_ ? AnchorAt(layout_->Body(), caret_) : TextAnchor{};
    layout_.reset();
    layout_ = std::make_unique<LaidOutDocument>(*document_, markers_shown_);
    QTextDocument& body = layout_->EditableBody();
    // Replayed in recorded order, because the anchors of an edit were taken in the body left by
    // the edits before it.
    for (const TextEdit& edit : edits_) {
        const int blocks = body.blockCount();
        // Found before the edit moves the text. An edit that deletes from block 4 into block 6
        // joins three blocks, so BodyEdited gets 4 and -2.
        const int block_number = body.findBlock(PositionOf(body, edit.from)).blockNumber();
        ApplyEdit(body, edit);
        layout_->BodyEdited(block_number, body.blockCount() - blocks);
    }
    caret_ = PositionOf(body, caret);
}

void PageView::Edit(int from, int to, const QString& text) {
    QTextDocument& body = layout_->EditableBody();
    // The anchors must be taken before ReplaceText changes the body, so that a replay finds the
    // same places.
    TextEdit edit{AnchorAt(body, from), AnchorAt(body, to), text};
    const int blocks = body.blockCount();
    const int block_number = body.findBlock(from).blockNumber();
    caret_ = ReplaceText(body, from, to, text);
    edits_.push_back(std::move(edit));
    layout_->BodyEdited(block_number, body.blockCount() - blocks);
}

bool PageView::PlaceCaret(int index, QPointF point, double dpi) {
    if (dpi <= 0) return false;
    // From device pixels to twips: at 96 dpi a pixel is 1440 / 96 = 15 twips.
    const std::optional<int> position = layout_->BodyPositionAt(index, point * (kLayoutDpi / dpi));
    if (!position) return false;
    caret_ = *position;
    return true;
}

void PageView::MoveCaret(CaretMove move) {
    QTextCursor cursor(&layout_->EditableBody());
    // characterCount includes the last paragraph mark: a body of "abc" counts 4, and 3 is its last
    // place.
    cursor.setPosition(std::clamp(caret_, 0, layout_->Body().characterCount() - 1));
    switch (move) {
        case CaretMove::kLeft:
            cursor.movePosition(QTextCursor::PreviousCharacter);
            break;
        case CaretMove::kRight:
            cursor.movePosition(QTextCursor::NextCharacter);
            break;
        case CaretMove::kUp:
            cursor.movePosition(QTextCursor::Up);
            break;
        case CaretMove::kDown:
            cursor.movePosition(QTextCursor::Down);
            break;
        case CaretMove::kLineStart:
            cursor.movePosition(QTextCursor::StartOfLine);
            break;
        case CaretMove::kLineEnd:
            cursor.movePosition(QTextCursor::EndOfLine);
            break;
    }
    caret_ = cursor.position();
}

void PageView::InsertText(const QString& text) {
    if (!text.isEmpty()) Edit(caret_, caret_, text);
}

void PageView::DeleteBackward() {
    QTextCursor cursor(&layout_->EditableBody());
    cursor.setPosition(caret_);
    // Fails at the start of the body, so nothing is recorded there. At the start of a paragraph
    // the step goes over the mark before it, and the edit joins the two paragraphs.
    if (!cursor.movePosition(QTextCursor::PreviousCharacter)) return;
    Edit(cursor.position(), caret_, {});
}

void PageView::DeleteForward() {
    QTextCursor cursor(&layout_->EditableBody());
    cursor.setPosition(caret_);
    if (!cursor.movePosition(QTextCursor::NextCharacter)) return;
    Edit(caret_, cursor.position(), {});
}

int PageView::PageCount() const {
    return layout_->PageCount();
}

QSizeF PageView::PageSizeTwips() const {
    return layout_->PageSize();
}

QSizeF PageView::PageSize(double dpi) const {
    const QSizeF twips = layout_->PageSize();
    return {TwipsToDevice(twips.width(), dpi), TwipsToDevice(twips.height(), dpi)};
}

const QImage* PageView::BackgroundImage() const {
    // Loaded at first use and kept until the document or the folder changes, which also ends the
    // life of the returned pointer.
    if (!background_) background_ = LoadWatermarkPicture(*document_, picture_folder_);
    return &*background_;
}

void PageView::Paint(QPainter& painter, int index, double x_dpi, double y_dpi) const {
    if (index < 0 || index >= PageCount() || x_dpi <= 0 || y_dpi <= 0) return;
    const QSizeF size = PageSize(1);  // inches
    const int x_res = static_cast<int>(std::lround(x_dpi));
    const int y_res = static_cast<int>(std::lround(y_dpi));
    const report::DeviceRect page{0, 0, static_cast<int>(std::lround(size.width() * x_dpi)),
                                  static_cast<int>(std::lround(size.height() * y_dpi))};
    const auto variables = WatermarkVariablesOf(*document_);
    if (!variables.hg.empty() || !variables.rm.empty() || !variables.rm4.empty()) {
        // Drawn before the painter is scaled, as the watermark is computed in whole device pixels,
        // and before the page so that the text lies on top.
        PaintWatermark(painter, report::ComputeWatermark(variables, page, x_res, y_res),
                       *BackgroundImage());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(x_dpi / kLayoutDpi, y_dpi / kLayoutDpi);
    layout_->Paint(painter, index);
    painter.restore();
}

std::optional<std::string> PageView::FieldAt(int index, QPointF point, double dpi) const {
    if (dpi <= 0) return std::nullopt;
    return layout_->FieldAt(index, point * (kLayoutDpi / dpi));
}

}  // namespace qb6::render
