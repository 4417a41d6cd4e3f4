// The formatting control words of RTF: character, paragraph, border, table, page and
// picture properties, special characters.

#include <algorithm>
#include <cstdlib>

#include "document/code_pages.h"
#include "document/rtf_reader_state.h"

namespace qb6::doc::rtf {
namespace {

// Units of \clftsWidth.
constexpr int32_t kWidthFiftiethsOfPercent = 2;
// With this unit \cellx takes a cell's width as twips; with the unit above, a width of 5000 stands
// for 100 percent. Under any other unit \cellx ignores the width and sets neither preferred size.
constexpr int32_t kWidthTwips = 3;
// Unit of the padding words.
constexpr int32_t kPaddingTwips = 3;

// Turns a keyword of a run of four into an index from 0 to 3. This needs the four enumerators to
// be consecutive in Kw and in the order left, top, bottom, right, because ResolvePadding reads the
// arrays by those numbers. Reordering the enum would silently move padding to another side.
size_t PadSide(Kw kw, Kw first) {
    return static_cast<size_t>(kw) - static_cast<size_t>(first);
}

}  // namespace

// Carries out one control word. The parameter param is the number written in the document, while
// value is a constant that belongs to the keyword and is mostly cast to an enum here. Effects go
// to two places: the current group's state, which nested groups have for themselves, and reader
// members such as pending_cell_, tab_kind_ and border_target_, which collect words until a later
// one uses them. Several cases therefore depend on the order of words in the document.
void RtfReader::OnWord(Kw kw, int32_t value, bool has_param, int32_t param) {
    // These are references, so the assignments below change the current group's state directly.
    GroupState& s = state();
    CharProps& c = s.chr;
    ParaProps& p = s.para;
    // A bare toggle switches on, as does any number but zero: \b and \b1 give bold, \b0 ends it.
    bool on = !has_param || param != 0;
    Twips twips = param;
    switch (kw) {
        // encoding
        case Kw::kAnsi:
            // The group's page changes along with the document's, so bytes that follow in this
            // same group are already read with the new one.
            document_code_page_ = s.code_page = 1252;
            break;
        case Kw::kMac:
            document_code_page_ = s.code_page = 10000;
            break;
        case Kw::kPc:
            document_code_page_ = s.code_page = 437;
            break;
        case Kw::kPca:
            document_code_page_ = s.code_page = 850;
            break;
        case Kw::kAnsiCpg:
            // An unsupported number leaves the page that was set before. After \ansi\ansicpg1250
            // the page is 1250 if that is supported and 1252 otherwise.
            if (IsSupportedCodePage(param)) document_code_page_ = s.code_page = param;
            break;
        case Kw::kUc:
            s.uc = std::clamp(param, 0, kMaxUnicodeSkip);
            break;
        case Kw::kU: {
            char32_t code = static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
            EmitCodePoint(code);
            skip_ = static_cast<size_t>(s.uc);
            break;
        }
        case Kw::kPropType:
            prop_type_ = param;
            break;
        case Kw::kDeff:
            default_font_ = param;
            // The default font is not part of the group's character properties, so the change has
            // to be flagged here; a format worked out with the former default must not be used
            // again.
            format_valid_ = false;
            break;
        case Kw::kFontCharset:
            // The words for charset, family and pitch describe the font entry being read, so they
            // count only inside the font table. Elsewhere they would alter an entry that has not
            // been committed yet.
            if (s.dest == Dest::kFontTable) font_charset_ = param;
            break;
        case Kw::kFontFamily:
            if (s.dest == Dest::kFontTable) font_traits_.family = static_cast<FontFamily>(value);
            break;
        case Kw::kFontPitch:
            if (s.dest == Dest::kFontTable) font_traits_.pitch = param;
            break;
        case Kw::kRed:
            // Without the clamp the cast would wrap, and 256 would turn into 0. The flag beside it
            // tells an explicit black, with all three components 0, from a table entry that names
            // no component; one component is enough to set it.
            color_value_.red = static_cast<uint8_t>(std::clamp(param, 0, 255));
            color_given_ = true;
            break;
        case Kw::kGreen:
            color_value_.green = static_cast<uint8_t>(std::clamp(param, 0, 255));
            color_given_ = true;
            break;
        case Kw::kBlue:
            color_value_.blue = static_cast<uint8_t>(std::clamp(param, 0, 255));
            color_given_ = true;
            break;

        // character format
        case Kw::kPlain:
            c = plain_defaults_;
            // Must follow the reset, since it reads the font that the defaults have just put in
            // place. Bytes after \plain would otherwise be decoded with the page of the font in
            // use before.
            s.code_page = CodePageOfFont(c.font);
            break;
        case Kw::kBold:
            c.bold = on;
            break;
        case Kw::kItalic:
            c.italic = on;
            break;
        case Kw::kUnderline:
            // The keyword supplies the kind of line through value, and a parameter of 0 ends
            // underlining whichever kind was on.
            c.underline = on ? static_cast<Underline>(value) : Underline::kNone;
            break;
        case Kw::kUnderlineNone:
            c.underline = Underline::kNone;
            break;
        case Kw::kStrike:
            c.strike = on;
            break;
        case Kw::kDoubleStrike:
            c.double_strike = on;
            break;
        case Kw::kFont:
            if (s.dest == Dest::kFontTable) {
                // In the font table \f opens a new entry, which also ends the one before it.
                // CommitFont has to run before the number, name, charset and traits are cleared
                // for the new entry. The last entry has no \f after it, so it is not committed
                // here.
                if (font_pending_) CommitFont();
                font_number_ = param;
                font_pending_ = true;
                font_name_.clear();
                font_charset_ = 0;
                font_traits_ = {};
            } else if (c.char_class == CharClass::kDoubleByte) {
                // The font of double-byte characters: their bytes are in its code page, but
                // the letters of the text keep their font.
                s.code_page = CodePageOfFont(param);
            } else {
                // Font and code page change together, because the bytes of the text are decoded
                // with the page of the font they are set in.
                c.font = param;
                s.code_page = CodePageOfFont(param);
            }
            break;
        case Kw::kAssociatedFont:
            // \loch\af: the font of the low single-byte characters, which the text is
            // written in; the associated fonts of right-to-left, high and double-byte
            // characters are not the text's.
            if (c.char_class == CharClass::kLowAnsi && s.dest != Dest::kFontTable) {
                c.font = param;
                s.code_page = CodePageOfFont(param);
            }
            break;
        case Kw::kLowAnsiText:
            // The class stays in the group's character properties and decides how later font words
            // are taken. After \loch, \af5 sets the font; after \hich or \dbch it does nothing.
            // After \dbch, \f5 changes only the code page.
            c.char_class = CharClass::kLowAnsi;
            break;
        case Kw::kHighAnsiText:
            c.char_class = CharClass::kHighAnsi;
            break;
        case Kw::kDoubleByteText:
            c.char_class = CharClass::kDoubleByte;
            break;
        case Kw::kDirectedText:
            c.char_class = CharClass::kUnstated;
            break;
        case Kw::kFontSize:
            // The size is in half points, so the fallback of 24 is 12 points. It applies to a word
            // without a number as well as to zero and negative sizes; larger numbers stop at
            // kMaxFontSize.
            c.size = has_param && param > 0 ? std::min(param, kMaxFontSize) : 24;
            break;
        case Kw::kColor:
            c.color = param;
            break;
        case Kw::kHighlight:
            c.highlight = param;
            break;
        case Kw::kCharBackground:
            c.background = param;
            break;
        case Kw::kSuper:
            c.vertical = on ? VerticalPosition::kSuperscript : VerticalPosition::kBaseline;
            break;
        case Kw::kSub:
            c.vertical = on ? VerticalPosition::kSubscript : VerticalPosition::kBaseline;
            break;
        case Kw::kNoSuperSub:
            c.vertical = VerticalPosition::kBaseline;
            break;
        case Kw::kUp:
            c.vertical = param > 0 ? VerticalPosition::kSuperscript : VerticalPosition::kBaseline;
            break;
        case Kw::kDown:
            c.vertical = param > 0 ? VerticalPosition::kSubscript : VerticalPosition::kBaseline;
            break;
        case Kw::kHidden:
            c.hidden = on;
            break;
        case Kw::kCaps:
            c.caps = on;
            break;
        case Kw::kSmallCaps:
            c.small_caps = on;
            break;
        case Kw::kExpandTwips:
            c.letter_spacing = twips;
            break;
        case Kw::kExpandQuarterPoints:
            // A quarter point is 5 twips, so a parameter of 4 gives 20 twips, which is one point.
            // The product is formed in 64 bits and clamped because a large parameter would
            // overflow 32. The twips word writes the same field, so whichever comes later holds.
            c.letter_spacing =
                static_cast<Twips>(std::clamp<int64_t>(int64_t{param} * 5, INT32_MIN, INT32_MAX));
            break;

        // paragraph format
        case Kw::kPard:
            // Word also states default paragraph properties (\defpap), but word processors
            // lay out a paragraph after \pard without them; so does this reader.
            p = ParaProps{};
            // Has to come after the reset, which wipes this setting together with the tabs,
            // borders, frame and table membership of the paragraph.
            p.widow_control = widow_control_default_;
            break;
        case Kw::kAlignLeft:
            p.alignment = Alignment::kLeft;
            break;
        case Kw::kAlignCenter:
            p.alignment = Alignment::kCenter;
            break;
        case Kw::kAlignRight:
            p.alignment = Alignment::kRight;
            break;
        case Kw::kAlignJustify:
            p.alignment = Alignment::kJustify;
            break;
        case Kw::kLeftIndent:
            p.left = twips;
            break;
        case Kw::kRightIndent:
            p.right = twips;
            break;
        case Kw::kFirstIndent:
            p.first = twips;
            break;
        case Kw::kSpaceBefore:
            p.before = twips;
            break;
        case Kw::kSpaceAfter:
            p.after = twips;
            break;
        case Kw::kLineSpacing:
            p.line = param;
            break;
        case Kw::kLineMultiple:
            p.line_multiple = on;
            break;
        case Kw::kKeep:
            p.keep = on;
            break;
        case Kw::kKeepNext:
            p.keep_next = on;
            break;
        case Kw::kPageBreakBefore:
            p.page_break_before = on;
            break;
        case Kw::kInTable:
            p.in_table = on;
            break;
        case Kw::kNestLevel:
            // Keeps the table depth that a document can ask for within bounds; a negative level
            // counts as 0.
            p.nest_level = std::clamp(param, 0, kMaxTableDepth);
            break;
        case Kw::kTabPosition:
        case Kw::kBarTab:
            // The words for kind and leader come before the position they belong to:
            // \tqr\tldot\tx9000 adds a right tab with dots at 9000 twips. A bar tab ignores the
            // kind collected but takes the leader. Once the list is full, further stops are
            // dropped.
            if (p.tabs.size() < kMaxTabStops)
                p.tabs.push_back(
                    {twips, kw == Kw::kBarTab ? TabKind::kBar : tab_kind_, tab_leader_});
            // Kind and leader hold for one stop only. They are cleared even when the stop was
            // dropped, so the next position starts as a plain left tab without a leader.
            tab_kind_ = TabKind::kLeft;
            tab_leader_ = TabLeader::kNone;
            break;
        case Kw::kTabRight:
            tab_kind_ = TabKind::kRight;
            break;
        case Kw::kTabCenter:
            tab_kind_ = TabKind::kCenter;
            break;
        case Kw::kTabDecimal:
            tab_kind_ = TabKind::kDecimal;
            break;
        case Kw::kLeaderDots:
            tab_leader_ = TabLeader::kDots;
            break;
        case Kw::kLeaderMiddleDots:
            tab_leader_ = TabLeader::kMiddleDots;
            break;
        case Kw::kLeaderHyphens:
            tab_leader_ = TabLeader::kHyphens;
            break;
        case Kw::kLeaderUnderline:
            tab_leader_ = TabLeader::kUnderline;
            break;
        case Kw::kLeaderThick:
            tab_leader_ = TabLeader::kThick;
            break;
        case Kw::kLeaderEquals:
            tab_leader_ = TabLeader::kEquals;
            break;
        case Kw::kParaShading:
            // Shading is in hundredths of a percent, so 2500 is a quarter and 10000 is solid.
            p.shading = std::clamp(param, 0, 10000);
            break;
        case Kw::kParaBackground:
            p.background = param;
            break;
        case Kw::kParaForeground:
            p.foreground = param;
            break;
        case Kw::kWidowControl:
            p.widow_control = true;
            break;
        case Kw::kNoWidowControl:
            p.widow_control = false;
            break;
        case Kw::kHyphenatePara:
            p.hyphenate = on;
            break;
        case Kw::kContextualSpace:
            p.contextual_spacing = on;
            break;
        case Kw::kSpaceBeforeAuto:
            p.before_auto = on;
            break;
        case Kw::kSpaceAfterAuto:
            p.after_auto = on;
            break;

        // lists
        case Kw::kListNumber:
        case Kw::kListLevelNumber:
        case Kw::kListId:
        case Kw::kLevelFormat:
        case Kw::kLevelFollow:
        case Kw::kLevelStartAt:
        case Kw::kLevelNoRestart:
        case Kw::kLevelLegal:
            // A list word without a number is passed on as 1, so a bare switch reads as on.
            OnListWord(kw, has_param ? param : 1);
            break;

        // positioned paragraphs
        case Kw::kFrameWidth:
            p.frame.width = twips;
            p.frame.framed = true;
            break;
        case Kw::kFrameHeight:
            p.frame.height = twips;
            // A height of zero does not make a paragraph positioned, but it does not undo an
            // earlier word that did. Width, offset and alignment words set the flag whatever their
            // number, while the references, distances and wrap below leave it alone.
            p.frame.framed = p.frame.framed || twips != 0;
            break;
        case Kw::kFrameX:
            p.frame.x = twips;
            // Offset and alignment exclude each other, and the later word wins. A stated offset
            // has to cancel an earlier alignment, or the paragraph would stay aligned and the
            // offset would have no effect.
            p.frame.align_x = FloatAlignment::kOffset;
            p.frame.framed = true;
            break;
        case Kw::kFrameY:
            p.frame.y = twips;
            p.frame.align_y = FloatAlignment::kOffset;
            p.frame.framed = true;
            break;
        case Kw::kFrameXAlign:
            p.frame.align_x = static_cast<FloatAlignment>(value);
            p.frame.framed = true;
            break;
        case Kw::kFrameYAlign:
            p.frame.align_y = static_cast<FloatAlignment>(value);
            p.frame.framed = true;
            break;
        case Kw::kFrameHorizontalReference:
            p.frame.horizontal = static_cast<FloatReference>(value);
            break;
        case Kw::kFrameVerticalReference:
            p.frame.vertical = static_cast<FloatReference>(value);
            break;
        case Kw::kFrameDistance:
            p.frame.distance_x = p.frame.distance_y = twips;
            break;
        case Kw::kFrameDistanceX:
            p.frame.distance_x = twips;
            break;
        case Kw::kFrameDistanceY:
            p.frame.distance_y = twips;
            break;
        case Kw::kFrameWrap:
            p.frame.wrap = static_cast<FloatWrap>(value);
            break;

        // shapes
        case Kw::kShapeLeft:
        case Kw::kShapeTop:
        case Kw::kShapeRight:
        case Kw::kShapeBottom:
            // Besides keeping stray words out, this test protects the use of shape_, which is
            // empty when no shape is open. The cases below rely on it in the same way: this
            // destination must be current only while shape_ holds a shape.
            if (s.dest == Dest::kShapeInstructions) {
                // The sides may come in any order and even swapped, because FinishShape takes the
                // smaller one as the position and the distance between them as the size. Left 3000
                // and right 1000 give x 1000 and width 2000.
                Twips& side = kw == Kw::kShapeLeft    ? shape_->left
                              : kw == Kw::kShapeTop   ? shape_->top
                              : kw == Kw::kShapeRight ? shape_->right
                                                      : shape_->bottom;
                side = twips;
            }
            break;
        case Kw::kShapeZ:
            if (s.dest == Dest::kShapeInstructions) shape_->z_order = param;
            break;
        case Kw::kShapeHorizontalReference:
            // A keyword with a negative value states no reference and leaves the field as it is.
            // If it was never set, FinishShape uses the posrelh property or else the column.
            if (s.dest == Dest::kShapeInstructions && value >= 0)
                shape_->horizontal = static_cast<FloatReference>(value);
            break;
        case Kw::kShapeVerticalReference:
            // Works like the horizontal reference, except that FinishShape ends at the paragraph
            // when neither this word nor posrelv states one.
            if (s.dest == Dest::kShapeInstructions && value >= 0)
                shape_->vertical = static_cast<FloatReference>(value);
            break;
        case Kw::kShapeWrap:
            // The raw number is kept and translated by WrapOf when the shape is finished; a shape
            // without this word is treated as if it had said 3.
            if (s.dest == Dest::kShapeInstructions) shape_->wrap = param;
            break;
        case Kw::kShapeBehindText:
            if (s.dest == Dest::kShapeInstructions) shape_->behind = on;
            break;

        // borders
        case Kw::kBorderTop:
            // The side words draw nothing; they choose which border the following style, width,
            // colour, shadow and space words change. In \brdrt\brdrs\brdrw10 the last two both go
            // to the top border. The choice belongs to the reader and not to the group, so it
            // holds until another side word replaces it.
            border_target_ = BorderTarget::kParaTop;
            break;
        case Kw::kBorderLeft:
            border_target_ = BorderTarget::kParaLeft;
            break;
        case Kw::kBorderBottom:
            border_target_ = BorderTarget::kParaBottom;
            break;
        case Kw::kBorderRight:
            border_target_ = BorderTarget::kParaRight;
            break;
        case Kw::kBorderBox:
            border_target_ = BorderTarget::kParaBox;
            break;
        case Kw::kBorderIgnored:
            // The border meant by this word is not kept, yet its style words still follow.
            // Pointing them at nothing stops them from changing the border that was selected
            // before.
            border_target_ = BorderTarget::kNone;
            break;
        case Kw::kCellBorderTop:
            border_target_ = BorderTarget::kCellTop;
            break;
        case Kw::kCellBorderLeft:
            border_target_ = BorderTarget::kCellLeft;
            break;
        case Kw::kCellBorderBottom:
            border_target_ = BorderTarget::kCellBottom;
            break;
        case Kw::kCellBorderRight:
            border_target_ = BorderTarget::kCellRight;
            break;
        case Kw::kRowBorderTop:
            border_target_ = BorderTarget::kRowTop;
            break;
        case Kw::kRowBorderLeft:
            border_target_ = BorderTarget::kRowLeft;
            break;
        case Kw::kRowBorderBottom:
            border_target_ = BorderTarget::kRowBottom;
            break;
        case Kw::kRowBorderRight:
            border_target_ = BorderTarget::kRowRight;
            break;
        case Kw::kRowBorderInsideH:
            border_target_ = BorderTarget::kRowInsideH;
            break;
        case Kw::kRowBorderInsideV:
            border_target_ = BorderTarget::kRowInsideV;
            break;
        case Kw::kBorderStyle:
        case Kw::kBorderWidth:
        case Kw::kBorderColor:
        case Kw::kBorderShadow:
        case Kw::kBorderSpace:
            ApplyBorder(kw, value, param);
            break;

        // tables
        case Kw::kRowDefaults:
            NewRowDef();
            break;
        case Kw::kRowGap:
            CurrentRowDef().format.gap = twips;
            break;
        case Kw::kRowLeft:
            CurrentRowDef().format.left = twips;
            break;
        case Kw::kRowHeight:
            // The sign of the height is a flag: 300 means at least 300 twips, -300 exactly 300.
            // INT32_MIN is handled apart because its absolute value does not fit in 32 bits; the
            // line below still marks it as exact.
            CurrentRowDef().format.height = param == INT32_MIN ? INT32_MAX : std::abs(param);
            CurrentRowDef().format.height_exact = param < 0;
            break;
        case Kw::kRowAlignLeft:
            CurrentRowDef().format.alignment = Alignment::kLeft;
            break;
        case Kw::kRowAlignCenter:
            CurrentRowDef().format.alignment = Alignment::kCenter;
            break;
        case Kw::kRowAlignRight:
            CurrentRowDef().format.alignment = Alignment::kRight;
            break;
        case Kw::kRowHeader:
            CurrentRowDef().format.header = on;
            break;
        case Kw::kRowKeep:
            CurrentRowDef().format.keep_together = on;
            break;
        case Kw::kCellShading:
            // Cell words come before the \cellx that ends their cell, so they gather in
            // pending_cell_ and reach the row definition only there.
            pending_cell_.shading = std::clamp(param, 0, 10000);
            break;
        case Kw::kCellBackground:
            pending_cell_.background = param;
            break;
        case Kw::kCellForeground:
            pending_cell_.foreground = param;
            break;
        case Kw::kCellNoShading:
            // Both fields must be cleared, because \cellx shades a cell when either a background
            // or a percentage is present. A foreground alone triggers nothing and can stay.
            pending_cell_.shading = 0;
            pending_cell_.background = kNoColor;
            break;
        case Kw::kCellAlignTop:
            pending_cell_.format.vertical_alignment = CellVerticalAlignment::kTop;
            break;
        case Kw::kCellAlignCenter:
            pending_cell_.format.vertical_alignment = CellVerticalAlignment::kCenter;
            break;
        case Kw::kCellAlignBottom:
            pending_cell_.format.vertical_alignment = CellVerticalAlignment::kBottom;
            break;
        case Kw::kCellTextFlow:
            pending_cell_.format.text_flow = static_cast<CellTextFlow>(value);
            break;
        case Kw::kCellMergeFirst:
            pending_cell_.format.horizontal_merge = CellMerge::kFirst;
            break;
        case Kw::kCellMerge:
            pending_cell_.format.horizontal_merge = CellMerge::kContinue;
            break;
        case Kw::kCellVMergeFirst:
            pending_cell_.format.vertical_merge = CellMerge::kFirst;
            break;
        case Kw::kCellVMerge:
            pending_cell_.format.vertical_merge = CellMerge::kContinue;
            break;
        case Kw::kRowPadLeft:
        case Kw::kRowPadTop:
        case Kw::kRowPadBottom:
        case Kw::kRowPadRight:
            // Value and unit are separate words and may come in either order, so they are stored
            // raw and combined by ResolvePadding when the row ends. The given flag is needed
            // because a value without a unit word still counts.
            CurrentRowDef().padding.value[PadSide(kw, Kw::kRowPadLeft)] = param;
            CurrentRowDef().padding.given[PadSide(kw, Kw::kRowPadLeft)] = true;
            break;
        case Kw::kRowPadUnitLeft:
        case Kw::kRowPadUnitTop:
        case Kw::kRowPadUnitBottom:
        case Kw::kRowPadUnitRight:
            CurrentRowDef().padding.unit[PadSide(kw, Kw::kRowPadUnitLeft)] = param;
            break;
        case Kw::kCellPadLeft:
        case Kw::kCellPadTop:
        case Kw::kCellPadBottom:
        case Kw::kCellPadRight:
            // Stored under the side that the keyword names. The exchange of top and left for cells
            // is made in ResolvePadding, so making it here too would cancel it.
            pending_cell_.padding.value[PadSide(kw, Kw::kCellPadLeft)] = param;
            pending_cell_.padding.given[PadSide(kw, Kw::kCellPadLeft)] = true;
            break;
        case Kw::kCellPadUnitLeft:
        case Kw::kCellPadUnitTop:
        case Kw::kCellPadUnitBottom:
        case Kw::kCellPadUnitRight:
            pending_cell_.padding.unit[PadSide(kw, Kw::kCellPadUnitLeft)] = param;
            break;
        case Kw::kCellWidth:
            pending_cell_.width = param;
            break;
        case Kw::kCellWidthUnit:
            pending_cell_.width_unit = param;
            break;

        case Kw::kCellX: {
            // Ends the definition of one cell: the collected words are turned into its format, the
            // format is added to the row, and the collection starts afresh. This is a reference to
            // pending_cell_, so the format has to be copied into the row before the reset at the
            // end.
            PendingCell& cell = pending_cell_;
            cell.format.right_boundary = twips;
            cell.format.padding = ResolvePadding(cell.padding, true);
            if (cell.width_unit == kWidthTwips && cell.width > 0) {
                cell.format.preferred_width = cell.width;
            } else if (cell.width_unit == kWidthFiftiethsOfPercent && cell.width > 0) {
                // Fifty units make one percent, so 2500 gives 50. The division is in whole
                // numbers: 2530 gives 50 as well.
                cell.format.preferred_width_percent = cell.width / 50;
            }
            if (cell.background != kNoColor || cell.shading > 0) {
                // Either part may be missing. A pattern without a usable background is laid over
                // white, and one without a usable foreground is drawn in the default Color. The
                // two are blended into the single colour that the cell format holds.
                Color background = ColorAt(cell.background).value_or(Color{255, 255, 255});
                Color foreground = ColorAt(cell.foreground).value_or(Color{});
                cell.format.shading = Blend(background, foreground, cell.shading);
            }
            RowDef& def = CurrentRowDef();
            // Limits how many cells one row can define. Cells past the limit are left out, but
            // their words are still cleared below.
            if (def.cells.size() < kMaxCellsPerRow) def.cells.push_back(cell.format);
            // Without this the borders, shading, merging and padding of this cell would carry over
            // to the next one.
            pending_cell_ = PendingCell{};
            break;
        }
        case Kw::kCell:
        case Kw::kNestCell:
            // Cells end only in running text. The level passed on is at least 1, so a cell mark in
            // a paragraph that is not marked as in a table closes a cell of the outermost one.
            if (s.dest == Dest::kText)
                sink().builder.EndCell(std::max(1, TableLevel(p)), MakeParagraphFormat(s, true),
                                       CurrentFormat());
            break;
        case Kw::kRow:
        case Kw::kNestRow:
            if (s.dest == Dest::kText) {
                // The definition in force when the row ends is the one that counts, even if it was
                // stated after the cells' text. It is not used up, so several rows can follow a
                // single \trowd.
                const RowDef& def = CurrentRowDef();
                RowFormat row = def.format;
                // Resolved into the copy, which leaves the raw words in the definition for later
                // rows or for further padding words.
                row.padding = ResolvePadding(def.padding, false);
                sink().builder.EndRow(std::max(1, TableLevel(p)), row, def.cells);
            }
            break;

        // page and sections
        case Kw::kPaperWidth:
            // A size of zero or less is ignored and the earlier one stays. The document's words go
            // to page_ and the section's to section_props_, so neither overwrites the other.
            if (twips > 0) page_.paper_width = twips;
            break;
        case Kw::kPaperHeight:
            if (twips > 0) page_.paper_height = twips;
            break;
        case Kw::kMarginLeft:
            page_.margin_left = twips;
            break;
        case Kw::kMarginRight:
            page_.margin_right = twips;
            break;
        case Kw::kMarginTop:
            page_.margin_top = twips;
            break;
        case Kw::kMarginBottom:
            page_.margin_bottom = twips;
            break;
        case Kw::kSectPaperWidth:
            if (twips > 0) section_props_.paper_width = twips;
            break;
        case Kw::kSectPaperHeight:
            if (twips > 0) section_props_.paper_height = twips;
            break;
        case Kw::kSectMarginLeft:
            section_props_.margin_left = twips;
            break;
        case Kw::kSectMarginRight:
            section_props_.margin_right = twips;
            break;
        case Kw::kSectMarginTop:
            section_props_.margin_top = twips;
            break;
        case Kw::kSectMarginBottom:
            section_props_.margin_bottom = twips;
            break;
        case Kw::kHeaderY:
            section_props_.header_distance = twips;
            break;
        case Kw::kFooterY:
            section_props_.footer_distance = twips;
            break;
        case Kw::kLandscape:
            page_.landscape = true;
            break;
        case Kw::kSectLandscape:
            section_props_.landscape = true;
            break;
        case Kw::kTitlePage:
            section_props_.title_page = on;
            break;
        case Kw::kFacingPages:
            page_.facing_pages = true;
            break;
        case Kw::kSect:
            // Only the first sink is divided into sections. A text box has a sink of its own, with
            // an index above 0, so a \sect inside it does not end the section around it.
            if (s.dest == Dest::kText && s.sink == 0) EndSection();
            break;
        case Kw::kSectDefaults:
            // Clears what the section words have stated, including paper size and margins, while
            // the document's own values in page_ remain.
            section_props_ = SectionProps{};
            break;
        case Kw::kBreakNone:
            section_props_.start = SectionStart::kContinuous;
            break;
        case Kw::kBreakColumn:
            section_props_.start = SectionStart::kNewColumn;
            break;
        case Kw::kBreakPage:
            section_props_.start = SectionStart::kNewPage;
            break;
        case Kw::kBreakEven:
            section_props_.start = SectionStart::kEvenPage;
            break;
        case Kw::kBreakOdd:
            section_props_.start = SectionStart::kOddPage;
            break;
        case Kw::kPageNumberRestart:
            // Restarting and the first number are two independent words: this one sets only the
            // flag, and the number below does not switch restarting on.
            section_props_.restart_page_numbers = true;
            break;
        case Kw::kPageNumberStart:
            section_props_.first_page_number = param;
            break;

        // document
        case Kw::kWidowControlDefault:
            // Later paragraphs pick up the default at \pard, so the paragraph already open has to
            // be set by hand on the next line.
            widow_control_default_ = true;
            p.widow_control = true;
            break;
        case Kw::kAutoHyphenation:
            auto_hyphenation_ = on;
            break;
        case Kw::kDefaultTab:
            // Zero or a negative distance is ignored, so default tab stops always keep a positive
            // step once one has been stated.
            if (param > 0) default_tab_ = param;
            break;
        case Kw::kHtmlAutoSpacing:
            html_auto_spacing_ = true;
            break;

        // special characters
        case Kw::kPar:
            if (s.dest == Dest::kText) EndParagraph();
            break;
        case Kw::kLine:
            EmitInline(InlineKind::kLineBreak);
            break;
        case Kw::kTab:
            // In running text a tab is an inline element of its own; other destinations collect
            // plain characters, so there it is emitted as one.
            if (s.dest == Dest::kText)
                EmitInline(InlineKind::kTab);
            else
                Emit("\t");
            break;
        case Kw::kPage:
            EmitInline(InlineKind::kPageBreak);
            break;
        case Kw::kColumn:
            EmitInline(InlineKind::kColumnBreak);
            break;
        case Kw::kChar:
            // The character is fixed by the keyword and comes from value, so a number after the
            // word has no influence.
            EmitCodePoint(static_cast<char32_t>(value));
            break;
        case Kw::kFootnoteMark:
            EmitInline(InlineKind::kNoteNumber);
            break;
        case Kw::kPageNumberChar:
            EmitInline(InlineKind::kPageNumber);
            break;

        // pictures
        case Kw::kPng:
            // The picture words only record facts in picture_, in whatever order they come. A
            // later format word replaces an earlier one, and an unsupported format is recorded as
            // unknown.
            picture_.format = PictureFormat::kPng;
            break;
        case Kw::kJpeg:
            picture_.format = PictureFormat::kJpeg;
            break;
        case Kw::kWmf:
            picture_.format = PictureFormat::kWmf;
            break;
        case Kw::kEmf:
            picture_.format = PictureFormat::kEmf;
            break;
        case Kw::kBmp:
            picture_.format = PictureFormat::kBmp;
            break;
        case Kw::kOtherPictureFormat:
            picture_.format = PictureFormat::kUnknown;
            break;
        case Kw::kPicWidth:
            picture_.source_width = param;
            break;
        case Kw::kPicHeight:
            picture_.source_height = param;
            break;
        case Kw::kPicGoalWidth:
            picture_.goal_width = twips;
            break;
        case Kw::kPicGoalHeight:
            picture_.goal_height = twips;
            break;
        case Kw::kPicScaleX:
            picture_.scale_x = param;
            break;
        case Kw::kPicScaleY:
            picture_.scale_y = param;
            break;
        case Kw::kCropLeft:
            picture_.crop_left = twips;
            break;
        case Kw::kCropRight:
            picture_.crop_right = twips;
            break;
        case Kw::kCropTop:
            picture_.crop_top = twips;
            break;
        case Kw::kCropBottom:
            picture_.crop_bottom = twips;
            break;

        case Kw::kStyle:
            if (s.dest == Dest::kText) {
                // Limited to running text, because in a style sheet the same word numbers the
                // style being defined. The style is applied at once, so formatting words that
                // follow it in the document take effect on top of it.
                p.style = param;
                ApplyStyle(para_styles_, param);
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Tables and borders

// Sides given in twips count, and sides given without a unit word (as TextEdit writes them and
// LibreOffice reads them); a unit of 0 means "ignore". Word writes a cell's top padding as
// \clpadl and its left one as \clpadt, units likewise, and LibreOffice reads them so; a row's
// words mean what they say.
Padding RtfReader::ResolvePadding(const RawPadding& raw, bool cell) {
    // The given flag matters only when there is no unit word. A value of 108 alone counts as 108
    // twips, while the same value with unit 0 yields nothing, which is different from a padding of
    // zero.
    auto side = [&](size_t index) -> std::optional<Twips> {
        const bool twips = raw.unit[index] == kPaddingTwips ||
                           (raw.unit[index] == RawPadding::kNoUnit && raw.given[index]);
        if (!twips) return std::nullopt;
        // A stated but negative padding becomes zero and still counts as stated.
        return std::max(0, raw.value[index]);
    };
    Padding padding;
    // Indices follow PadSide: 0 left, 1 top, 2 bottom, 3 right. For a cell the first two trade
    // places, so \clpadt115 with \clpadft3 sets the left padding to 115 twips.
    padding.left = side(cell ? 1 : 0);
    padding.top = side(cell ? 0 : 1);
    padding.bottom = side(2);
    padding.right = side(3);
    return padding;
}

// Starts a fresh row definition for the current group and discards cell words that no \cellx has
// taken. Groups hold an index into row_defs_, so a definition that the parent group also uses must
// not be overwritten; the group gets a new entry and the parent finds its own again when the group
// closes.
void RtfReader::NewRowDef() {
    pending_cell_ = PendingCell{};
    // A definition that no enclosing group refers to is reused in place.
    int32_t& index = state().row_def;
    // Only the direct parent is checked, and the entry must also be the last one. If parent and
    // child both have 0, the first \trowd in the child appends entry 1; a second one there finds
    // the parent at 0 and entry 1 last, and resets it in place. This keeps the list from growing
    // with every row of a group. The outermost group has no parent to compare with and appends.
    bool shared = stack_.size() < 2 || stack_[stack_.size() - 2].row_def == index ||
                  static_cast<size_t>(index) + 1 != row_defs_.size();
    if (shared) {
        row_defs_.emplace_back();
        index = static_cast<int32_t>(row_defs_.size() - 1);
    } else {
        row_defs_[static_cast<size_t>(index)] = RowDef{};
    }
}

// Calls fn on each border that the last side word selected: none for an ignored border, four for a
// box, otherwise one. The borders are passed by reference and changed in place. Being a template
// defined in this source file, it can be used with new callables only from here.
template <typename Fn>
void RtfReader::ForEachTargetBorder(Fn fn) {
    // The three kinds of target live for different lengths of time: paragraph borders belong to
    // the group, row borders to the current row definition, and cell borders to the pending cell
    // until \cellx takes them.
    ParaProps& p = state().para;
    RowFormat& row = CurrentRowDef().format;
    Borders& cell = pending_cell_.format.borders;
    switch (border_target_) {
        case BorderTarget::kNone:
            break;
        case BorderTarget::kParaTop:
            fn(p.borders.top);
            break;
        case BorderTarget::kParaLeft:
            fn(p.borders.left);
            break;
        case BorderTarget::kParaBottom:
            fn(p.borders.bottom);
            break;
        case BorderTarget::kParaRight:
            fn(p.borders.right);
            break;
        case BorderTarget::kParaBox:
            // The box word has no storage of its own and writes the four sides, so a later word
            // for a single side can still change that side alone.
            fn(p.borders.top);
            fn(p.borders.left);
            fn(p.borders.bottom);
            fn(p.borders.right);
            break;
        case BorderTarget::kCellTop:
            fn(cell.top);
            break;
        case BorderTarget::kCellLeft:
            fn(cell.left);
            break;
        case BorderTarget::kCellBottom:
            fn(cell.bottom);
            break;
        case BorderTarget::kCellRight:
            fn(cell.right);
            break;
        case BorderTarget::kRowTop:
            fn(row.borders.top);
            break;
        case BorderTarget::kRowLeft:
            fn(row.borders.left);
            break;
        case BorderTarget::kRowBottom:
            fn(row.borders.bottom);
            break;
        case BorderTarget::kRowRight:
            fn(row.borders.right);
            break;
        case BorderTarget::kRowInsideH:
            // The lines between cells are kept beside the row's four outer borders and not among
            // them.
            fn(row.inside_horizontal);
            break;
        case BorderTarget::kRowInsideV:
            fn(row.inside_vertical);
            break;
    }
}

// Applies one attribute to the selected borders and leaves the others as they are, so style, width
// and colour may come in any order after the side word.
void RtfReader::ApplyBorder(Kw kw, int32_t value, int32_t param) {
    // Looked up once, so the four sides of a box get the same colour. If the number yields none,
    // the colour word stores an empty value and thereby removes an earlier colour.
    std::optional<Color> color = ColorAt(param);
    ForEachTargetBorder([&](Border& border) {
        switch (kw) {
            case Kw::kBorderStyle:
                border.style = static_cast<BorderStyle>(value);
                break;
            case Kw::kBorderWidth:
                border.width = std::max(0, param);
                break;
            case Kw::kBorderColor:
                border.color = color;
                break;
            case Kw::kBorderShadow:
                // Within these words a shadow can only be switched on; it goes away when the
                // border is reset with its paragraph, cell or row.
                border.shadow = true;
                break;
            default:
                // Stands for the space word, the only one left of the five that OnWord passes on.
                // A further word sent here needs a case of its own, or it would change the
                // spacing.
                border.spacing = std::max(0, param);
                break;
        }
    });
}

}  // namespace qb6::doc::rtf
