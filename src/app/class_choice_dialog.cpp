/*
 * Asks which reports of a class to print or save and hands the answer back as positions. Both
 * purposes share the three radio buttons for the choice; saving as PDF adds a second pair for one
 * file or many. A change of the choice or of a range field runs UpdateWho, which turns the result
 * of Positions into names for the line below. The caller reads Positions and OneFilePerPupil once
 * the dialog is accepted.
 */
#include "app/class_choice_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/accessible_texts.h"

namespace qb6::app {

namespace {

// "Albrecht, Jonas; Bauer, Lea; … Zimmermann, Frieda": all names of a short list, the ends of a
// long one.
QString NameList(const QStringList& names) {
    // Four names are joined in full; five, A to E, become „A; B; … E“. The last name is fetched
    // only beyond this limit, so an empty list gives an empty text.
    constexpr int kAllUpTo = 4;
    if (names.size() <= kAllUpTo) return names.join(QStringLiteral("; "));
    return names.mid(0, 2).join(QStringLiteral("; ")) + QStringLiteral("; … ") + names.last();
}

}  // namespace

ClassChoiceDialog::ClassChoiceDialog(QWidget* parent, Purpose purpose, std::vector<PupilRow> rows,
                                     std::vector<int> selected)
    : QDialog(parent), purpose_(purpose), rows_(std::move(rows)), selected_(std::move(selected)) {
    const int count = static_cast<int>(rows_.size());
    setObjectName(QStringLiteral("dlgClassChoice"));
    setWindowTitle(purpose == Purpose::kPrint ? QStringLiteral("Alle Zeugnisse drucken")
                                              : QStringLiteral("Alle Zeugnisse als PDF"));

    auto* which = new QGroupBox(QStringLiteral("Zeugnisse"));
    auto* grid = new QGridLayout(which);
    all_ = new QRadioButton(QStringLiteral("&Alle Zeugnisse (%1)").arg(count));
    all_->setObjectName(QStringLiteral("rbAll"));
    range_ = new QRadioButton(QStringLiteral("Zeugnisse &von"));
    range_->setObjectName(QStringLiteral("rbRange"));
    from_ = new QSpinBox;
    from_->setObjectName(QStringLiteral("sbFrom"));
    to_ = new QSpinBox;
    to_->setObjectName(QStringLiteral("sbTo"));
    // With no rows the range is still 1 to 1, as a maximum of 0 would lie below the minimum.
    for (QSpinBox* box : {from_, to_})
        box->setRange(1, std::max(1, count));
    from_->setValue(1);
    to_->setValue(std::max(1, count));
    chosen_ = new QRadioButton(
        QStringLiteral("&Die in der Schülerliste ausgewählten Schüler (%1)").arg(selected_.size()));
    chosen_->setObjectName(QStringLiteral("rbSelected"));
    // Disabled without a selection, so that an empty result of Positions cannot come from this
    // button and keeps its meaning of all reports.
    chosen_->setEnabled(!selected_.empty());
    grid->addWidget(all_, 0, 0, 1, 4);
    grid->addWidget(range_, 1, 0);
    grid->addWidget(from_, 1, 1);
    auto* until = new QLabel(QStringLiteral("&bis"));
    until->setBuddy(to_);
    grid->addWidget(until, 1, 2);
    grid->addWidget(to_, 1, 3);
    grid->addWidget(chosen_, 2, 0, 1, 4);
    who_ = new QLabel;
    who_->setObjectName(QStringLiteral("lbWho"));
    who_->setWordWrap(true);
    grid->addWidget(who_, 3, 0, 1, 4);
    // A selection left in the list is offered, never preset: what is printed is chosen here.
    all_->setChecked(true);
    // Connected after the presets, as setting to_ could call UpdateWho before chosen_ and who_
    // exist. Editing a field picks the range by itself; UpdateWho is called here as well because
    // range_ sends no toggled signal when it is already checked.
    for (QSpinBox* box : {from_, to_}) {
        connect(box, &QSpinBox::valueChanged, range_, [this] {
            range_->setChecked(true);
            UpdateWho();
        });
    }
    for (QRadioButton* button : {all_, range_, chosen_})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateWho(); });
    UpdateWho();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(which);
    if (purpose == Purpose::kPdf) {
        // These two buttons sit in a group box of their own: Qt makes radio buttons with the same
        // parent exclude each other, so the pair leaves the choice of reports alone.
        auto* files = new QGroupBox(QStringLiteral("PDF-Dateien"));
        auto* box = new QVBoxLayout(files);
        auto* one = new QRadioButton(QStringLiteral("&Eine PDF-Datei für die Klasse"));
        one->setObjectName(QStringLiteral("rbOneFile"));
        per_pupil_ = new QRadioButton(QStringLiteral(
            "Eine PDF-Datei &je Schüler: „Zeugnis <Klasse> <Nachname>, <Vorname>.pdf“"));
        per_pupil_->setObjectName(QStringLiteral("rbEachPupil"));
        one->setChecked(true);
        box->addWidget(one);
        box->addWidget(per_pupil_);
        layout->addWidget(files);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(purpose == Purpose::kPrint ? QStringLiteral("&Weiter zum Drucken…")
                                             : QStringLiteral("&Weiter…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    DescribeForScreenReaders(this);
}

// The limits may be entered in either order: 7 and 3 give 3, 4, 5, 6, 7. The upper one is held to
// the number of rows, so a dialog without rows yields no position although its fields show 1.
std::vector<int> ClassChoiceDialog::Positions() const {
    if (chosen_->isChecked()) return selected_;
    if (!range_->isChecked()) return {};
    std::vector<int> positions;
    const int from = std::min(from_->value(), to_->value());
    const int to = std::min(std::max(from_->value(), to_->value()), static_cast<int>(rows_.size()));
    for (int position = from; position <= to; ++position)
        positions.push_back(position);
    return positions;
}

void ClassChoiceDialog::UpdateWho() {
    std::vector<int> positions = Positions();
    // Empty stands for all reports, so the list is filled from the rows to count and name them.
    // With chosen_ checked, an empty list means nobody and stays empty.
    if (positions.empty() && !chosen_->isChecked()) {
        for (const PupilRow& row : rows_)
            positions.push_back(row.position);
    }
    QStringList names;
    for (int position : positions) {
        for (const PupilRow& row : rows_) {
            if (row.position == position)
                names << (row.Name().isEmpty() ? QStringLiteral("(kein Schüler)") : row.Name());
        }
    }
    const bool print = purpose_ == Purpose::kPrint;
    if (names.isEmpty()) {
        who_->setText(QStringLiteral("Kein Zeugnis gewählt."));
    } else if (names.size() == 1) {
        who_->setText((print ? QStringLiteral("Gedruckt wird 1 Zeugnis: ")
                             : QStringLiteral("Gespeichert wird 1 Zeugnis: ")) +
                      names.constFirst());
    } else {
        who_->setText((print ? QStringLiteral("Gedruckt werden %1 Zeugnisse: ")
                             : QStringLiteral("Gespeichert werden %1 Zeugnisse: "))
                          .arg(names.size()) +
                      NameList(names));
    }
}

bool ClassChoiceDialog::OneFilePerPupil() const {
    // per_pupil_ is made for PDF only; for printing it stays null and the answer is false.
    return per_pupil_ && per_pupil_->isChecked();
}

}  // namespace qb6::app
