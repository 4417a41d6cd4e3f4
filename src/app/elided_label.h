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
    // Before shortening, a text too long is shown in a smaller font, down to `pixel_size`: for
    // short texts that must be read whole, also at a large scale in a small window.
    void ShrinkToFit(int pixel_size);
    // The text as painted at the current width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateToolTip();
    // The font the text is painted in at the current width.
    QFont FittingFont() const;

    int smallest_pixel_size_ = 0;
};

}  // namespace qb6::app
