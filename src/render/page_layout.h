#pragma once
// A document laid out into pages (page_flow.h), with what the views ask of it: painting a
// page, the merge field under a point, and the caret's places in the body. Coordinates are
// page twips from the page's top left corner.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model.h"
#include "render/page_boxes.h"
#include "render/page_painter.h"
#include "render/readable_text.h"

class QPainter;

namespace qb6::render {

class PageLayout {
  public:
    // Lays out `document`, which must outlive this object. Markers: "[" and "]" in red around
    // every merge field.
    PageLayout(const doc::Document& document, bool markers_shown);

    int PageCount() const { return static_cast<int>(boxes_.pages.size()); }
    // True when the document ran past kMostPages and its rest is not shown.
    bool CutOff() const { return boxes_.cut_off; }
    QSizeF PageSize(int index) const;
    const Page& PageAt(int index) const { return boxes_.pages.at(static_cast<size_t>(index)); }

    // Paints page `index` (from 0); the painter's coordinates must be page twips.
    void Paint(QPainter& painter, int index) const;

    // The name of the merge field whose text lies under `point` on page `index`.
    std::optional<std::string> FieldAt(int index, QPointF point) const;

    // Where the merge fields named `name` (without regard to case) are shown: one rectangle
    // per line piece, in page twips, in page order. A field without text gets a narrow box at
    // its place, so that it can still be pointed out.
    struct FieldBox {
        int page = 0;
        QRectF rect;
    };
    std::vector<FieldBox> FieldBoxes(std::string_view name) const;

    // Body places (see doc body positions): the number of them, the one nearest to `point` on
    // page `index` (nothing outside the body area), and the caret's page and rectangle there.
    int BodyLength() const { return boxes_.body_length; }
    std::optional<int> BodyPositionAt(int index, QPointF point) const;
    struct Caret {
        int page = 0;
        QRectF rect;
    };
    std::optional<Caret> BodyCaret(int position) const;
    // The body places at the start and the end of the line that holds `position`.
    std::pair<int, int> LineOf(int position) const;
    // Where the selection of body places [from, to) shows: one band per line, from the place
    // where the selection enters the line to where it leaves it; a selected paragraph mark
    // shows as a narrow band after the line's text.
    std::vector<Caret> SelectionBands(int from, int to) const;

    // The body's shown text, paragraphs joined by line feeds (markers included when shown).
    QString BodyText() const;
    // The shown text between body places `from` and `to` (a selection): plain, paragraphs
    // joined by line feeds, and as HTML with the shown character formats.
    QString BodyTextBetween(int from, int to) const;
    QString BodyHtmlBetween(int from, int to) const;
    // The body as a screen reader reads it, with the body place of every character.
    ReadableText ReadableBody() const;

  private:
    // Each body paragraph that the places [from, to) touch, with the shown range of its text
    // and whether its paragraph mark lies inside.
    void ForEachBodyPiece(int from, int to,
                          const std::function<void(const LaidParagraph&, int shown_from,
                                                   int shown_to, bool mark)>& fn) const;
    struct Found {
        const PlacedLines* placed = nullptr;
        int page = 0;
        int line = 0;
    };
    std::optional<Found> FindLine(const LaidParagraph& paragraph, int shown) const;
    const LaidParagraph* BodyParagraphAt(int position) const;

    PageBoxes boxes_;
    mutable PictureCache pictures_;
};

}  // namespace qb6::render
