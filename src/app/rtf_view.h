#pragma once
// A read-only view of a rich-text document as flowing text that re-wraps to the view's width:
// scrolling, mouse selection, copying and printing. The text is laid out by our own page
// layout on one page as wide as the view, and on paper as the document's own pages.

#include <QAbstractScrollArea>

#include <optional>

#include "app/text_view_access.h"
#include "document/model.h"
#include "render/document_pages.h"

class QPrinter;

namespace qb6::app {

class RtfView : public QAbstractScrollArea, public TextViewAccess {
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

    // Prints the document on its own pages onto `printer`; throws when the printer fails.
    void Print(QPrinter& printer) const;

    // For screen readers (page_view_accessible.h).
    const render::ReadableText& Readable() const override;
    const render::DocumentPages& Pages() const override { return pages_; }
    bool Editable() const override { return false; }
    void Select(int anchor, int caret) override;
    QRectF PlaceRect(int place) const override;
    std::optional<int> PlaceAt(const QPointF& viewport_point) const override;
    void ScrollToPlace(int place) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void Rewrap();
    // The top of page `index` in view pixels, before scrolling.
    double PageTop(int index) const;
    void PlaceCaretAt(QPointF viewport_point, bool extend);

    doc::Document source_;
    render::DocumentPages pages_;
    bool loaded_ = false;
    mutable std::optional<render::ReadableText> readable_;
};

}  // namespace qb6::app
