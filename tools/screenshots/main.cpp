// qb6-screenshots: pictures of the viewer's windows for a look by eye, on any Qt platform
// (offscreen in CI): the main window at its smallest size and maximised, the password prompt,
// an error display, the help and info windows.
//
//   qb6-screenshots [folder]     (default: ./screenshots)

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/application_setup.h"
#include "app/main_window.h"
#include "app/page_view.h"
#include "app/password_dialog.h"
#include "app/program.h"
#include "tables/session.h"

namespace {

QString g_folder;

void Save(QWidget* window, const char* name) {
    QApplication::processEvents();
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!window->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// Runs `command`, photographs the first modal window it opens and closes that window.
void SaveModal(const char* name, const std::function<void()>& command) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        timer.stop();
        Save(modal, name);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    });
    timer.start();
    command();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qb6::app::SetUpApplication(app);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_folder);
    const QString samples = QStringLiteral(QB6_SOURCE_DIR "/samples/");

    QTemporaryDir work;
    qb6::ReportSessionOptions options;
    options.work_folder = work.filePath(QStringLiteral("work")).toStdString();
    qb6::app::MainWindow window(options);
    window.resize(600, 400);
    window.show();
    Save(&window, "main-window-start");
    window.OpenChosenFile(samples + QStringLiteral("Klasse_7b.qb6"));
    Save(&window, "main-window-600x400");
    window.showMaximized();
    Save(&window, "main-window-maximised");
    window.ToggleMarkers();
    window.View()->SetZoom(qb6::render::ZoomMode::kPercent, 100);
    Save(&window, "main-window-markers-100");
    window.showNormal();

    qb6::tables::Session session;
    qb6::app::PasswordDialog prompt(
        &window, session,
        {QStringLiteral("Klasse_9c_verschluesselt.qb6"), QStringLiteral("QB6_Schueler"), true});
    prompt.show();
    Save(&prompt, "password-prompt");
    prompt.close();

    // A real report file whose compressed member data are damaged in the middle.
    QFile sample(samples + QStringLiteral("Klasse_7b.qb6"));
    QByteArray bytes = sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    QFile damaged(work.filePath(QStringLiteral("Klasse_7b_beschaedigt.qb6")));
    if (damaged.open(QIODevice::WriteOnly)) damaged.write(bytes);
    damaged.close();
    SaveModal("error-display", [&] { window.OpenChosenFile(damaged.fileName()); });
    QApplication::processEvents();
    SaveModal("help-window", [&] { window.ShowHelp(); });
    SaveModal("info-window", [&] { window.ShowProgramInfo(); });
    return 0;
}
