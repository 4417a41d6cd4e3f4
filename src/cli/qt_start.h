#pragma once
// Qt in qb6-render: the application object its painting needs.

#include <QGuiApplication>
#include <memory>

namespace qb6::cli {

// Qt needs an application object for fonts; without a display it paints offscreen. When the
// session has no runtime folder, Qt gets this program's run folder: private, and removed at the
// end also after an interrupt. It is made first, so that it lies where later runs sweep
// leftovers, not inside a folder of Qt's. Qt's own warnings stay off the terminal.
std::unique_ptr<QGuiApplication> StartQt();

}  // namespace qb6::cli
