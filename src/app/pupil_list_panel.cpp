/*
 * Shows a class overview as a flat table in a tree widget and reports the user's choice through
 * ReportPicked. Each row keeps its report's position under Qt::UserRole in the first column, and
 * rows are found and picked by that value, not by their index. Picking a report does not move the
 * bold highlight; only SetCurrent does that. The search text and the current position outlast a
 * refill, so SetOverview applies both again to the new rows.
 */
#include "app/pupil_list_panel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qb6::app {
namespace {

// The values are the column indices of the tree and must keep the order of the header labels.
enum Column { kPosition, kName, kClass, kFormType, kMark };

}  // namespace

PupilListPanel::PupilListPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnPupils"));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("edSearch"));
    search_->setPlaceholderText(QStringLiteral("Name suchen (Strg+F)"));
    search_->setClearButtonEnabled(true);
    // The panel sees the keys of the search field and, further down, of the list before they do;
    // eventFilter tells the two apart by `watched`.
    search_->installEventFilter(this);

    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("lvPupils"));
    list_->setHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Klasse"),
                            QStringLiteral("Formular"), QString()});
    // The column has no visible title, so screen readers get one here.
    list_->headerItem()->setData(kMark, Qt::AccessibleTextRole, QStringLiteral("Prüfung"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Otherwise the last column, the mark, would take the spare width that is meant for the name.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
    for (int column : {kPosition, kClass, kFormType, kMark})
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(search_);
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textChanged, this, &PupilListPanel::Filter);
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Ctrl+click and Shift+click only build a selection (for printing); they show nothing.
        if (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            return;
        emit ReportPicked(item->data(kPosition, Qt::UserRole).toInt());
    });
}

void PupilListPanel::SetOverview(const ClassOverview& overview) {
    // This destroys the items together with their selection and fonts; current_ is kept and used
    // again at the end.
    list_->clear();
    // The marks of the findings panel: a red cross for errors, a triangle for warnings only.
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const PupilRow& row : overview.rows) {
        auto* item = new QTreeWidgetItem(list_);
        item->setData(kPosition, Qt::UserRole, row.position);
        item->setText(kPosition, QString::number(row.position));
        item->setTextAlignment(kPosition, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kName, row.Name().isEmpty() ? QStringLiteral("(kein Schüler)") : row.Name());
        item->setText(kClass, row.klasse);
        item->setText(kFormType, row.form_type);
        if (overview.HasFindings(row.position)) {
            // One error outweighs any number of warnings: a report with two warnings and one error
            // gets the cross.
            const bool has_error = std::any_of(
                overview.findings.begin(), overview.findings.end(), [&](const check::Finding& f) {
                    return f.position == row.position && f.severity == check::Severity::kError;
                });
            item->setIcon(kMark, has_error ? error : warning);
            item->setToolTip(kMark, has_error
                                        ? QStringLiteral("Die Prüfung hat Fehler in diesem Zeugnis "
                                                         "gefunden.")
                                        : QStringLiteral("Die Prüfung hat Warnungen zu diesem "
                                                         "Zeugnis."));
            item->setData(kMark, Qt::UserRole, true);
            // The icon has no text of its own, so the result is put into words for screen readers.
            item->setData(kMark, Qt::AccessibleTextRole, QStringLiteral("Befunde"));
        } else {
            item->setData(kMark, Qt::AccessibleTextRole, QStringLiteral("ohne Befund"));
        }
    }
    // The filter has to run before SetCurrent, which scrolls only to a row that is not hidden.
    Filter(search_->text());
    SetCurrent(current_);
}

void PupilListPanel::Clear() {
    list_->clear();
    // Back to the starting value. The search text stays and will filter the next overview too.
    current_ = 0;
}

// Searches the rows one by one for the stored position; null when no row has it.
QTreeWidgetItem* PupilListPanel::ItemAt(int position) const {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(kPosition, Qt::UserRole).toInt() == position) return item;
    }
    return nullptr;
}

// Takes the bold font from the old row, then gives it to the new one. After a refill both are the
// same row, which ends up bold. Setting the current item does not emit itemClicked, so no
// ReportPicked comes back from here.
void PupilListPanel::SetCurrent(int position) {
    if (QTreeWidgetItem* old = ItemAt(current_)) {
        QFont font = old->font(kName);
        font.setBold(false);
        for (int column = 0; column < list_->columnCount(); ++column)
            old->setFont(column, font);
    }
    // Stored even when no row has this position, so a later SetOverview that brings the row
    // highlights it.
    current_ = position;
    QTreeWidgetItem* item = ItemAt(position);
    if (!item) return;
    QFont font = item->font(kName);
    font.setBold(true);
    for (int column = 0; column < list_->columnCount(); ++column)
        item->setFont(column, font);
    // The selection follows the shown report: one row. The command is given explicitly, since
    // the view's default takes the keys held down (Ctrl of Ctrl+End) as a wish to add a row.
    list_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A row hidden by the filter becomes bold and current as well, but there is nothing to scroll
    // to.
    if (!item->isHidden()) list_->scrollToItem(item);
}

void PupilListPanel::FocusSearch() {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

std::vector<int> PupilListPanel::SelectedPositions() const {
    std::vector<int> positions;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        // The filter hides rows without deselecting them, so a selected row may be out of sight;
        // it must not be counted.
        if (item->isSelected() && !item->isHidden())
            positions.push_back(item->data(kPosition, Qt::UserRole).toInt());
    }
    return positions;
}

void PupilListPanel::Filter(const QString& text) {
    // Trims the text and reduces inner runs of blanks to one: "  max   mu " searches for "max mu".
    // Blanks alone leave an empty text, which shows all rows.
    const QString wanted = text.simplified();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        item->setHidden(!wanted.isEmpty() &&
                        !item->text(kName).contains(wanted, Qt::CaseInsensitive));
    }
}

// Returning true swallows a key; everything else goes on to the watched widget.
bool PupilListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Escape is used up only while there is text to clear; in an empty field it passes on.
    if (watched == search_ && key == Qt::Key_Escape && !search_->text().isEmpty()) {
        search_->clear();
        return true;
    }
    if (watched == search_) {
        // Enter shows the first pupil the filter leaves; Down goes on into the list.
        if (enter || key == Qt::Key_Down) {
            for (int i = 0; i < list_->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list_->topLevelItem(i);
                if (item->isHidden()) continue;
                if (enter) {
                    emit ReportPicked(item->data(kPosition, Qt::UserRole).toInt());
                } else {
                    // Down moves the focus and the selection but emits nothing, so the shown
                    // report stays.
                    list_->setCurrentItem(item);
                    list_->setFocus(Qt::OtherFocusReason);
                }
                // Stops at the first visible row. When the filter leaves none, the loop runs out
                // and the key goes on to the field.
                return true;
            }
        }
    } else if (watched == list_ && enter) {
        if (QTreeWidgetItem* item = list_->currentItem())
            emit ReportPicked(item->data(kPosition, Qt::UserRole).toInt());
        // Enter is swallowed even without a current row, so the tree does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qb6::app
