#pragma once
// A read-only view of a rich-text document as flowing text that re-wraps to the view's width:
// scrolling, mouse selection, copying and printing. The document is laid out at 1440 units
// per inch and painted scaled to the screen.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTextCursor>
#include <memory>

#include "document/model.h"

class QPrinter;
class QTextDocument;

namespace qb6::app {

class RtfView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit RtfView(QWidget* parent = nullptr);
    ~RtfView() override;

    // Shows the body of `document`; throws what the layout throws.
    void SetDocument(const doc::Document& document);

    QString SelectedText() const;
    QString PlainText() const;
    void SelectAll();
    void Copy() const;

    // Prints the whole text, page after page, onto `printer`.
    void Print(QPrinter& printer) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    double ScreenScale() const;  // screen pixels per layout unit
    void Rewrap();
    int CursorPositionAt(const QPoint& viewport_point) const;

    QImage layout_device_;
    doc::Document source_;
    std::unique_ptr<QTextDocument> document_;
    QTextCursor selection_;
};

}  // namespace qb6::app
