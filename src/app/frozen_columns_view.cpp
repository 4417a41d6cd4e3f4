/*
 * Keeps a table and the overlay on its left edge in step: column widths go from the table to the
 * overlay, while vertical scrolling and the sort indicator go both ways. setModel gives both the
 * same model and selection, ShowFrozenColumns hides the scrolling columns in the overlay, and
 * PlaceFrozenPart sets its geometry. A change to a frozen column's width or to the view's size has
 * to end in PlaceFrozenPart, or the overlay no longer covers its columns.
 */
#include "app/frozen_columns_view.h"

#include <QHeaderView>
#include <QScrollBar>

namespace qb6::app {

FrozenColumnsView::FrozenColumnsView(int frozen_columns, QWidget* parent)
    : QTableView(parent), frozen_columns_(frozen_columns), frozen_(new QTableView(this)) {
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views must scroll by pixels: their scroll bar values are copied across, and a bar
    // counting rows would not match one counting pixels.
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Rows as high as a line of text: a class fits on one screen.
    for (QTableView* part : {static_cast<QTableView*>(this), frozen_})
        part->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The overlay is a sibling of the viewport and has to lie above it to be seen.
    viewport()->stackUnder(frozen_);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (column < frozen_columns_) {
                    frozen_->setColumnWidth(column, size);
                    PlaceFrozenPart();
                }
            });
    // These two connections do not circle, because a scroll bar emits valueChanged only when its
    // value really changes.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // One sort order for both headers, whichever was clicked.
    connect(frozen_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, frozen_->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(frozen_, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
    connect(frozen_, &QAbstractItemView::activated, this, &QAbstractItemView::activated);
}

void FrozenColumnsView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Each setModel call gives its view a selection model of its own, so the sharing has to come
    // after both.
    frozen_->setSelectionModel(selectionModel());
    // A reset forgets which columns the frozen part hides.
    if (model != nullptr)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { ShowFrozenColumns(); });
    ShowFrozenColumns();
}

void FrozenColumnsView::SetSortable() {
    // In the model's order to begin with, not by the first column downwards.
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the current indicator, so the indicator has to be set
    // before.
    setSortingEnabled(true);
    frozen_->setSortingEnabled(true);
}

void FrozenColumnsView::ShowFrozenColumns() {
    const int columns = model() != nullptr ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        frozen_->setColumnHidden(c, c >= frozen_columns_);
        if (c < frozen_columns_) frozen_->setColumnWidth(c, columnWidth(c));
    }
    // Copied on each call, so a setting changed on the table later reaches the frozen part with
    // the next FitColumns, setModel or model reset.
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setAlternatingRowColors(alternatingRowColors());
    PlaceFrozenPart();
}

void FrozenColumnsView::FitColumns() {
    resizeColumnsToContents();
    ShowFrozenColumns();
}

int FrozenColumnsView::FrozenWidth() const {
    const int columns = model() != nullptr ? std::min(frozen_columns_, model()->columnCount()) : 0;
    int width = 0;
    for (int c = 0; c < columns; ++c)
        width += columnWidth(c);
    return width;
}

void FrozenColumnsView::PlaceFrozenPart() {
    // Taller than the viewport by the header's height, which leaves both views the same height for
    // their rows. With a row header of 30, a frame of 1 and frozen columns of 40 and 160, the part
    // stands at x 31 and is 200 wide.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), FrozenWidth(),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

void FrozenColumnsView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceFrozenPart();
}

QModelIndex FrozenColumnsView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell that would come to lie under the frozen columns is scrolled out from under them.
    if (action == MoveLeft && current.column() >= frozen_columns_ &&
        visualRect(current).topLeft().x() < FrozenWidth()) {
        // The shift is negative: with a frozen width of 200 and a cell starting at 150 it is -50,
        // and after scrolling the cell starts at 200. An invalid index has column -1 and does not
        // get here.
        const int shift = visualRect(current).topLeft().x() - FrozenWidth();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

void FrozenColumnsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Scrolling sideways to a frozen column would only hide the columns after it.
    const int sideways = horizontalScrollBar()->value();
    // The base call still does the vertical scrolling; only its sideways part is undone.
    QTableView::scrollTo(index, hint);
    if (index.column() < frozen_columns_) horizontalScrollBar()->setValue(sideways);
}

}  // namespace qb6::app
