// Shapes of RTF: a {\shp} group with its position words and properties ({\*\shpinst}), its
// picture (property pib) or text box ({\shptxt}), and what readers that do not know shapes show
// instead ({\shprslt}). A shape becomes a floating object anchored to the open paragraph.

#include <algorithm>
#include <charconv>

#include "document/rtf_reader_state.h"

namespace qb6::doc::rtf {
namespace {

// Shape types drawn as boxes of their own: rectangles, text boxes and picture frames.
constexpr int32_t kRectangleShape = 1;
constexpr int32_t kPictureFrameShape = 75;
constexpr int32_t kTextBoxShape = 202;

// Lengths of shape properties are English Metric Units: 914400 to the inch, 635 to the twip.
constexpr int32_t kEmuPerTwip = 635;
// Defaults of the properties that a shape does not state.
constexpr int32_t kDefaultInsetX = 91440;  // a tenth of an inch
constexpr int32_t kDefaultInsetY = 45720;
constexpr int32_t kDefaultWrapDistanceX = 114300;  // an eighth of an inch
constexpr int32_t kDefaultLineWidth = 9525;        // three quarters of a point

Twips EmuToTwips(int32_t emu) {
    return emu / kEmuPerTwip;
}

// A colour property: 0x00BBGGRR; other values in the top byte name system colours.
std::optional<Color> ShapeColor(int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    if ((bits >> 24) != 0) return std::nullopt;
    return Color{static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                 static_cast<uint8_t>((bits >> 16) & 0xFF)};
}

// posrelh: 0 margin, 1 page, 2 column, 3 character; posrelv: 0 margin, 1 page, 2 paragraph,
// 3 line.
std::optional<FloatReference> RelativeTo(const OpenShape& shape, const char* name,
                                         FloatReference text) {
    auto it = shape.numbers.find(name);
    if (it == shape.numbers.end()) return std::nullopt;
    switch (it->second) {
        case 0:
            return FloatReference::kMargin;
        case 1:
            return FloatReference::kPage;
        default:
            return text;
    }
}

// posh/posv: 0 at the offset, 1 left/top, 2 centre, 3 right/bottom, 4 inside, 5 outside.
FloatAlignment AlignmentOf(const OpenShape& shape, const char* name) {
    auto it = shape.numbers.find(name);
    if (it == shape.numbers.end()) return FloatAlignment::kOffset;
    switch (it->second) {
        case 1:
        case 4:
            return FloatAlignment::kStart;
        case 2:
            return FloatAlignment::kCenter;
        case 3:
        case 5:
            return FloatAlignment::kEnd;
        default:
            return FloatAlignment::kOffset;
    }
}

// \shpwr: 1 top and bottom, 2 around, 3 none, 4 tight (around), 5 through (none).
FloatWrap WrapOf(std::optional<int32_t> word) {
    switch (word.value_or(3)) {
        case 1:
            return FloatWrap::kTopBottom;
        case 2:
        case 4:
            return FloatWrap::kAround;
        default:
            return FloatWrap::kNone;
    }
}

Twips Distance(Twips from, Twips to) {
    return static_cast<Twips>(std::min<int64_t>(std::abs(int64_t{to} - from), INT32_MAX));
}

}  // namespace

void RtfReader::StartShape() {
    shape_ = OpenShape{};
    shape_->depth = stack_.size();
    shape_->sink = state().sink;
    state().dest = Dest::kIgnore;
}

void RtfReader::StartShapeText() {
    sinks_.push_back(
        Sink{PartBuilder(Part{}, budget_), "shptxt", section_, {}, {}, false, {}, {}, {}, {}});
    shape_->text_sink = static_cast<int32_t>(sinks_.size() - 1);
    GroupState& s = state();
    s.dest = Dest::kText;
    s.sink = shape_->text_sink;
    s.start = sinks_.back().builder.Here();
    s.para = ParaProps{};
}

void RtfReader::ApplyShapeProperty() {
    if (!shape_) return;
    const std::string& value = shape_property_value_;
    int64_t number = 0;
    const char* end = value.data() + value.size();
    const char* begin = value.data();
    while (begin != end && *begin == ' ')
        ++begin;
    if (std::from_chars(begin, end, number).ec != std::errc{}) return;
    shape_->numbers[shape_property_name_] =
        static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
}

bool RtfReader::ShapeUnderstood() const {
    if (shape_->picture || shape_->text_sink >= 0) return true;
    auto type = shape_->numbers.find("shapeType");
    return type != shape_->numbers.end() &&
           (type->second == kRectangleShape || type->second == kTextBoxShape);
}

void RtfReader::FinishShape() {
    const bool understood = ShapeUnderstood();
    OpenShape shape = std::move(*shape_);
    shape_.reset();
    if (!understood || sinks_[static_cast<size_t>(shape.sink)].finished) return;
    auto number = [&](const char* name, int32_t fallback) {
        auto it = shape.numbers.find(name);
        return it == shape.numbers.end() ? fallback : it->second;
    };
    FloatingObject object;
    object.horizontal = RelativeTo(shape, "posrelh", FloatReference::kColumn)
                            .value_or(shape.horizontal.value_or(FloatReference::kColumn));
    object.vertical = RelativeTo(shape, "posrelv", FloatReference::kParagraph)
                          .value_or(shape.vertical.value_or(FloatReference::kParagraph));
    object.align_x = AlignmentOf(shape, "posh");
    object.align_y = AlignmentOf(shape, "posv");
    object.x = std::min(shape.left, shape.right);
    object.y = std::min(shape.top, shape.bottom);
    object.width = Distance(shape.left, shape.right);
    object.height = Distance(shape.top, shape.bottom);
    object.height_at_least = number("fFitShapeToText", 0) != 0;
    object.wrap = WrapOf(shape.wrap);
    object.wrap_distance_x =
        std::max(0, EmuToTwips(number("dxWrapDistLeft", kDefaultWrapDistanceX)));
    object.wrap_distance_y = std::max(0, EmuToTwips(number("dyWrapDistTop", 0)));
    object.behind_text = shape.behind || number("fBehindDocument", 0) != 0;
    object.z_order = shape.z_order;

    // Text boxes and rectangles are white with a thin black outline unless they say otherwise;
    // picture frames have neither.
    const int32_t type = number("shapeType", shape.picture ? kPictureFrameShape : kTextBoxShape);
    const bool boxed = type != kPictureFrameShape;
    if (number("fFilled", boxed ? 1 : 0) != 0)
        object.fill = ShapeColor(number("fillColor", 0xFFFFFF)).value_or(Color{255, 255, 255});
    if (number("fLine", boxed ? 1 : 0) != 0) {
        object.outline.style = BorderStyle::kSingle;
        object.outline.width = std::max(1, EmuToTwips(number("lineWidth", kDefaultLineWidth)));
        object.outline.color = ShapeColor(number("lineColor", 0));
    }
    object.inset.left = std::max(0, EmuToTwips(number("dxTextLeft", kDefaultInsetX)));
    object.inset.right = std::max(0, EmuToTwips(number("dxTextRight", kDefaultInsetX)));
    object.inset.top = std::max(0, EmuToTwips(number("dyTextTop", kDefaultInsetY)));
    object.inset.bottom = std::max(0, EmuToTwips(number("dyTextBottom", kDefaultInsetY)));
    object.picture = std::move(shape.picture);
    object.text = std::move(shape.text);
    sinks_[static_cast<size_t>(shape.sink)].builder.AddFloat(std::move(object));
}

}  // namespace qb6::doc::rtf
