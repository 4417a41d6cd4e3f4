#pragma once
// The main window: commands, the tool panel, the page view of the current report, the status
// line, and the report session it shows.
//
// Every command is one QAction, shared by its menu entry, its tool button and its key; one
// function (UpdateActions) derives every action's and control's state from the session.

#include <QMainWindow>

#include "render/zoom.h"
#include "report/report_session.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace qb6::app {

class ClassPanels;
class ElidedLabel;
class PageView;
class RecentFiles;

class TfrmMain : public QMainWindow, private ReportSessionObserver {
    Q_OBJECT
  public:
    explicit TfrmMain(ReportSessionOptions options = {});
    ~TfrmMain() override;

    // The open flow for a chosen file: caption, archive, tables, first report, QB5 notice.
    // Reports refused files and errors to the user itself.
    void OpenReportFile(const QString& path);
    // The open command after the file is chosen (dialog, recent files, drop): closes the open
    // file, then opens `path` under the busy cursor. A path that names no file does nothing.
    void OpenChosenFile(const QString& path);
    // A file named on the command line: as OpenChosenFile, but a missing file is told.
    void OpenCommandLineFile(const QString& path);

    ReportSession& Session() { return session_; }
    PageView* View() const { return wpt1; }
    ClassPanels* Class() const { return class_panels_; }

    // Commands, as the buttons, menu entries and keys call them.
    void btOpenClick();
    void btPriorClick();
    void btNextClick();
    void ShowFirstReport();
    void ShowLastReport();
    void btPrintClick();
    void btShowFelderClick();
    void mnuHelpIndexClick();
    void mnuDektopIconClick();
    void mnuExportNotendateiXMLClick();
    void acHelpInfoExecute();

    // Export of the grade file to `path` (the save dialog's result).
    void ExportGradeFile(const QString& path);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void ReportShown(const ReportSession& session) override;
    void DocumentLoadFailed(const std::string& message, const std::string& detail) override;

    void CreateActions();
    void CreateMenus();
    void CreateToolPanel();
    void CreateStatusBar();
    void PlaceRightGroup();
    void ShowStartState();
    // The state of every action and of the controls that go with them, from the session.
    void UpdateActions();
    void UpdateViewStatus();
    void UpdateRecentMenu();
    void Zoom(render::ZoomMode mode, double percent = 100);
    void ZoomStep(int direction);
    bool AskPassword(tables::Session& session, const std::string& table);
    // Runs a command; an error it raises goes to the general error display.
    template <typename Command>
    void RunCommand(Command&& command);

    // Where the open file's tables and pictures are unpacked; the watermark finds its picture
    // there.
    const std::string work_folder_;
    ReportSession session_;
    RecentFiles* recent_;
    // The file being opened or shown, for the password prompt's text.
    QString file_name_;
    // The table whose password was asked last during this open: asked again, it was wrong.
    std::string password_table_;
    bool password_wrong_ = false;

    QAction* acOpen;
    QAction* acPrint;
    QAction* acPrintAll;
    QAction* acPdfAll;
    QAction* mnuExportNotendateiXML;
    QAction* acProgEnd;
    QAction* mnuHelpIndex;
    QAction* mnuDektopIcon;
    QAction* acHelpInfo;
    QAction* acPrior;
    QAction* acNext;
    QAction* acFirst;
    QAction* acLast;
    QAction* acShowFelder;
    QAction* acZoom100;
    QAction* acZoomWidth;
    QAction* acZoomPage;
    QAction* acZoomIn;
    QAction* acZoomOut;
    QMenu* mnuExport;
    QMenu* mnuRecent;

    QWidget* pnTools;
    QToolButton* btOpen;
    QToolButton* btPrint;
    QToolButton* btPrior;
    QToolButton* btNext;
    QLabel* lbName;
    ElidedLabel* lbDatenfeld;
    QToolButton* btZoomOut;
    QToolButton* btZoomIn;
    QToolButton* btShowFelder;
    QToolButton* btZoom100;
    QToolButton* btZoomWidth;
    QToolButton* btZoomPage;
    PageView* wpt1;
    ElidedLabel* Statusbar;
    QLabel* lbPupil;
    QLabel* lbPage;
    QLabel* lbZoom;
    ClassPanels* class_panels_ = nullptr;
};

}  // namespace qb6::app
