/*
 * Shows the report's pages in a scrolling viewport and turns mouse and keys into caret moves and
 * edits of its own copy. Page content is painted and hit-tested through PageRects, which places
 * the pages at the current scale and shifts them by the scroll bars. Changes of document, zoom or
 * viewport size end in PagesChanged, which renews the scroll ranges, drops the cached readable
 * text and informs screen readers and listeners. After an edit CaretChanged must follow it, not
 * precede it, because scrolling to the caret needs the new ranges.
 */
#include "app/page_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/page_view_accessible.h"
#include "app/scroll_into_sight.h"
#include "render/page_output.h"
#include "render/units.h"

namespace qb6::app {

namespace {

// SetZoom holds the percentage within these bounds, so the wheel steps stop there too.
constexpr double kMinZoomPercent = 10;
constexpr double kMaxZoomPercent = 500;
constexpr double kFocusFrameWidth = 3;

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallPageViewAccessible();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends mouse moves only while a button is held, and the field under the
    // mouse would not be followed.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    // Around the pages: the palette's dark grey, and black or white in high contrast.
    viewport()->setBackgroundRole(QPalette::Dark);
}

PageView::~PageView() = default;

// The folder goes in before the document, so that it is in place once there is something to show.
// The hovered field and the mark belong to the previous document and are dropped; the zoom stays.
// PagesChanged comes last, when the new page count is known.
void PageView::LoadDocument(const doc::Document& document, const std::string& picture_folder) {
    pages_.SetPictureFolder(picture_folder);
    pages_.SetDocument(document);
    SetFieldUnderMouse({});
    marked_field_.clear();
    verticalScrollBar()->setValue(0);
    PagesChanged();
}

// Resets the same state as LoadDocument. Zoom and report title stay as they are.
void PageView::Clear() {
    pages_.SetPictureFolder({});
    pages_.Clear();
    SetFieldUnderMouse({});
    marked_field_.clear();
    verticalScrollBar()->setValue(0);
    PagesChanged();
}

void PageView::SetMarkersShown(bool shown) {
    pages_.SetMarkersShown(shown);
    PagesChanged();
}

// Merged text can be longer or shorter than the field it replaces, so ranges and readable text are
// taken anew.
void PageView::MergeFields(const doc::MergeCallback& callback) {
    pages_.RunMergePass(callback);
    PagesChanged();
}

// The percentage is clamped in every mode: 3 becomes 10, 800 becomes 500.
void PageView::SetZoom(render::ZoomMode mode, double percent) {
    zoom_mode_ = mode;
    zoom_percent_ = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
    PagesChanged();
}

// Worked out anew at each call from the viewport's present size, so a mode that fits the page to
// the window needs no stored scale that a resize could make stale.
double PageView::Scale() const {
    return render::ZoomScale(zoom_mode_, zoom_percent_, pages_.PageSizeTwips(),
                             QSizeF(viewport()->size()));
}

// The width handed to PlacePages is at least the page plus a gap on both sides. With a viewport of
// 800 and a page of 1000 pixels it is 1000 plus two gaps, the same width from which PagesChanged
// takes the horizontal range, so the two must change together.
std::vector<QRectF> PageView::PageRects() const {
    const QSizeF page = pages_.PageSize(render::kScreenDpi * Scale());
    std::vector<QRectF> rects = render::PlacePages(
        PageCount(), page,
        std::max<double>(viewport()->width(), page.width() + 2 * render::kPageGap));
    for (QRectF& rect : rects) {
        // From document to viewport coordinates: scrolled down by 300, a page whose top is at 50
        // lands at -250.
        rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    }
    return rects;
}

// The ranges are the content's size less the viewport's: 2000 pixels of pages in a viewport of 600
// scroll from 0 to 1400, and content that fits gives 0. Sizes are rounded up so that the last
// fraction of a pixel can be reached. A range that shrinks below the present value moves the bar,
// which comes back through scrollContentsBy.
void PageView::PagesChanged() {
    const QSizeF page = pages_.PageSize(render::kScreenDpi * Scale());
    const int height = static_cast<int>(std::ceil(render::PagesHeight(PageCount(), page)));
    const int width = static_cast<int>(std::ceil(page.width() + 2 * render::kPageGap));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    viewport()->update();
    // Must come before the screen reader is told: that step reads the text through Readable, and
    // with the old cache it would find no change.
    readable_.reset();
    TellAssistiveTechnology();
    emit ViewChanged();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's size enters the scroll ranges in every mode, and the scale in those that fit
    // the page to the window.
    PagesChanged();
}

// Paints from back to front: pages, selection, marked field, then caret and focus frame.
void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const double dpi = render::kScreenDpi * Scale();
    const std::vector<QRectF> rects = PageRects();
    for (size_t index = 0; index < rects.size(); ++index) {
        const QRectF& area = rects[index];
        // Pages outside the exposed part are skipped, so a long document costs no more than the
        // pages in sight.
        if (!area.intersects(event->rect())) continue;
        painter.fillRect(area.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(area, Qt::white);
        painter.save();
        // The clip keeps page content out of the gaps; restore takes back both clip and shift
        // before the next page is placed.
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        pages_.Paint(painter, static_cast<int>(index), dpi, dpi);
        painter.restore();
    }
    PaintSelection(painter);
    if (!marked_field_.isEmpty()) {
        // Blue, apart from the red field markers, so that it stands out with them too.
        painter.setPen(QPen(QColor(0x00, 0x5A, 0xD0), 2));
        // The alpha of 0x60, 96 of 255, leaves the text under the box readable.
        painter.setBrush(QColor(0xFF, 0xE0, 0x00, 0x60));
        for (const QRectF& box : MarkedBoxes())
            painter.drawRect(box.adjusted(-2, -2, 2, 2));
    }
    if (!hasFocus()) return;
    // The focus shows as a frame around the view and the caret on the (always white) page.
    const QRectF caret = CaretRect();
    if (!caret.isEmpty()) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(caret.topLeft(), caret.bottomLeft());
    }
    painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusFrameWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on the outline it draws. Moving the rectangle in by half the pen, 1.5
    // pixels, keeps the whole frame inside the viewport.
    painter.drawRect(QRectF(viewport()->rect())
                         .adjusted(kFocusFrameWidth / 2, kFocusFrameWidth / 2,
                                   -kFocusFrameWidth / 2, -kFocusFrameWidth / 2));
}

// The layout gives boxes relative to their page in its own units. The factor turns them into
// pixels at the current zoom, and the page's corner is added after scaling because it is already
// in pixels.
std::vector<QRectF> PageView::MarkedBoxes() const {
    std::vector<QRectF> boxes;
    const std::vector<QRectF> rects = PageRects();
    const double scale = render::kScreenDpi * Scale() / render::kLayoutDpi;
    for (const auto& box : pages_.Layout().FieldBoxes(marked_field_.toStdString())) {
        if (box.page >= static_cast<int>(rects.size())) continue;
        const QPointF origin = rects[static_cast<size_t>(box.page)].topLeft();
        boxes.emplace_back(origin + box.rect.topLeft() * scale, box.rect.size() * scale);
    }
    return boxes;
}

bool PageView::MarkField(const QString& name) {
    // Set before the boxes are asked for, since MarkedBoxes looks up this name. It stays set even
    // when nothing matches.
    marked_field_ = name;
    const std::vector<QRectF> boxes = MarkedBoxes();
    if (!boxes.empty()) {
        // The field a third down the view, where the eye looks first.
        QScrollBar* bar = verticalScrollBar();
        // Box positions are relative to the viewport, so the present scroll value is added. With
        // the bar at 200, a box at 900 and a viewport 600 high, the new value is 200 + 900 - 200 =
        // 900, and the box then stands at 200. The bar itself stops at its ends.
        bar->setValue(bar->value() + static_cast<int>(boxes.front().top()) -
                      viewport()->height() / 3);
    }
    // Needed even after scrolling: if the bar's value did not change, nothing else would repaint
    // the mark.
    viewport()->update();
    return !boxes.empty();
}

QRectF PageView::CaretRect() const {
    return PlaceRect(pages_.CaretPosition());
}

// An empty rectangle means that the place is on no page. The width is one pixel at any zoom, never
// zero, because callers test with isEmpty and a rectangle without width would count as no place.
QRectF PageView::PlaceRect(int place) const {
    const auto caret = pages_.Layout().BodyCaret(place);
    const std::vector<QRectF> rects = PageRects();
    if (!caret || caret->page >= static_cast<int>(rects.size())) return {};
    const double scale = render::kScreenDpi * Scale() / render::kLayoutDpi;
    const QRectF& rect = caret->rect;
    return QRectF(rects[static_cast<size_t>(caret->page)].topLeft() + rect.topLeft() * scale,
                  QSizeF(1, rect.height() * scale));
}

// After an edit, call this only once PagesChanged has run; otherwise the scrolling would stop at
// the old range.
void PageView::CaretChanged() {
    ScrollIntoSight(*this, CaretRect());
    viewport()->update();
    TellAssistiveTechnology();
}

// The reverse of PlaceRect: the point is taken relative to its page's corner and then turned into
// layout units by the inverse factor. A point in the gap between pages gives no place.
std::optional<int> PageView::PlaceAt(const QPointF& viewport_point) const {
    const std::vector<QRectF> rects = PageRects();
    const double to_twips = render::kLayoutDpi / (render::kScreenDpi * Scale());
    for (size_t index = 0; index < rects.size(); ++index) {
        if (!rects[index].contains(viewport_point)) continue;
        return pages_.Layout().BodyPositionAt(static_cast<int>(index),
                                              (viewport_point - rects[index].topLeft()) * to_twips);
    }
    return std::nullopt;
}

void PageView::ScrollToPlace(int place) {
    ScrollIntoSight(*this, PlaceRect(place));
}

// Built at the first request and kept until PagesChanged drops it. A reference obtained here must
// not be held across an edit, a zoom or a resize.
const render::ReadableText& PageView::Readable() const {
    if (!readable_) readable_ = pages_.Layout().ReadableBody();
    return *readable_;
}

void PageView::SetReportTitle(const QString& title) {
    // An unchanged title is not announced again.
    if (title == report_title_) return;
    report_title_ = title;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// The text stays the same, so the cached readable text remains valid and PagesChanged is not
// needed.
void PageView::Select(int anchor, int caret) {
    pages_.Select(anchor, caret);
    CaretChanged();
}

// Compares the present state with what was told last and sends an event only for each difference,
// the text first, because the offsets in the later events refer to the new text.
void PageView::TellAssistiveTechnology() {
    if (!QAccessible::isActive()) {  // no screen reader listens: nothing to work out
        // Forgetting what was told makes the first call with a listening reader report the whole
        // text as inserted at 0.
        told_text_.clear();
        told_caret_ = -1;
        told_selection_ = {-1, -1};
        told_field_.clear();
        return;
    }
    const render::ReadableText& readable = Readable();
    if (readable.text != told_text_) {
        // Only the changed stretch: what typing, undo or the merge pass changed.
        const QString& old_text = told_text_;
        const QString& new_text = readable.text;
        qsizetype start = 0;
        while (start < old_text.size() && start < new_text.size() &&
               old_text[start] == new_text[start])
            ++start;
        qsizetype old_end = old_text.size();
        qsizetype new_end = new_text.size();
        // The common end may not reach back into the common start, or repeated letters would be
        // counted twice. From "aa" to "aaa" the start runs to 2, the old end stays at 2 and the
        // new end at 3: nothing removed, one "a" inserted at 2.
        while (old_end > start && new_end > start &&
               old_text[old_end - 1] == new_text[new_end - 1]) {
            --old_end;
            --new_end;
        }
        QAccessibleTextUpdateEvent event(this, static_cast<int>(start),
                                         old_text.mid(start, old_end - start),
                                         new_text.mid(start, new_end - start));
        QAccessible::updateAccessibility(&event);
        // Assigned only after the event is sent, since old_text refers to this very string.
        told_text_ = new_text;
    }
    const auto [from, to] = pages_.Selection();
    const std::pair<int, int> selection{readable.OffsetOf(from), readable.OffsetOf(to)};
    if (selection != told_selection_) {
        told_selection_ = selection;
        QAccessibleTextSelectionEvent event(this, selection.first, selection.second);
        // Without this the event would take the selection's end as the caret's position.
        event.setCursorPosition(readable.OffsetOf(pages_.CaretPosition()));
        QAccessible::updateAccessibility(&event);
    }
    const int caret = readable.OffsetOf(pages_.CaretPosition());
    if (caret != told_caret_) {
        told_caret_ = caret;
        QAccessibleTextCursorEvent event(this, caret);
        QAccessible::updateAccessibility(&event);
    }
    const render::ReadableText::Field* field = readable.FieldAt(caret);
    // Leaving a field gives an empty name, which is a change too: the reader is then told to fetch
    // the general description again.
    const QString field_name = field ? QString::fromStdString(field->name) : QString();
    if (field_name != told_field_) {
        told_field_ = field_name;
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Unlike PlaceAt this passes page pixels together with the resolution. It does not scroll; the
// caller does so where needed. False leaves the caret alone, for a point off the pages or one that
// PlaceCaret turns down.
bool PageView::PlaceCaretAt(const QPointF& point, bool extend) {
    const std::vector<QRectF> rects = PageRects();
    for (size_t index = 0; index < rects.size(); ++index) {
        if (!rects[index].contains(point)) continue;
        if (pages_.PlaceCaret(static_cast<int>(index), point - rects[index].topLeft(),
                              render::kScreenDpi * Scale(), extend)) {
            viewport()->update();
            TellAssistiveTechnology();
            return true;
        }
        // The pages lie apart, so no other page can hold the point.
        break;
    }
    return false;
}

void PageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        PlaceCaretAt(event->position(), event->modifiers() & Qt::ShiftModifier);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PageView::CopySelection() const {
    // Without a selection the clipboard keeps what it has.
    if (!pages_.HasSelection()) return;
    auto* selection = new QMimeData;
    selection->setText(pages_.SelectedText());
    selection->setHtml(pages_.SelectedHtml());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(selection);
}

void PageView::PaintSelection(QPainter& painter) const {
    const auto [from, to] = pages_.Selection();
    const std::vector<QRectF> rects = PageRects();
    const double scale = render::kScreenDpi * Scale() / render::kLayoutDpi;
    const QColor highlight = palette().color(QPalette::Highlight).lighter(150);
    painter.save();
    // Multiplying lets the band be laid over finished text: white paper takes the highlight
    // colour, black letters stay black. The surrounding save and restore keep this mode from the
    // mark and the caret painted afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const render::PageLayout::Caret& band : pages_.Layout().SelectionBands(from, to)) {
        if (band.page >= static_cast<int>(rects.size())) continue;
        const QPointF origin = rects[static_cast<size_t>(band.page)].topLeft();
        painter.fillRect(QRectF(origin + band.rect.topLeft() * scale, band.rect.size() * scale),
                         highlight);
    }
    painter.restore();
}

// The caret shows only while the view has the focus.
void PageView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// The commands that can change text or selection go on to the common update at the end; copying
// changes nothing shown and returns before it. A handled key gives true even when there was
// nothing to undo or copy.
bool PageView::CommandKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        pages_.SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return true;
    } else if (event->matches(QKeySequence::Undo)) {
        pages_.Undo();
    } else if (event->matches(QKeySequence::Redo) ||
               event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        // Ctrl+Y counts beside the platform's own redo key, which is a different one on some
        // desktops.
        pages_.Redo();
    } else {
        return false;
    }
    PagesChanged();
    CaretChanged();
    return true;
}

// A false result hands the key on to the scrolling in keyPressEvent. Shift extends the selection
// for each caret move.
bool PageView::EditKey(QKeyEvent* event) {
    using Move = render::DocumentPages::CaretMove;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
            pages_.MoveCaret(Move::kLeft, shift);
            break;
        case Qt::Key_Right:
            pages_.MoveCaret(Move::kRight, shift);
            break;
        case Qt::Key_Up:
            pages_.MoveCaret(Move::kUp, shift);
            break;
        case Qt::Key_Down:
            pages_.MoveCaret(Move::kDown, shift);
            break;
        case Qt::Key_Home:
            // Ctrl+Home and Ctrl+End are left to keyPressEvent, which scrolls to the first or last
            // page without moving the caret.
            if (control) return false;
            pages_.MoveCaret(Move::kLineStart, shift);
            break;
        case Qt::Key_End:
            if (control) return false;
            pages_.MoveCaret(Move::kLineEnd, shift);
            break;
        case Qt::Key_Backspace:
            pages_.DeleteBackward();
            break;
        case Qt::Key_Delete:
            pages_.DeleteForward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key's own text is a carriage return, which the printable test below would
            // refuse.
            pages_.InsertText(QStringLiteral("\n"));
            break;
        default: {
            // Only printable text is typed, so Escape and Tab fall through, as do Ctrl and Alt
            // combinations. The test for empty text must precede front(), which needs a character.
            const QString text = event->text();
            if (control || (event->modifiers() & Qt::AltModifier) || text.isEmpty() ||
                !text.front().isPrint()) {
                return false;
            }
            pages_.InsertText(text);
            break;
        }
    }
    // The edit may have added or removed a page, so the ranges are renewed before the view scrolls
    // to the caret.
    PagesChanged();
    CaretChanged();
    return true;
}

QString PageView::FieldAt(const QPoint& viewport_point) const {
    const std::vector<QRectF> rects = PageRects();
    for (size_t index = 0; index < rects.size(); ++index) {
        if (!rects[index].contains(viewport_point)) continue;
        const std::optional<std::string> name = pages_.FieldAt(
            static_cast<int>(index), QPointF(viewport_point) - rects[index].topLeft(),
            render::kScreenDpi * Scale());
        return name ? QString::fromStdString(*name) : QString();
    }
    return {};
}

void PageView::SetFieldUnderMouse(const QString& field) {
    // Mouse moves arrive in quick succession; the signal goes out only when the field differs.
    if (field == field_under_mouse_) return;
    field_under_mouse_ = field;
    emit MouseOverField(field);
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    SetFieldUnderMouse(FieldAt(event->position().toPoint()));
    // Dragging with the left button selects.
    if ((event->buttons() & Qt::LeftButton) && PlaceCaretAt(event->position(), true)) {
        // Scrolls along when the selection is dragged to text that is partly out of sight. Off the
        // pages the selection stays as it was.
        CaretChanged();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PageView::leaveEvent(QEvent* event) {
    // No further move arrives once the mouse is outside, so the last field would otherwise stay
    // reported.
    SetFieldUnderMouse({});
    QAbstractScrollArea::leaveEvent(event);
}

// Painting reads the scroll bars itself, so a repaint is enough. Shifting the old pixels instead
// would carry the focus frame along, which has to stay at the viewport's edge.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    emit ViewChanged();
}

// The first page whose lower edge is still below the viewport's top: with lower edges at -20 and
// 900 that is page 1. Without any page the result is 0.
int PageView::CurrentPage() const {
    const std::vector<QRectF> rects = PageRects();
    for (size_t index = 0; index < rects.size(); ++index) {
        if (rects[index].bottom() > 0) return static_cast<int>(index);
    }
    return std::max(0, PageCount() - 1);
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Starts from the scale in use, not the stored percentage, so the step from a fitted zoom
        // is not a jump: 0.873 gives 87, then 97 or 77. The mode becomes a fixed percentage.
        const double percent = std::round(Scale() * 100);
        SetZoom(render::ZoomMode::kPercent, percent + (event->angleDelta().y() > 0 ? 10 : -10));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Text keys come first; only what both functions refuse can scroll. Plain Home and End are taken
// by EditKey, so the cases below see them only with Ctrl.
void PageView::keyPressEvent(QKeyEvent* event) {
    if (CommandKey(event) || EditKey(event)) {
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_Home:
            bar->setValue(bar->minimum());
            break;
        case Qt::Key_End:
            bar->setValue(bar->maximum());
            break;
        default:
            // Returns without accepting, so that the base class decides whether the key goes on to
            // the parent.
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void PageView::Print(QPrinter& printer, int from, int to) const {
    // PrintPages reports failure by its result and this text; here that becomes an exception
    // carrying the text in UTF-8.
    QString error;
    if (!render::PrintPages(pages_, printer, from, to, &error)) {
        throw std::runtime_error(error.toStdString());
    }
}

}  // namespace qb6::app
