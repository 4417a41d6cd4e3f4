/*
 * Paints the program's icon at seven sizes and collects the pictures in one QIcon. All coordinates
 * refer to a 64 x 64 grid that the painter scales, and later shapes cover earlier ones, so the
 * order of the calls matters. QPixmap needs a running QGuiApplication.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace qb6::app {

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25, so a pen of width 2 becomes half a pixel wide.
    painter.scale(size / 64.0, size / 64.0);
    const QColor navy(0x1f, 0x3a, 0x7a);
    const QColor grey(0x8a, 0x94, 0xa8);
    painter.setPen(QPen(navy, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(12, 4, 40, 54), 2, 2);
    painter.fillRect(QRectF(12, 4, 40, 10), navy);
    painter.setPen(QPen(grey, 2));
    painter.drawLine(18, 22, 46, 22);
    painter.drawLine(18, 29, 40, 29);
    painter.drawLine(18, 36, 44, 36);
    painter.setPen(QPen(grey, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(18, 42, 28, 10));
    painter.drawLine(32, 42, 32, 52);
    painter.setPen(QPen(QColor(0xc0, 0x56, 0x1a), 2));
    painter.setBrush(QColor(0xff, 0xb1, 0x64));
    painter.drawEllipse(QPointF(46, 46), 12, 12);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x7a, 0x2a, 0x00));
    // This is the square around the circle: 46 - 12 = 34, with side 24.
    painter.drawText(QRectF(34, 34, 24, 24), Qt::AlignCenter, QStringLiteral("6"));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace qb6::app
