/*
 * Supplies icons for the window's commands, from the desktop theme or drawn here. DrawingOf maps a
 * name to a function that paints one picture in 24 by 24 units, and DrawnToolIcon runs that
 * function once for each pixmap size. The helpers Sheet, Arrow and Magnifier leave their pen and
 * brush set on the painter, and several pictures go on drawing with them, so the order of the
 * calls matters.
 */
#include "app/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>
#include <functional>

namespace qb6::app {

namespace {

const QColor kInk(0x2e, 0x34, 0x40);
const QColor kPaper(Qt::white);
const QColor kAccent(0x35, 0x84, 0xe4);

// Every picture is drawn on a 24 × 24 grid and scaled to the pixmap size.
using Drawing = std::function<void(QPainter&)>;

void Sheet(QPainter& painter, const QRectF& rect) {
    painter.setPen(QPen(kInk, 1.5));
    painter.setBrush(kPaper);
    painter.drawRect(rect);
}

void Arrow(QPainter& painter, bool right) {
    QPainterPath path;
    // The left arrow mirrors the right one about x = 12: the tip at 19 becomes 5, the back of the
    // head at 11 becomes 13 and the tail's end at 5 becomes 19.
    const double tip = right ? 19 : 5;
    const double back = right ? 11 : 13;
    path.moveTo(tip, 12);
    path.lineTo(back, 4);
    path.lineTo(back, 9);
    path.lineTo(right ? 5 : 19, 9);
    path.lineTo(right ? 5 : 19, 15);
    path.lineTo(back, 15);
    path.lineTo(back, 20);
    path.closeSubpath();
    painter.setPen(QPen(kInk, 1.2));
    painter.setBrush(kAccent);
    painter.drawPath(path);
}

void Magnifier(QPainter& painter, const char* sign) {
    painter.setPen(QPen(kInk, 2));
    painter.setBrush(kPaper);
    painter.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    painter.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(15, 15), QPointF(21, 21));
    painter.setPen(QPen(kAccent, 2));
    painter.drawLine(QPointF(7, 10), QPointF(13, 10));
    // The horizontal stroke above serves both signs; "+" only adds the vertical one, and any other
    // text leaves a minus.
    if (std::strcmp(sign, "+") == 0) painter.drawLine(QPointF(10, 7), QPointF(10, 13));
}

Drawing DrawingOf(const char* name) {
    // As a std::string the name is compared by its characters; comparing the pointers would not do
    // that.
    const std::string n(name);
    if (n == "document-open") {
        return [](QPainter& p) {
            p.setPen(QPen(kInk, 1.5));
            p.setBrush(QColor(0xf6, 0xd3, 0x2d));
            p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}}));
            // The lighter front is drawn second so that it covers the lower part of the folder's
            // back.
            p.setBrush(QColor(0xf9, 0xe5, 0x7a));
            p.drawPolygon(QPolygonF({{2, 20}, {5, 11}, {23, 11}, {21, 20}}));
        };
    }
    if (n == "document-print") {
        return [](QPainter& p) {
            Sheet(p, {6, 2, 12, 8});
            // The body is painted over the lower edge of the first sheet, and the second sheet
            // over the body, so paper seems to go in at the top and come out below. The outline
            // still uses the pen from Sheet.
            p.setBrush(QColor(0x9a, 0x99, 0x96));
            p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
            Sheet(p, {6, 14, 12, 8});
            p.setPen(QPen(kInk, 1));
            p.drawLine(QPointF(8, 17), QPointF(16, 17));
            p.drawLine(QPointF(8, 19.5), QPointF(14, 19.5));
        };
    }
    if (n == "go-previous") return [](QPainter& p) { Arrow(p, false); };
    if (n == "go-next") return [](QPainter& p) { Arrow(p, true); };
    if (n == "zoom-in") return [](QPainter& p) { Magnifier(p, "+"); };
    if (n == "zoom-out") return [](QPainter& p) { Magnifier(p, "-"); };
    if (n == "zoom-original") {
        return [](QPainter& p) {
            Sheet(p, {4, 2, 16, 20});
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(8);
            font.setBold(true);
            p.setFont(font);
            // The text is drawn in the ink colour that Sheet left as the pen.
            p.drawText(QRectF(4, 2, 16, 20), Qt::AlignCenter, QStringLiteral("1:1"));
        };
    }
    if (n == "zoom-fit-width") {
        return [](QPainter& p) {
            Sheet(p, {3, 4, 18, 16});
            p.setPen(QPen(kAccent, 1.8));
            p.drawLine(QPointF(6, 12), QPointF(18, 12));
            p.drawPolyline(QPolygonF({{9, 9}, {6, 12}, {9, 15}}));
            p.drawPolyline(QPolygonF({{15, 9}, {18, 12}, {15, 15}}));
        };
    }
    if (n == "zoom-fit-best") {
        return [](QPainter& p) {
            Sheet(p, {6, 2, 12, 20});
            p.setPen(QPen(kAccent, 1.5));
            // Sheet left a white brush; without this line the outer frame would be filled and
            // would hide the sheet.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3, 1, 18, 22));
        };
    }
    if (n == "view-markers") {
        return [](QPainter& p) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(18);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::red);
            p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("[ ]"));
        };
    }
    // An empty function, which tests as false, marks an unknown name.
    return {};
}

}  // namespace

QIcon DrawnToolIcon(const char* name) {
    const Drawing drawing = DrawingOf(name);
    if (!drawing) return {};
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid to the pixmap: a factor of 2 for 48 pixels, two thirds for 16.
        // Line widths scale along with it.
        painter.scale(size / 24.0, size / 24.0);
        drawing(painter);
        // Painting has to end before the icon takes the pixmap, as a pixmap should not be shared
        // while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ToolIcon(const char* name) {
    // The fallback is an ordinary argument, so it is drawn on each call, even when the theme has
    // the icon.
    return QIcon::fromTheme(QLatin1String(name), DrawnToolIcon(name));
}

}  // namespace qb6::app
