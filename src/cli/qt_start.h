#pragma once
// Qt in qb6-render: the application object its painting needs.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

namespace qb6::cli {

// Qt needs an application object for fonts; without a display it paints offscreen, with a
// private runtime folder of its own when the session has none.
std::unique_ptr<QGuiApplication> StartQt(std::unique_ptr<QTemporaryDir>& runtime_folder);

}  // namespace qb6::cli
