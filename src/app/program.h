#pragma once
// The program object: product texts, program folder, the wait notice and the commands of the
// "Hilfe" menu that belong to the program rather than to a window.

#include <QPointer>
#include <QString>

#include "app/wait_notice.h"

class QWidget;

namespace qb6::app {

class Program {
  public:
    // Starts with the product name "KVS-Programm" and empty texts, then reads the product
    // texts compiled into the program.
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void ReadVersionInfo();

    QString ProductName = QStringLiteral("KVS-Programm");
    QString ProductVersion;
    QString LegalNotice;

    // The folder of the running program, with a trailing separator.
    static QString ProgramFolder();

    // The window the wait notice and the secondary windows are centred on.
    void SetWindow(QWidget* window) { main_window_ = window; }
    QWidget* Window() const { return main_window_; }

    // Shows the one wait notice with `text` below "Bitte warten!" and paints it at once,
    // because the caller goes on working without returning to the event loop.
    void ShowWaitNotice(const QString& text);
    void CloseWaitNotice();
    WaitNoticeWindow* WaitNotice() const { return wait_notice_; }

    // The info window; an empty title shows the product name.
    void ShowInfo(const QString& title);
    // "Programmsymbol auf Desktop": a launcher of this program on the user's desktop.
    void CreateDesktopShortcut();

  private:
    QPointer<WaitNoticeWindow> wait_notice_;
    QPointer<QWidget> main_window_;
};

// The one program object of the run; it exists from the start of main() to its end.
Program& TheProgram();

// Shows the RTF document `resource_name` (a file of the program's resources, name compared
// without regard to case) in the modal message window under `caption`; true when the window
// was closed with OK or Esc. Throws std::runtime_error when the resource does not exist.
bool ShowRtfMessage(const QString& resource_name, const QString& caption);

}  // namespace qb6::app
