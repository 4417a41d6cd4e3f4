#pragma once
// Which reports of the class go on paper or into PDF: all (the preset), a range of positions, or
// the pupils selected in the pupil list; for PDF also one file for the class or one per pupil.
// A line under the choice names the pupils it takes.

#include <QDialog>
#include <vector>

#include "app/class_overview.h"

class QLabel;
class QRadioButton;
class QSpinBox;

namespace qb6::app {

class ClassChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Purpose { kPrint, kPdf };
    // `rows`: the class's reports in order; `selected`: the positions selected in the pupil list.
    ClassChoiceDialog(QWidget* parent, Purpose purpose, std::vector<PupilRow> rows,
                      std::vector<int> selected);

    // The chosen positions; empty for all reports.
    std::vector<int> Positions() const;
    // For PDF: one file per pupil rather than one for the class.
    bool OneFilePerPupil() const;

  private:
    // The pupils the current choice takes, for the line under it.
    void UpdateWho();

    Purpose purpose_;
    std::vector<PupilRow> rows_;
    std::vector<int> selected_;
    QRadioButton* all_;
    QRadioButton* range_;
    QRadioButton* chosen_;
    QSpinBox* from_;
    QSpinBox* to_;
    QRadioButton* per_pupil_ = nullptr;
    QLabel* who_;
};

}  // namespace qb6::app
