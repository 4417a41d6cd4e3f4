/*
 * Moves a view's vertical scroll bar by just the distance a rectangle sticks out of the viewport.
 */
#include "app/scroll_into_sight.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <cmath>

namespace qb6::app {

void ScrollIntoSight(QAbstractScrollArea& view, const QRectF& rect) {
    if (rect.isEmpty()) return;
    QScrollBar* bar = view.verticalScrollBar();
    const int height = view.viewport()->height();
    if (rect.top() < 0) {
        bar->setValue(bar->value() + static_cast<int>(std::floor(rect.top())));
    } else if (rect.bottom() > height) {
        // Rounded up so the last partial pixel shows too: a bottom at 430.5 in a viewport of 400
        // scrolls by 31.
        bar->setValue(bar->value() + static_cast<int>(std::ceil(rect.bottom() - height)));
    }
}

}  // namespace qb6::app
