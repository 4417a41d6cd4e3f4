/*
 * Shows the findings of a ClassOverview in a flat list below a summary line and turns a click on a
 * row into FindingPicked. SetOverview stores each finding's position and field as item data, and
 * the click handler reads them back from there, so the panel keeps no copy of the overview. The
 * panel starts in the state Clear leaves: list hidden, summary saying that no file is open.
 */
#include "app/findings_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qb6::app {
namespace {

// Column numbers of the list; the header labels in the constructor must stand in this same order.
enum Column { kPosition, kPupil, kText };
// Qt::UserRole itself already holds the report's position in the same column.
constexpr int kFieldRole = Qt::UserRole + 1;

}  // namespace

FindingsPanel::FindingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnFindings"));
    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("lbFindings"));
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("lvFindings"));
    list_->setHeaderLabels(
        {QStringLiteral("Nr."), QStringLiteral("Schüler"), QStringLiteral("Befund")});
    list_->setRootIsDecorated(false);
    list_->setWordWrap(true);
    list_->header()->setSectionResizeMode(kPosition, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(kPupil, QHeaderView::ResizeToContents);

    // The layout belongs to the panel, so adding the label and the list makes the panel their
    // parent and owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);

    // Serves both signals below, so a double click can emit FindingPicked more than once. A row
    // with position 0 names no report and emits nothing.
    auto pick = [this](QTreeWidgetItem* item) {
        const int position = item->data(kPosition, Qt::UserRole).toInt();
        if (position > 0)
            emit FindingPicked(position, item->data(kPosition, kFieldRole).toString());
    };
    connect(list_, &QTreeWidget::itemClicked, this, pick);
    connect(list_, &QTreeWidget::itemActivated, this, pick);
    Clear();
}

void FindingsPanel::SetOverview(const ClassOverview& overview) {
    list_->clear();
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const check::FindingCounts counts = check::CountFindings(overview.findings);
    for (const check::Finding& finding : overview.findings) {
        // Constructing the item with the list as its parent appends it and hands over ownership;
        // the next clear() deletes it.
        auto* item = new QTreeWidgetItem(list_);
        const bool is_error = finding.severity == check::Severity::kError;
        item->setIcon(kPosition, is_error ? error : warning);
        item->setToolTip(kPosition, QString::fromUtf8(check::SeverityText(finding.severity)));
        item->setData(kPosition, Qt::UserRole, finding.position);
        item->setData(kPosition, kFieldRole, QString::fromStdString(finding.field));
        if (finding.position > 0) item->setText(kPosition, QString::number(finding.position));
        item->setText(kPupil, QString::fromStdString(finding.pupil));
        // The field's internal name helps support, not the reader: it is in the tooltip only.
        const QString text = QString::fromStdString(finding.text);
        item->setText(kText, text);
        item->setToolTip(
            kText, finding.field.empty()
                       ? text
                       : text + QStringLiteral(" [") + QString::fromStdString(finding.field) + ']');
    }
    // Without findings the panel is only its summary line.
    list_->setVisible(!overview.findings.empty());
    // Rows may be empty while findings are not: a single error then falls through to the last
    // branch and reads "1 Fehler, 0 Warnungen in 0 Zeugnissen".
    if (overview.rows.empty() && overview.findings.empty()) {
        summary_->setText(QStringLiteral("Die Zeugnisdatei enthält keine Zeugnisse."));
    } else if (overview.findings.empty()) {
        summary_->setText(QStringLiteral("Die Prüfung hat nichts gefunden."));
    } else {
        summary_->setText(QStringLiteral("%1 Fehler, %2 Warnungen in %3 Zeugnissen")
                              .arg(counts.errors)
                              .arg(counts.warnings)
                              .arg(overview.rows.size()));
    }
}

void FindingsPanel::Clear() {
    list_->clear();
    list_->hide();
    summary_->setText(QStringLiteral("Keine Zeugnisdatei geöffnet."));
}

}  // namespace qb6::app
