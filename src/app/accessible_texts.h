#pragma once
// German names and descriptions for screen readers, for the controls of the viewer's
// windows, found by their object names. Captions that a control shows already are its name;
// the table adds names where a control shows none (icons, fields, frames) and a description
// of what each one is for.

class QWidget;

namespace qb6::app {

// Names and describes `window` and every control in it that the table knows; also the clear
// buttons of its text fields. Called once a window's controls are made.
void DescribeForScreenReaders(QWidget* window);

}  // namespace qb6::app
