/*
 * Holds the state the whole program shares, namely the product texts, the main window and the wait
 * notice, and opens the secondary windows that depend on it. TheProgram hands out the one object,
 * and ShowRtfMessage uses it to find the parent window. Until SetWindow has been called, windows
 * open without a parent and are not centred. Both window pointers are QPointers, which become null
 * when their window is destroyed, so the null checks also cover a window that is already gone.
 */
#include "app/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "app/info_window.h"
#include "app/rtf_message_window.h"
#include "app/task_dialog.h"
#include "app/wait_notice.h"
#include "base/product_info.h"
#include "files/shortcut.h"

// The resources of the static library qb6_app are registered on first use.
static void InitAppResources() {
    // The macro declares a function and must not be used inside a namespace, so this helper stands
    // outside qb6::app. Without the call the linker may drop the resources of a static library.
    Q_INIT_RESOURCE(app);
}

namespace qb6::app {

namespace {

// The documents shown by ShowRtfMessage live in the program's resources under this folder.
constexpr char kRtfResourceFolder[] = ":/DBDATA";

void CenterOn(QWidget* window, const QWidget* over) {
    if (over == nullptr) return;
    // Moves the window so that both centres meet. For a 200 x 100 window rect().center() is (99,
    // 49), so over a centre of (500, 400) its corner goes to (401, 351).
    window->move(over->frameGeometry().center() - window->rect().center());
}

QString FindRtfResource(const QString& name) {
    // The comma expression registers the resources and yields true; as a static initialiser it
    // runs on the first call only.
    static const bool registered = (InitAppResources(), true);
    (void)registered;
    // Resource paths are case-sensitive, so the folder is searched and the path is returned in its
    // stored spelling.
    const QDir folder(QString::fromLatin1(kRtfResourceFolder));
    for (const QString& entry : folder.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
    }
    throw std::runtime_error("Die Ressource " + name.toStdString() +
                             " ist im Programm nicht enthalten.");
}

// An installed icon file beside the program (<prefix>/share/icons/...), else the theme name.
QString ShortcutIcon() {
    const QString installed =
        QDir(Program::ProgramFolder())
            .absoluteFilePath(QStringLiteral("../share/icons/hicolor/scalable/apps/qb6viewer.svg"));
    // With the program in /opt/app/bin, cleanPath shortens /opt/app/bin/../share/... to
    // /opt/app/share/...
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed) : QStringLiteral("qb6viewer");
}

}  // namespace

Program::Program() {
    ReadVersionInfo();
}

Program::~Program() = default;

void Program::ReadVersionInfo() {
    ProductName = QString::fromUtf8(kProductName);
    ProductVersion = QString::fromUtf8(kProductVersion);
    LegalNotice = QString::fromUtf8(kLegalNotice);
}

QString Program::ProgramFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    // Qt gives the path without a trailing slash, except for the root folder "/", where the check
    // prevents a second one.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void Program::ShowWaitNotice(const QString& text) {
    // While a notice exists, a further call only changes its text and leaves it where it is.
    if (wait_notice_ == nullptr) {
        wait_notice_ = new WaitNoticeWindow;
        CenterOn(wait_notice_, main_window_);
    }
    wait_notice_->SetText(text);
    wait_notice_->show();
    // Lets the window system's events through so the notice can appear, but holds back keys and
    // clicks, which could start another command in the middle of the work. repaint() then draws at
    // once instead of queueing a paint event.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    wait_notice_->repaint();
}

void Program::CloseWaitNotice() {
    if (wait_notice_ == nullptr) return;
    wait_notice_->close();
    // With the pointer empty, the next ShowWaitNotice builds and centres a new notice.
    wait_notice_ = nullptr;
}

void Program::ShowInfo(const QString& title) {
    InfoWindow info(main_window_, title.isEmpty() ? ProductName : title, ProductVersion,
                    LegalNotice);
    CenterOn(&info, main_window_);
    info.exec();
}

void Program::CreateDesktopShortcut() {
    files::ShortcutRequest request;
    request.target = QCoreApplication::applicationFilePath().toStdString();
    request.working_folder = ProgramFolder().toStdString();
    request.link_name = ProductName.toStdString();
    request.subfolder = "Tervan Software";
    request.icon = ShortcutIcon().toStdString();
    files::ShortcutUi ui;
    ui.message = [this](const std::string& text) {
        ShowMessage(main_window_, QString::fromStdString(text));
    };
    ui.ask = [this](const std::string& question) {
        return AskYesNo(main_window_, QString::fromStdString(question));
    };
    if (files::CreateShortcut(request, ui)) {
        // The message is rich text, so the product name is escaped; otherwise a "&" or "<" in it
        // would be read as markup.
        ShowTaskDialog(
            main_window_, ProductName, QStringLiteral("Programmsymbol angelegt"),
            QStringLiteral("Auf dem Desktop wurde ein Programmsymbol mit dem Namen <b>") +
                ProductName.toHtmlEscaped() +
                QStringLiteral("</b> angelegt.<br><br>Zukünftig können Sie das "
                               "Programm durch Klick auf dieses Symbol starten."),
            TaskIcon::Information);
    } else {
        ShowTaskDialog(
            main_window_, ProductName, QStringLiteral("Fehler"),
            QStringLiteral("Programmsymbol auf dem Desktop konnte nicht angelegt werden."),
            TaskIcon::Error);
    }
}

Program& TheProgram() {
    // Built on the first call, so code that runs early cannot meet an unbuilt object.
    static Program program;
    return program;
}

bool ShowRtfMessage(const QString& resource_name, const QString& caption) {
    // Looked up first, so a missing resource throws before any window is built.
    const QString file = FindRtfResource(resource_name);
    RtfMessageWindow window(TheProgram().Window());
    if (!caption.isEmpty()) window.setWindowTitle(caption);
    window.LoadFile(file);
    CenterOn(&window, TheProgram().Window());
    return window.exec() == QDialog::Accepted;
}

}  // namespace qb6::app
