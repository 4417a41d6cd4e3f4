#include "app/rtf_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextDocument>

#include "document/queries.h"
#include "render/text_document_builder.h"
#include "render/units.h"

namespace qb6::app {

namespace {

constexpr double kDotsPerMeter = render::kLayoutDpi / 0.0254;

QImage LayoutDevice() {
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(static_cast<int>(kDotsPerMeter + 0.5));
    device.setDotsPerMeterY(static_cast<int>(kDotsPerMeter + 0.5));
    return device;
}

}  // namespace

RtfView::RtfView(QWidget* parent) : QAbstractScrollArea(parent), layout_device_(LayoutDevice()) {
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

double RtfView::ScreenScale() const {
    return logicalDpiX() / double(render::kLayoutDpi);
}

void RtfView::SetDocument(const doc::Document& document) {
    source_ = document;
    Rewrap();
}

void RtfView::Rewrap() {
    const doc::Part* body = doc::FindBody(source_);
    const double width = std::max(1, viewport()->width()) / ScreenScale();
    render::BuiltDocument built =
        render::BuildTextDocument(body ? body->blocks : std::vector<doc::Block>{},
                                  source_.default_format, width, &layout_device_, {});
    document_ = std::move(built.document);
    selection_ = QTextCursor(document_.get());
    const int height = static_cast<int>(document_->size().height() * ScreenScale());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    viewport()->update();
}

void RtfView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (document_) Rewrap();
}

void RtfView::paintEvent(QPaintEvent*) {
    if (!document_) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, -verticalScrollBar()->value());
    painter.scale(ScreenScale(), ScreenScale());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    if (selection_.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = selection_;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    const double scale = ScreenScale();
    context.clip = QRectF(0, verticalScrollBar()->value() / scale, viewport()->width() / scale,
                          viewport()->height() / scale);
    document_->documentLayout()->draw(&painter, context);
}

int RtfView::CursorPositionAt(const QPoint& viewport_point) const {
    const QPointF point(viewport_point.x() / ScreenScale(),
                        (viewport_point.y() + verticalScrollBar()->value()) / ScreenScale());
    const int position = document_->documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::max(0, position);
}

void RtfView::mousePressEvent(QMouseEvent* event) {
    if (!document_ || event->button() != Qt::LeftButton) return;
    selection_.setPosition(CursorPositionAt(event->position().toPoint()));
    viewport()->update();
}

void RtfView::mouseMoveEvent(QMouseEvent* event) {
    if (!document_ || !(event->buttons() & Qt::LeftButton)) return;
    selection_.setPosition(CursorPositionAt(event->position().toPoint()), QTextCursor::KeepAnchor);
    viewport()->update();
}

QString RtfView::SelectedText() const {
    return selection_.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QString RtfView::PlainText() const {
    return document_ ? document_->toPlainText() : QString();
}

void RtfView::SelectAll() {
    if (!document_) return;
    selection_.select(QTextCursor::Document);
    viewport()->update();
}

void RtfView::Copy() const {
    if (selection_.hasSelection()) QApplication::clipboard()->setText(SelectedText());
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
        ->setEnabled(selection_.hasSelection());
    menu.addAction(QStringLiteral("Alles &markieren"), this, &RtfView::SelectAll);
    menu.exec(event->globalPos());
}

void RtfView::Print(QPrinter& printer) const {
    if (!document_) return;
    // Lay a copy out at the page's text width and cut it into pages of the page's height.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double to_layout = render::kLayoutDpi / double(printer.resolution());
    std::unique_ptr<QTextDocument> copy(document_->clone());
    copy->documentLayout()->setPaintDevice(const_cast<QImage*>(&layout_device_));
    copy->setTextWidth(page.width() * to_layout);
    const double page_height = page.height() * to_layout;
    const double total = copy->size().height();

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Der Drucker konnte nicht geöffnet werden.");
    for (double top = 0; top < total; top += page_height) {
        if (top > 0) printer.newPage();
        painter.save();
        painter.scale(1 / to_layout, 1 / to_layout);
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, top, page.width() * to_layout, page_height);
        painter.setClipRect(context.clip);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
}

}  // namespace qb6::app
