/*
 * Keeps a document, its layout, the caret with an optional selection anchor, and the undo and redo
 * stacks in step. Changes to the document follow one order: drop the layout, alter the document,
 * then Relayout, which builds the new layout and pulls caret and anchor back into the body. The
 * other methods use the layout without testing it, so no change may end without Relayout. Points
 * arrive in device units and are scaled to the layout's units, while Paint scales the other way.
 */
#include "render/document_pages.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/body_edit.h"
#include "render/units.h"
#include "render/watermark_painter.h"

namespace qb6::render {

DocumentPages::DocumentPages() : document_(std::make_unique<doc::Document>()) {
    Relayout();
}

DocumentPages::~DocumentPages() = default;

void DocumentPages::SetDocument(doc::Document document) {
    // The layout refers to the document: drop it before the document it points into.
    layout_.reset();
    document_ = std::make_unique<doc::Document>(std::move(document));
    // The picture depends on the document as well as on the folder, so a change of either drops it
    // and Background loads it again when next needed.
    background_.reset();
    caret_ = 0;
    ForgetEdits();
    Relayout();
}

void DocumentPages::Clear() {
    SetDocument(doc::Document{});
}

void DocumentPages::SetPictureFolder(std::filesystem::path folder) {
    picture_folder_ = std::move(folder);
    background_.reset();
}

void DocumentPages::SetMarkersShown(bool shown) {
    if (shown == markers_shown_) return;
    markers_shown_ = shown;
    Relayout();
}

// Sets the marker flag directly, because SetMarkersShown would lay the document out once more
// before the callback changes it. The undo and redo steps go because they hold whole documents
// from before the merge: restoring one would bring the unmerged document back.
void DocumentPages::RunMergePass(const doc::MergeCallback& callback) {
    markers_shown_ = false;
    layout_.reset();
    doc::RunMergePass(*document_, callback);
    ForgetEdits();
    Relayout();
}

void DocumentPages::Relayout() {
    layout_.reset();
    layout_ = std::make_unique<PageLayout>(*document_, markers_shown_);
    // The last place the caret can take is BodyLength() - 1. The inner max keeps the upper bound
    // at 0 for a body of length 0, since std::clamp needs bounds in ascending order.
    caret_ = std::clamp(caret_, 0, std::max(0, layout_->BodyLength() - 1));
    if (anchor_) anchor_ = std::clamp(*anchor_, 0, std::max(0, layout_->BodyLength() - 1));
}

DocumentPages::Snapshot DocumentPages::Take() const {
    return {*document_, caret_, anchor_};
}

// Assigns into the existing document object instead of replacing it. Clearing typing_end_ makes
// the next typed character open a step of its own, even if the restored caret stands where typing
// last ended.
void DocumentPages::Restore(Snapshot snapshot) {
    layout_.reset();
    *document_ = std::move(snapshot.document);
    caret_ = snapshot.caret;
    anchor_ = snapshot.anchor;
    typing_end_.reset();
    Relayout();
}

void DocumentPages::ForgetEdits() {
    undo_.clear();
    redo_.clear();
    typing_end_.reset();
    anchor_.reset();
}

void DocumentPages::Undo() {
    if (undo_.empty()) return;
    // The present state goes onto the other stack before Restore overwrites it, so Undo and Redo
    // mirror each other.
    redo_.push_back(Take());
    Snapshot snapshot = std::move(undo_.back());
    undo_.pop_back();
    Restore(std::move(snapshot));
}

void DocumentPages::Redo() {
    if (redo_.empty()) return;
    undo_.push_back(Take());
    Snapshot snapshot = std::move(redo_.back());
    redo_.pop_back();
    Restore(std::move(snapshot));
}

// An insert joins the step before it only if it is typed, replaces nothing and starts exactly
// where the last typed text ended. With typing_end_ at 6, typing at 6 takes no new snapshot, while
// typing at 4, or over a selection from 6 to 8, does. An empty typing_end_ equals no place, so
// nothing joins then.
void DocumentPages::Edit(int from, int to, const QString& text, bool typing) {
    const bool joins = typing && typing_end_ == from && from == to;
    if (!joins) {
        undo_.push_back(Take());
        // Snapshots are copies of the whole document, so their number is bounded: the 101st pushes
        // out the oldest.
        if (undo_.size() > kMaxUndoSteps) undo_.erase(undo_.begin());
    }
    // The redo states continue from the document as it was before this edit and no longer follow
    // from it.
    redo_.clear();
    anchor_.reset();
    layout_.reset();
    // Deleting first leaves `from` valid as the place to insert, since the removed text lies after
    // it.
    if (to > from) doc::DeleteBodyText(*document_, from, to);
    caret_ = text.isEmpty() ? from : doc::InsertBodyText(*document_, from, text.toStdString());
    typing_end_ = typing ? std::optional<int>(caret_) : std::nullopt;
    Relayout();
}

bool DocumentPages::PlaceCaret(int index, QPointF point, double dpi, bool extend) {
    if (dpi <= 0) return false;
    const std::optional<int> position = layout_->BodyPositionAt(index, point * (kLayoutDpi / dpi));
    // A miss leaves caret, selection and the current typing step untouched.
    if (!position) return false;
    if (!extend) {
        anchor_.reset();
    } else if (!anchor_) {
        anchor_ = caret_;
    }
    caret_ = *position;
    typing_end_.reset();
    return true;
}

std::pair<int, int> DocumentPages::Selection() const {
    if (!anchor_) return {caret_, caret_};
    return {std::min(*anchor_, caret_), std::max(*anchor_, caret_)};
}

void DocumentPages::SelectAll() {
    anchor_ = 0;
    caret_ = std::max(0, layout_->BodyLength() - 1);
    typing_end_.reset();
}

void DocumentPages::Select(int anchor, int caret) {
    const int last = std::max(0, layout_->BodyLength() - 1);
    caret_ = std::clamp(caret, 0, last);
    anchor = std::clamp(anchor, 0, last);
    // Compared after clamping: with a last place of 9, Select(12, 20) puts both ends at 9 and so
    // selects nothing.
    anchor_ = anchor == caret_ ? std::nullopt : std::optional<int>(anchor);
    typing_end_.reset();
}

QString DocumentPages::SelectedText() const {
    const auto [from, to] = Selection();
    return layout_->BodyTextBetween(from, to);
}

QString DocumentPages::SelectedHtml() const {
    const auto [from, to] = Selection();
    return layout_->BodyHtmlBetween(from, to);
}

// The anchor is fixed at the old caret before any move, so a first extended move selects from
// there. If the caret then cannot move, anchor and caret are equal, which Selection reports as
// empty. Any move also ends the typing step, even one that leads nowhere.
void DocumentPages::MoveCaret(CaretMove move, bool extend) {
    if (!extend) {
        anchor_.reset();
    } else if (!anchor_) {
        anchor_ = caret_;
    }
    typing_end_.reset();
    const int last = std::max(0, layout_->BodyLength() - 1);
    switch (move) {
        case CaretMove::kLeft:
            caret_ = std::max(0, caret_ - 1);
            return;
        case CaretMove::kRight:
            caret_ = std::min(last, caret_ + 1);
            return;
        case CaretMove::kLineStart:
            caret_ = layout_->LineOf(caret_).first;
            return;
        case CaretMove::kLineEnd:
            caret_ = layout_->LineOf(caret_).second;
            return;
        case CaretMove::kUp:
        case CaretMove::kDown:
            break;
    }
    const auto caret = layout_->BodyCaret(caret_);
    if (!caret) return;
    // The place in the line above or below at the caret's x, on this page or the next.
    // Between paragraphs spaced apart the caret's own line is the nearest for a while: the probe
    // goes on until it meets another line.
    constexpr double kProbeStep = 20;
    const bool up = move == CaretMove::kUp;
    const double step = up ? -kProbeStep : kProbeStep;
    // On the caret's own page the probe starts one unit outside the caret's rectangle. On later
    // pages it starts at the edge it enters by: the bottom of the body going up, the top going
    // down. If it runs out of pages, the caret stays where it is.
    for (int page = caret->page; page >= 0 && page < layout_->PageCount(); page += up ? -1 : 1) {
        const QRectF body = layout_->PageAt(page).body;
        double at = page != caret->page ? (up ? body.bottom() : body.top())
                    : up                ? caret->rect.top() - 1
                                        : caret->rect.bottom() + 1;
        for (; at >= body.top() && at <= body.bottom(); at += step) {
            const auto position = layout_->BodyPositionAt(page, QPointF(caret->rect.left(), at));
            if (!position || *position == caret_) continue;
            const auto moved = layout_->BodyCaret(*position);
            // The same page and the same top mean the caret's own line, so such a hit is passed
            // over.
            if (moved && (moved->page != caret->page || moved->rect.top() != caret->rect.top())) {
                caret_ = *position;
                return;
            }
        }
    }
}

void DocumentPages::InsertText(const QString& text) {
    if (text.isEmpty()) return;
    const auto [from, to] = Selection();
    // A paragraph break is a step of its own.
    Edit(from, to, text, !text.contains(QLatin1Char('\n')));
}

void DocumentPages::DeleteBackward() {
    const auto [from, to] = Selection();
    if (from != to) {
        Edit(from, to, {});
    } else if (caret_ > 0) {
        Edit(caret_ - 1, caret_, {});
    }
}

void DocumentPages::DeleteForward() {
    const auto [from, to] = Selection();
    if (from != to) {
        // The last body place has nothing after it to delete: with a body length of 10, the caret
        // at 8 removes 8 to 9, and at 9 nothing happens.
        Edit(from, to, {});
    } else if (caret_ + 1 < layout_->BodyLength()) {
        Edit(caret_, caret_ + 1, {});
    }
}

int DocumentPages::PageCount() const {
    return layout_->PageCount();
}

bool DocumentPages::PagesCutOff() const {
    return layout_->CutOff();
}

QSizeF DocumentPages::PageSizeTwips() const {
    return layout_->PageSize(0);
}

QSizeF DocumentPages::PageSize(double dpi) const {
    const QSizeF twips = layout_->PageSize(0);
    return {TwipsToDevice(twips.width(), dpi), TwipsToDevice(twips.height(), dpi)};
}

const WatermarkPicture& DocumentPages::Background() const {
    if (!background_) background_ = LoadWatermarkPicture(*document_, picture_folder_);
    return *background_;
}

void DocumentPages::Paint(QPainter& painter, int index, double x_dpi, double y_dpi) const {
    if (index < 0 || index >= PageCount() || x_dpi <= 0 || y_dpi <= 0) return;
    const QSizeF size = PageSize(1);  // inches
    const int x_res = static_cast<int>(std::lround(x_dpi));
    const int y_res = static_cast<int>(std::lround(y_dpi));
    // Rounded to whole device units: a page 8.5 inches wide at 96 units per inch is 816 wide.
    const report::DeviceRect page{0, 0, static_cast<int>(std::lround(size.width() * x_dpi)),
                                  static_cast<int>(std::lround(size.height() * y_dpi))};
    const auto variables = WatermarkVariablesOf(*document_);
    // The watermark is computed in device units, so it must be painted before the painter is
    // scaled to layout units. With all three variables empty it is skipped, and Background does
    // not load a picture for it.
    if (!variables.hg.empty() || !variables.rm.empty() || !variables.rm4.empty()) {
        PaintWatermark(painter, report::ComputeWatermark(variables, page, x_res, y_res),
                       Background());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(x_dpi / kLayoutDpi, y_dpi / kLayoutDpi);
    layout_->Paint(painter, index);
    painter.restore();
}

std::optional<std::string> DocumentPages::FieldAt(int index, QPointF point, double dpi) const {
    if (dpi <= 0) return std::nullopt;
    return layout_->FieldAt(index, point * (kLayoutDpi / dpi));
}

}  // namespace qb6::render
