/*
 * Lays a document out on very tall pages as wide as the viewport and shows them stacked as one
 * scrolling text. SetDocument keeps the untouched source; Rewrap makes a copy with the view's page
 * width, lays it out and sets the scroll range, and it runs again on each resize once a document
 * is loaded. Painting, mouse selection and the place lookups all convert between three systems:
 * viewport pixels, pixels in the page stack (viewport plus scroll value) and the layout's twips
 * within a page. Printing ignores the view's layout and starts from the source again.
 */
#include "app/rtf_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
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
#include "render/zoom.h"

namespace qb6::app {

namespace {

// The text's distance from the view's edges, in twips.
constexpr doc::Twips kTextMargin = 120;
// The page the text flows on is as tall as this; a longer text goes on below on further pages.
constexpr doc::Twips kLongPage = 1440 * 400;

// `document` on pages as wide as `width` twips.
doc::Document WithPageWidth(doc::Document document, doc::Twips width) {
    doc::PageSetup page;
    page.paper_width = width;
    // With 1440 twips to the inch this is 400 inches, so page breaks hardly ever show in the
    // flowing text.
    page.paper_height = kLongPage;
    page.margin_left = page.margin_right = page.margin_top = page.margin_bottom = kTextMargin;
    page.header_distance = page.footer_distance = 0;
    document.page = page;
    // Sections carry their own page setup, so each must be replaced too, or its text would keep
    // the width meant for paper.
    for (doc::Section& section : document.sections)
        section.page = page;
    return document;
}

double ToPixels(double twips) {
    return render::TwipsToDevice(twips, render::kScreenDpi);
}

}  // namespace

RtfView::RtfView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallPageViewAccessible();
    // A bar that came and went with the text's length would change the viewport's width, and so
    // the wrapping, and so the length again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    QPalette white = viewport()->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(white);
    setFocusPolicy(Qt::StrongFocus);
}

RtfView::~RtfView() = default;

void RtfView::SetDocument(const doc::Document& document) {
    source_ = document;
    loaded_ = true;
    Rewrap();
}

void RtfView::Rewrap() {
    // The cached readable text belongs to the old layout; it is built anew at the next call of
    // Readable().
    readable_.reset();
    // The viewport's width in twips. At least one pixel is assumed, so a view with no width yet
    // still gives a page width above zero.
    const double width = std::max(1, viewport()->width()) * render::kLayoutDpi / render::kScreenDpi;
    pages_.SetDocument(WithPageWidth(source_, static_cast<doc::Twips>(width)));
    // The text ends with the line of its last place: the view scrolls no further.
    const int last_page = pages_.PageCount() - 1;
    // This value stands when the layout has no caret to offer for the last place: the last page
    // then counts as just its top margin.
    double bottom = PageTop(last_page) + ToPixels(kTextMargin);
    const render::PageLayout& layout = pages_.Layout();
    if (const auto end = layout.BodyCaret(std::max(0, layout.BodyLength() - 1)))
        bottom = PageTop(end->page) + ToPixels(end->rect.bottom() + kTextMargin);
    const int height = static_cast<int>(std::ceil(bottom));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    // Only the part that does not fit can be scrolled: 1000 pixels of text in a viewport of 400
    // give the range 0 to 600, and a text that fits gives 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    viewport()->update();
}

double RtfView::PageTop(int index) const {
    // Pages follow each other without a gap, and all have the same height because Rewrap gives
    // every section the same page.
    return index * pages_.PageSize(render::kScreenDpi).height();
}

void RtfView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (loaded_) Rewrap();
}

void RtfView::paintEvent(QPaintEvent* event) {
    if (!loaded_) return;
    QPainter painter(viewport());
    const double scroll = verticalScrollBar()->value();
    for (int index = 0; index < pages_.PageCount(); ++index) {
        const double top = PageTop(index) - scroll;
        // Pages wholly above or below the area to repaint are skipped.
        if (top > event->rect().bottom() ||
            top + pages_.PageSize(render::kScreenDpi).height() < event->rect().top())
            continue;
        painter.save();
        painter.translate(0, top);
        pages_.Paint(painter, index, render::kScreenDpi, render::kScreenDpi);
        painter.restore();
    }
    const QColor highlight = palette().color(QPalette::Highlight).lighter(150);
    // Multiplying turns white paper into the highlight colour and leaves black text black, so the
    // bands can be painted over the finished pages without hiding the text.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const auto [from, to] = pages_.Selection();
    const double scale = render::kScreenDpi / double(render::kLayoutDpi);
    for (const render::PageLayout::Caret& band : pages_.Layout().SelectionBands(from, to)) {
        // Bands are in twips from their own page's corner, so they are scaled to pixels and then
        // moved to where that page lies in the viewport.
        const QPointF origin(0, PageTop(band.page) - scroll);
        painter.fillRect(QRectF(origin + band.rect.topLeft() * scale, band.rect.size() * scale),
                         highlight);
    }
}

void RtfView::PlaceCaretAt(QPointF viewport_point, bool extend) {
    const double y = viewport_point.y() + verticalScrollBar()->value();
    // With pages 1000 pixels high, y = 1200 falls on page 1, 200 pixels below its top. The clamp
    // keeps a drag that leaves the text at the top or bottom on the first or last page.
    const int page = std::clamp(static_cast<int>(y / pages_.PageSize(render::kScreenDpi).height()),
                                0, pages_.PageCount() - 1);
    // A press beside the text selects up to the nearest place of its line.
    const QPointF point(viewport_point.x(), y - PageTop(page));
    if (pages_.PlaceCaret(page, point, render::kScreenDpi, extend)) viewport()->update();
}

void RtfView::mousePressEvent(QMouseEvent* event) {
    if (!loaded_ || event->button() != Qt::LeftButton) return;
    PlaceCaretAt(event->position(), event->modifiers() & Qt::ShiftModifier);
}

void RtfView::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button that caused it, so the held buttons are asked instead.
    if (!loaded_ || !(event->buttons() & Qt::LeftButton)) return;
    PlaceCaretAt(event->position(), true);
}

const render::ReadableText& RtfView::Readable() const {
    // Built at the first request and kept. The reference returned holds only until the next
    // Rewrap, which drops the text.
    if (!readable_) readable_ = pages_.Layout().ReadableBody();
    return *readable_;
}

void RtfView::Select(int anchor, int caret) {
    pages_.Select(anchor, caret);
    // The view follows the caret end of the selection, which may lie before the anchor.
    ScrollToPlace(caret);
    viewport()->update();
}

QRectF RtfView::PlaceRect(int place) const {
    const auto caret = pages_.Layout().BodyCaret(place);
    if (!loaded_ || !caret) return {};
    const double scale = render::kScreenDpi / double(render::kLayoutDpi);
    const QPointF origin(0, PageTop(caret->page) - verticalScrollBar()->value());
    // The width is one pixel whatever the layout says, since ScrollIntoSight ignores an empty
    // rectangle.
    return QRectF(origin + caret->rect.topLeft() * scale, QSizeF(1, caret->rect.height() * scale));
}

std::optional<int> RtfView::PlaceAt(const QPointF& viewport_point) const {
    if (!loaded_) return std::nullopt;
    const double y = viewport_point.y() + verticalScrollBar()->value();
    const int page = std::clamp(static_cast<int>(y / pages_.PageSize(render::kScreenDpi).height()),
                                0, pages_.PageCount() - 1);
    const double to_twips = render::kLayoutDpi / double(render::kScreenDpi);
    // Finds the page as PlaceCaretAt does, but asks the layout directly, in twips, and leaves the
    // selection alone.
    return pages_.Layout().BodyPositionAt(
        page, QPointF(viewport_point.x(), y - PageTop(page)) * to_twips);
}

void RtfView::ScrollToPlace(int place) {
    ScrollIntoSight(*this, PlaceRect(place));
}

QString RtfView::SelectedText() const {
    return pages_.SelectedText();
}

QString RtfView::PlainText() const {
    return loaded_ ? pages_.Layout().BodyText() : QString();
}

void RtfView::SelectAll() {
    if (!loaded_) return;
    pages_.SelectAll();
    viewport()->update();
}

void RtfView::Copy() const {
    // Without a selection the clipboard keeps what it holds.
    if (pages_.HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void RtfView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void RtfView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Kopieren"), this, &RtfView::Copy)
        ->setEnabled(pages_.HasSelection());
    menu.addAction(QStringLiteral("Alles &markieren"), this, &RtfView::SelectAll);
    menu.exec(event->globalPos());
}

void RtfView::Print(QPrinter& printer) const {
    if (!loaded_) return;
    // A fresh layout of the source, because `pages_` is wrapped to the window's width and would
    // not fit the document's own paper.
    render::DocumentPages paper;
    paper.SetDocument(source_);
    QString error;
    if (!render::PrintPages(paper, printer, 0, 0, &error))
        throw std::runtime_error(error.toStdString());
}

}  // namespace qb6::app
