#pragma once
// Scrolling a view vertically just far enough that a rectangle of its viewport is in sight:
// for the caret on the report's pages and in the help text.

#include <QRectF>

class QAbstractScrollArea;

namespace qb6::app {

// `rect` in viewport coordinates; an empty one changes nothing.
void ScrollIntoSight(QAbstractScrollArea& view, const QRectF& rect);

}  // namespace qb6::app
