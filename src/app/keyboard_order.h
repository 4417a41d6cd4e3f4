#pragma once
// The order in which Tab goes through the main window's controls: the tool buttons from left to
// right, the page, then the side panels (search field, pupil list, findings). Shift+Tab goes
// back; controls that are hidden are passed over.

class QWidget;

namespace qb6::app {

void ChainTabStops(QWidget* window);

}  // namespace qb6::app
