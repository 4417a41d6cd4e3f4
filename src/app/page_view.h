#pragma once
// The document view of the main window: the pages of the shown report document, placed one
// below the other at a zoom, with field markers, the field under the mouse, typing (never
// saved) and printing. The
// shown document is the view's own copy: the merge pass before printing changes it, never the
// stored report.

#include <QAbstractScrollArea>
#include <optional>
#include <string>
#include <vector>

#include "app/text_view_access.h"
#include "document/merge_pass.h"
#include "document/model.h"
#include "render/document_pages.h"
#include "render/readable_text.h"
#include "render/zoom.h"

class QPrinter;

namespace qb6::app {

class PageView : public QAbstractScrollArea, public TextViewAccess {
    Q_OBJECT
  public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Shows `document`; `picture_folder` is where the watermark finds its picture file.
    void LoadDocument(const doc::Document& document, const std::string& picture_folder);
    // Shows an empty page.
    void Clear();
    const render::DocumentPages& Pages() const override { return pages_; }
    int PageCount() const { return pages_.PageCount(); }

    // "Zoom 100%" (kPercent), "Zoom Seitenbreite", "Zoom ganze Seite"; kept for the following
    // documents.
    void SetZoom(render::ZoomMode mode, double percent = 100);
    render::ZoomMode ZoomMode() const { return zoom_mode_; }
    // The scale in use: 1.0 shows a page at its real size on a 96-dpi screen.
    double Scale() const;

    void SetMarkersShown(bool shown);
    bool MarkersShown() const { return pages_.MarkersShown(); }

    // Hides the markers and runs the merge pass over the shown document.
    void MergeFields(const doc::MergeCallback& callback);

    // Prints pages `from`..`to` (1-based, inclusive; 0 for both: all). Throws when the printer
    // cannot be started.
    void Print(QPrinter& printer, int from = 0, int to = 0) const;

    // Marks every merge field named `name` (without regard to case) with a coloured box and
    // scrolls the first into sight; the mark goes with the next document. False when the shown
    // document has no such field.
    bool MarkField(const QString& name);
    const QString& MarkedField() const { return marked_field_; }

    // The name of the merge field at a point of the viewport, empty when there is none.
    QString FieldAt(const QPoint& viewport_point) const;

    // The page (from 0) at the top of the shown part.
    int CurrentPage() const;

    // Ctrl+C: the selection to the clipboard as plain text and as rich text.
    void CopySelection() const;

    // For screen readers (page_view_accessible.h): the shown body as text, what the report is
    // ("Zeugnis 3 von 27, Jonas Albrecht"), and the caret, the selection and the places on the
    // page as body places.
    const render::ReadableText& Readable() const override;
    void SetReportTitle(const QString& title);
    const QString& ReportTitle() const { return report_title_; }
    bool Editable() const override { return true; }
    void Select(int anchor, int caret) override;
    QRectF PlaceRect(int place) const override;
    std::optional<int> PlaceAt(const QPointF& viewport_point) const override;
    void ScrollToPlace(int place) override;

  signals:
    // The field under the mouse changed (empty: none, also when the mouse left the view).
    void MouseOverField(const QString& name);
    // The document, the zoom or the shown part changed.
    void ViewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void PagesChanged();
    void SetFieldUnderMouse(const QString& field);
    // The caret in viewport coordinates; empty when it is on no page.
    QRectF CaretRect() const;
    // After typing or moving the caret: scrolls it into sight and repaints.
    void CaretChanged();
    // Tells a listening screen reader what changed since it was told last: the text, the caret,
    // the selection and the merge field the caret is in.
    void TellAssistiveTechnology();
    // Typing and caret keys; false for keys that are not for the text.
    bool EditKey(QKeyEvent* event);
    // Select all, copy, undo and redo; false for other keys.
    bool CommandKey(QKeyEvent* event);
    // Places the caret at a viewport point; `extend` keeps the selection's anchor.
    bool PlaceCaretAt(const QPointF& point, bool extend);
    void PaintSelection(QPainter& painter) const;
    // The boxes of the marked field in viewport coordinates.
    std::vector<QRectF> MarkedBoxes() const;
    // The page rectangles in viewport coordinates at the current scale.
    std::vector<QRectF> PageRects() const;

    render::DocumentPages pages_;
    render::ZoomMode zoom_mode_ = render::ZoomMode::kPageWidth;
    double zoom_percent_ = 100;
    QString field_under_mouse_;
    QString marked_field_;
    QString report_title_;
    mutable std::optional<render::ReadableText> readable_;
    // What screen readers were told last.
    QString told_text_;
    int told_caret_ = -1;
    std::pair<int, int> told_selection_{-1, -1};
    QString told_field_;
};

}  // namespace qb6::app
