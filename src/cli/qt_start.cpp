/*
 * Prepares the environment Qt reads at start and then creates the application object. The
 * variables must be set before the constructor runs.
 */
#include "cli/qt_start.h"

#include <QFile>

namespace qb6::cli {

std::unique_ptr<QGuiApplication> StartQt(std::unique_ptr<QTemporaryDir>& runtime_folder) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Handed to the caller, because the folder is deleted with this object while
        // XDG_RUNTIME_DIR still names it.
        runtime_folder = std::make_unique<QTemporaryDir>();
        if (runtime_folder->isValid()) {
            QFile::setPermissions(runtime_folder->path(), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime_folder->path().toLocal8Bit());
        }
    }
    // QGuiApplication keeps references to argc and argv, so they must outlive this function.
    static int argc = 1;
    static char name[] = "qb6";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace qb6::cli
