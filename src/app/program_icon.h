#pragma once
// The program's icon, drawn in code (the same picture as resources/qb6viewer.svg, which the
// desktop uses), so the program needs no SVG support at run time.

#include <QIcon>

namespace qb6::app {

QIcon ProgramIcon();

}  // namespace qb6::app
