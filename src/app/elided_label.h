#pragma once
// A one-line label that shortens a text too long for its width with "…" and then shows the
// whole text as its tooltip. text() stays the whole text.

#include <QLabel>

namespace qb6::app {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The text as painted at the current width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateToolTip();
};

}  // namespace qb6::app
