/*
 * Paints one line of text cut to the label's width. Painting and tooltip both start from
 * ShownText, which measures with the font that FittingFont picks. Texts have to be set with
 * SetText, since the inherited setText leaves the tooltip as it was.
 */
#include "app/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace qb6::app {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored keeps a long text from claiming width in the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetText(const QString& text) {
    setText(text);
    UpdateToolTip();
}

void ElidedLabel::ShrinkToFit(int pixel_size) {
    smallest_pixel_size_ = pixel_size;
    update();
}

QFont ElidedLabel::FittingFont() const {
    QFont fitting = font();
    const int width = contentsRect().width();
    // A font of 16 pixels with a limit of 12 is tried at 16, 15, 14 and 13; at 12 the loop ends
    // whether the text fits or not. A font sized in points has pixelSize() -1 and stays as it is.
    while (fitting.pixelSize() > smallest_pixel_size_ && smallest_pixel_size_ > 0 &&
           QFontMetrics(fitting).elidedText(text(), Qt::ElideRight, width) != text()) {
        fitting.setPixelSize(fitting.pixelSize() - 1);
    }
    return fitting;
}

QString ElidedLabel::ShownText() const {
    return QFontMetrics(FittingFont()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(FittingFont());
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip() {
    setToolTip(ShownText() == text() ? QString() : text());
}

}  // namespace qb6::app
