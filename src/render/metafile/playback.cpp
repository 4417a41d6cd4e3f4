/*
 * Keeps the drawing state of a metafile while it plays and turns it into calls on a Canvas.
 * Selections and settings go into dc_; drawing methods combine it with the current transform and
 * pass the result on. While a path bracket is open, shapes gather in bracket_ instead, until
 * DrawBracket or ClipToBracket takes them. Save and Restore move dc_ and the canvas's clip in
 * step, so both stacks must keep the same depth. Work is charged against limits, and DocumentWork
 * shares a total among the pictures of one document.
 */
#include "render/metafile/playback.h"

#include <algorithm>
#include <utility>

namespace qb6::metafile {

Playback::Playback(Canvas& canvas, uint32_t object_table_size, const PlaybackLimits& limits)
    : canvas_(canvas), limits_(limits), objects_(object_table_size) {
    dc_.font.family = "Arial";
    dc_.font.height = -12;
}

void Playback::SetDevice(const Affine& device_to_output, double device_per_mm) {
    device_to_output_ = device_to_output;
    device_per_mm_ = device_per_mm;
}

Affine Playback::LogicalToOutput() const {
    // Applied from left to right: world, page, then device to output.
    return dc_.world.Then(dc_.PageTransform(device_per_mm_)).Then(device_to_output_);
}

namespace {

// Stock objects (…_BRUSH, …_PEN, …_FONT), by the number GetStockObject takes.
enum StockObject : uint32_t {
    kWhiteBrush = 0,
    kLightGrayBrush = 1,
    kGrayBrush = 2,
    kDarkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kOemFixedFont = 10,
    kAnsiFixedFont = 11,
    kAnsiVarFont = 12,
    kSystemFont = 13,
    kDeviceDefaultFont = 14,
    kSystemFixedFont = 16,
    kDefaultGuiFont = 17,
    kDcBrush = 18,
    kDcPen = 19,
};

// Raster operations by their ternary code, bits 16 to 23 of the operation.
enum TernaryRop : uint32_t {
    kBlackness = 0x00,
    kPatInvert = 0x5A,
    kSrcInvert = 0x66,
    kSrcAnd = 0x88,
    kSrcPaint = 0xEE,
    kPatCopy = 0xF0,
    kWhiteness = 0xFF,
};

// Adds `count` to `used` and tells whether it stays within `limit`.
bool Charge(uint64_t& used, uint64_t count, uint64_t limit) {
    // Stops at limit + 1, which marks the limit as exceeded for good: with a limit of 100 and 90
    // used, 10 more gives 100 and true, 20 more gives 101 and false. Testing `count` first keeps
    // the sum from overflowing; `limit` itself must be well below the largest uint64_t.
    used = count > limit ? limit + 1 : std::min(used + count, limit + 1);
    return used <= limit;
}

uint64_t Left(uint64_t used, uint64_t limit) {
    // `used` can be limit + 1 after Charge, where a plain difference would wrap.
    return used < limit ? limit - used : 0;
}

Work Least(const Work& a, const Work& b) {
    // The values are matched to Work's fields by position, so their order must follow its
    // declaration.
    return {std::min(a.records, b.records), std::min(a.points, b.points),
            std::min(a.bitmap_pixels, b.bitmap_pixels),
            std::min(a.clip_operations, b.clip_operations)};
}

}  // namespace

// The first call fixes a picture's limits at the smaller of kPictureLimits and what the document
// has left: with 100 records allowed and 30 left, it gets 30. Redraws get the same limits again,
// so a picture doesn't change when others have used up work since.
PlaybackLimits DocumentWork::LimitsFor(const void* picture) {
    PlaybackLimits limits;
    if (const auto it = pictures_.find(picture); it != pictures_.end()) {
        limits.work = it->second.limits;
        return limits;
    }
    const Work left{Left(used_.records, kDocumentLimits.records),
                    Left(used_.points, kDocumentLimits.points),
                    Left(used_.bitmap_pixels, kDocumentLimits.bitmap_pixels),
                    Left(used_.clip_operations, kDocumentLimits.clip_operations)};
    limits.work = Least(kPictureLimits, left);
    pictures_.emplace(picture, Picture{limits.work, false});
    return limits;
}

// Counts a picture once, however often it is drawn, and ignores one that LimitsFor hasn't seen.
void DocumentWork::Spend(const void* picture, const Work& used) {
    const auto it = pictures_.find(picture);
    if (it == pictures_.end() || it->second.charged) return;
    it->second.charged = true;
    const Work& most = it->second.limits;
    // An exceeded count is limit + 1, so it is cut back to what the picture was granted.
    used_.records += std::min(used.records, most.records);
    used_.points += std::min(used.points, most.points);
    used_.bitmap_pixels += std::min(used.bitmap_pixels, most.bitmap_pixels);
    used_.clip_operations += std::min(used.clip_operations, most.clip_operations);
}

bool Playback::ChargeRecord() {
    // spent_ is shared by the charge methods: when one kind of work runs out, all of them report
    // false from then on.
    if (!Charge(used_.records, 1, limits_.work.records)) spent_ = true;
    return !spent_;
}

bool Playback::ChargePoints(uint64_t count) {
    if (!Charge(used_.points, count, limits_.work.points)) spent_ = true;
    return !spent_;
}

bool Playback::ChargePixels(uint64_t count) {
    if (!Charge(used_.bitmap_pixels, count, limits_.work.bitmap_pixels)) spent_ = true;
    return !spent_;
}

uint64_t Playback::PixelsLeft() const {
    return Left(used_.bitmap_pixels, limits_.work.bitmap_pixels);
}

DrawState Playback::State() const {
    DrawState state;
    state.transform = LogicalToOutput();
    state.pen = dc_.pen;
    state.brush = dc_.brush;
    state.fill_rule = dc_.fill_rule;
    state.background = dc_.background;
    state.opaque_background = dc_.opaque_background;
    return state;
}

void Playback::DrawShape(const Path& path, bool fill, bool stroke, bool from_current) {
    if (path.Empty()) return;
    if (bracket_open_) {
        // Each LineTo brings its own move to the current point, which would split a bracket into
        // separate figures. Two lines to A and B are stored as move, line A, line B, since the
        // second move is skipped. After a close the move is kept, to start the next figure.
        const bool figure_open =
            !bracket_.Empty() && bracket_.elements.back().op != Path::Op::kClose;
        const bool skip_move =
            from_current && figure_open && path.elements[0].op == Path::Op::kMove;
        bracket_.elements.insert(bracket_.elements.end(),
                                 path.elements.begin() + (skip_move ? 1 : 0), path.elements.end());
        return;
    }
    const DrawState state = State();
    if (!state.transform.Invertible()) return;
    const bool visible_fill = fill && state.brush.style != Brush::Style::kNone;
    const bool visible_stroke = stroke && state.pen.style != Pen::Style::kNone;
    if (visible_fill || visible_stroke) canvas_.DrawPath(path, state, visible_fill, visible_stroke);
}

void Playback::MoveTo(PointF p) {
    dc_.current = p;
    // Recorded because DrawShape skips the move of the next LineTo, which would otherwise join on
    // to the previous figure.
    if (bracket_open_) bracket_.MoveTo(p);
}

void Playback::LineTo(PointF p) {
    Path path;
    path.MoveTo(dc_.current);
    path.LineTo(p);
    DrawShape(path, false, true, true);
    dc_.current = p;
}

void Playback::BeginPath() {
    bracket_ = Path();
    bracket_open_ = true;
}

void Playback::AbortPath() {
    bracket_ = Path();
    bracket_open_ = false;
}

void Playback::CloseFigure() {
    if (bracket_open_ && !bracket_.Empty()) bracket_.Close();
}

void Playback::DrawBracket(bool fill, bool stroke) {
    Path path = std::move(bracket_);
    // Must come before DrawShape, which would put the path back into the bracket while that is
    // open.
    AbortPath();
    DrawShape(path, fill, stroke);
}

void Playback::ClipToBracket(ClipOperation::Kind kind) {
    Path path = std::move(bracket_);
    AbortPath();
    ClipLogical(kind, path);
}

void Playback::ClipLogical(ClipOperation::Kind kind, const Path& path) {
    const Affine transform = LogicalToOutput();
    if (transform.Invertible()) AddClip(kind, path.Transformed(transform));
}

void Playback::ClipDevice(ClipOperation::Kind kind, const Path& path) {
    // Device coordinates are past the world and page transforms, so only the last step of
    // LogicalToOutput applies.
    AddClip(kind, path.Transformed(device_to_output_));
}

void Playback::AddClip(ClipOperation::Kind kind, Path output_path) {
    // Each operation combines one shape with the clip so far, a region that grows with the
    // operations: both are charged, so that the clip work of a picture stays bounded.
    if (spent_ || !Charge(used_.clip_operations, 1, limits_.work.clip_operations) ||
        !ChargePoints(output_path.elements.size())) {
        // Charge on clip_operations doesn't set spent_ by itself, unlike ChargePoints.
        spent_ = true;
        return;
    }
    // Clip returns the size of the resulting region, so a clip made of many shapes costs more with
    // each operation.
    ChargePoints(canvas_.Clip({kind, std::move(output_path)}));
}

void Playback::Save() {
    // Returns before either stack grows, which keeps the two equally deep.
    if (saved_.size() >= limits_.save_depth) return;
    saved_.push_back(dc_);
    canvas_.SaveClip();
}

void Playback::Restore(int64_t which) {
    size_t index;
    if (which < 0) {
        // Negative numbers count back from the newest save, positive ones from the oldest,
        // starting at 1: with three saved, -1 gives index 2 and 1 gives index 0. Adding 1 before
        // negating avoids overflow for the smallest int64_t.
        const uint64_t back = static_cast<uint64_t>(-(which + 1)) + 1;
        if (back > saved_.size()) return;
        index = saved_.size() - static_cast<size_t>(back);
    } else if (which > 0 && static_cast<uint64_t>(which) <= saved_.size()) {
        index = static_cast<size_t>(which - 1);
    } else {
        return;
    }
    // Taken before the resize; the canvas has to drop as many saves as are dropped here.
    const size_t levels = saved_.size() - index;
    dc_ = std::move(saved_[index]);
    saved_.resize(index);
    // Setting a restored clip again costs the painter its points.
    ChargePoints(canvas_.RestoreClip(levels));
}

void Playback::Select(const GdiObject& object) {
    switch (object.kind) {
        case GdiObject::Kind::kPen:
            dc_.pen = object.pen;
            break;
        case GdiObject::Kind::kBrush:
            dc_.brush = object.brush;
            break;
        case GdiObject::Kind::kFont:
            dc_.font = object.font;
            break;
        case GdiObject::Kind::kRegion:
        case GdiObject::Kind::kOther:
            break;
    }
}

void Playback::SelectStock(uint32_t number) {
    auto gray = [](uint8_t v) { return Color{v, v, v, 255}; };
    switch (number) {
        case kWhiteBrush:
        case kDcBrush:
            dc_.brush = SolidBrush(gray(255));
            break;
        case kLightGrayBrush:
            dc_.brush = SolidBrush(gray(192));
            break;
        case kGrayBrush:
            dc_.brush = SolidBrush(gray(128));
            break;
        case kDarkGrayBrush:
            dc_.brush = SolidBrush(gray(64));
            break;
        case kBlackBrush:
            dc_.brush = SolidBrush(gray(0));
            break;
        case kNullBrush:
            // The style alone is enough, as DrawShape and PatternFill leave out a filling of style
            // kNone.
            dc_.brush.style = Brush::Style::kNone;
            break;
        case kWhitePen:
            // Starts from a fresh pen, so that a kNone style or a width selected earlier doesn't
            // linger.
            dc_.pen = Pen{};
            dc_.pen.color = gray(255);
            break;
        case kBlackPen:
        case kDcPen:
            dc_.pen = Pen{};
            break;
        case kNullPen:
            dc_.pen.style = Pen::Style::kNone;
            break;
        case kOemFixedFont:
        case kAnsiFixedFont:
        case kSystemFixedFont:
            dc_.font = Font();
            dc_.font.family = "Courier New";
            dc_.font.height = -12;
            break;
        case kAnsiVarFont:
        case kSystemFont:
        case kDeviceDefaultFont:
        case kDefaultGuiFont:
            dc_.font = Font();
            dc_.font.family = "Arial";
            dc_.font.height = -12;
            break;
        default:
            break;
    }
}

void Playback::Text(PointF reference, std::u16string text, std::vector<double> advances,
                    const std::optional<RectF>& opaque) {
    if (bracket_open_) return;
    const Affine transform = LogicalToOutput();
    if (!transform.Invertible()) return;
    // The rectangle is filled even when the text is empty, and whatever the background mode.
    if (opaque) {
        DrawState state;
        state.transform = transform;
        state.pen.style = Pen::Style::kNone;
        state.brush = SolidBrush(dc_.background);
        canvas_.DrawPath(RectanglePath(*opaque), state, true, false);
    }
    if (text.empty()) return;
    TextRun run;
    run.transform = transform;
    run.text = std::move(text);
    run.advances = std::move(advances);
    run.font = dc_.font;
    run.color = dc_.text_color;
    run.background = dc_.background;
    // With a rectangle given, the background is already painted.
    run.opaque_background = dc_.opaque_background && !opaque;
    const uint32_t align = dc_.text_align;
    // In GDI's flags TA_CENTER (6) includes the bit of TA_RIGHT (2), so all its bits are tested
    // first; TA_BASELINE (24) and TA_BOTTOM (8) below work the same way.
    run.horizontal = (align & kTaCenter) == kTaCenter ? TextRun::kCenter
                     : (align & kTaRight)             ? TextRun::kRight
                                                      : TextRun::kLeft;
    run.vertical = (align & kTaBaseline) == kTaBaseline ? TextRun::kBaseline
                   : (align & kTaBottom)                ? TextRun::kBottom
                                                        : TextRun::kTop;
    const bool update = align & kTaUpdateCp;
    // With the update flag the text starts at the current position and the record's own reference
    // is ignored.
    run.reference = update ? dc_.current : reference;
    const double advance = canvas_.DrawText(run);
    if (update && Sane(advance)) dc_.current.x += advance;
}

void Playback::Blit(const Bitmap& bitmap, const RectF& source, const RectF& target, uint32_t rop) {
    if (bracket_open_) return;
    const Affine transform = LogicalToOutput();
    if (!transform.Invertible()) return;
    Canvas::Blend blend = Canvas::Blend::kCopy;
    // SRCAND is 0x008800C6, so these bits give 0x88. SRCCOPY and operations not listed are drawn
    // as a plain copy.
    switch ((rop >> 16) & 0xFF) {
        case kSrcAnd:
            blend = Canvas::Blend::kAnd;
            break;
        case kSrcPaint:
            blend = Canvas::Blend::kPaint;
            break;
        case kSrcInvert:
            blend = Canvas::Blend::kInvert;
            break;
        default:
            break;
    }
    canvas_.DrawBitmap(bitmap, source, target, transform, blend);
}

void Playback::PatternFill(const RectF& target, uint32_t rop) {
    DrawState state = State();
    if (!state.transform.Invertible() || bracket_open_) return;
    state.pen.style = Pen::Style::kNone;
    switch ((rop >> 16) & 0xFF) {
        case kPatCopy:
        case kPatInvert:
            break;
        case kBlackness:
            state.brush = SolidBrush(Color{0, 0, 0, 255});
            break;
        case kWhiteness:
            state.brush = SolidBrush(Color{255, 255, 255, 255});
            break;
        default:
            return;
    }
    // Checked after the switch, so blackness and whiteness paint even with a null brush selected.
    if (state.brush.style == Brush::Style::kNone) return;
    canvas_.DrawPath(RectanglePath(target), state, true, false);
}

}  // namespace qb6::metafile
