#pragma once
// The RTF reader's state machine: group states, tables of fonts, colours and styles, and the
// assembly of parts. Shared by rtf_reader.cpp (groups, destinations, text) and rtf_words.cpp
// (the formatting control words), and by the merge-field scan (rtf_merge_fields.cpp), which
// follows the same rules; not for use elsewhere.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/code_pages.h"
#include "document/field_instruction.h"
#include "document/list_numbering.h"
#include "document/model.h"
#include "document/part_builder.h"
#include "document/rtf_keywords.h"
#include "document/rtf_lexer.h"
#include "document/size_budget.h"

namespace qb6::doc::rtf {

// Where the text of a group goes.
enum class Dest : uint8_t {
    kText,  // the document part of the group
    kIgnore,
    kFontTable,
    kColorTable,
    kStyleSheet,
    kStyleEntry,
    kInfoText,
    kPropName,
    kStaticVal,
    kFieldInst,
    kFieldParam,
    kPageFieldResult,
    kListText,
    kPict,
    kDefChp,
    kPanose,
    kShapeInstructions,  // a shape's position words and properties; no text
    kShapePropertyName,
    kShapePropertyValue,
    kListTable,          // list definitions; no text
    kListLevel,          // one level of a list definition
    kLevelText,          // a level's label with its placeholders
    kListOverrideTable,  // the list numbers (\ls) paragraphs refer to; no text
};

// Limits against crafted input; real documents stay far below them.
constexpr size_t kMaxTabStops = 64;
constexpr size_t kMaxCellsPerRow = 256;
constexpr size_t kMaxStyleWords = 512;
constexpr int kMaxStyleChain = 8;
constexpr int32_t kMaxFontSize = 3276;
constexpr int32_t kMaxUnicodeSkip = 255;
constexpr int kNoColor = -1;
constexpr size_t kMaxFootnoteMark = 16;        // bytes of a footnote's own mark
constexpr size_t kPanoseDigits = 20;           // ten bytes in hexadecimal
constexpr size_t kMaxShapePropertyText = 256;  // bytes of a shape property's name or value
constexpr size_t kMaxLists = 1024;             // list definitions and list overrides each
constexpr size_t kMaxLevelText = 64;           // code points of a level's label

// The page of a document that states no page setup: US Letter with margins of one inch, as
// word processors lay such documents out.
constexpr Twips kRtfPaperWidth = 12240;
constexpr Twips kRtfPaperHeight = 15840;
constexpr Twips kRtfMargin = 1440;

// The characters that the next \f or \af names the font of: Word names one font for the low
// and the high half of the single-byte characters (\loch, \hich), one for double-byte ones
// (\dbch) and one for right-to-left text (\rtlch).
enum class CharClass : uint8_t { kUnstated, kLowAnsi, kHighAnsi, kDoubleByte };

struct CharProps {
    int32_t font = -1;  // font number; -1: the default font
    CharClass char_class = CharClass::kUnstated;
    int32_t size = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool double_strike = false;
    bool hidden = false;
    bool caps = false;
    bool small_caps = false;
    Underline underline = Underline::kNone;
    VerticalPosition vertical = VerticalPosition::kBaseline;
    int32_t color = kNoColor;
    int32_t highlight = 0;
    int32_t background = kNoColor;
    Twips letter_spacing = 0;
    bool operator==(const CharProps&) const = default;
};

// A positioned paragraph (a frame): neighbouring paragraphs with the same properties share one.
struct FrameProps {
    bool framed = false;  // a size or a position was given
    Twips width = 0;
    Twips height = 0;  // > 0: at least, < 0: exactly, 0: as high as the text
    Twips x = 0;
    Twips y = 0;
    FloatAlignment align_x = FloatAlignment::kOffset;
    FloatAlignment align_y = FloatAlignment::kOffset;
    FloatReference horizontal = FloatReference::kColumn;
    FloatReference vertical = FloatReference::kMargin;
    Twips distance_x = 0;
    Twips distance_y = 0;
    FloatWrap wrap = FloatWrap::kAround;
    bool operator==(const FrameProps&) const = default;
};

struct ParaProps {
    Alignment alignment = Alignment::kLeft;
    Twips left = 0;
    Twips right = 0;
    Twips first = 0;
    Twips before = 0;
    Twips after = 0;
    int32_t line = 0;
    bool line_multiple = false;
    std::vector<TabStop> tabs;
    Borders borders;
    int32_t shading = 0;  // hundredths of a percent of the foreground over the background
    int32_t background = kNoColor;
    int32_t foreground = kNoColor;
    bool keep = false;
    bool keep_next = false;
    bool page_break_before = false;
    bool widow_control = false;
    bool hyphenate = true;
    bool contextual_spacing = false;
    bool before_auto = false;
    bool after_auto = false;
    int32_t style = 0;
    bool in_table = false;
    int32_t nest_level = 0;
    int32_t list = 0;  // \ls: the list override number; 0: not a list item
    int32_t list_level = 0;
    FrameProps frame;
};

struct GroupState {
    Dest dest = Dest::kText;
    int32_t uc = 1;
    int32_t code_page = 1252;
    int32_t sink = 0;
    int32_t row_def = 0;
    CharProps chr;
    ParaProps para;
    PartBuilder::Position start;  // where the group's text began in its sink
    bool shape_picture = false;   // within \shppict: only pictures of a known format count
};

struct FontEntry {
    std::string name;
    int32_t charset = 0;
    FontFamily family = FontFamily::kUnknown;
};

// The font table's description of one font besides its name.
struct FontTraits {
    FontFamily family = FontFamily::kUnknown;  // \froman, \fswiss, ...
    int32_t pitch = 0;                         // \fprq: 1 fixed, 2 variable
    std::string panose;                        // the ten PANOSE bytes in hexadecimal
};

struct RecordedWord {
    Kw kw;
    int32_t value;
    bool has_param;
    int32_t param;
};

// A level of a list definition, with the character format words of its label.
struct RtfListLevel {
    ListLevel level;
    std::vector<RecordedWord> label_words;
};

struct RtfList {
    int32_t id = 0;
    std::vector<RtfListLevel> levels;  // at most kListLevels
};

// A list number (\ls) as paragraphs use it: a list definition, with start values of its own.
struct RtfListOverride {
    int32_t list_id = 0;
    int32_t number = 0;
    std::array<std::optional<int32_t>, kListLevels> start_at{};
    size_t levels_read = 0;  // \lfolevel groups read so far
    ListCounter counter;
};

struct StyleEntry {
    std::vector<RecordedWord> words;
    int32_t based_on = -1;
    std::vector<RecordedWord> flat;  // with the words of the styles it is based on
    bool flattened = false;
};

// Paddings as the control words give them, each with its unit (3: twips; others: not used),
// in the order left, top, bottom, right of the words.
struct RawPadding {
    static constexpr int32_t kNoUnit = -1;  // no unit word read
    std::array<int32_t, 4> value{};
    std::array<bool, 4> given{};
    std::array<int32_t, 4> unit{kNoUnit, kNoUnit, kNoUnit, kNoUnit};
};

struct RowDef {
    RowFormat format;
    RawPadding padding;
    std::vector<CellFormat> cells;
};

struct PendingCell {
    CellFormat format;
    int32_t shading = 0;
    int32_t background = kNoColor;
    int32_t foreground = kNoColor;
    RawPadding padding;
    int32_t width = 0;
    int32_t width_unit = 0;
};

// A section's own page setup over the document's; \sectd drops it.
struct SectionProps {
    std::optional<Twips> paper_width;
    std::optional<Twips> paper_height;
    std::optional<Twips> margin_left;
    std::optional<Twips> margin_right;
    std::optional<Twips> margin_top;
    std::optional<Twips> margin_bottom;
    std::optional<Twips> header_distance;
    std::optional<Twips> footer_distance;
    bool landscape = false;
    bool title_page = false;
    SectionStart start = SectionStart::kNewPage;
    bool restart_page_numbers = false;
    int32_t first_page_number = 1;
};

struct OpenField {
    size_t depth;  // group depth of the field group
    bool form;
    int32_t sink;
    std::string instruction;
    std::string parameter;
    std::string page_text;
    bool result_started = false;
    FieldInstruction parsed;
    int32_t pairing = 0;
};

// A shape being read: its position words and the properties that matter for drawing it.
struct OpenShape {
    size_t depth = 0;  // groups open with the \shp group
    int32_t sink = 0;  // the part it is anchored in
    int32_t text_sink = -1;
    Twips left = 0, top = 0, right = 0, bottom = 0;
    int32_t z_order = 0;
    std::optional<FloatReference> horizontal;  // from \shpbx..., \shpby...
    std::optional<FloatReference> vertical;
    std::unordered_map<std::string, int32_t> numbers;  // numeric properties by name
    std::shared_ptr<const Picture> picture;
    Blocks text;
    std::optional<int32_t> wrap;
    bool behind = false;
};

struct Sink {
    PartBuilder builder;
    std::string word;  // header, headerl, ... for headers and footers; footnote
    int32_t section = 0;
    std::string list_text;
    CharFormat list_format;
    bool finished = false;
    Part part;         // once finished
    Inline reference;  // a footnote's mark in the body, its note set once finished
    // Positioned paragraphs read since the last paragraph outside a frame.
    Blocks frame_text;
    FrameProps frame;
};

enum class BorderTarget : uint8_t {
    kNone,
    kParaTop,
    kParaLeft,
    kParaBottom,
    kParaRight,
    kParaBox,
    kCellTop,
    kCellLeft,
    kCellBottom,
    kCellRight,
    kRowTop,
    kRowLeft,
    kRowBottom,
    kRowRight,
    kRowInsideH,
    kRowInsideV,
};

inline bool IsFormatWord(Kw kw) {
    return kw >= Kw::kBold && kw <= Kw::kBorderSpace && kw != Kw::kPard && kw != Kw::kInTable &&
           kw != Kw::kNestLevel;
}

inline bool IsListDestination(Dest dest) {
    return dest == Dest::kListTable || dest == Dest::kListLevel || dest == Dest::kLevelText ||
           dest == Dest::kListOverrideTable;
}

inline bool IsListKeyword(Kw kw) {
    return kw == Kw::kList || kw == Kw::kListLevel || kw == Kw::kLevelText ||
           kw == Kw::kListOverride || kw == Kw::kListOverrideLevel;
}

// The words read inside the list tables: the lists' own, and the Unicode characters of a
// level's text.
inline bool IsListTableWord(Kw kw) {
    return kw == Kw::kListNumber || kw == Kw::kListLevelNumber || kw == Kw::kListId ||
           kw == Kw::kLevelFormat || kw == Kw::kLevelFollow || kw == Kw::kLevelStartAt ||
           kw == Kw::kLevelNoRestart || kw == Kw::kLevelLegal || kw == Kw::kU || kw == Kw::kUc;
}

inline Color Blend(Color background, Color foreground, int32_t shading) {
    auto mix = [&](uint8_t b, uint8_t f) {
        return static_cast<uint8_t>((b * (10000 - shading) + f * shading) / 10000);
    };
    return {mix(background.red, foreground.red), mix(background.green, foreground.green),
            mix(background.blue, foreground.blue)};
}

// The value type of a user property's \proptype number.
inline VariableType PropertyType(int32_t number) {
    switch (number) {
        case 3:
            return VariableType::kInteger;
        case 11:
            return VariableType::kYesNo;
        case 30:
            return VariableType::kText;
        case 64:
            return VariableType::kDate;
        default:
            return VariableType::kUntyped;
    }
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

class RtfReader {
  public:
    explicit RtfReader(std::string_view rtf) : lexer_(rtf) {}

    Document Read();

  private:
    GroupState& state() { return stack_.back(); }
    Sink& sink() { return sinks_[static_cast<size_t>(state().sink)]; }

    void PushGroup();
    void PopGroup();
    void SkipGroup();
    void ReleaseRowDef(const GroupState& popped);
    void EndDestination(const GroupState& popped);

    void OnControlWord();
    void OnControlSymbol(char symbol);
    void OnDestination(const KeywordInfo& info, bool ignorable, bool fresh);
    void OnWord(Kw kw, int32_t value, bool has_param, int32_t param);
    void OnText(std::string_view raw);
    void OnByte(uint8_t byte);

    // The character a byte of text completes in `code_page` (none: a lead byte).
    std::optional<char32_t> DecodeTextByte(int32_t code_page, uint8_t byte);
    int32_t FontTableCodePage() const;
    void Emit(std::string_view utf8);
    void EmitCodePoint(char32_t code_point);
    void EmitInline(InlineKind kind);

    const CharFormat& CurrentFormat();
    CharFormat MakeCharFormat(const CharProps& props) const;
    std::optional<Color> ColorAt(int32_t index) const;
    int32_t CodePageOfFont(int32_t font) const;
    // The format of a paragraph that ends in `group`; `ends_cell` for the last one of a cell.
    ParagraphFormat MakeParagraphFormat(const GroupState& group, bool ends_cell = false);
    static int TableLevel(const ParaProps& para);
    void EndParagraph();
    void EndSection();
    PageSetup SectionPage(const SectionProps& section) const;

    void FontTableText(std::string_view raw);
    void CommitFont();
    static FontFamily FamilyOf(const FontTraits& traits);
    void CommitColor();
    void CommitStyle(const GroupState& popped);
    void ApplyStyle(std::unordered_map<int32_t, StyleEntry>& styles, int32_t number);
    const std::vector<RecordedWord>& Flatten(std::unordered_map<int32_t, StyleEntry>& styles,
                                             int32_t number);
    void AddVariable(const std::string& name, const std::string& value, VariableType type);

    RowDef& CurrentRowDef() { return row_defs_[static_cast<size_t>(state().row_def)]; }
    void NewRowDef();
    void ApplyBorder(Kw kw, int32_t value, int32_t param);
    template <typename Fn>
    void ForEachTargetBorder(Fn fn);

    void StartField(bool form);
    void StartFieldResult();
    void CloseField();
    void CloseFieldsOfClosedGroups();
    void EmitFieldMarker(OpenField& field, InlineKind kind);

    void PictureText(std::string_view raw);
    void FinishPicture(const GroupState& popped);

    void StartShape();
    void StartShapeText();
    void ApplyShapeProperty();
    void FinishShape();
    bool ShapeUnderstood() const;
    void FlushFrame(Sink& target);

    // List tables (rtf_lists.cpp). False when the destination is not read here: skipped.
    bool OpenListDestination(Kw kw);
    void OnListWord(Kw kw, int32_t param);
    bool RecordLevelWord(const KeywordInfo& info);  // false: not a character format word
    void AppendLevelText(std::string_view utf8);
    void FinishLevelText();
    // The label of a paragraph that ends in `group` from the list tables; false when the
    // paragraph is no item of a defined list.
    bool ListLabel(const GroupState& group, ParagraphFormat& format);
    CharProps LabelProps(const CharProps& mark, const std::vector<RecordedWord>& words);

    void StartSink(std::string_view word);
    void StartFootnote();
    void FinishSink(int32_t index, const GroupState& at_end);
    static PageRange RangeOf(std::string_view word, const PageSetup& page);
    static Padding ResolvePadding(const RawPadding& raw, bool cell);

    RtfLexer lexer_;
    std::vector<GroupState> stack_;
    bool fresh_ = false;      // no token yet in the current group
    bool ignorable_ = false;  // \* seen: an unknown destination is skipped
    size_t skip_ = 0;         // bytes or words still to skip after \uN
    char32_t high_surrogate_ = 0;
    CodePageDecoder text_decoder_;

    int32_t document_code_page_ = 1252;
    int32_t default_font_ = 0;
    std::unordered_map<int32_t, FontEntry> fonts_;
    int32_t font_number_ = 0;
    bool font_pending_ = false;
    std::string font_name_;
    int32_t font_charset_ = 0;
    FontTraits font_traits_;

    std::vector<std::optional<Color>> colors_;
    Color color_value_;
    bool color_given_ = false;

    std::unordered_map<int32_t, StyleEntry> para_styles_;
    std::unordered_map<int32_t, StyleEntry> char_styles_;
    StyleEntry style_;
    int32_t style_number_ = 0;
    bool style_is_char_ = false;
    bool style_ignored_ = false;

    CharProps plain_defaults_;
    CharProps format_props_;
    CharFormat format_;
    bool format_valid_ = false;

    std::vector<RowDef> row_defs_;
    PendingCell pending_cell_;
    BorderTarget border_target_ = BorderTarget::kNone;
    TabKind tab_kind_ = TabKind::kLeft;
    TabLeader tab_leader_ = TabLeader::kNone;

    SizeBudget budget_;  // shared by the builders of all sinks
    std::vector<Sink> sinks_;
    std::vector<int32_t> header_sinks_;  // in storage order

    std::vector<OpenField> fields_;
    int32_t pairing_ = 0;

    // The text group that closed last, when nothing followed it: a footnote's mark.
    struct ClosedGroup {
        int32_t sink = -1;
        PartBuilder::Position start;
        PartBuilder::Position end;
    } closed_group_;

    Picture picture_;
    int nibble_ = -1;

    std::vector<RtfList> lists_;
    std::vector<RtfListOverride> list_overrides_;
    std::u32string level_text_;

    std::optional<OpenShape> shape_;
    std::string shape_property_name_;
    std::string shape_property_value_;
    bool shape_picture_shown_ = false;  // the last \shppict gave a picture: skip \nonshppict

    PageSetup page_;  // the document's page setup
    SectionProps section_props_;
    std::vector<SectionProps> sections_;  // ended sections
    int32_t section_ = 0;
    Twips default_tab_ = 720;
    bool auto_hyphenation_ = false;
    bool widow_control_default_ = false;
    bool html_auto_spacing_ = false;
    bool body_started_ = false;           // a body paragraph has ended
    std::optional<GroupState> body_end_;  // the state when the document's group closed

    std::string info_name_;
    std::string info_value_;
    std::vector<InfoEntry> info_;
    std::string prop_name_;
    std::string prop_value_;
    int32_t prop_type_ = 0;
    std::vector<Variable> variables_;
    std::unordered_map<std::string, size_t> variable_places_;  // by AsciiFoldedName

    std::string buffer_;
};

}  // namespace qb6::doc::rtf
