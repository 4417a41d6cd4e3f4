#pragma once
// The findings of the content check: one line per finding with the report's position, the
// pupil and the German text. A click shows that report with its field marked.

#include <QWidget>

#include "app/class_overview.h"

class QLabel;
class QTreeWidget;

namespace qb6::app {

class FindingsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FindingsPanel(QWidget* parent = nullptr);

    void SetOverview(const ClassOverview& overview);
    void Clear();

  signals:
    // `field`: the merge field or table column concerned (UTF-8 as in the finding), may be empty.
    void FindingPicked(int position, const QString& field);

  private:
    QLabel* summary_;
    QTreeWidget* list_;
};

}  // namespace qb6::app
