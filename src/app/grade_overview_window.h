#pragma once
// "Notenübersicht": the class at a glance for the report-card conference. One row per report
// with the grades as printed, the absences and the figures, the subjects' figures below, the
// names and the header in sight while scrolling, sorting by any column, and how each figure is
// computed. A click on a cell shows that report with its field marked; the overview prints and
// saves as PDF on the same pages as `qb6 overview --pdf`.

#include <QWidget>

#include "check/class_overview.h"

class QLabel;
class QPrinter;
class QPushButton;

namespace qb6::app {

class FrozenColumnsView;
class GradeOverviewModel;
class GradeOverviewSortModel;

class GradeOverviewWindow : public QWidget {
    Q_OBJECT
  public:
    explicit GradeOverviewWindow(QWidget* parent = nullptr);

    void SetOverview(check::ClassOverview overview);
    // Forgets the overview of a file that is closed, and hides.
    void Clear();
    bool HasOverview() const { return has_overview_; }
    const check::ClassOverview& Overview() const;

    // "Drucken…": the print dialog, then the printed overview.
    void ChooseAndPrint();
    // "Als PDF speichern…": the save dialog, then the PDF file.
    void ChooseAndSavePdf();
    // The printed overview on `printer`. Tells the user when it cannot print.
    bool Print(QPrinter& printer);
    // The printed overview as a PDF file at `path`, replacing it only when complete. Tells the
    // user when it cannot be written.
    bool SavePdf(const QString& path);

  signals:
    // A cell of a report was clicked: its position and the merge field the cell shows (empty
    // for the name columns and the figures).
    void CellPicked(int position, const QString& field);

  private:
    void CellClicked(const QModelIndex& index);

    GradeOverviewModel* model_;
    GradeOverviewSortModel* sorted_;
    FrozenColumnsView* table_;
    QLabel* title_;
    QLabel* notes_;
    QPushButton* print_button_;
    QPushButton* pdf_button_;
    bool has_overview_ = false;
};

}  // namespace qb6::app
