#include "cli/qt_start.h"

#include <iostream>
#include <string>

#include "base/terminal_text.h"
#include "files/work_folder.h"

namespace qb6::cli {
namespace {

// Qt and the image libraries it loads warn in English about what the pages already show (a
// picture that cannot be read is left out): their messages stay off the terminal. Only a fatal
// one, which ends the program, is said.
void KeepLibraryMessagesOff(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg)
        std::cerr << "qb6: Die Grafikbibliothek hat das Programm beendet: "
                  << PrintableLine(message.toStdString()) << std::endl;
}

}  // namespace

std::unique_ptr<QGuiApplication> StartQt() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string& run_folder = files::RunFolder();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run_folder));
    qInstallMessageHandler(KeepLibraryMessagesOff);
    static int argc = 1;
    static char name[] = "qb6";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace qb6::cli
