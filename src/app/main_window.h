#pragma once
// The main window: commands, the tool panel, the page view of the current report, the status
// line, and the report session it shows.

#include <QMainWindow>

#include "report/report_session.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace qb6::app {

class PageView;

class TfrmMain : public QMainWindow, private ReportSessionObserver {
    Q_OBJECT
  public:
    explicit TfrmMain(ReportSessionOptions options = {});
    ~TfrmMain() override;

    // The open flow for a chosen file: caption, archive, tables, first report, QB5 notice.
    // Reports refused files and errors to the user itself.
    void OpenReportFile(const QString& path);
    // The open command after the file is chosen (dialog, command line, drop): closes the open
    // file, then opens `path` under the busy cursor. A path that names no file does nothing.
    void OpenChosenFile(const QString& path);

    ReportSession& Session() { return session_; }
    PageView* View() const { return wpt1; }

    // Commands, as the buttons, menu entries and keys call them.
    void btOpenClick();
    void btPriorClick();
    void btNextClick();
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
    void CreateToolPanel();
    void PlaceRightGroup();
    void ShowStartState();
    void UpdateArrowButtons();
    void ZoomClick(QToolButton* button);
    void SetStatusText(const QString& text);
    // Runs a command; an error it raises goes to the general error display.
    template <typename Command>
    void RunCommand(Command&& command);

    // Where the open file's tables and pictures are unpacked; the watermark finds its picture
    // there.
    const std::string work_folder_;
    ReportSession session_;

    QWidget* pnTools;
    QToolButton* btOpen;
    QToolButton* btPrint;
    QToolButton* btPrior;
    QToolButton* btNext;
    QLabel* lbName;
    QLabel* lbDatenfeld;
    QToolButton* btShowFelder;
    QToolButton* btZoom100;
    QToolButton* btZoomWidth;
    QToolButton* btZoomPage;
    PageView* wpt1;
    QLabel* Statusbar;

    QAction* mnuOpen;
    QAction* mnuPrint;
    QMenu* mnuExport;
    QAction* mnuExportNotendateiXML;
    QAction* acProgEnd;
    QAction* mnuHelpIndex;
    QAction* mnuDektopIcon;
    QAction* acHelpInfo;
};

}  // namespace qb6::app
