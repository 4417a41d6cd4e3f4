#pragma once
// Which reports of the class go on paper or into PDF: all, a range of positions, or the pupils
// selected in the pupil list; for PDF also one file for the class or one per pupil.

#include <QDialog>
#include <vector>

class QRadioButton;
class QSpinBox;

namespace qb6::app {

class ClassChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Purpose { kPrint, kPdf };
    // `count`: the number of reports; `selected`: the positions selected in the pupil list.
    ClassChoiceDialog(QWidget* parent, Purpose purpose, int count, std::vector<int> selected);

    // The chosen positions; empty for all reports.
    std::vector<int> Positions() const;
    // For PDF: one file per pupil rather than one for the class.
    bool OneFilePerPupil() const;

  private:
    int count_;
    std::vector<int> selected_;
    QRadioButton* all_;
    QRadioButton* range_;
    QRadioButton* chosen_;
    QSpinBox* from_;
    QSpinBox* to_;
    QRadioButton* per_pupil_ = nullptr;
};

}  // namespace qb6::app
