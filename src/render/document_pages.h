#pragma once
// The shown report document as pages, for any widget, printer or file: it owns the document,
// lays it out, paints page i at any resolution (watermark first, then the text), finds the
// merge field under a point and switches the field markers. Widget-agnostic: a view widget
// places the pages (render/zoom.h) and calls Paint for the visible ones.

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/merge_pass.h"
#include "document/model.h"
#include "render/page_layout.h"
#include "render/watermark_painter.h"

class QPainter;

namespace qb6::render {

class DocumentPages {
  public:
    DocumentPages();
    ~DocumentPages();

    // Replaces the shown document and lays it out. The markers setting is kept.
    void SetDocument(doc::Document document);
    // An empty document: one blank A4 page.
    void Clear();
    const doc::Document& Document() const { return *document_; }

    // Folder in which the background picture of the variable "HG" is looked up (the work
    // folder); empty: no background picture.
    void SetPictureFolder(std::filesystem::path folder);

    // Merge-field markers "[" and "]" in red; hidden at first. Switching re-lays out.
    void SetMarkersShown(bool shown);
    bool MarkersShown() const { return markers_shown_; }

    // The print merge pass: hides the markers, runs `callback` over every merge field of the
    // shown document (doc::RunMergePass) and lays the result out again.
    void RunMergePass(const doc::MergeCallback& callback);

    int PageCount() const;
    // True when the document has more pages than are laid out (kMostPages).
    bool PagesCutOff() const;
    // Page size in twips, and in device units at `dpi` units per inch.
    QSizeF PageSizeTwips() const;
    QSizeF PageSize(double dpi) const;

    // Paints page `index` (from 0) with its top left corner at the painter's origin, one
    // painter unit being one device unit at `x_dpi` × `y_dpi` units per inch (e.g. 96 × zoom
    // on screen, the printer's resolution on paper). The watermark comes first, then the text.
    void Paint(QPainter& painter, int index, double x_dpi, double y_dpi) const;

    // The name of the merge field under `point` (device units at `dpi` from the page's top
    // left corner) on page `index`; nothing when the point is on no field's text.
    std::optional<std::string> FieldAt(int index, QPointF point, double dpi) const;

    const PageLayout& Layout() const { return *layout_; }

    // Typing into the shown body at the caret: the document itself changes and is laid out
    // again. The changes are never saved: they stay over switching the markers and the merge
    // pass and go with the next document. The caret is a body place (see doc body positions).
    // Places the caret at the body text nearest to `point` (as for FieldAt); false when the
    // point is outside the body. With `extend` the selection anchor stays where it was (or
    // where the caret was); without, the selection goes.
    bool PlaceCaret(int index, QPointF point, double dpi, bool extend = false);
    enum class CaretMove { kLeft, kRight, kUp, kDown, kLineStart, kLineEnd };
    void MoveCaret(CaretMove move, bool extend = false);
    // Inserts `text` at the caret, in place of the selection; "\n" starts a new paragraph.
    void InsertText(const QString& text);
    // Remove the selection, or else the character before or after the caret.
    void DeleteBackward();
    void DeleteForward();

    // The selection: the body places between the anchor and the caret, smaller first; empty
    // (first == second) when there is none.
    std::pair<int, int> Selection() const;
    bool HasSelection() const { return Selection().first != Selection().second; }
    void SelectAll();
    // Selects the body places from `anchor` to `caret` (clamped) and puts the caret there;
    // equal places: no selection.
    void Select(int anchor, int caret);
    // The selected text, plain and as HTML with its shown formats.
    QString SelectedText() const;
    QString SelectedHtml() const;

    // Undo and redo of the edits above: each step brings back the document, caret and
    // selection as they were. Characters typed one after the other make one step. A new
    // document or the merge pass starts afresh.
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();
    int CaretPosition() const { return caret_; }
    // The caret's page and rectangle in page twips.
    std::optional<PageLayout::Caret> Caret() const { return layout_->BodyCaret(caret_); }

  private:
    struct Snapshot {
        doc::Document document;
        int caret = 0;
        std::optional<int> anchor;
    };
    static constexpr size_t kMaxUndoSteps = 100;

    void Relayout();
    // `typing`: an insert that may join the undo step of the insert just before it.
    void Edit(int from, int to, const QString& text, bool typing = false);
    Snapshot Take() const;
    void Restore(Snapshot snapshot);
    void ForgetEdits();
    const WatermarkPicture& Background() const;

    std::unique_ptr<doc::Document> document_;
    std::unique_ptr<PageLayout> layout_;
    std::filesystem::path picture_folder_;
    bool markers_shown_ = false;
    int caret_ = 0;
    std::optional<int> anchor_;  // the selection's other end; none: no selection
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    std::optional<int> typing_end_;  // where the last typed text ended, while it may join
    mutable std::optional<WatermarkPicture> background_;  // loaded on first paint
};

}  // namespace qb6::render
