#pragma once
// The whole class in the main window: the pupil list and the findings panel as dock panels
// (each can be hidden; remembered), the search shortcut, and what the commands "Alle Zeugnisse
// drucken…" and "Alle Zeugnisse als PDF…" do. The window owns the commands and the menus, and
// tells the panels when a file is opened or closed and when a report is shown; the report
// session stays the one place that moves.

#include <QObject>
#include <vector>

#include "app/class_overview.h"

class QAction;
class QDockWidget;
class QMainWindow;

namespace qb6::app {

class FindingsPanel;
class PageView;
class PupilListPanel;

class ClassPanels : public QObject {
    Q_OBJECT
  public:
    ClassPanels(QMainWindow* window, ReportSession& session, PageView* view);

    // A file was opened: the class is read and checked, the lists filled.
    void FileOpened();
    // No file is shown any more.
    void FileClosed();
    // The session shows another report.
    void ReportShown(const ReportSession& session);

    const ClassOverview& Overview() const { return overview_; }
    // The panels' sizes on a first start, before the user has arranged them.
    void SetDefaultSizes();
    // Shows or hides each panel as its switch was last set (a restored window state may differ).
    void ShowPanelsAsChosen();
    // The switches that show and hide the panels, for the window's "Ansicht" menu.
    std::vector<QAction*> PanelSwitches() const;

    // The commands; with no file open they do nothing.
    void PrintAllReports();
    void SaveAllReportsAsPdf();
    // Shows the report at `position` and marks `field` in it (a merge field; others are only
    // shown).
    void ShowFinding(int position, const QString& field);
    void ShowReport(int position);

  private:
    QDockWidget* AddDock(const char* name, const QString& title, QWidget* panel,
                         Qt::DockWidgetArea area, const char* setting, bool shown_by_default);
    // With no findings the findings panel shrinks to its summary line, and takes its last
    // height again when there are some.
    void FitFindingsPanel();
    // Runs `step`; an error it raises goes to the general error display, as the window shows
    // errors.
    template <typename Step>
    void Run(Step&& step);

    QMainWindow* window_;
    ReportSession& session_;
    PageView* view_;
    PupilListPanel* pupils_;
    FindingsPanel* findings_;
    QDockWidget* pupils_dock_;
    QDockWidget* findings_dock_;
    ClassOverview overview_;
    int findings_height_;
};

}  // namespace qb6::app
