#pragma once
// A document laid out into pages: the body cut into pages of the document's page size and
// margins, and the headers and footers laid out on their own and placed on every page they
// belong to. Coordinates are twips from the page's top left corner.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/model.h"
#include "render/text_document_builder.h"

class QPainter;

namespace qb6::render {

class LaidOutDocument {
  public:
    // Lays out `document`, which must outlive this object. Markers: "[" and "]" in red around
    // every merge field.
    LaidOutDocument(const doc::Document& document, bool markers_shown);
    ~LaidOutDocument();
    LaidOutDocument(const LaidOutDocument&) = delete;
    LaidOutDocument& operator=(const LaidOutDocument&) = delete;

    int PageCount() const { return page_count_; }
    QSizeF PageSize() const { return page_size_; }
    // The area of the body text on every page.
    QRectF BodyRect() const { return body_rect_; }

    // Paints the header, body and footer of page `index` (from 0). The painter's coordinates
    // must be twips with the page's top left corner at the origin.
    void Paint(QPainter& painter, int index) const;

    // The name of the merge field whose text lies under `point` on page `index`.
    std::optional<std::string> FieldAt(int index, QPointF point) const;

    // The laid-out body (layout coordinates: page n starts at n × BodyRect().height()).
    const QTextDocument& Body() const { return *body_.document; }
    // x of the body's text area in its layout (room for tables reaching into the margin).
    double BodyExtension() const { return body_.left_extension; }
    // The header and footer shown on page `index`, with their top left corner on the page;
    // null when the page has none.
    struct Placed {
        const BuiltDocument* built = nullptr;
        QPointF origin;
    };
    Placed HeaderOn(int index) const;
    Placed FooterOn(int index) const;

    // Typing into the body: the body text for changing, then BodyEdited once it changed.
    QTextDocument& EditableBody() { return *body_.document; }
    // Paragraphs after `block_number` moved by `block_delta`; the pages are counted again.
    void BodyEdited(int block_number, int block_delta);
    // The body place nearest to `point` on page `index`; nothing when the point is outside the
    // body.
    std::optional<int> BodyPositionAt(int index, QPointF point) const;
    // The page and rectangle (page twips) of a caret at body place `position`.
    struct Caret {
        int page = 0;
        QRectF rect;
    };
    std::optional<Caret> BodyCaret(int position) const;

  private:
    const doc::Part* ChoosePart(doc::PartKind kind, int index) const;
    const BuiltDocument& MarginDocument(const doc::Part& part, int index) const;

    const doc::Document& document_;
    bool markers_shown_;
    mutable QImage layout_device_;  // 1440 dpi, for the layout's font metrics
    BuiltDocument body_;
    int page_count_ = 1;
    QSizeF page_size_;
    QRectF body_rect_;
    double text_width_ = 0;
    double header_top_ = 0;
    double footer_bottom_ = 0;
    // Built headers and footers: by part, then by page (-1: the same on every page).
    mutable std::map<const doc::Part*, std::map<int, BuiltDocument>> margins_;
};

// Paints the paragraph borders and tab leaders of a built document. The painter's coordinates
// must be the document's layout coordinates; only blocks crossing `clip` are painted.
void PaintDecorations(QPainter& painter, const BuiltDocument& built, const QRectF& clip);

// The merge field at `point` (layout coordinates of `built`).
std::optional<std::string> FieldAtPoint(const BuiltDocument& built, QPointF point);

}  // namespace qb6::render
