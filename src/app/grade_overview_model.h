#pragma once
// The class overview as a Qt table: the columns and rows that every output of the overview
// shows (check/overview_table.h), the reports first, then the subjects' figures. Marks stand in
// the text ("!", "fehlt", "*") as well as in the look, so that they survive without colour.

#include <QAbstractTableModel>
#include <QCollator>
#include <QSortFilterProxyModel>

#include "check/class_overview.h"
#include "check/overview_table.h"

namespace qb6::app {

class GradeOverviewModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role {
        // What the cell sorts by: a number (a grade's value, "2+" as 1.7), a text, or nothing
        // (a missing or empty entry).
        kSortRole = Qt::UserRole + 1,
        // Whether the row is one of the subjects' figures.
        kFigureRowRole,
    };
    // "Nr.", "Name" and "Vorname" stay in sight while the table scrolls sideways.
    static constexpr int kNameColumns = 3;

    explicit GradeOverviewModel(QObject* parent = nullptr);

    void SetOverview(check::ClassOverview overview);
    const check::ClassOverview& Overview() const { return overview_; }

    // The report of a row and the merge field that its cell in `column` shows ("Note_Deutsch@
    // zeugnis"); an empty field for the name columns, the figures and a missing subject.
    // Position 0 for the rows of the figures.
    struct CellField {
        int position = 0;
        QString field;
    };
    CellField FieldAt(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const check::TableCell& Cell(int row, int column) const;
    QVariant SortKey(int row, int column) const;

    check::ClassOverview overview_;
    check::OverviewTable table_;
};

// Sorts the reports by any column: numbers as numbers, texts in German order ("Çelik" beside
// "Celik", "Öztürk" after "Otto"), missing and empty entries last in either direction; the
// subjects' figures stay below the reports in their own order.
class GradeOverviewSortModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit GradeOverviewSortModel(QObject* parent = nullptr);

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    QCollator collator_;
};

}  // namespace qb6::app
