#pragma once
// The small "Bitte warten!" window shown on top while the program is busy.

#include <QWidget>

class QLabel;

namespace qb6::app {

class WaitNoticeWindow : public QWidget {
    Q_OBJECT
  public:
    WaitNoticeWindow();

    void SetText(const QString& text);
    QString Text() const;

  private:
    QLabel* text_label_;
};

}  // namespace qb6::app
