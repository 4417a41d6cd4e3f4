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
class QToolBar;
class QToolButton;

namespace qb6::app {

class ClassPanels;
class ElidedLabel;
class GradeOverviewWindow;
class PageView;
class RecentFiles;

class MainWindow : public QMainWindow, private ReportSessionObserver {
    Q_OBJECT
  public:
    explicit MainWindow(ReportSessionOptions options = {});
    ~MainWindow() override;

    // The open flow for a chosen file: caption, archive, tables, first report, QB5 notice.
    // Reports refused files and errors to the user itself.
    void OpenReportFile(const QString& path);
    // The open command after the file is chosen (dialog, recent files, drop): closes the open
    // file, then opens `path` under the busy cursor. A path that names no file does nothing.
    void OpenChosenFile(const QString& path);
    // A file named on the command line: as OpenChosenFile, but a missing file is told.
    void OpenCommandLineFile(const QString& path);

    ReportSession& Session() { return session_; }
    PageView* View() const { return page_view_; }
    ClassPanels* Class() const { return class_panels_; }

    // Commands, as the buttons, menu entries and keys call them.
    void ChooseAndOpenFile();
    void ShowPriorReport();
    void ShowNextReport();
    void ShowFirstReport();
    void ShowLastReport();
    void PrintReport();
    void ToggleMarkers();
    void ShowHelp();
    void CreateDesktopIcon();
    void ChooseAndExportGradeFile();
    void ShowProgramInfo();
    // "Notenübersicht": the class's grades in their own window, read once per open file.
    void ShowGradeOverview();
    GradeOverviewWindow* GradeOverview() const { return grade_overview_; }

    // Export of the grade file to `path` (the save dialog's result).
    void ExportGradeFile(const QString& path);

  protected:
    void closeEvent(QCloseEvent* event) override;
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
    void ShowStartState();
    // The window's size, maximised state and panel sizes of the last session, and saving them.
    void RestoreLayout();
    void SaveLayout();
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

    QAction* open_action_;
    QAction* print_action_;
    QAction* print_all_action_;
    QAction* pdf_all_action_;
    QAction* export_grade_file_action_;
    QAction* quit_action_;
    QAction* help_action_;
    QAction* desktop_icon_action_;
    QAction* info_action_;
    QAction* grade_overview_action_;
    QAction* prior_action_;
    QAction* next_action_;
    QAction* first_action_;
    QAction* last_action_;
    QAction* markers_action_;
    QAction* zoom_100_action_;
    QAction* zoom_width_action_;
    QAction* zoom_page_action_;
    QAction* zoom_in_action_;
    QAction* zoom_out_action_;
    QMenu* export_menu_;
    QMenu* recent_menu_;

    QToolBar* tool_bar_;
    QWidget* tool_panel_;
    QToolButton* open_button_;
    QToolButton* print_button_;
    QToolButton* prior_button_;
    QToolButton* next_button_;
    ElidedLabel* name_label_;
    ElidedLabel* field_label_;
    QToolButton* zoom_out_button_;
    QToolButton* zoom_in_button_;
    QToolButton* markers_button_;
    QToolButton* zoom_100_button_;
    QToolButton* zoom_width_button_;
    QToolButton* zoom_page_button_;
    PageView* page_view_;
    ElidedLabel* status_label_;
    QLabel* pupil_label_;
    QLabel* page_label_;
    QLabel* zoom_label_;
    ClassPanels* class_panels_ = nullptr;
    GradeOverviewWindow* grade_overview_ = nullptr;
};

}  // namespace qb6::app
