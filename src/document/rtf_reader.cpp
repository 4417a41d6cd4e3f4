#include "document/rtf_reader.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/cp1252.h"
#include "document/code_pages.h"
#include "document/document_error.h"
#include "document/field_instruction.h"
#include "document/part_builder.h"
#include "document/queries.h"
#include "document/rtf_keywords.h"
#include "document/rtf_lexer.h"

namespace qb6::doc {
namespace {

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
};

// Limits against crafted input; real documents stay far below them.
constexpr size_t kMaxTabStops = 64;
constexpr size_t kMaxCellsPerRow = 256;
constexpr size_t kMaxStyleWords = 512;
constexpr int kMaxStyleChain = 8;
constexpr int32_t kMaxFontSize = 3276;
constexpr int32_t kMaxUnicodeSkip = 255;
constexpr int kNoColor = -1;

// The page of a document that states no page setup: US Letter with margins of one inch, as
// word processors lay such documents out.
constexpr Twips kRtfPaperWidth = 12240;
constexpr Twips kRtfPaperHeight = 15840;
constexpr Twips kRtfMargin = 1440;

struct CharProps {
    int32_t font = -1;  // font number; -1: the default font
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
    bool operator==(const CharProps&) const = default;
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
    bool in_table = false;
    int32_t nest_level = 0;
};

struct GroupState {
    Dest dest = Dest::kText;
    int32_t uc = 1;
    int32_t code_page = 1252;
    int32_t sink = 0;
    int32_t row_def = 0;
    CharProps chr;
    ParaProps para;
};

struct FontEntry {
    std::string name;
    int32_t charset = 0;
};

struct RecordedWord {
    Kw kw;
    int32_t value;
    bool has_param;
    int32_t param;
};

struct StyleEntry {
    std::vector<RecordedWord> words;
    int32_t based_on = -1;
    std::vector<RecordedWord> flat;  // with the words of the styles it is based on
    bool flattened = false;
};

struct RowDef {
    RowFormat format;
    std::vector<CellFormat> cells;
};

struct PendingCell {
    CellFormat format;
    int32_t shading = 0;
    int32_t background = kNoColor;
    int32_t foreground = kNoColor;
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

struct Sink {
    PartBuilder builder;
    std::string word;  // header, headerl, ... for headers and footers
    int32_t section = 0;
    std::string list_text;
    CharFormat list_format;
    bool finished = false;
    Part part;  // once finished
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

bool IsFormatWord(Kw kw) {
    return kw >= Kw::kBold && kw <= Kw::kBorderSpace && kw != Kw::kPard && kw != Kw::kInTable &&
           kw != Kw::kNestLevel;
}

Color Blend(Color background, Color foreground, int32_t shading) {
    auto mix = [&](uint8_t b, uint8_t f) {
        return static_cast<uint8_t>((b * (10000 - shading) + f * shading) / 10000);
    };
    return {mix(background.red, foreground.red), mix(background.green, foreground.green),
            mix(background.blue, foreground.blue)};
}

// The value type of a user property's \proptype number.
VariableType PropertyType(int32_t number) {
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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAscii(std::string_view text) {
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
    void EndDestination(const GroupState& popped);

    void OnControlWord();
    void OnControlSymbol(char symbol);
    void OnDestination(const KeywordInfo& info, bool ignorable, bool fresh);
    void OnWord(Kw kw, int32_t value, bool has_param, int32_t param);
    void OnText(std::string_view raw);
    void OnByte(uint8_t byte);

    void Emit(std::string_view utf8);
    void EmitCodePoint(char32_t code_point);
    void EmitInline(InlineKind kind);

    const CharFormat& CurrentFormat();
    CharFormat MakeCharFormat(const CharProps& props) const;
    std::optional<Color> ColorAt(int32_t index) const;
    int32_t CodePageOfFont(int32_t font) const;
    ParagraphFormat MakeParagraphFormat();
    int TableLevel() const;
    void EndParagraph();

    void FontTableText(std::string_view raw);
    void CommitFont();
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
    void EmitFieldMarker(OpenField& field, InlineKind kind);

    void PictureText(std::string_view raw);
    void FinishPicture(const GroupState& popped);

    void StartSink(std::string_view word);
    void FinishSink(int32_t index, const GroupState& at_end);
    PageRange RangeOf(std::string_view word) const;

    RtfLexer lexer_;
    std::vector<GroupState> stack_;
    bool fresh_ = false;      // no token yet in the current group
    bool ignorable_ = false;  // \* seen: an unknown destination is skipped
    size_t skip_ = 0;         // bytes or words still to skip after \uN
    char32_t high_surrogate_ = 0;

    int32_t document_code_page_ = 1252;
    int32_t default_font_ = 0;
    std::unordered_map<int32_t, FontEntry> fonts_;
    int32_t font_number_ = 0;
    bool font_pending_ = false;
    std::string font_name_;
    int32_t font_charset_ = 0;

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

    std::vector<Sink> sinks_;
    std::vector<int32_t> header_sinks_;  // in storage order

    std::vector<OpenField> fields_;
    int32_t pairing_ = 0;
    int32_t footnotes_ = 0;

    Picture picture_;
    int nibble_ = -1;

    PageSetup page_;
    int32_t section_ = 0;
    bool section_break_pending_ = false;
    bool section_break_page_ = true;

    std::string info_name_;
    std::string info_value_;
    std::vector<InfoEntry> info_;
    std::string prop_name_;
    std::string prop_value_;
    int32_t prop_type_ = 0;
    std::vector<Variable> variables_;

    std::string buffer_;
};

// ---------------------------------------------------------------------------------------------

Document RtfReader::Read() {
    page_.paper_width = kRtfPaperWidth;
    page_.paper_height = kRtfPaperHeight;
    page_.margin_left = page_.margin_right = page_.margin_top = page_.margin_bottom = kRtfMargin;
    stack_.emplace_back();
    row_defs_.emplace_back();
    sinks_.push_back(Sink{PartBuilder(Part{}), {}, 0, {}, {}, false, {}});

    if (lexer_.Next() != RtfToken::kGroupStart || lexer_.Next() != RtfToken::kControlWord ||
        lexer_.word() != "rtf")
        throw DocumentError("RTF: Der Text beginnt nicht mit {\\rtf");
    PushGroup();
    fresh_ = false;

    bool done = false;
    while (!done) {
        RtfToken token = lexer_.Next();
        switch (token) {
            case RtfToken::kEnd:
                done = true;
                break;
            case RtfToken::kGroupStart:
                skip_ = 0;
                PushGroup();
                break;
            case RtfToken::kGroupEnd:
                skip_ = 0;
                PopGroup();
                done = stack_.size() == 1;
                break;
            case RtfToken::kControlWord:
                OnControlWord();
                break;
            case RtfToken::kControlSymbol:
                OnControlSymbol(lexer_.symbol());
                break;
            case RtfToken::kHexByte:
                fresh_ = ignorable_ = false;
                if (skip_ > 0)
                    --skip_;
                else
                    OnByte(lexer_.byte());
                break;
            case RtfToken::kText:
                fresh_ = ignorable_ = false;
                OnText(lexer_.text());
                break;
            case RtfToken::kTab:
                fresh_ = ignorable_ = false;
                if (skip_ > 0)
                    --skip_;
                else
                    OnWord(Kw::kTab, 0, false, 0);
                break;
        }
    }
    // A truncated text: close what is still open.
    while (!fields_.empty())
        CloseField();
    for (size_t i = 1; i < sinks_.size(); ++i)
        if (!sinks_[i].finished) FinishSink(static_cast<int32_t>(i), state());

    Document document;
    document.page = page_;
    CharProps defaults = plain_defaults_;
    defaults.font = default_font_;
    document.default_format = MakeCharFormat(defaults);
    const GroupState& last = state();
    ParagraphFormat last_format = MakeParagraphFormat();
    document.parts.push_back(sinks_[0].builder.Finish(
        last.para.nest_level > 0 ? last.para.nest_level : (last.para.in_table ? 1 : 0),
        std::move(last_format)));
    for (int32_t index : header_sinks_) {
        Sink& s = sinks_[static_cast<size_t>(index)];
        Part part = std::move(s.part);
        part.kind = s.word.starts_with("header") ? PartKind::kHeader : PartKind::kFooter;
        part.range = RangeOf(s.word);
        part.name = s.word;
        part.section = s.section;
        document.parts.push_back(std::move(part));
    }
    document.variables = std::move(variables_);
    document.info = std::move(info_);
    return document;
}

// ---------------------------------------------------------------------------------------------
// Groups

void RtfReader::PushGroup() {
    if (stack_.size() > static_cast<size_t>(kMaxRtfGroupDepth))
        throw DocumentError("RTF: Gruppen zu tief verschachtelt");
    GroupState copy = state();
    if (copy.dest == Dest::kStyleSheet) {
        copy.dest = Dest::kStyleEntry;
        style_ = StyleEntry{};
        style_number_ = 0;
        style_is_char_ = false;
        style_ignored_ = false;
    }
    stack_.push_back(std::move(copy));
    fresh_ = true;
    ignorable_ = false;
}

void RtfReader::PopGroup() {
    fresh_ = ignorable_ = false;
    if (stack_.size() <= 1) return;  // a closing brace too many
    GroupState popped = std::move(stack_.back());
    stack_.pop_back();
    if (popped.dest == Dest::kFontTable && font_pending_) CommitFont();
    if (popped.dest != state().dest) EndDestination(popped);
    while (!fields_.empty() && fields_.back().depth > stack_.size())
        CloseField();
    if (popped.sink != state().sink) FinishSink(popped.sink, popped);
}

void RtfReader::SkipGroup() {
    lexer_.SkipGroup(static_cast<int>(stack_.size()), kMaxRtfGroupDepth);
    stack_.pop_back();
    fresh_ = ignorable_ = false;
}

void RtfReader::EndDestination(const GroupState& popped) {
    switch (popped.dest) {
        case Dest::kStyleEntry:
            CommitStyle(popped);
            break;
        case Dest::kInfoText:
            // Variables named like an entry of the information group are stored there.
            info_.push_back({info_name_, info_value_});
            AddVariable(info_name_, info_value_, VariableType::kText);
            break;
        case Dest::kStaticVal:
            AddVariable(prop_name_, prop_value_, PropertyType(prop_type_));
            break;
        case Dest::kPict:
            FinishPicture(popped);
            break;
        case Dest::kListText:
            sinks_[static_cast<size_t>(popped.sink)].list_format = MakeCharFormat(popped.chr);
            break;
        case Dest::kDefChp:
            plain_defaults_ = popped.chr;
            format_valid_ = false;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Control words and symbols

void RtfReader::OnControlWord() {
    bool fresh = fresh_;
    bool ignorable = ignorable_;
    fresh_ = ignorable_ = false;
    if (lexer_.word() == "bin") {  // the data must be passed over even when skipping
        std::string_view data = lexer_.TakeBinary(lexer_.has_param() ? lexer_.param() : 0);
        if (state().dest == Dest::kPict) picture_.bytes += data;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    KeywordInfo info = LookupKeyword(lexer_.word());
    if (info.destination) {
        OnDestination(info, ignorable, fresh);
        return;
    }
    if (ignorable) {  // \* before a word this reader does not know: the group is skipped
        SkipGroup();
        return;
    }
    if (info.kw == Kw::kUnknown) return;
    if (state().dest == Dest::kStyleEntry) {
        if (info.kw == Kw::kStyle) {
            style_number_ = lexer_.param();
        } else if (info.kw == Kw::kBasedOn) {
            style_.based_on = lexer_.param();
        } else if (IsFormatWord(info.kw) && style_.words.size() < kMaxStyleWords) {
            style_.words.push_back({info.kw, info.value, lexer_.has_param(), lexer_.param()});
        }
        return;
    }
    OnWord(info.kw, info.value, lexer_.has_param(), lexer_.param());
}

void RtfReader::OnControlSymbol(char symbol) {
    if (symbol == '*') {
        ignorable_ = true;
        return;
    }
    fresh_ = ignorable_ = false;
    if (skip_ > 0) {
        --skip_;
        return;
    }
    switch (symbol) {
        case '\\':
        case '{':
        case '}':
            if (state().dest == Dest::kFontTable || state().dest == Dest::kPict) return;
            Emit(std::string_view(&symbol, 1));
            break;
        case '~':
            EmitCodePoint(0x00A0);
            break;
        case '-':
            EmitCodePoint(0x00AD);
            break;
        case '_':
            EmitCodePoint(0x2011);
            break;
        case '\n':
            OnWord(Kw::kPar, 0, false, 0);
            break;
        default:
            break;
    }
}

void RtfReader::OnDestination(const KeywordInfo& info, bool ignorable, bool fresh) {
    GroupState& s = state();
    int32_t param = lexer_.param();
    switch (info.kw) {
        case Kw::kFontTable:
            s.dest = Dest::kFontTable;
            break;
        case Kw::kColorTable:
            s.dest = Dest::kColorTable;
            colors_.clear();
            color_given_ = false;
            color_value_ = {};
            break;
        case Kw::kStyleSheet:
            s.dest = Dest::kStyleSheet;
            break;
        case Kw::kInfo:
        case Kw::kUserProps:
            s.dest = Dest::kIgnore;
            break;
        case Kw::kInfoText:
            s.dest = Dest::kInfoText;
            info_name_ = lexer_.word();
            info_value_.clear();
            break;
        case Kw::kPropName:
            s.dest = Dest::kPropName;
            prop_name_.clear();
            prop_type_ = 0;
            break;
        case Kw::kStaticVal:
            s.dest = Dest::kStaticVal;
            prop_value_.clear();
            break;
        case Kw::kField:
        case Kw::kFormField:
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            StartField(info.kw == Kw::kFormField);
            break;
        case Kw::kFieldInst:
            if (fields_.empty() || fields_.back().result_started) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kFieldInst;
            break;
        case Kw::kFieldParam:
            if (fields_.empty()) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kFieldParam;
            break;
        case Kw::kFieldResult:
            if (!fields_.empty()) StartFieldResult();
            break;
        case Kw::kPict:
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kPict;
            picture_ = Picture{};
            nibble_ = -1;
            break;
        case Kw::kPassThrough:
            break;
        case Kw::kHeader:
        case Kw::kHeaderLeft:
        case Kw::kHeaderRight:
        case Kw::kHeaderFirst:
        case Kw::kFooter:
        case Kw::kFooterLeft:
        case Kw::kFooterRight:
        case Kw::kFooterFirst:
            if (s.dest != Dest::kText || s.sink != 0) {
                SkipGroup();
                return;
            }
            StartSink(lexer_.word());
            break;
        case Kw::kListText:
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kListText;
            sink().list_text.clear();
            break;
        case Kw::kDefChp:
            s.dest = Dest::kDefChp;
            s.chr = CharProps{};
            break;
        case Kw::kCharStyle:
            if (s.dest == Dest::kStyleEntry) {
                style_number_ = param;
                style_is_char_ = true;
            } else if (s.dest == Dest::kText) {
                ApplyStyle(char_styles_, param);
            }
            break;
        case Kw::kOtherStyle:
            if (s.dest == Dest::kStyleEntry) style_ignored_ = true;
            break;
        case Kw::kSkip:
            if (fresh || ignorable) SkipGroup();
            break;
        default:
            if (ignorable) SkipGroup();
            break;
    }
}

void RtfReader::OnWord(Kw kw, int32_t value, bool has_param, int32_t param) {
    GroupState& s = state();
    CharProps& c = s.chr;
    ParaProps& p = s.para;
    bool on = !has_param || param != 0;
    Twips twips = param;
    switch (kw) {
        // encoding
        case Kw::kAnsi:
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
            format_valid_ = false;
            break;
        case Kw::kFontCharset:
            if (s.dest == Dest::kFontTable) font_charset_ = param;
            break;
        case Kw::kRed:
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
            s.code_page = CodePageOfFont(c.font);
            break;
        case Kw::kBold:
            c.bold = on;
            break;
        case Kw::kItalic:
            c.italic = on;
            break;
        case Kw::kUnderline:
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
                if (font_pending_) CommitFont();
                font_number_ = param;
                font_pending_ = true;
                font_name_.clear();
                font_charset_ = 0;
            } else {
                c.font = param;
                s.code_page = CodePageOfFont(param);
            }
            break;
        case Kw::kFontSize:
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

        // paragraph format
        case Kw::kPard:
            // Word also states default paragraph properties (\defpap), but word processors
            // lay out a paragraph after \pard without them; so does this reader.
            p = ParaProps{};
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
            p.nest_level = std::clamp(param, 0, kMaxTableDepth);
            break;
        case Kw::kTabPosition:
        case Kw::kBarTab:
            if (p.tabs.size() < kMaxTabStops)
                p.tabs.push_back(
                    {twips, kw == Kw::kBarTab ? TabKind::kBar : tab_kind_, tab_leader_});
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
            p.shading = std::clamp(param, 0, 10000);
            break;
        case Kw::kParaBackground:
            p.background = param;
            break;
        case Kw::kParaForeground:
            p.foreground = param;
            break;

        // borders
        case Kw::kBorderTop:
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
            pending_cell_.shading = std::clamp(param, 0, 10000);
            break;
        case Kw::kCellBackground:
            pending_cell_.background = param;
            break;
        case Kw::kCellForeground:
            pending_cell_.foreground = param;
            break;
        case Kw::kCellNoShading:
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
        case Kw::kCellX: {
            PendingCell& cell = pending_cell_;
            cell.format.right_boundary = twips;
            if (cell.background != kNoColor || cell.shading > 0) {
                Color background = ColorAt(cell.background).value_or(Color{255, 255, 255});
                Color foreground = ColorAt(cell.foreground).value_or(Color{});
                cell.format.shading = Blend(background, foreground, cell.shading);
            }
            RowDef& def = CurrentRowDef();
            if (def.cells.size() < kMaxCellsPerRow) def.cells.push_back(cell.format);
            pending_cell_ = PendingCell{};
            break;
        }
        case Kw::kCell:
        case Kw::kNestCell:
            if (s.dest == Dest::kText)
                sink().builder.EndCell(std::max(1, TableLevel()), MakeParagraphFormat());
            break;
        case Kw::kRow:
        case Kw::kNestRow:
            if (s.dest == Dest::kText) {
                const RowDef& def = CurrentRowDef();
                sink().builder.EndRow(std::max(1, TableLevel()), def.format, def.cells);
            }
            break;

        // page and sections
        case Kw::kPaperWidth:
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
            if (section_ == 0 && twips > 0) page_.paper_width = twips;
            break;
        case Kw::kSectPaperHeight:
            if (section_ == 0 && twips > 0) page_.paper_height = twips;
            break;
        case Kw::kSectMarginLeft:
            if (section_ == 0) page_.margin_left = twips;
            break;
        case Kw::kSectMarginRight:
            if (section_ == 0) page_.margin_right = twips;
            break;
        case Kw::kSectMarginTop:
            if (section_ == 0) page_.margin_top = twips;
            break;
        case Kw::kSectMarginBottom:
            if (section_ == 0) page_.margin_bottom = twips;
            break;
        case Kw::kHeaderY:
            if (section_ == 0) page_.header_distance = twips;
            break;
        case Kw::kFooterY:
            if (section_ == 0) page_.footer_distance = twips;
            break;
        case Kw::kLandscape:
            page_.landscape = true;
            break;
        case Kw::kSectLandscape:
            if (section_ == 0) page_.landscape = true;
            break;
        case Kw::kTitlePage:
            if (section_ == 0) page_.title_page = on;
            break;
        case Kw::kFacingPages:
            page_.facing_pages = true;
            break;
        case Kw::kSect:
            if (s.dest == Dest::kText && s.sink == 0) {
                EndParagraph();
                ++section_;
                section_break_pending_ = true;
            }
            break;
        case Kw::kSectDefaults:
        case Kw::kBreakPage:
            section_break_page_ = true;
            break;
        case Kw::kBreakNone:
            section_break_page_ = false;
            break;

        // special characters
        case Kw::kPar:
            if (s.dest == Dest::kText) EndParagraph();
            break;
        case Kw::kLine:
            EmitInline(InlineKind::kLineBreak);
            break;
        case Kw::kTab:
            if (s.dest == Dest::kText)
                EmitInline(InlineKind::kTab);
            else if (s.dest != Dest::kListText)
                Emit("\t");
            break;
        case Kw::kPage:
            EmitInline(InlineKind::kPageBreak);
            break;
        case Kw::kColumn:
            EmitInline(InlineKind::kColumnBreak);
            break;
        case Kw::kChar:
            EmitCodePoint(static_cast<char32_t>(value));
            break;
        case Kw::kFootnoteMark:
            if (s.dest == Dest::kText) Emit(std::to_string(++footnotes_));
            break;
        case Kw::kPageNumberChar:
            EmitInline(InlineKind::kPageNumber);
            break;

        // pictures
        case Kw::kPng:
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
            if (s.dest == Dest::kText) ApplyStyle(para_styles_, param);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Text

void RtfReader::OnText(std::string_view raw) {
    if (skip_ > 0) {
        size_t n = std::min(skip_, raw.size());
        raw.remove_prefix(n);
        skip_ -= n;
        if (raw.empty()) return;
    }
    switch (state().dest) {
        case Dest::kPict:
            PictureText(raw);
            return;
        case Dest::kFontTable:
            FontTableText(raw);
            return;
        case Dest::kColorTable:
            for (char c : raw)
                if (c == ';') CommitColor();
            return;
        case Dest::kIgnore:
        case Dest::kStyleSheet:
        case Dest::kStyleEntry:
        case Dest::kDefChp:
            return;
        default:
            break;
    }
    int32_t code_page = state().code_page;
    if (code_page != kSymbolCodePage && IsAscii(raw)) {
        Emit(raw);
        return;
    }
    buffer_.clear();
    for (char c : raw) {
        auto byte = static_cast<uint8_t>(c);
        AppendUtf8(buffer_, code_page == kSymbolCodePage ? SymbolFontCharacter(byte)
                                                         : DecodeCodePageByte(code_page, byte));
    }
    Emit(buffer_);
}

void RtfReader::OnByte(uint8_t byte) {
    Dest dest = state().dest;
    if (dest == Dest::kPict || dest == Dest::kColorTable) return;
    int32_t code_page = dest == Dest::kFontTable ? document_code_page_ : state().code_page;
    EmitCodePoint(code_page == kSymbolCodePage ? SymbolFontCharacter(byte)
                                               : DecodeCodePageByte(code_page, byte));
}

void RtfReader::EmitCodePoint(char32_t code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        high_surrogate_ = code_point;
        return;
    }
    if (code_point >= 0xDC00 && code_point <= 0xDFFF && high_surrogate_ != 0) {
        code_point = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (code_point - 0xDC00);
    } else if (state().code_page == kSymbolCodePage && code_point >= 0xF000 &&
               code_point <= 0xF0FF) {
        code_point = SymbolFontCharacter(code_point);
    }
    high_surrogate_ = 0;
    std::string encoded;
    AppendUtf8(encoded, code_point);
    Emit(encoded);
}

void RtfReader::Emit(std::string_view utf8) {
    switch (state().dest) {
        case Dest::kText:
            sink().builder.AddText(utf8, CurrentFormat());
            break;
        case Dest::kFontTable:
            font_name_ += utf8;
            break;
        case Dest::kInfoText:
            info_value_ += utf8;
            break;
        case Dest::kPropName:
            prop_name_ += utf8;
            break;
        case Dest::kStaticVal:
            prop_value_ += utf8;
            break;
        case Dest::kFieldInst:
            fields_.back().instruction += utf8;
            break;
        case Dest::kFieldParam:
            fields_.back().parameter += utf8;
            break;
        case Dest::kPageFieldResult:
            fields_.back().page_text += utf8;
            break;
        case Dest::kListText:
            sink().list_text += utf8;
            break;
        default:
            break;
    }
}

void RtfReader::EmitInline(InlineKind kind) {
    if (state().dest != Dest::kText) return;
    Inline item;
    item.kind = kind;
    item.format = CurrentFormat();
    sink().builder.AddInline(std::move(item));
}

// ---------------------------------------------------------------------------------------------
// Formats

const CharFormat& RtfReader::CurrentFormat() {
    const CharProps& props = state().chr;
    if (!format_valid_ || !(props == format_props_)) {
        format_ = MakeCharFormat(props);
        format_props_ = props;
        format_valid_ = true;
    }
    return format_;
}

CharFormat RtfReader::MakeCharFormat(const CharProps& p) const {
    CharFormat f;
    auto font = fonts_.find(p.font < 0 ? default_font_ : p.font);
    if (font != fonts_.end()) f.font = font->second.name;
    f.size_half_points = p.size;
    f.bold = p.bold;
    f.italic = p.italic;
    f.strike = p.strike;
    f.double_strike = p.double_strike;
    f.hidden = p.hidden;
    f.caps = p.caps;
    f.small_caps = p.small_caps;
    f.underline = p.underline;
    f.vertical = p.vertical;
    f.color = ColorAt(p.color);
    f.highlight = p.highlight > 0 ? ColorAt(p.highlight) : ColorAt(p.background);
    return f;
}

std::optional<Color> RtfReader::ColorAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<size_t>(index)];
}

int32_t RtfReader::CodePageOfFont(int32_t font) const {
    auto it = fonts_.find(font < 0 ? default_font_ : font);
    if (it == fonts_.end()) return document_code_page_;
    return CodePageOfCharset(it->second.charset, document_code_page_);
}

int RtfReader::TableLevel() const {
    const ParaProps& p = stack_.back().para;
    return p.nest_level > 0 ? p.nest_level : (p.in_table ? 1 : 0);
}

ParagraphFormat RtfReader::MakeParagraphFormat() {
    const ParaProps& p = state().para;
    ParagraphFormat f;
    f.alignment = p.alignment;
    f.left_indent = p.left;
    f.right_indent = p.right;
    f.first_line_indent = p.first;
    f.space_before = p.before;
    f.space_after = p.after;
    if (p.line > 0 && p.line_multiple) {
        f.line_spacing = {LineSpacingRule::kMultiple, p.line};
    } else if (p.line > 0) {
        f.line_spacing = {LineSpacingRule::kAtLeast, p.line};
    } else if (p.line < 0) {
        f.line_spacing = {LineSpacingRule::kExactly, p.line == INT32_MIN ? INT32_MAX : -p.line};
    }
    f.tabs = p.tabs;
    std::stable_sort(f.tabs.begin(), f.tabs.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    f.borders = p.borders;
    if (p.background != kNoColor || p.shading > 0) {
        Color background = ColorAt(p.background).value_or(Color{255, 255, 255});
        Color foreground = ColorAt(p.foreground).value_or(Color{});
        f.shading = Blend(background, foreground, p.shading);
    }
    f.keep_together = p.keep;
    f.keep_with_next = p.keep_next;
    f.page_break_before = p.page_break_before;
    Sink& s = sink();
    if (!s.list_text.empty()) {
        f.list_text = std::move(s.list_text);
        f.list_format = s.list_format;
        s.list_text.clear();
    }
    if (state().sink == 0 && section_break_pending_) {
        f.page_break_before = f.page_break_before || section_break_page_;
        section_break_pending_ = false;
    }
    return f;
}

void RtfReader::EndParagraph() {
    sink().builder.EndParagraph(TableLevel(), MakeParagraphFormat());
}

// ---------------------------------------------------------------------------------------------
// Font table, colour table, style sheet, variables

void RtfReader::FontTableText(std::string_view raw) {
    for (char c : raw) {
        if (c == ';') {
            CommitFont();
        } else {
            auto byte = static_cast<uint8_t>(c);
            if (byte < 0x80)
                font_name_ += c;
            else
                AppendUtf8(font_name_, DecodeCodePageByte(document_code_page_, byte));
        }
    }
}

void RtfReader::CommitFont() {
    if (!font_pending_) return;
    size_t begin = font_name_.find_first_not_of(' ');
    size_t end = font_name_.find_last_not_of(' ');
    std::string name = begin == std::string::npos ? "" : font_name_.substr(begin, end - begin + 1);
    fonts_[font_number_] = FontEntry{std::move(name), font_charset_};
    font_pending_ = false;
    font_name_.clear();
    format_valid_ = false;
}

void RtfReader::CommitColor() {
    colors_.push_back(color_given_ ? std::optional<Color>(color_value_) : std::nullopt);
    color_given_ = false;
    color_value_ = {};
}

void RtfReader::CommitStyle(const GroupState&) {
    if (style_ignored_) return;
    (style_is_char_ ? char_styles_ : para_styles_)[style_number_] = std::move(style_);
    style_ = StyleEntry{};
}

const std::vector<RecordedWord>& RtfReader::Flatten(std::unordered_map<int32_t, StyleEntry>& styles,
                                                    int32_t number) {
    StyleEntry& entry = styles[number];
    if (entry.flattened) return entry.flat;
    std::vector<const StyleEntry*> chain{&entry};
    for (int32_t base = entry.based_on; base >= 0 && chain.size() < kMaxStyleChain;) {
        auto it = styles.find(base);
        if (it == styles.end() || it->second.based_on == base ||
            std::find(chain.begin(), chain.end(), &it->second) != chain.end())
            break;
        chain.push_back(&it->second);
        base = it->second.based_on;
    }
    std::vector<RecordedWord> flat;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const RecordedWord& word : (*it)->words)
            if (flat.size() < kMaxStyleWords) flat.push_back(word);
    entry.flat = std::move(flat);
    entry.flattened = true;
    return entry.flat;
}

void RtfReader::ApplyStyle(std::unordered_map<int32_t, StyleEntry>& styles, int32_t number) {
    if (styles.find(number) == styles.end()) return;
    for (const RecordedWord& word : Flatten(styles, number))
        OnWord(word.kw, word.value, word.has_param, word.param);
}

void RtfReader::AddVariable(const std::string& name, const std::string& value, VariableType type) {
    for (Variable& existing : variables_) {
        if (AsciiEqualIgnoringCase(existing.name, name)) {
            existing.value = value;
            existing.type = type;
            return;
        }
    }
    variables_.push_back({name, value, VariableKind::kText, type});
}

// ---------------------------------------------------------------------------------------------
// Tables and borders

void RtfReader::NewRowDef() {
    pending_cell_ = PendingCell{};
    // A definition that no enclosing group refers to is reused in place.
    int32_t& index = state().row_def;
    bool shared = stack_.size() < 2 || stack_[stack_.size() - 2].row_def == index ||
                  static_cast<size_t>(index) + 1 != row_defs_.size();
    if (shared) {
        row_defs_.emplace_back();
        index = static_cast<int32_t>(row_defs_.size() - 1);
    } else {
        row_defs_[static_cast<size_t>(index)] = RowDef{};
    }
}

template <typename Fn>
void RtfReader::ForEachTargetBorder(Fn fn) {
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
            fn(row.inside_horizontal);
            break;
        case BorderTarget::kRowInsideV:
            fn(row.inside_vertical);
            break;
    }
}

void RtfReader::ApplyBorder(Kw kw, int32_t value, int32_t param) {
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
            default:
                border.spacing = std::max(0, param);
                break;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Fields

void RtfReader::StartField(bool form) {
    fields_.push_back(OpenField{stack_.size(), form, state().sink, {}, {}, {}, false, {}, 0});
    state().dest = Dest::kIgnore;
}

void RtfReader::StartFieldResult() {
    OpenField& field = fields_.back();
    if (!field.result_started) {
        field.parsed = ParseFieldInstruction(field.instruction);
        field.result_started = true;
        if (field.parsed.kind == FieldKind::kMergeField)
            EmitFieldMarker(field, InlineKind::kFieldStart);
    }
    bool page =
        field.parsed.kind == FieldKind::kPageNumber || field.parsed.kind == FieldKind::kPageCount;
    state().dest = page ? Dest::kPageFieldResult : Dest::kText;
}

void RtfReader::EmitFieldMarker(OpenField& field, InlineKind kind) {
    Inline marker;
    marker.kind = kind;
    marker.format = CurrentFormat();
    if (kind == InlineKind::kFieldStart) {
        field.pairing = ++pairing_;
        marker.field.name = field.parsed.name;
        marker.field.command = field.parsed.command;
        marker.field.parameter = field.parameter;
        marker.field.form_field = field.form;
    }
    marker.field.pairing = field.pairing;
    sinks_[static_cast<size_t>(field.sink)].builder.AddInline(std::move(marker));
}

void RtfReader::CloseField() {
    OpenField field = std::move(fields_.back());
    fields_.pop_back();
    if (sinks_[static_cast<size_t>(field.sink)].finished) return;
    if (!field.result_started) field.parsed = ParseFieldInstruction(field.instruction);
    switch (field.parsed.kind) {
        case FieldKind::kMergeField:
            if (!field.result_started) EmitFieldMarker(field, InlineKind::kFieldStart);
            EmitFieldMarker(field, InlineKind::kFieldEnd);
            break;
        case FieldKind::kPageNumber:
        case FieldKind::kPageCount: {
            Inline item;
            item.kind = field.parsed.kind == FieldKind::kPageNumber ? InlineKind::kPageNumber
                                                                    : InlineKind::kPageCount;
            item.text = std::move(field.page_text);
            item.format = CurrentFormat();
            sinks_[static_cast<size_t>(field.sink)].builder.AddInline(std::move(item));
            break;
        }
        case FieldKind::kOther:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

void RtfReader::PictureText(std::string_view raw) {
    for (char c : raw) {
        int v = HexValue(c);
        if (v < 0) continue;
        if (nibble_ < 0) {
            nibble_ = v;
        } else {
            picture_.bytes += static_cast<char>(nibble_ * 16 + v);
            nibble_ = -1;
        }
    }
}

void RtfReader::FinishPicture(const GroupState& popped) {
    if (state().dest != Dest::kText || picture_.bytes.empty()) return;
    Inline item;
    item.kind = InlineKind::kPicture;
    item.format = MakeCharFormat(popped.chr);
    item.picture = std::make_shared<const Picture>(std::move(picture_));
    picture_ = Picture{};
    sinks_[static_cast<size_t>(state().sink)].builder.AddInline(std::move(item));
}

// ---------------------------------------------------------------------------------------------
// Headers and footers

void RtfReader::StartSink(std::string_view word) {
    sinks_.push_back(Sink{PartBuilder(Part{}), std::string(word), section_, {}, {}, false, {}});
    int32_t index = static_cast<int32_t>(sinks_.size() - 1);
    header_sinks_.push_back(index);
    state().sink = index;
}

void RtfReader::FinishSink(int32_t index, const GroupState& at_end) {
    Sink& s = sinks_[static_cast<size_t>(index)];
    if (s.finished || index == 0) return;
    const ParaProps& p = at_end.para;
    int level = p.nest_level > 0 ? p.nest_level : (p.in_table ? 1 : 0);
    s.part = s.builder.Finish(level, ParagraphFormat{});
    s.finished = true;
}

PageRange RtfReader::RangeOf(std::string_view word) const {
    // header, headerl (left), headerr (right), headerf (first); footer likewise.
    char letter = word.size() > 6 ? word[6] : '\0';
    if (letter == 'f') return page_.title_page ? PageRange::kFirstPage : PageRange::kNone;
    if (letter == 'l') return page_.facing_pages ? PageRange::kEvenPages : PageRange::kNone;
    if (page_.facing_pages) return PageRange::kOddPages;
    return page_.title_page ? PageRange::kNotFirstPage : PageRange::kAllPages;
}

}  // namespace

Document ReadRtf(std::string_view rtf) {
    return RtfReader(rtf).Read();
}

}  // namespace qb6::doc
