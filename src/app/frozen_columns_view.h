#pragma once
// A table view whose first columns stay in place while the rest scrolls sideways, as the
// names of a class matrix must. A second view lies over the first columns and shares the
// model, the selection, the rows' scrolling and the sorting; its clicks are the table's clicks.

#include <QTableView>

namespace qb6::app {

class FrozenColumnsView : public QTableView {
    Q_OBJECT
  public:
    FrozenColumnsView(int frozen_columns, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Sorting by a click on either part's header, starting in the model's order.
    void SetSortable();
    // Sizes all columns to their contents, the frozen ones in both views alike.
    void FitColumns();
    QTableView* FrozenPart() const { return frozen_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    void ShowFrozenColumns();
    void PlaceFrozenPart();
    int FrozenWidth() const;

    const int frozen_columns_;
    QTableView* frozen_;
};

}  // namespace qb6::app
