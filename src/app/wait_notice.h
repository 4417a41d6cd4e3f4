#pragma once
// The small "Bitte warten!" window shown on top while the program is busy.

#include <QWidget>

class QLabel;

namespace qb6::app {

class TfrmKVWaitInfo : public QWidget {
    Q_OBJECT
  public:
    TfrmKVWaitInfo();

    void SetText(const QString& text);
    QString Text() const;

  private:
    QLabel* lbText;
};

}  // namespace qb6::app
