#pragma once
// The graphics objects a metafile creates (pens, brushes, fonts) and selects by index. The
// table is as large as the file's header says, but never holds more than kMaxLiveObjects.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "render/metafile/canvas.h"

namespace qb6::metafile {

struct GdiObject {
    enum class Kind { kPen, kBrush, kFont, kRegion, kOther };
    Kind kind = Kind::kOther;
    Pen pen;
    Brush brush;
    Font font;
    Path region;

    static GdiObject Of(Pen pen) {
        GdiObject o;
        o.kind = Kind::kPen;
        o.pen = std::move(pen);
        return o;
    }
    static GdiObject Of(Brush brush) {
        GdiObject o;
        o.kind = Kind::kBrush;
        o.brush = std::move(brush);
        return o;
    }
    static GdiObject Of(Font font) {
        GdiObject o;
        o.kind = Kind::kFont;
        o.font = std::move(font);
        return o;
    }
    static GdiObject OfRegion(Path region) {
        GdiObject o;
        o.kind = Kind::kRegion;
        o.region = std::move(region);
        return o;
    }
};

class ObjectTable {
  public:
    static constexpr size_t kMaxLiveObjects = 4096;

    explicit ObjectTable(uint32_t size) : size_(size) {}

    // Puts the object at `index`, replacing one there; false when the index is outside the table
    // or the table is full.
    bool Put(uint32_t index, GdiObject object);
    // Puts the object into the lowest free index (as WMF playback does); false when none is.
    bool PutFirstFree(GdiObject object);
    const GdiObject* Get(uint32_t index) const;
    void Delete(uint32_t index) { objects_.erase(index); }

  private:
    uint32_t size_;
    std::map<uint32_t, GdiObject> objects_;
};

}  // namespace qb6::metafile
