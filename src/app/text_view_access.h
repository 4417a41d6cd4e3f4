#pragma once
// What a view of laid-out body text (the report's pages, the help text) offers screen readers
// through page_view_accessible.h: the readable text, the caret and selection as body places,
// and where places are in the view's viewport.

#include <QPointF>
#include <QRectF>
#include <optional>

#include "render/document_pages.h"
#include "render/readable_text.h"

namespace qb6::app {

class TextViewAccess {
  public:
    virtual ~TextViewAccess() = default;
    virtual const render::ReadableText& Readable() const = 0;
    virtual const render::DocumentPages& Pages() const = 0;
    // Whether typing changes the text.
    virtual bool Editable() const = 0;
    virtual void Select(int anchor, int caret) = 0;
    // The caret's rectangle at body place `place` in viewport coordinates; empty when the place
    // is on no laid-out page.
    virtual QRectF PlaceRect(int place) const = 0;
    // The body place nearest to a viewport point on a page's body.
    virtual std::optional<int> PlaceAt(const QPointF& viewport_point) const = 0;
    virtual void ScrollToPlace(int place) = 0;
};

}  // namespace qb6::app
