// qb6viewer: the desktop viewer of report files.

#include <QApplication>
#include <QDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

#include "app/application_setup.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/splash_window.h"
#include "app/task_dialog.h"
#include "render/hyphenation.h"

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Runs before QApplication exists, so that text output works without a display. The exit code
    // is 2 for a bad command line and 0 for other printed output.
    const qb6::app::CommandLine command_line = qb6::app::ParseCommandLine(arguments);
    if (command_line.action != qb6::app::CommandLine::Action::Run) {
        const bool error = command_line.action == qb6::app::CommandLine::Action::Error;
        std::fputs(command_line.output.toLocal8Bit().constData(), error ? stderr : stdout);
        return error ? 2 : 0;
    }

    qb6::app::Program& program = qb6::app::TheProgram();
    QApplication app(argc, argv);
    qb6::app::SetUpApplication(app);
    // Loading the hyphenation patterns takes seconds: start it now, so that the first report
    // that asks for hyphenation does not wait for it.
    QThreadPool::globalInstance()->start([] { qb6::render::Hyphenator::German(); });

    auto* splash = new qb6::app::SplashWindow(program.ProductName);
    splash->ShowNow();
    std::unique_ptr<qb6::app::MainWindow> window;
    try {
        window = std::make_unique<qb6::app::MainWindow>();
    } catch (const std::exception& error) {
        splash->close();
        std::fprintf(stderr, "qb6viewer: %s\n", error.what());
        return 1;
    }
    window->show();
    splash->close();

    if (!command_line.file.isEmpty()) {
        // A relative name is resolved against the current folder now, before the event loop
        // starts.
        const QString file = QDir::current().absoluteFilePath(command_line.file);
        // Waits for the event loop, so the window is up before opening shows messages or a
        // password prompt. The lambda copies `file`, which goes out of scope before it runs, but
        // may refer to `window`, which outlives exec().
        QTimer::singleShot(0, window.get(), [&window, file] { window->OpenCommandLineFile(file); });
    }
    const int result = QApplication::exec();
    // The window goes while app still exists, since widgets need a living QApplication.
    window.reset();
    return result;
}
