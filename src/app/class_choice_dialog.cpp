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

ClassChoiceDialog::ClassChoiceDialog(QWidget* parent, Purpose purpose, int count,
                                     std::vector<int> selected)
    : QDialog(parent), count_(count), selected_(std::move(selected)) {
    setObjectName(QStringLiteral("dlgClassChoice"));
    setWindowTitle(purpose == Purpose::kPrint ? QStringLiteral("Alle Zeugnisse drucken")
                                              : QStringLiteral("Alle Zeugnisse als PDF"));

    auto* which = new QGroupBox(QStringLiteral("Zeugnisse"));
    auto* grid = new QGridLayout(which);
    all_ = new QRadioButton(QStringLiteral("Alle Zeugnisse (%1)").arg(count));
    all_->setObjectName(QStringLiteral("rbAll"));
    range_ = new QRadioButton(QStringLiteral("Zeugnisse von"));
    range_->setObjectName(QStringLiteral("rbRange"));
    from_ = new QSpinBox;
    from_->setObjectName(QStringLiteral("sbFrom"));
    to_ = new QSpinBox;
    to_->setObjectName(QStringLiteral("sbTo"));
    for (QSpinBox* box : {from_, to_})
        box->setRange(1, std::max(1, count));
    from_->setValue(1);
    to_->setValue(std::max(1, count));
    chosen_ = new QRadioButton(
        QStringLiteral("Die in der Schülerliste ausgewählten Schüler (%1)").arg(selected_.size()));
    chosen_->setObjectName(QStringLiteral("rbSelected"));
    chosen_->setEnabled(!selected_.empty());
    grid->addWidget(all_, 0, 0, 1, 4);
    grid->addWidget(range_, 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("bis")), 1, 2);
    grid->addWidget(to_, 1, 3);
    grid->addWidget(chosen_, 2, 0, 1, 4);
    (selected_.size() > 1 ? chosen_ : all_)->setChecked(true);
    for (QSpinBox* box : {from_, to_})
        connect(box, &QSpinBox::valueChanged, range_, [this] { range_->setChecked(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(which);
    if (purpose == Purpose::kPdf) {
        auto* files = new QGroupBox(QStringLiteral("PDF-Dateien"));
        auto* box = new QVBoxLayout(files);
        auto* one = new QRadioButton(QStringLiteral("Eine PDF-Datei für die Klasse"));
        one->setObjectName(QStringLiteral("rbOneFile"));
        per_pupil_ = new QRadioButton(QStringLiteral(
            "Eine PDF-Datei je Schüler: „Zeugnis <Klasse> <Nachname>, <Vorname>.pdf“"));
        per_pupil_->setObjectName(QStringLiteral("rbEachPupil"));
        one->setChecked(true);
        box->addWidget(one);
        box->addWidget(per_pupil_);
        layout->addWidget(files);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(purpose == Purpose::kPrint ? QStringLiteral("Weiter zum Drucken…")
                                             : QStringLiteral("Weiter…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    DescribeForScreenReaders(this);
}

std::vector<int> ClassChoiceDialog::Positions() const {
    if (chosen_->isChecked()) return selected_;
    if (!range_->isChecked()) return {};
    std::vector<int> positions;
    const int from = std::min(from_->value(), to_->value());
    const int to = std::min(std::max(from_->value(), to_->value()), count_);
    for (int position = from; position <= to; ++position)
        positions.push_back(position);
    return positions;
}

bool ClassChoiceDialog::OneFilePerPupil() const {
    return per_pupil_ && per_pupil_->isChecked();
}

}  // namespace qb6::app
