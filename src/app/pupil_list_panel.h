#pragma once
// The pupil list: every report of the open file in the report table's order with position,
// name, class, form type and a mark for reports the content check finds faulty; a search field
// that filters by name as the user types. A click or Enter picks a report; the shown report
// is highlighted.

#include <QWidget>
#include <vector>

#include "app/class_overview.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qb6::app {

class PupilListPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PupilListPanel(QWidget* parent = nullptr);

    void SetOverview(const ClassOverview& overview);
    void Clear();
    // Highlights the report at `position` (the one shown) and scrolls it into sight.
    void SetCurrent(int position);
    // Puts the cursor into the search field, its text selected.
    void FocusSearch();
    // The positions of the selected reports that the filter shows, in list order.
    std::vector<int> SelectedPositions() const;

  signals:
    void ReportPicked(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Filter(const QString& text);
    QTreeWidgetItem* ItemAt(int position) const;

    QLineEdit* search_;
    QTreeWidget* list_;
    int current_ = 0;
};

}  // namespace qb6::app
