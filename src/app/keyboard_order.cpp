/*
 * Links the named controls of a window in the listed order, pair by pair; a name that finds no
 * widget is left out, and its neighbours in the list are linked directly.
 */
#include "app/keyboard_order.h"

#include <QWidget>

namespace qb6::app {
namespace {

constexpr const char* kTabStops[] = {
    "btOpen",    "btPrint",     "btPrior",    "btNext", "btZoomOut", "btZoomIn", "btShowFelder",
    "btZoom100", "btZoomWidth", "btZoomPage", "wpt1",   "edSearch",  "lvPupils", "lvFindings",
};

}  // namespace

void ChainTabStops(QWidget* window) {
    QWidget* previous = nullptr;
    for (const char* name : kTabStops) {
        QWidget* control = window->findChild<QWidget*>(QLatin1String(name));
        if (control == nullptr) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

}  // namespace qb6::app
