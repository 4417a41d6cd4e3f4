/*
 * Presents a ClassOverview as a Qt table, one row per report with the rows of figures below, and
 * sorts it. SetOverview keeps the overview and the table derived from it; row r of `table_.rows`
 * belongs to row r of `overview_.rows`, which SortKey and FieldAt rely on. data() hands out texts
 * and styles from the table cells and, through kSortRole and kFigureRowRole, what
 * GradeOverviewSortModel::lessThan reads. An invalid sort key means that the cell has nothing to
 * sort by.
 */
#include "app/grade_overview_model.h"

#include <QBrush>
#include <QFont>
#include <QLocale>
#include <algorithm>

namespace qb6::app {
namespace {

using check::ColumnRole;
using check::EntryKind;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The field part of a subject's merge field in a column of that role.
const char* SubjectPrefix(ColumnRole role) {
    switch (role) {
        case ColumnRole::kGrade:
            return "Note_";
        case ColumnRole::kCourse:
            return "Kurs_";
        case ColumnRole::kSubject:
            return "Fach_";
        default:
            return nullptr;
    }
}

}  // namespace

GradeOverviewModel::GradeOverviewModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both members change inside the reset, since the row and column counts come from `table_` and the
// keys of grade columns from `overview_`.
void GradeOverviewModel::SetOverview(check::ClassOverview overview) {
    beginResetModel();
    overview_ = std::move(overview);
    table_ = check::TableOf(overview_);
    endResetModel();
}

int GradeOverviewModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // With 28 reports and 3 rows of figures there are 31 rows; without reports the figures are
    // left out too.
    return static_cast<int>(table_.rows.size() + (table_.rows.empty() ? 0 : table_.figures.size()));
}

int GradeOverviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

// Rows past the reports continue in the figures: with 28 reports, row 29 is figures[1]. Nothing is
// range-checked here, so callers have to check both numbers first.
const check::TableCell& GradeOverviewModel::Cell(int row, int column) const {
    const size_t r = static_cast<size_t>(row);
    const auto& cells =
        r < table_.rows.size() ? table_.rows[r] : table_.figures[r - table_.rows.size()];
    return cells[static_cast<size_t>(column)];
}

// For report rows only, since it indexes `overview_.rows` directly; data() answers for the rows of
// figures itself. In a grade column, grades and points sort by their value and other entries by
// their printed text. The remaining columns sort by the cell's number if it has one, else by its
// text.
QVariant GradeOverviewModel::SortKey(int row, int column) const {
    const check::TableColumn& title = table_.columns[static_cast<size_t>(column)];
    if (title.role == ColumnRole::kGrade) {
        const check::OverviewCell& cell =
            overview_.rows[static_cast<size_t>(row)].cells[static_cast<size_t>(title.subject)];
        switch (cell.kind) {
            case EntryKind::kMissing:
            case EntryKind::kEmpty:
                return {};
            case EntryKind::kGrade:
            case EntryKind::kPoints:
                return cell.value;
            case EntryKind::kCode:
            case EntryKind::kOther:
                return Q(cell.printed);
        }
    }
    const check::TableCell& cell = Cell(row, column);
    if (cell.number) return *cell.number;
    if (cell.text.empty()) return {};
    return Q(cell.text);
}

// Gives the report's position and the merge field behind a cell. A row of figures or an index out
// of range gives an empty result; a missing subject, or a column without such a field, gives the
// position alone. In a grade column, a subject with the key Ma gives "Note_Ma@zeugnis".
GradeOverviewModel::CellField GradeOverviewModel::FieldAt(int row, int column) const {
    if (row < 0 || static_cast<size_t>(row) >= table_.rows.size() || column < 0 ||
        column >= columnCount())
        return {};
    const check::OverviewRow& report = overview_.rows[static_cast<size_t>(row)];
    CellField at{report.position, {}};
    const check::TableColumn& title = table_.columns[static_cast<size_t>(column)];
    // What `subject` counts depends on the role: here it indexes kAbsenceFields, in the subject
    // columns `overview_.subjects`.
    if (title.role == ColumnRole::kAbsence) {
        at.field = QLatin1String(check::kAbsenceFields[static_cast<size_t>(title.subject)]) +
                   QStringLiteral("@zeugnis");
    } else if (const char* prefix = SubjectPrefix(title.role)) {
        if (Cell(row, column).missing) return at;
        at.field = QLatin1String(prefix) +
                   Q(overview_.subjects[static_cast<size_t>(title.subject)].key) +
                   QStringLiteral("@zeugnis");
    }
    return at;
}

QVariant GradeOverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const bool figure = static_cast<size_t>(index.row()) >= table_.rows.size();
    const check::TableCell& cell = Cell(index.row(), index.column());
    const bool label =
        figure && table_.columns[static_cast<size_t>(index.column())].role == ColumnRole::kName;
    switch (role) {
        case Qt::DisplayRole:
            return Q(check::MarkedText(cell));
        case Qt::ToolTipRole: {
            QStringList tips;
            if (cell.missing) tips << QStringLiteral("Das Zeugnis hat dieses Fach nicht.");
            if (cell.insufficient) tips << QStringLiteral("nicht ausreichend");
            if (!cell.findings.empty()) tips << Q(cell.findings);
            // The findings of a report stand one per line, and a row shows only the first.
            if (table_.columns[static_cast<size_t>(index.column())].role == ColumnRole::kFindings)
                tips << Q(cell.text);
            tips.removeAll(QString());
            if (tips.isEmpty()) return {};
            return tips.join('\n');
        }
        case Qt::FontRole: {
            if (!cell.insufficient && !cell.missing && !label) return {};
            // Only bold and italic are set; Qt's standard delegate fills in family and size from
            // the view's font.
            QFont font;
            font.setBold(cell.insufficient || label);
            font.setItalic(cell.missing);
            return font;
        }
        case Qt::BackgroundRole:
            // The first match decides, so an insufficient cell keeps its colour in a row of
            // figures too.
            if (cell.insufficient) return QBrush(QColor(0xFF, 0xD6, 0xD6));
            if (cell.missing) return QBrush(QColor(0xEE, 0xEE, 0xEE));
            if (figure) return QBrush(QColor(0xE8, 0xEE, 0xF4));
            return {};
        case Qt::ForegroundRole:
            if (cell.missing) return QBrush(QColor(0x60, 0x60, 0x60));
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (cell.number ? Qt::AlignRight : Qt::AlignLeft));
        case kSortRole:
            return figure ? QVariant() : SortKey(index.row(), index.column());
        case kFigureRowRole:
            return figure;
        default:
            return {};
    }
}

QVariant GradeOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return Q(table_.columns[static_cast<size_t>(section)].title);
    // The first click sorts upwards, whatever the style's habit.
    if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
    if (role == Qt::ToolTipRole &&
        table_.columns[static_cast<size_t>(section)].role == ColumnRole::kFindings)
        return QStringLiteral("Befunde der Prüfung");
    return {};
}

GradeOverviewSortModel::GradeOverviewSortModel(QObject* parent)
    : QSortFilterProxyModel(parent), collator_(QLocale(QLocale::German, QLocale::Germany)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so 5b comes before 10a.
    collator_.setNumericMode(true);
}

// Sorts into three ranks: 0 for reports with a key, 1 for reports without one, 2 for figures. Only
// two rows of rank 0 are compared by key, so only their order turns round with the sort direction.
bool GradeOverviewSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(GradeOverviewModel::kSortRole);
    const QVariant b = right.data(GradeOverviewModel::kSortRole);
    const auto rank = [](const QModelIndex& index, const QVariant& key) {
        if (index.data(GradeOverviewModel::kFigureRowRole).toBool()) return 2;
        return key.isValid() ? 0 : 1;
    };
    const int rank_a = rank(left, a);
    const int rank_b = rank(right, b);
    if (rank_a == 0 && rank_b == 0) {
        // A key counts as a number only when it is exactly a double; any other type is compared as
        // text.
        const bool number_a = a.typeId() == QMetaType::Double;
        const bool number_b = b.typeId() == QMetaType::Double;
        if (number_a != number_b) return number_a;  // numbers before texts
        if (number_a && a.toDouble() != b.toDouble()) return a.toDouble() < b.toDouble();
        if (!number_a) {
            const int order = collator_.compare(a.toString(), b.toString());
            if (order != 0) return order < 0;
        }
    }
    // Ties, and the rows that keep their place at the end whichever way is sorted: in the
    // order of the reports. The view asks with the sides swapped when it sorts downwards.
    const bool before = rank_a != rank_b ? rank_a < rank_b : left.row() < right.row();
    // Sorting downwards, the proxy asks lessThan(figure, report) to learn whether the report comes
    // first; ranks 2 and 0 give true, so the figures stay at the end. For rows 3 and 7 with equal
    // keys it asks about (7, 3), and 3 < 7 keeps row 3 first.
    const bool after = rank_a != rank_b ? rank_b < rank_a : right.row() < left.row();
    return sortOrder() == Qt::AscendingOrder ? before : after;
}

}  // namespace qb6::app
