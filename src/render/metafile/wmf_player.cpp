// Windows metafiles: an optional placeable header (the picture's bounding box and units per
// inch), a header of nine 16-bit words, then records of a 32-bit size in 16-bit words and a
// 16-bit function, ending with a record of function 0. Most records give their parameters in
// reverse order (y before x, bottom before top).

#include <algorithm>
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

// Record functions (META_…), the third field of every record.
enum WmfFunction : uint16_t {
    kMetaEof = 0x0000,
    kMetaSaveDc = 0x001E,
    kMetaCreatePalette = 0x00F7,
    kMetaSetBkMode = 0x0102,
    kMetaSetMapMode = 0x0103,
    kMetaSetPolyFillMode = 0x0106,
    kMetaRestoreDc = 0x0127,
    kMetaSelectClipRegion = 0x012C,
    kMetaSelectObject = 0x012D,
    kMetaSetTextAlign = 0x012E,
    kMetaDibCreatePatternBrush = 0x0142,
    kMetaDeleteObject = 0x01F0,
    kMetaCreatePatternBrush = 0x01F9,
    kMetaSetBkColor = 0x0201,
    kMetaSetTextColor = 0x0209,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaOffsetWindowOrg = 0x020F,
    kMetaLineTo = 0x0213,
    kMetaMoveTo = 0x0214,
    kMetaCreatePenIndirect = 0x02FA,
    kMetaCreateFontIndirect = 0x02FB,
    kMetaCreateBrushIndirect = 0x02FC,
    kMetaPolygon = 0x0324,
    kMetaPolyline = 0x0325,
    kMetaScaleWindowExt = 0x0410,
    kMetaExcludeClipRect = 0x0415,
    kMetaIntersectClipRect = 0x0416,
    kMetaEllipse = 0x0418,
    kMetaRectangle = 0x041B,
    kMetaSetPixel = 0x041F,
    kMetaTextOut = 0x0521,
    kMetaPolyPolygon = 0x0538,
    kMetaRoundRect = 0x061C,
    kMetaPatBlt = 0x061D,
    kMetaCreateRegion = 0x06FF,
    kMetaArc = 0x0817,
    kMetaPie = 0x081A,
    kMetaChord = 0x0830,
    kMetaDibBitBlt = 0x0940,
    kMetaExtTextOut = 0x0A32,
    kMetaDibStretchBlt = 0x0B41,
    kMetaSetDibToDev = 0x0D33,
    kMetaStretchDib = 0x0F43,
};

// A file that starts with this value has the placeable header in front of the standard one; in any
// other file ReadHeader expects the standard header at byte 0.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// What ReadHeader learns before any record is read. `bounds` stays empty without a placeable
// header or when its box has no width or height, and PlayWmf then looks for a window in the
// records. `first_record` is a byte offset from the start of the data: 18 after the nine-word
// header alone, 40 with the 22 bytes of the placeable header before it.
struct WmfHeader {
    std::optional<RectF> bounds;  // of the placeable header, logical units
    uint16_t objects = 0;
    size_t first_record = 0;
};

// Single points in record parameters have y first. It is read in a statement of its own because
// the braces evaluate from left to right and would otherwise take x from the first word.
PointF ReadYX(ByteReader& r) {
    const double y = r.S16();
    return {static_cast<double>(r.S16()), y};
}

// The point arrays of polygons and polylines are the exception to the reversed order: each point
// there is x, then y.
PointF ReadXY(ByteReader& r) {
    const double x = r.S16();
    return {x, static_cast<double>(r.S16())};
}

// Four 16-bit values in the order left, top, right, bottom.
RectF ReadLTRB(ByteReader& r) {
    // The edges are stored as recorded, without sorting them, so a box may have its right edge
    // left of its left one.
    RectF rect;
    rect.left = r.S16();
    rect.top = r.S16();
    rect.right = r.S16();
    rect.bottom = r.S16();
    return rect;
}

// Four 16-bit values in the order bottom, right, top, left.
RectF ReadBRTL(ByteReader& r) {
    RectF rect;
    rect.bottom = r.S16();
    rect.right = r.S16();
    rect.top = r.S16();
    rect.left = r.S16();
    return rect;
}

// Checks the header and finds the first record. The reads are not tested one by one: a single Ok()
// at the end catches data that is too short, and none of the values leaves the function before
// that.
std::optional<WmfHeader> ReadHeader(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    WmfHeader h;
    // The key is decoded from the raw pointer and not through `r`, so the size has to be tested
    // first. The reader still stands at byte 0 afterwards, which is why the skip of 6 covers the
    // four bytes of the key and the word after it.
    if (size >= 4 && DecodeFixed32(data) == kPlaceableKey) {
        r.Skip(6);
        const RectF b = ReadLTRB(r);
        r.Skip(8);  // units per inch, reserved, checksum
        // A box without width or height cannot be scaled to the target, so it counts as absent. A
        // mirrored one, with a negative size, is kept.
        if (b.Width() != 0 && b.Height() != 0) h.bounds = b;
    }
    const uint16_t type = r.U16();
    const uint16_t header_words = r.U16();
    r.Skip(2 + 4);  // version, size
    h.objects = r.U16();
    r.Skip(4 + 2);  // largest record, members
    // The standard header has no signature of its own, so the type and the fixed length of nine
    // words decide whether this is a metafile at all.
    if (!r.Ok() || (type != 1 && type != 2) || header_words != 9) return std::nullopt;
    h.first_record = r.Position();
    return h;
}

// Walks the records: `visit(function, parameters)` returns false to stop. The result tells
// whether the walk reached the end record.
template <typename Visit>
PlayResult WalkRecords(const uint8_t* data, size_t size, size_t pos, Visit visit) {
    // `pos` never passes `size`, since a record longer than the rest is refused below, so the
    // unsigned subtraction cannot wrap. Six bytes are the smallest record: four of size and two of
    // function.
    while (size - pos >= 6) {
        // Widened before doubling: a claimed size of 0x80000003 words would wrap to 6 bytes in 32
        // bits and pass for a valid small record.
        const uint64_t bytes = uint64_t{DecodeFixed32(data + pos)} * 2;
        const uint16_t function = DecodeFixed16(data + pos + 4);
        // The lower bound also guarantees progress: a record of size 0 would leave `pos` where it
        // is and the loop would not end.
        if (bytes < 6 || bytes > size - pos) return PlayResult::kBroken;
        if (function == kMetaEof) return PlayResult::kComplete;
        // The visitor gets a reader over this record's parameters alone, so a handler that reads
        // too much fails its Ok() and does not run into the next record.
        if (!visit(function, ByteReader(data + pos + 6, static_cast<size_t>(bytes - 6)))) {
            return PlayResult::kBroken;
        }
        pos += static_cast<size_t>(bytes);
    }
    return PlayResult::kBroken;
}

// Turns single records into calls of Playback, which holds all the state: device context, objects,
// clip and budget. A handler returns false to end the picture, for parameters that are cut short
// or a budget that is used up. Things that merely cannot be shown, such as a bitmap that does not
// decode, return true and the next record follows.
class WmfPlayer {
  public:
    explicit WmfPlayer(Playback& playback) : pb_(playback) {}
    bool Play(uint16_t function, ByteReader r, size_t record_words);

  private:
    bool Poly(ByteReader& r, bool closed);
    bool PolyPolygon(ByteReader& r);
    bool TextOut(ByteReader& r);
    bool ExtTextOut(ByteReader& r);
    bool Blit(uint16_t function, ByteReader& r, size_t record_words);
    bool CreateFont(ByteReader& r);
    bool CreateRegion(ByteReader& r);
    // Create records do not name a slot; the object goes into the first free one, and later
    // records refer to it by that index. Each create record therefore has to put something here,
    // even for an object that is not drawn, or the following indices would shift.
    bool Put(GdiObject object) { return pb_.Objects().PutFirstFree(std::move(object)); }
    // The limit handed to the bitmap decoder: the smaller of what one bitmap may have and what is
    // left of the picture's budget.
    uint64_t PixelsAllowed() const { return std::min(kLargestBitmapPixels, pb_.PixelsLeft()); }

    Playback& pb_;
};

bool WmfPlayer::Poly(ByteReader& r, bool closed) {
    const int16_t count = r.S16();
    // The order of the tests matters: the sign before the cast to unsigned, then whether the
    // record really holds four bytes per point, and only then the charge. The path is built after
    // all of them, so a false count costs neither memory nor budget.
    if (!r.Ok() || count < 0 || !r.Has(static_cast<uint64_t>(count), 4) ||
        !pb_.ChargePoints(static_cast<uint64_t>(count))) {
        return false;
    }
    Path path;
    AppendFigure(path, static_cast<size_t>(count), closed, [&] { return ReadXY(r); });
    // A polygon is closed and filled, a polyline stays open and gets the pen alone.
    pb_.DrawShape(path, closed, true);
    return true;
}

bool WmfPlayer::PolyPolygon(ByteReader& r) {
    const uint16_t polygons = r.U16();
    // All counts come first, then the points of all polygons in one run. Two polygons of 4 and 3
    // points take 4 bytes of counts and 28 bytes of points; the counts are checked here, the
    // points once their sum is known.
    if (!r.Ok() || !r.Has(polygons, 2)) return false;
    std::vector<uint16_t> counts(polygons);
    uint64_t total = 0;
    for (uint16_t& c : counts) {
        c = r.U16();
        total += c;
    }
    if (!r.Has(total, 4) || !pb_.ChargePoints(total)) return false;
    Path path;
    for (uint16_t c : counts)
        AppendFigure(path, c, true, [&] { return ReadXY(r); });
    // All polygons go into one path and are drawn by one call, so the fill rule can make an inner
    // polygon a hole in the outer one. Drawn singly, the inner one would be painted over the
    // outer.
    pb_.DrawShape(path, true, true);
    return true;
}

bool WmfPlayer::TextOut(ByteReader& r) {
    const uint16_t length = r.U16();
    // Strings are padded to whole words: 5 characters take 6 bytes, and the position follows after
    // the padding. The text itself is later built with `length`, without the padding byte.
    ByteReader string = r.Sub(length + (length & 1u));
    const PointF at = ReadYX(r);
    if (!r.Ok()) return false;
    pb_.Text(at,
             AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(string.Here()), length)),
             {}, std::nullopt);
    return true;
}

bool WmfPlayer::ExtTextOut(ByteReader& r) {
    const PointF at = ReadYX(r);
    const int16_t length = r.S16();
    const uint16_t options = r.U16();
    std::optional<RectF> rect;
    // The rectangle is in the record only if one of these options is set; otherwise the string
    // follows directly, and reading a rectangle would swallow its first eight bytes.
    if (options & (kEtoOpaque | kEtoClipped)) {
        rect = ReadLTRB(r);
    }
    if (!r.Ok() || length < 0) return false;
    const size_t chars = static_cast<size_t>(length);
    ByteReader string = r.Sub(chars + (chars & 1u));
    if (!r.Ok()) return false;
    std::vector<double> advances;
    // The character advances are optional. If the record has fewer than one per character left,
    // none is taken and the list stays empty.
    if (r.Has(chars, 2)) {
        for (size_t i = 0; i < chars; ++i)
            advances.push_back(r.S16());
    }
    const bool clipped = rect && (options & kEtoClipped);
    if (clipped) {
        // The clip belongs to this text alone: it narrows the current clip between Save and
        // Restore, and Restore(-1) brings the earlier one back.
        pb_.Save();
        pb_.ClipLogical(ClipOperation::Kind::kIntersect, RectanglePath(*rect));
    }
    const bool opaque = rect && (options & kEtoOpaque);
    // A rectangle given just for clipping must not be painted, so it is passed on only with the
    // opaque option.
    pb_.Text(at, AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(string.Here()), chars)),
             std::move(advances), opaque ? rect : std::nullopt);
    if (clipped) pb_.Restore(-1);
    return true;
}

// DIBBITBLT, DIBSTRETCHBLT, STRETCHDIB, SETDIBTODEV; the bitmap is a packed DIB at the end.
bool WmfPlayer::Blit(uint16_t function, ByteReader& r, size_t record_words) {
    // The high byte of the function is the number of parameter words in the form without a bitmap;
    // three more words hold the size and the function. DIBBITBLT, 0x0940, thus has no bitmap at
    // exactly 9 + 3 = 12 words. That form also has an unused word in the middle, skipped below.
    const bool without_bitmap = record_words == static_cast<size_t>((function >> 8) + 3u);
    RectF source, target;
    uint32_t rop = kSrcCopy;
    if (function == kMetaSetDibToDev) {  // SETDIBTODEV
        r.Skip(6);                       // usage, scan count, start scan
        const PointF src = ReadYX(r);
        const double h = r.S16(), w = r.S16();
        const PointF dst = ReadYX(r);
        // This record has one size for both rectangles: the pixels are taken one to one in logical
        // units.
        source = {src.x, src.y, src.x + w, src.y + h};
        target = {dst.x, dst.y, dst.x + w, dst.y + h};
    } else {
        rop = r.U32();
        if (function == kMetaStretchDib) r.Skip(2);  // colour usage
        double sh = 0, sw = 0;
        if (function != kMetaDibBitBlt) {
            sh = r.S16();
            sw = r.S16();
        }
        // From here the records agree again: source corner, target size, target corner. DIBBITBLT
        // has no source size before this point and takes over the target's further down.
        const PointF src = ReadYX(r);
        if (without_bitmap) r.Skip(2);
        const double dh = r.S16(), dw = r.S16();
        const PointF dst = ReadYX(r);
        if (function == kMetaDibBitBlt) {
            sh = dh;
            sw = dw;
        }
        // Negative sizes stay in the rectangles: a target at y 100 with height -20 gets top 100
        // and bottom 80, so the order of the edges tells that the image is mirrored.
        source = {src.x, src.y, src.x + sw, src.y + sh};
        target = {dst.x, dst.y, dst.x + dw, dst.y + dh};
    }
    if (!r.Ok()) return false;
    if (without_bitmap) {
        pb_.PatternFill(target, rop);
        return true;
    }
    // The reader has consumed exactly the parameters, so the packed DIB starts where it stands. A
    // bitmap that does not decode is left out and the picture goes on; one that exceeds the budget
    // ends it.
    auto bitmap = DecodePackedDib(r.Here(), r.Remaining(), PixelsAllowed());
    if (!bitmap) return true;
    if (!pb_.ChargePixels(bitmap->pixels.size())) return false;
    pb_.Blit(*bitmap, source, target, rop);
    return true;
}

bool WmfPlayer::CreateFont(ByteReader& r) {
    LogFont log;
    log.height = r.S16();
    log.width = r.S16();
    log.escapement = r.S16();
    r.S16();  // orientation
    log.weight = r.S16();
    log.italic = r.U8() != 0;
    log.underline = r.U8() != 0;
    log.strike_out = r.U8() != 0;
    log.charset = r.U8();
    r.Skip(4);
    // Tested before the face name because the name may be shorter than its field: it ends at a
    // zero byte, after 32 bytes or with the record, whichever comes first.
    if (!r.Ok()) return false;
    std::string face;
    while (face.size() < 32 && r.Remaining() > 0) {
        const char c = static_cast<char>(r.U8());
        if (c == 0) break;
        face.push_back(c);
    }
    log.family = Cp1252ToUtf8(face);
    return Put(GdiObject::Of(MakeFont(log)));
}

// A region object: only its bounding rectangle is kept.
bool WmfPlayer::CreateRegion(ByteReader& r) {
    // These are seven words; the bounding box follows them, and the scan lines after the box stay
    // unread.
    r.Skip(14);  // next in chain, object type, count, size, scan count, largest scan
    const RectF box = ReadLTRB(r);
    if (!r.Ok()) return false;
    return Put(GdiObject::OfRegion(RectanglePath(box)));
}

// Carries out one record. `r` is a copy positioned at the parameters, and `record_words` is the
// length of the whole record, needed by Blit. Simple settings are stored first and checked by the
// returned Ok(), since a failure ends the picture anyway; records that draw or create something
// check before they act.
bool WmfPlayer::Play(uint16_t function, ByteReader r, size_t record_words) {
    DeviceContext& dc = pb_.Dc();
    using Kind = ClipOperation::Kind;
    switch (function) {
        case kMetaSetBkColor:
            dc.background = ColorFromRef(r.U32());
            return r.Ok();
        case kMetaSetTextColor:
            dc.text_color = ColorFromRef(r.U32());
            return r.Ok();
        case kMetaSetBkMode:
            dc.opaque_background = r.U16() == kBkOpaque;
            return r.Ok();
        case kMetaSetMapMode: {
            // The viewport is the output rectangle, so only isotropic mapping changes anything.
            const uint16_t mode = r.U16();
            // The fixed modes, such as one unit per pixel, are treated as anisotropic too, so the
            // window fills the target whatever mode the file names.
            dc.map_mode = mode == static_cast<uint16_t>(MapMode::kIsotropic)
                              ? MapMode::kIsotropic
                              : MapMode::kAnisotropic;
            return r.Ok();
        }
        case kMetaSetPolyFillMode:
            dc.fill_rule = r.U16() == kFillWinding ? FillRule::kWinding : FillRule::kAlternate;
            return r.Ok();
        case kMetaSetTextAlign:
            dc.text_align = r.U16();
            return r.Ok();
        case kMetaSetWindowOrg:
            dc.window_org = ReadYX(r);
            return r.Ok();
        case kMetaSetWindowExt: {
            const PointF ext = ReadYX(r);
            if (!r.Ok()) return false;
            // A zero extent would leave nothing to scale by, so the previous window stays.
            if (ext.x != 0 && ext.y != 0) dc.window_ext = ext;
            return true;
        }
        case kMetaOffsetWindowOrg: {
            const PointF d = ReadYX(r);
            dc.window_org = {dc.window_org.x + d.x, dc.window_org.y + d.y};
            return r.Ok();
        }
        case kMetaScaleWindowExt: {
            // The declarators are evaluated in order, which matches the record: y divisor, y
            // factor, x divisor, x factor. A window 1000 wide with xn 1 and xd 2 becomes 500 wide;
            // a zero among the four leaves the window as it is.
            const double yd = r.S16(), yn = r.S16(), xd = r.S16(), xn = r.S16();
            if (!r.Ok()) return false;
            if (xn != 0 && xd != 0 && yn != 0 && yd != 0) {
                dc.window_ext = {dc.window_ext.x * xn / xd, dc.window_ext.y * yn / yd};
            }
            return true;
        }
        case kMetaLineTo: {
            const PointF p = ReadYX(r);
            if (!r.Ok()) return false;
            pb_.LineTo(p);
            return true;
        }
        case kMetaMoveTo:
            // The position is set directly in the device context: no record handled here opens a
            // path bracket, so there is no open figure to tell about the move.
            dc.current = ReadYX(r);
            return r.Ok();
        case kMetaExcludeClipRect:
        case kMetaIntersectClipRect: {
            const RectF rect = ReadBRTL(r);
            if (!r.Ok()) return false;
            pb_.ClipLogical(function == kMetaExcludeClipRect ? Kind::kExclude : Kind::kIntersect,
                            RectanglePath(rect));
            return true;
        }
        case kMetaEllipse:
        case kMetaRectangle: {
            const RectF box = ReadBRTL(r);
            if (!r.Ok()) return false;
            pb_.DrawShape(function == kMetaEllipse ? EllipsePath(box) : RectanglePath(box), true,
                          true);
            return true;
        }
        case kMetaRoundRect: {
            // The corner size comes as height, then width, while RoundRectPath takes the width
            // first.
            const double h = r.S16(), w = r.S16();
            const RectF box = ReadBRTL(r);
            if (!r.Ok()) return false;
            pb_.DrawShape(RoundRectPath(box, w, h), true, true);
            return true;
        }
        case kMetaArc:
        case kMetaPie:
        case kMetaChord: {
            // With the parameters reversed, the end point comes before the start point and the box
            // last.
            const PointF end = ReadYX(r);
            const PointF start = ReadYX(r);
            const RectF box = ReadBRTL(r);
            if (!r.Ok()) return false;
            const ArcKind kind = function == kMetaArc   ? ArcKind::kArc
                                 : function == kMetaPie ? ArcKind::kPie
                                                        : ArcKind::kChord;
            // An arc is an open line and is not filled; pie and chord are closed shapes and are.
            pb_.DrawShape(ArcPath(box, start, end, kind), kind != ArcKind::kArc, true);
            return true;
        }
        case kMetaPatBlt: {
            const uint32_t rop = r.U32();
            const double h = r.S16(), w = r.S16();
            const PointF at = ReadYX(r);
            if (!r.Ok()) return false;
            pb_.PatternFill({at.x, at.y, at.x + w, at.y + h}, rop);
            return true;
        }
        case kMetaSetPixel: {
            const Color color = ColorFromRef(r.U32());
            const PointF p = ReadYX(r);
            if (!r.Ok()) return false;
            // The pixel is a filled square of one logical unit, so it grows with the picture. Save
            // and Restore keep the selected pen and brush; `dc` refers to Playback's own member
            // and so still names the current state after both.
            pb_.Save();
            dc.pen.style = Pen::Style::kNone;
            dc.brush = SolidBrush(color);
            pb_.DrawShape(RectanglePath({p.x, p.y, p.x + 1, p.y + 1}), true, false);
            pb_.Restore(-1);
            return true;
        }
        case kMetaSaveDc:
            pb_.Save();
            return true;
        case kMetaRestoreDc:
            pb_.Restore(r.S16());
            return r.Ok();
        case kMetaPolygon:
        case kMetaPolyline:
            return Poly(r, function == kMetaPolygon);
        case kMetaPolyPolygon:
            return PolyPolygon(r);
        case kMetaTextOut:
            return TextOut(r);
        case kMetaExtTextOut:
            return ExtTextOut(r);
        case kMetaDibBitBlt:
        case kMetaDibStretchBlt:
        case kMetaStretchDib:
        case kMetaSetDibToDev:
            return Blit(function, r, record_words);
        case kMetaSelectObject: {
            const uint16_t index = r.U16();
            if (!r.Ok()) return false;
            // A slot without an object leaves the current selection in place.
            if (const GdiObject* o = pb_.Objects().Get(index)) pb_.Select(*o);
            return true;
        }
        case kMetaSelectClipRegion: {
            const uint16_t index = r.U16();
            if (!r.Ok()) return false;
            const GdiObject* o = pb_.Objects().Get(index);
            // An index that does not lead to a region object removes the clip instead of replacing
            // it.
            if (o && o->kind == GdiObject::Kind::kRegion) {
                pb_.ClipLogical(Kind::kReplace, o->region);
            } else {
                pb_.ClipDevice(Kind::kReset, {});
            }
            return true;
        }
        case kMetaDeleteObject:
            pb_.Objects().Delete(r.U16());
            return r.Ok();
        case kMetaCreatePenIndirect: {
            const uint16_t style = r.U16();
            const double width = r.S16();
            // The pen width is recorded as a point whose y has no meaning; it is read to get to
            // the colour.
            r.S16();
            const Color color = ColorFromRef(r.U32());
            if (!r.Ok()) return false;
            return Put(GdiObject::Of(MakePen(style, width, color)));
        }
        case kMetaCreateBrushIndirect: {
            const uint16_t style = r.U16();
            const Color color = ColorFromRef(r.U32());
            const uint16_t hatch = r.U16();
            if (!r.Ok()) return false;
            return Put(GdiObject::Of(MakeBrush(style, color, hatch)));
        }
        case kMetaDibCreatePatternBrush: {
            r.Skip(4);  // style, colour usage
            if (!r.Ok()) return false;
            auto bitmap = DecodePackedDib(r.Here(), r.Remaining(), PixelsAllowed());
            if (bitmap && !pb_.ChargePixels(bitmap->pixels.size())) return false;
            // The brush is created even when the bitmap did not decode, so that its slot is taken.
            return Put(GdiObject::Of(PatternBrush(std::move(bitmap))));
        }
        case kMetaCreateFontIndirect:
            return CreateFont(r);
        case kMetaCreateRegion:
            return CreateRegion(r);
        case kMetaCreatePalette:  // palettes take a slot
            return Put(GdiObject{});
        case kMetaCreatePatternBrush:  // old pattern brushes of device-dependent bitmaps: drawn
                                       // grey
            return Put(GdiObject::Of(PatternBrush(std::nullopt)));
        default:
            return true;  // records without effect on the picture, or not drawn
    }
}

}  // namespace

// Plays the picture into `target`. The window is settled first, because shapes may come before the
// record that sets it, then the records are played in a second walk, where window records can
// still change it. `used` is filled in for broken pictures too, but left alone if the header is
// not that of a metafile.
PlayResult PlayWmf(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                   const PlaybackLimits& limits, Work* used) {
    const auto header = ReadHeader(data, size);
    if (!header) return PlayResult::kNotAMetafile;
    Playback playback(canvas, header->objects, limits);
    DeviceContext& dc = playback.Dc();
    // The picture's window: the placeable header's box, else the first window the records set.
    if (header->bounds) {
        dc.window_org = {header->bounds->left, header->bounds->top};
        dc.window_ext = {header->bounds->Width(), header->bounds->Height()};
    } else {
        bool org = false, ext = false;
        // This first walk draws nothing and is not charged to the budget. A window of zero size is
        // passed over and the search continues; the walk stops as soon as both origin and extent
        // are found.
        WalkRecords(data, size, header->first_record, [&](uint16_t function, ByteReader r) {
            if (function == kMetaSetWindowOrg && !org) {
                dc.window_org = ReadYX(r);
                org = r.Ok();
            } else if (function == kMetaSetWindowExt && !ext) {
                const PointF e = ReadYX(r);
                if (r.Ok() && e.x != 0 && e.y != 0) {
                    dc.window_ext = e;
                    ext = true;
                }
            }
            return !(org && ext);  // a scan of the bytes, bounded by their size
        });
        // Without any window, one logical unit is one output unit.
        if (!ext) dc.window_ext = {target.Width(), target.Height()};
    }
    dc.map_mode = MapMode::kAnisotropic;
    // The window is stretched over the target: with a window 2000 wide and a target 100 wide, a
    // point 500 units from the window's left edge lands 25 from the target's.
    dc.viewport_org = {target.left, target.top};
    dc.viewport_ext = {target.Width(), target.Height()};
    WmfPlayer player(playback);
    const PlayResult result =
        WalkRecords(data, size, header->first_record, [&](uint16_t function, ByteReader r) {
            // The record is charged before it is played. Spent() is asked afterwards as well,
            // because drawing calls return nothing and could use up the budget unnoticed. The
            // third argument restores the record length from its parameters: 18 bytes give 9 + 3 =
            // 12 words. A picture stopped here ends as kBroken.
            return playback.ChargeRecord() && player.Play(function, r, r.Remaining() / 2 + 3) &&
                   !playback.Spent();
        });
    if (used) *used = playback.Used();
    return result;
}

}  // namespace qb6::metafile
