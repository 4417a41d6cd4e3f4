// Enhanced metafiles: a header record, then records of a 32-bit type and a 32-bit size (a
// multiple of four, the header included), ending with EMR_EOF.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/cp1252.h"
#include "render/metafile/byte_reader.h"
#include "render/metafile/dib.h"
#include "render/metafile/gdi_objects.h"
#include "render/metafile/metafile.h"
#include "render/metafile/playback.h"

namespace qb6::metafile {

namespace {

// Record types (EMR_…), the first field of every record.
enum EmfRecord : uint32_t {
    kEmrHeader = 1,
    kEmrPolyBezier = 2,
    kEmrPolygon = 3,
    kEmrPolyline = 4,
    kEmrPolyBezierTo = 5,
    kEmrPolylineTo = 6,
    kEmrPolyPolyline = 7,
    kEmrPolyPolygon = 8,
    kEmrSetWindowExtEx = 9,
    kEmrSetWindowOrgEx = 10,
    kEmrSetViewportExtEx = 11,
    kEmrSetViewportOrgEx = 12,
    kEmrEof = 14,
    kEmrSetMapMode = 17,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrSetBkColor = 25,
    kEmrMoveToEx = 27,
    kEmrExcludeClipRect = 29,
    kEmrIntersectClipRect = 30,
    kEmrScaleViewportExtEx = 31,
    kEmrScaleWindowExtEx = 32,
    kEmrSaveDc = 33,
    kEmrRestoreDc = 34,
    kEmrSetWorldTransform = 35,
    kEmrModifyWorldTransform = 36,
    kEmrSelectObject = 37,
    kEmrCreatePen = 38,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrAngleArc = 41,
    kEmrEllipse = 42,
    kEmrRectangle = 43,
    kEmrRoundRect = 44,
    kEmrArc = 45,
    kEmrChord = 46,
    kEmrPie = 47,
    kEmrCreatePalette = 49,
    kEmrLineTo = 54,
    kEmrArcTo = 55,
    kEmrPolyDraw = 56,
    kEmrSetArcDirection = 57,
    kEmrBeginPath = 59,
    kEmrEndPath = 60,
    kEmrCloseFigure = 61,
    kEmrFillPath = 62,
    kEmrStrokeAndFillPath = 63,
    kEmrStrokePath = 64,
    kEmrSelectClipPath = 67,
    kEmrAbortPath = 68,
    kEmrFillRgn = 71,
    kEmrPaintRgn = 74,
    kEmrExtSelectClipRgn = 75,
    kEmrBitBlt = 76,
    kEmrStretchBlt = 77,
    kEmrSetDiBitsToDevice = 80,
    kEmrStretchDiBits = 81,
    kEmrExtCreateFontIndirectW = 82,
    kEmrExtTextOutA = 83,
    kEmrExtTextOutW = 84,
    kEmrPolyBezier16 = 85,
    kEmrPolygon16 = 86,
    kEmrPolyline16 = 87,
    kEmrPolyBezierTo16 = 88,
    kEmrPolylineTo16 = 89,
    kEmrPolyPolyline16 = 90,
    kEmrPolyPolygon16 = 91,
    kEmrPolyDraw16 = 92,
    kEmrCreateMonoBrush = 93,
    kEmrCreateDibPatternBrushPt = 94,
    kEmrExtCreatePen = 95,
    kEmrAlphaBlend = 114,
    kEmrTransparentBlt = 116,
};

// Point types of POLYDRAW (PT_…); the close bit may be added to a line or curve.
constexpr uint32_t kPtCloseFigure = 1, kPtLineTo = 2, kPtBezierTo = 4, kPtMoveTo = 6;
// Modes of MODIFYWORLDTRANSFORM (MWT_…); SETWORLDTRANSFORM sets as MWT_SET.
constexpr uint32_t kMwtIdentity = 1, kMwtLeftMultiply = 2, kMwtRightMultiply = 3, kMwtSet = 4;
// An object index with this bit names a stock object.
constexpr uint32_t kStockObject = 0x80000000u;

constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
// The bytes that ReadHeader consumes, from the record type to the reference device's size in
// millimetres; a longer header is accepted and its extra fields are passed over.
constexpr size_t kHeaderSize = 88;

struct EmfHeader {
    RectF bounds;  // device units, inclusive
    RectF frame;   // hundredths of a millimetre, inclusive
    uint32_t handles = 0;
    // The resolution defaults to 96 units per inch, about 3.78 per millimetre, and stays so when
    // the header gives no usable device size.
    double device_per_mm_x = 96 / 25.4;
    double device_per_mm_y = 96 / 25.4;
    uint32_t header_size = 0;
};

RectF ReadRectL(ByteReader& r) {
    RectF rect;
    rect.left = r.S32();
    rect.top = r.S32();
    rect.right = r.S32();
    rect.bottom = r.S32();
    return rect;
}

PointF ReadPointL(ByteReader& r) {
    const double x = r.S32();
    return {x, static_cast<double>(r.S32())};
}

PointF ReadPointS(ByteReader& r) {
    const double x = r.S16();
    return {x, static_cast<double>(r.S16())};
}

// Gives nothing for data that does not begin as an enhanced metafile: another first record, a size
// outside the data or not a multiple of four, or a missing signature. PlayEmf relies on
// header_size lying within the data, as that is where the records begin.
std::optional<EmfHeader> ReadHeader(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    if (r.U32() != kEmrHeader) return std::nullopt;
    EmfHeader h;
    h.header_size = r.U32();
    if (h.header_size < kHeaderSize || h.header_size > size || h.header_size % 4)
        return std::nullopt;
    h.bounds = ReadRectL(r);
    h.frame = ReadRectL(r);
    if (r.U32() != kEmfSignature) return std::nullopt;
    r.Skip(12);  // version, bytes, records
    h.handles = r.U16();
    r.Skip(2 + 12);  // reserved, description, palette entries
    const int32_t device_x = r.S32(), device_y = r.S32();
    const int32_t mm_x = r.S32(), mm_y = r.S32();
    if (!r.Ok()) return std::nullopt;
    // All four must be positive before dividing. A device 1920 units and 480 millimetres wide has
    // 4 units per millimetre.
    if (device_x > 0 && device_y > 0 && mm_x > 0 && mm_y > 0) {
        h.device_per_mm_x = static_cast<double>(device_x) / mm_x;
        h.device_per_mm_y = static_cast<double>(device_y) / mm_y;
    }
    return h;
}

// Translates one record at a time into calls on Playback. It keeps nothing between records itself:
// device context, object table, path bracket and budgets are reached through pb_. A false result
// stops the whole playback in PlayRecords, so the methods return it for data that does not fit or
// a budget that is gone, and return true for what can be skipped, such as an undecodable bitmap or
// a zero extent.
class EmfPlayer {
  public:
    explicit EmfPlayer(Playback& playback) : pb_(playback) {}

    // False when the record is broken.
    bool Play(uint32_t type, ByteReader r, const uint8_t* record, size_t record_size);

  private:
    bool Points(ByteReader& r, bool shorts, std::vector<PointF>& points);
    bool Poly(uint32_t type, ByteReader& r, bool shorts);
    bool PolyPoly(ByteReader& r, bool shorts, bool closed);
    bool PolyDraw(ByteReader& r, bool shorts);
    bool TextOut(ByteReader r, const uint8_t* record, size_t record_size, bool wide);
    bool Bitmap(uint32_t type, ByteReader& r, const uint8_t* record, size_t record_size);
    bool DibBrush(ByteReader& r, const uint8_t* record, size_t record_size);
    bool Region(ByteReader r);
    bool FillRegion(ByteReader& r, bool with_brush);
    // Selects a stock object (the high bit set) or one of the table.
    void SelectObject(uint32_t index);
    // The bitmap of a record, or nothing when it cannot be decoded; false when its offsets lie
    // outside the record or the pixel budget is spent.
    bool Dib(const uint8_t* record, size_t record_size, uint32_t off_bmi, uint32_t cb_bmi,
             uint32_t off_bits, uint32_t cb_bits, std::optional<metafile::Bitmap>& bitmap);

    Playback& pb_;
};

// Reads a count and that many points. The count is checked against the bytes left and charged to
// the budget before reserve, so a huge count in a short record cannot cause a huge allocation.
bool EmfPlayer::Points(ByteReader& r, bool shorts, std::vector<PointF>& points) {
    const uint32_t count = r.U32();
    if (!r.Ok() || !r.Has(count, shorts ? 4 : 8) || !pb_.ChargePoints(count)) return false;
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        points.push_back(shorts ? ReadPointS(r) : ReadPointL(r));
    return r.Ok();
}

// POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO and their 16-bit forms.
bool EmfPlayer::Poly(uint32_t type, ByteReader& r, bool shorts) {
    ReadRectL(r);
    std::vector<PointF> pts;
    if (!Points(r, shorts, pts)) return false;
    // The 16-bit forms follow the 32-bit ones in the same order.
    const uint32_t kind = shorts ? type - kEmrPolyBezier16 + kEmrPolyBezier : type;
    DeviceContext& dc = pb_.Dc();
    Path path;
    size_t i = 0;
    const bool from_current = kind == kEmrPolyBezierTo || kind == kEmrPolylineTo;
    // The forms ending in To start at the current position and use all points as targets; the
    // others start at their first point, so their loops begin at index 1.
    if (from_current) {
        path.MoveTo(dc.current);
    } else if (!pts.empty()) {
        path.MoveTo(pts[0]);
        i = 1;
    }
    if (kind == kEmrPolyBezier || kind == kEmrPolyBezierTo) {
        // Curves need three points each, and one or two left over are ignored: 8 points of
        // POLYBEZIER give the start, two curves and one unused point.
        for (; i + 3 <= pts.size(); i += 3)
            path.CubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i)
            path.LineTo(pts[i]);
    }
    // The new position is the end of what was really added, not the last point read; with fewer
    // than three points for a curve it stays where it was.
    if (from_current && !pts.empty()) dc.current = path.elements.back().p;
    if (kind == kEmrPolygon) path.Close();
    if (pts.empty()) return true;
    pb_.DrawShape(path, kind == kEmrPolygon, true, from_current);
    return true;
}

// Draws several figures as one path, so that when filled they share the fill rule and a figure
// inside another can become a hole.
bool EmfPlayer::PolyPoly(ByteReader& r, bool shorts, bool closed) {
    ReadRectL(r);
    const uint32_t polys = r.U32();
    const uint32_t total = r.U32();
    if (!r.Ok() || !r.Has(polys, 4)) return false;
    std::vector<uint32_t> counts(polys);
    // The counts are added in 64 bits, so counts that would wrap round to the stated total are
    // refused. Figures of 4 and 3 points need a total of 7.
    uint64_t sum = 0;
    for (uint32_t& c : counts) {
        c = r.U32();
        sum += c;
    }
    if (sum != total || !r.Has(total, shorts ? 4 : 8) || !pb_.ChargePoints(total)) return false;
    Path path;
    // The callback takes the next point from r, so the figures have to be added in the order of
    // their counts.
    for (uint32_t c : counts)
        AppendFigure(path, c, closed, [&] { return shorts ? ReadPointS(r) : ReadPointL(r); });
    pb_.DrawShape(path, closed, true);
    return r.Ok();
}

// The points come first and are followed by one type byte for each, so the loop walks two lists in
// step: pts by index and the types through r.
bool EmfPlayer::PolyDraw(ByteReader& r, bool shorts) {
    ReadRectL(r);
    std::vector<PointF> pts;
    if (!Points(r, shorts, pts) || !r.Has(pts.size(), 1)) return false;
    Path path;
    path.MoveTo(pb_.Dc().current);
    for (size_t i = 0; i < pts.size(); ++i) {
        const uint8_t t = r.U8();
        switch (t & ~kPtCloseFigure) {
            case kPtMoveTo:
                path.MoveTo(pts[i]);
                break;
            case kPtLineTo:
                path.LineTo(pts[i]);
                break;
            case kPtBezierTo:
                // A curve takes this point and the next two. The type bytes of those two are
                // skipped along with the points, otherwise the following types would be matched to
                // the wrong points.
                if (i + 3 > pts.size()) return false;
                path.CubicTo(pts[i], pts[i + 1], pts[i + 2]);
                i += 2;
                r.Skip(2);
                break;
            default:
                return false;
        }
        if (t & kPtCloseFigure) path.Close();
    }
    if (!pts.empty()) pb_.Dc().current = pts.back();
    pb_.DrawShape(path, false, true, true);
    return r.Ok();
}

bool EmfPlayer::Dib(const uint8_t* record, size_t record_size, uint32_t off_bmi, uint32_t cb_bmi,
                    uint32_t off_bits, uint32_t cb_bits, std::optional<metafile::Bitmap>& bitmap) {
    // Offsets count from the start of the record. Each is checked before it is subtracted, and
    // sizes are compared with what remains instead of being added: offset 0xFFFFFFF0 plus size
    // 0x20 would wrap to 0x10 in 32 bits and pass.
    if (off_bmi > record_size || cb_bmi > record_size - off_bmi || off_bits > record_size ||
        cb_bits > record_size - off_bits) {
        return false;
    }
    // The limit is the smaller of the general one and the pixels left, so a bitmap too large for
    // the budget comes back as nothing, and only decoded ones are charged.
    bitmap = DecodeDib(record + off_bmi, cb_bmi, record + off_bits, cb_bits,
                       std::min(kLargestBitmapPixels, pb_.PixelsLeft()));
    return !bitmap || pb_.ChargePixels(bitmap->pixels.size());
}

// BITBLT, STRETCHBLT, STRETCHDIBITS, SETDIBITSTODEVICE, ALPHABLEND, TRANSPARENTBLT.
bool EmfPlayer::Bitmap(uint32_t type, ByteReader& r, const uint8_t* record, size_t record_size) {
    // Two record layouts meet here, and both end in a source rectangle in pixels, a target in
    // logical units, the raster operation and the place of the bitmap. The fields have to be read
    // in exactly this order, because the reader only moves forward.
    ReadRectL(r);
    RectF target, source;
    uint32_t rop = kSrcCopy, off_bmi, cb_bmi, off_bits, cb_bits;
    if (type == kEmrStretchDiBits || type == kEmrSetDiBitsToDevice) {
        const double x = r.S32(), y = r.S32();
        source.left = r.S32();
        source.top = r.S32();
        const double cx = r.S32(), cy = r.S32();
        source.right = source.left + cx;
        source.bottom = source.top + cy;
        off_bmi = r.U32();
        cb_bmi = r.U32();
        off_bits = r.U32();
        cb_bits = r.U32();
        r.U32();  // usage
        // SETDIBITSTODEVICE has no target size, so the target gets the source's width and height.
        double dw = cx, dh = cy;
        if (type == kEmrStretchDiBits) {
            rop = r.U32();
            dw = r.S32();
            dh = r.S32();
        }
        target = {x, y, x + dw, y + dh};
    } else {
        const double x = r.S32(), y = r.S32(), cx = r.S32(), cy = r.S32();
        target = {x, y, x + cx, y + cy};
        rop = r.U32();
        source.left = r.S32();
        source.top = r.S32();
        r.Skip(24 + 4 + 4);  // source transform, background colour, usage
        off_bmi = r.U32();
        cb_bmi = r.U32();
        off_bits = r.U32();
        cb_bits = r.U32();
        // BITBLT does not scale and stores no source size; the target's serves.
        double sw = cx, sh = cy;
        if (type != kEmrBitBlt) {
            sw = r.S32();
            sh = r.S32();
        }
        source.right = source.left + sw;
        source.bottom = source.top + sh;
        if (type == kEmrAlphaBlend) rop = kSrcCopy;  // the blend function, not a raster operation
    }
    if (!r.Ok()) return false;
    if (cb_bmi == 0) {  // no source: a pattern fill
        pb_.PatternFill(target, rop);
        return true;
    }
    std::optional<metafile::Bitmap> bitmap;
    if (!Dib(record, record_size, off_bmi, cb_bmi, off_bits, cb_bits, bitmap)) return false;
    // The bitmap could not be decoded: it is left out and the rest of the picture still plays.
    if (!bitmap) return true;
    if (type == kEmrSetDiBitsToDevice) {  // rows counted from the bottom of the source bitmap
        // In a bitmap 100 rows high, a source from 10 to 30 becomes 70 to 90 counted from the top.
        // The new top needs the old bottom, so it is set first.
        source.top = bitmap->height - source.bottom;
        source.bottom = source.top + (target.bottom - target.top);
    }
    pb_.Blit(*bitmap, source, target, rop);
    return true;
}

bool EmfPlayer::DibBrush(ByteReader& r, const uint8_t* record, size_t record_size) {
    const uint32_t index = r.U32();
    r.U32();  // usage
    const uint32_t off_bmi = r.U32(), cb_bmi = r.U32(), off_bits = r.U32(), cb_bits = r.U32();
    if (!r.Ok()) return false;
    std::optional<metafile::Bitmap> bitmap;
    if (!Dib(record, record_size, off_bmi, cb_bmi, off_bits, cb_bits, bitmap)) return false;
    // The slot is filled even when the bitmap could not be decoded, so that later records can
    // still select this index.
    return pb_.Objects().Put(index, GdiObject::Of(PatternBrush(std::move(bitmap))));
}

// EXTTEXTOUTA and EXTTEXTOUTW.
bool EmfPlayer::TextOut(ByteReader r, const uint8_t* record, size_t record_size, bool wide) {
    ReadRectL(r);
    r.Skip(12);  // graphics mode, scales
    const PointF reference = ReadPointL(r);
    const uint32_t chars = r.U32();
    const uint32_t off_string = r.U32();
    const uint32_t options = r.U32();
    const RectF rect = ReadRectL(r);
    const uint32_t off_dx = r.U32();
    if (!r.Ok()) return false;
    ByteReader all(record, record_size);
    const uint64_t char_bytes = wide ? 2 : 1;
    // The byte count is formed in 64 bits and capped at one more than the record holds. That
    // length cannot fit, so the check below fails, and the cast cannot cut a huge count down to a
    // small one.
    ByteReader string = all.At(
        off_string, static_cast<size_t>(std::min<uint64_t>(chars * char_bytes, record_size + 1)));
    if (!string.Ok() || !pb_.ChargePoints(chars)) return false;
    std::u16string text;
    if (wide) {
        text.reserve(chars);
        for (uint32_t i = 0; i < chars; ++i)
            text.push_back(static_cast<char16_t>(string.U16()));
    } else {
        text = AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(string.Here()), chars));
    }
    std::vector<double> advances;
    const bool pairs = options & kEtoPdy;  // x and y advances
    if (off_dx != 0 && chars > 0) {
        // The offset is capped so that the length cannot wrap below zero. Advances that do not fit
        // leave the list empty instead of breaking the record, which means the font's own widths.
        ByteReader dx = all.At(off_dx, record_size - std::min<size_t>(off_dx, record_size));
        if (dx.Ok() && dx.Has(chars, pairs ? 8 : 4)) {
            advances.reserve(chars);
            for (uint32_t i = 0; i < chars; ++i) {
                advances.push_back(dx.S32());
                if (pairs) dx.S32();
            }
        }
    }
    std::optional<RectF> opaque;
    if (options & kEtoOpaque) opaque = rect;
    const bool clipped = options & kEtoClipped;
    // Clipping holds for this text only. There is no return between Save and Restore(-1), so the
    // two stay paired.
    if (clipped) {
        pb_.Save();
        pb_.ClipLogical(ClipOperation::Kind::kIntersect, RectanglePath(rect));
    }
    pb_.Text(reference, std::move(text), std::move(advances), opaque);
    if (clipped) pb_.Restore(-1);
    return true;
}

// RGNDATA: a 32-byte header (size, type, count, bytes, bounds) and `count` rectangles.
bool ReadRegion(ByteReader r, Path& path) {
    // Size and type are passed over, then the byte count and the bounds: 8 + 4 + 20 makes the 32
    // bytes.
    r.Skip(8);
    const uint32_t count = r.U32();
    r.Skip(4 + 16);
    if (!r.Ok() || !r.Has(count, 16)) return false;
    for (uint32_t i = 0; i < count; ++i)
        path.Append(RectanglePath(ReadRectL(r)));
    return r.Ok();
}

// Changes the clip by a region whose rectangles go to ClipDevice as they are, unlike the clip
// rectangle records, which go through ClipLogical.
bool EmfPlayer::Region(ByteReader r) {
    const uint32_t size = r.U32();
    const uint32_t mode = r.U32();
    if (!r.Ok()) return false;
    using Kind = ClipOperation::Kind;
    if (size == 0 || !r.Has(size, 1)) {
        // Copy without region data takes the clip away; in other modes an empty region leaves it
        // unchanged.
        if (mode == kRgnCopy) pb_.ClipDevice(Kind::kReset, {});
        return mode == kRgnCopy || size == 0;
    }
    Path path;
    if (!ReadRegion(r.Sub(size), path) || !pb_.ChargePoints(path.elements.size())) return false;
    switch (mode) {
        case kRgnAnd:
            pb_.ClipDevice(Kind::kIntersect, path);
            break;
        // ClipOperation has no kind for an exclusive or, so it is handled as a union.
        case kRgnOr:
        case kRgnXor:
            pb_.ClipDevice(Kind::kUnite, path);
            break;
        case kRgnDiff:
            pb_.ClipDevice(Kind::kExclude, path);
            break;
        default:
            pb_.ClipDevice(Kind::kReplace, path);
            break;
    }
    return true;
}

void EmfPlayer::SelectObject(uint32_t index) {
    // Index 0x80000005 asks for stock object 5. For a table index where Get finds no object,
    // nothing happens and the earlier selection stays.
    if (index & kStockObject) {
        pb_.SelectStock(index & ~kStockObject);
    } else if (const GdiObject* o = pb_.Objects().Get(index)) {
        pb_.Select(*o);
    }
}

// FILLRGN (with a brush of the table) and PAINTRGN (with the selected brush).
bool EmfPlayer::FillRegion(ByteReader& r, bool with_brush) {
    ReadRectL(r);
    const uint32_t size = r.U32();
    const uint32_t brush_index = with_brush ? r.U32() : 0;
    if (!r.Ok() || !r.Has(size, 1)) return false;
    Path path;
    if (!ReadRegion(r.Sub(size), path) || !pb_.ChargePoints(path.elements.size())) return false;
    // Pen and brush change for this one drawing; Restore(-1) brings back the selected ones.
    pb_.Save();
    pb_.Dc().pen.style = Pen::Style::kNone;
    if (with_brush) SelectObject(brush_index);
    pb_.DrawShape(path, true, false);
    pb_.Restore(-1);
    return true;
}

// Runs one record. The reader r stands behind type and size, while record points at the type,
// because the offsets to bitmaps, strings and advances count from there. Cases either hand over to
// a method above or read their fields, test r.Ok() and then act; simple setters may store first,
// as a false result ends playback anyway.
bool EmfPlayer::Play(uint32_t type, ByteReader r, const uint8_t* record, size_t record_size) {
    DeviceContext& dc = pb_.Dc();
    using Kind = ClipOperation::Kind;
    switch (type) {
        case kEmrPolyBezier:
        case kEmrPolygon:
        case kEmrPolyline:
        case kEmrPolyBezierTo:
        case kEmrPolylineTo:
            return Poly(type, r, false);
        case kEmrPolyBezier16:
        case kEmrPolygon16:
        case kEmrPolyline16:
        case kEmrPolyBezierTo16:
        case kEmrPolylineTo16:
            return Poly(type, r, true);
        case kEmrPolyPolyline:
            return PolyPoly(r, false, false);
        case kEmrPolyPolygon:
            return PolyPoly(r, false, true);
        case kEmrPolyPolyline16:
            return PolyPoly(r, true, false);
        case kEmrPolyPolygon16:
            return PolyPoly(r, true, true);
        case kEmrPolyDraw:
            return PolyDraw(r, false);
        case kEmrPolyDraw16:
            return PolyDraw(r, true);
        case kEmrSetWindowExtEx:
        case kEmrSetViewportExtEx: {
            const PointF ext = ReadPointL(r);
            if (!r.Ok()) return false;
            // A zero extent is ignored and the earlier one stays, so PageTransform keeps a usable
            // divisor.
            if (ext.x == 0 || ext.y == 0) return true;
            (type == kEmrSetWindowExtEx ? dc.window_ext : dc.viewport_ext) = ext;
            return true;
        }
        case kEmrSetWindowOrgEx:
        case kEmrSetViewportOrgEx: {
            const PointF org = ReadPointL(r);
            (type == kEmrSetWindowOrgEx ? dc.window_org : dc.viewport_org) = org;
            return r.Ok();
        }
        case kEmrScaleViewportExtEx:
        case kEmrScaleWindowExtEx: {
            const double xn = r.S32(), xd = r.S32(), yn = r.S32(), yd = r.S32();
            if (!r.Ok()) return false;
            if (xn == 0 || xd == 0 || yn == 0 || yd == 0) return true;
            PointF& ext = type == kEmrScaleViewportExtEx ? dc.viewport_ext : dc.window_ext;
            // An extent of 200 with 3 and 2 becomes 300. The work is in floating point, so 5
            // scaled by 1/2 stays 2.5.
            ext = {ext.x * xn / xd, ext.y * yn / yd};
            return true;
        }
        case kEmrSetMapMode: {
            const uint32_t mode = r.U32();
            // Values outside the enumeration are ignored and the mode in force stays.
            if (mode >= 1 && mode <= 8) dc.map_mode = static_cast<MapMode>(mode);
            return r.Ok();
        }
        case kEmrSetBkMode:
            dc.opaque_background = r.U32() == kBkOpaque;
            return r.Ok();
        case kEmrSetPolyFillMode:
            dc.fill_rule = r.U32() == kFillWinding ? FillRule::kWinding : FillRule::kAlternate;
            return r.Ok();
        case kEmrSetTextAlign:
            dc.text_align = r.U32();
            return r.Ok();
        case kEmrSetTextColor:
            dc.text_color = ColorFromRef(r.U32());
            return r.Ok();
        case kEmrSetBkColor:
            dc.background = ColorFromRef(r.U32());
            return r.Ok();
        case kEmrMoveToEx: {
            const PointF p = ReadPointL(r);
            if (!r.Ok()) return false;
            pb_.MoveTo(p);
            return true;
        }
        case kEmrExcludeClipRect:
        case kEmrIntersectClipRect: {
            const RectF rect = ReadRectL(r);
            if (!r.Ok()) return false;
            pb_.ClipLogical(type == kEmrExcludeClipRect ? Kind::kExclude : Kind::kIntersect,
                            RectanglePath(rect));
            return true;
        }
        case kEmrSaveDc:
            pb_.Save();
            return true;
        case kEmrRestoreDc:
            // The signed number goes to Playback as it stands; -1 takes back the latest save, as
            // TextOut and FillRegion use it.
            pb_.Restore(r.S32());
            return r.Ok();
        case kEmrSetWorldTransform:
        case kEmrModifyWorldTransform: {
            Affine x;
            x.m11 = r.F32();
            x.m12 = r.F32();
            x.m21 = r.F32();
            x.m22 = r.F32();
            x.dx = r.F32();
            x.dy = r.F32();
            // The set record has no mode field; reading one would run past its data.
            const uint32_t mode = type == kEmrSetWorldTransform ? kMwtSet : r.U32();
            if (!r.Ok()) return false;
            // Sane is false for NaN and infinities too, so no such number from a record is
            // combined with the world transform, where it would spoil later coordinates.
            const bool usable = x.Invertible() && Sane(x.dx) && Sane(x.dy) && Sane(x.m11) &&
                                Sane(x.m22) && Sane(x.m12) && Sane(x.m21);
            // Identity ignores the six numbers, so it comes before the test of whether they are
            // usable.
            if (mode == kMwtIdentity) {
                dc.world = Affine{};
            } else if (!usable) {
                return true;  // a degenerate transform is ignored, as the reference device does
            } else if (mode == kMwtLeftMultiply) {
                // The new transform acts first, then the old. With a world that doubles and a new
                // shift by 10, x = 0 goes to 20; with the right multiply below it goes to 10.
                dc.world = x.Then(dc.world);
            } else if (mode == kMwtRightMultiply) {
                dc.world = dc.world.Then(x);
            } else if (mode == kMwtSet) {
                dc.world = x;
            }
            return true;
        }
        case kEmrSelectObject: {
            const uint32_t index = r.U32();
            if (!r.Ok()) return false;
            SelectObject(index);
            return true;
        }
        case kEmrCreatePen: {
            const uint32_t index = r.U32();
            const uint32_t style = r.U32();
            const double width = r.S32();
            r.S32();
            const Color color = ColorFromRef(r.U32());
            if (!r.Ok()) return false;
            return pb_.Objects().Put(index, GdiObject::Of(MakePen(style, width, color)));
        }
        case kEmrExtCreatePen: {
            const uint32_t index = r.U32();
            r.Skip(16);  // pattern bitmap
            const uint32_t style = r.U32();
            const double width = r.U32();
            r.U32();  // brush style
            const Color color = ColorFromRef(r.U32());
            // The fields behind the colour, hatch and dash lengths, are not read; the pen is made
            // from style, width and colour alone.
            if (!r.Ok()) return false;
            return pb_.Objects().Put(index, GdiObject::Of(MakePen(style, width, color)));
        }
        case kEmrCreateBrushIndirect: {
            const uint32_t index = r.U32();
            const uint32_t style = r.U32();
            const Color color = ColorFromRef(r.U32());
            const uint32_t hatch = r.U32();
            if (!r.Ok()) return false;
            return pb_.Objects().Put(index, GdiObject::Of(MakeBrush(style, color, hatch)));
        }
        case kEmrCreateMonoBrush:
        case kEmrCreateDibPatternBrushPt:
            return DibBrush(r, record, record_size);
        case kEmrExtCreateFontIndirectW: {
            const uint32_t index = r.U32();
            LogFont log;
            log.height = r.S32();
            log.width = r.S32();
            log.escapement = r.S32();
            r.S32();  // orientation
            log.weight = r.S32();
            log.italic = r.U8() != 0;
            log.underline = r.U8() != 0;
            log.strike_out = r.U8() != 0;
            log.charset = r.U8();
            r.Skip(4);
            std::u16string face;
            // The name ends at a zero or after 32 units, so a name without terminator is taken
            // whole.
            for (int i = 0; i < 32; ++i) {
                const char16_t c = r.U16();
                if (c == 0) break;
                face.push_back(c);
            }
            if (!r.Ok()) return false;
            for (char16_t c : face)
                AppendUtf8(log.family, c);
            return pb_.Objects().Put(index, GdiObject::Of(MakeFont(log)));
        }
        case kEmrDeleteObject:
            pb_.Objects().Delete(r.U32());
            return r.Ok();
        case kEmrCreatePalette: {  // the table slot is taken, nothing is drawn with it
            const uint32_t index = r.U32();
            if (!r.Ok()) return false;
            return pb_.Objects().Put(index, GdiObject{});
        }
        case kEmrEllipse:
        case kEmrRectangle: {
            const RectF box = ReadRectL(r);
            if (!r.Ok()) return false;
            pb_.DrawShape(type == kEmrEllipse ? EllipsePath(box) : RectanglePath(box), true, true);
            return true;
        }
        case kEmrRoundRect: {
            const RectF box = ReadRectL(r);
            const PointF corner = ReadPointL(r);
            if (!r.Ok()) return false;
            pb_.DrawShape(RoundRectPath(box, corner.x, corner.y), true, true);
            return true;
        }
        case kEmrArc:
        case kEmrChord:
        case kEmrPie:
        case kEmrArcTo: {
            const RectF box = ReadRectL(r);
            PointF start = ReadPointL(r);
            PointF end = ReadPointL(r);
            if (!r.Ok()) return false;
            if (dc.clockwise_arcs) std::swap(start, end);
            const ArcKind kind = type == kEmrChord ? ArcKind::kChord
                                 : type == kEmrPie ? ArcKind::kPie
                                                   : ArcKind::kArc;
            Path path = ArcPath(box, start, end, kind);
            if (type == kEmrArcTo) {
                Path joined;
                joined.MoveTo(dc.current);
                // A move at the start of the arc would cut it off from the current position.
                // Turned into a line, it connects the two, and the other elements are taken over
                // unchanged.
                for (const auto& e : path.elements) {
                    if (e.op == Path::Op::kMove) {
                        joined.LineTo(e.p);
                    } else {
                        joined.elements.push_back(e);
                    }
                }
                path = std::move(joined);
                dc.current = path.elements.back().p;
            }
            // Chords and pies are closed and get filled, plain arcs are only stroked.
            pb_.DrawShape(path, kind != ArcKind::kArc, true, type == kEmrArcTo);
            return true;
        }
        case kEmrAngleArc: {
            const PointF center = ReadPointL(r);
            const double radius = r.U32();
            const double start = r.F32(), sweep = r.F32();
            if (!r.Ok()) return false;
            if (!Sane(start) || !Sane(sweep)) return true;
            Path path;
            path.MoveTo(dc.current);
            const double deg = 3.14159265358979323846 / 180;
            // The angles become radians and the sweep at most one full turn either way: 450
            // degrees is drawn as 360. The box is the square around the circle, 30 to 70 for
            // centre 50 and radius 20.
            AppendArc(path,
                      {center.x - radius, center.y - radius, center.x + radius, center.y + radius},
                      start * deg, std::clamp(sweep, -360.0, 360.0) * deg);
            dc.current = path.elements.back().p;
            pb_.DrawShape(path, false, true, true);
            return true;
        }
        case kEmrLineTo: {
            const PointF p = ReadPointL(r);
            if (!r.Ok()) return false;
            pb_.LineTo(p);
            return true;
        }
        case kEmrSetArcDirection:
            dc.clockwise_arcs = r.U32() == kArcsClockwise;
            return r.Ok();
        // A path bracket is opened and ended in Playback by these records and then used by one of
        // those below, which fill, stroke or clip with it.
        case kEmrBeginPath:
            pb_.BeginPath();
            return true;
        case kEmrEndPath:
            pb_.EndPath();
            return true;
        case kEmrCloseFigure:
            pb_.CloseFigure();
            return true;
        case kEmrFillPath:
            pb_.DrawBracket(true, false);
            return true;
        case kEmrStrokeAndFillPath:
            pb_.DrawBracket(true, true);
            return true;
        case kEmrStrokePath:
            pb_.DrawBracket(false, true);
            return true;
        case kEmrSelectClipPath: {
            const uint32_t mode = r.U32();
            if (!r.Ok()) return false;
            // Unlike in Region, a mode without its own branch unites instead of replacing.
            pb_.ClipToBracket(mode == kRgnDiff   ? Kind::kExclude
                              : mode == kRgnAnd  ? Kind::kIntersect
                              : mode == kRgnCopy ? Kind::kReplace
                                                 : Kind::kUnite);
            return true;
        }
        case kEmrAbortPath:
            pb_.AbortPath();
            return true;
        case kEmrFillRgn:
            return FillRegion(r, true);
        case kEmrPaintRgn:
            return FillRegion(r, false);
        case kEmrExtSelectClipRgn:
            return Region(r);
        case kEmrBitBlt:
        case kEmrStretchBlt:
        case kEmrSetDiBitsToDevice:
        case kEmrStretchDiBits:
        case kEmrAlphaBlend:
        case kEmrTransparentBlt:
            return Bitmap(type, r, record, record_size);
        case kEmrExtTextOutA:
        case kEmrExtTextOutW:
            return TextOut(r, record, record_size, type == kEmrExtTextOutW);
        default:
            return true;  // records without effect on the picture, or not drawn
    }
}

// The records after the header, up to EMR_EOF.
PlayResult PlayRecords(const uint8_t* data, size_t size, size_t pos, Playback& playback) {
    EmfPlayer player(playback);
    // The position never passes size, as the header and each record are checked against the bytes
    // left, so the subtraction cannot wrap. Fewer than 8 bytes cannot hold a type and a size.
    while (size - pos >= 8) {
        const uint32_t type = DecodeFixed32(data + pos);
        const uint32_t record_size = DecodeFixed32(data + pos + 4);
        // A size under 8 would not even cover its own type and size, and 0 would keep the loop in
        // place for ever.
        if (record_size < 8 || record_size % 4 || record_size > size - pos)
            return PlayResult::kBroken;
        // The end record is not charged and is the only way to a complete result.
        if (type == kEmrEof) return PlayResult::kComplete;
        if (!playback.ChargeRecord()) return PlayResult::kBroken;
        ByteReader params(data + pos + 8, record_size - 8);
        // The budgets are looked at after the record too, since work such as the points of a
        // combined clip is known only then. What was drawn before stays drawn.
        if (!player.Play(type, params, data + pos, record_size) || playback.Spent())
            return PlayResult::kBroken;
        pos += record_size;
    }
    return PlayResult::kBroken;
}

}  // namespace

// Plays a whole enhanced metafile into target. The header comes first, as it gives the frame and
// the number of handles for the object table; SetDevice then fixes the way from frame to target,
// which has to be in place before the first record draws.
PlayResult PlayEmf(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                   const PlaybackLimits& limits, Work* used) {
    const auto header = ReadHeader(data, size);
    if (!header) return PlayResult::kNotAMetafile;
    // The picture's frame in device units: the header's frame (hundredths of a millimetre),
    // else its bounds.
    RectF frame{header->frame.left * header->device_per_mm_x / 100,
                header->frame.top * header->device_per_mm_y / 100,
                header->frame.right * header->device_per_mm_x / 100,
                header->frame.bottom * header->device_per_mm_y / 100};
    if (!(frame.Width() > 0 && frame.Height() > 0)) {
        // The bounds are inclusive, so 0 to 99 is 100 units wide and one is added on the far
        // sides.
        frame = header->bounds;
        frame.right += 1;
        frame.bottom += 1;
    }
    if (!(frame.Width() > 0 && frame.Height() > 0)) return PlayResult::kNotAMetafile;
    Playback playback(canvas, header->handles, limits);
    // Moves the frame's corner to the origin, scales, then moves to the target's corner: a frame
    // 400 wide on a target 200 wide scales x by 0.5. Width and height are scaled separately, so
    // the frame fills the target even if the proportions differ.
    playback.SetDevice(
        Translation(-frame.left, -frame.top)
            .Then(Scaling(target.Width() / frame.Width(), target.Height() / frame.Height()))
            .Then(Translation(target.left, target.top)),
        header->device_per_mm_x);
    const PlayResult result = PlayRecords(data, size, header->header_size, playback);
    // Filled in for broken pictures as well, but left untouched when the data was refused as no
    // metafile.
    if (used) *used = playback.Used();
    return result;
}

}  // namespace qb6::metafile
