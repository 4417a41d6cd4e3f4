#include "document/rtf_merge_fields.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/cp1252.h"
#include "document/code_pages.h"
#include "document/document_error.h"
#include "document/field_instruction.h"
#include "document/part_builder.h"
#include "document/rtf_keywords.h"
#include "document/rtf_lexer.h"
#include "document/rtf_reader.h"
#include "document/rtf_reader_state.h"
#include "document/size_budget.h"

namespace qb6::doc {
namespace {

// Where the text of a group goes, as far as fields are concerned. The reader's other
// destinations (information, properties, field parameters) keep their text to themselves:
// kOther.
enum class Dest : uint8_t {
    kText,
    kOther,
    kDefChp,
    kFontTable,
    kColorTable,
    kPanose,
    kStyleSheet,
    kStyleEntry,
    kFieldInst,
    kPageFieldResult,
    kListText,
    kPict,
};

struct Group {
    Dest dest = Dest::kText;
    int32_t uc = 1;
    int32_t part = 0;  // 0: the body; then headers and footers in the order they began
    bool shape_picture = false;
    int32_t font = -1;         // -1: the default font
    bool windows_1252 = true;  // else the group's text may be in a symbol font
};

struct OpenField {
    size_t depth;  // group depth of the field group
    int32_t part;
    std::string instruction;
    bool result_started = false;
    FieldKind kind = FieldKind::kOther;
};

struct ScannedField {
    std::string name;
    std::string text;
};

struct ScannedPart {
    std::vector<ScannedField> fields;  // in text order
    bool finished = false;
};

// The scan meets what it does not follow: the document is to be read whole.
struct Unsure {};

bool IsFrameWord(Kw kw) {
    return kw >= Kw::kFrameWidth && kw <= Kw::kFrameWrap;
}

// The words the scan acts on: every destination, and the words its OnWord handles (and a style
// entry, frames and fonts). Any other word does what an unknown word does.
bool IsFollowed(const KeywordInfo& info) {
    if (info.destination || IsFrameWord(info.kw)) return true;
    switch (info.kw) {
        case Kw::kMac:
        case Kw::kPc:
        case Kw::kPca:
        case Kw::kAnsiCpg:
        case Kw::kFontCharset:
        case Kw::kDeff:
        case Kw::kPlain:
        case Kw::kFont:
        case Kw::kAssociatedFont:
        case Kw::kStyle:
        case Kw::kUc:
        case Kw::kU:
        case Kw::kPar:
        case Kw::kCell:
        case Kw::kNestCell:
        case Kw::kRow:
        case Kw::kNestRow:
        case Kw::kNestLevel:
        case Kw::kSect:
        case Kw::kLine:
        case Kw::kTab:
        case Kw::kPage:
        case Kw::kColumn:
        case Kw::kFootnoteMark:
        case Kw::kPageNumberChar:
        case Kw::kChar:
        case Kw::kPng:
        case Kw::kJpeg:
        case Kw::kWmf:
        case Kw::kEmf:
        case Kw::kBmp:
        case Kw::kOtherPictureFormat:
            return true;
        default:
            return false;
    }
}

class MergeFieldScan {
  public:
    explicit MergeFieldScan(std::string_view rtf) : lexer_(rtf) {}

    std::optional<MergeFields> Run();

  private:
    Group& state() { return stack_.back(); }

    void PushGroup();
    void PopGroup();
    void SkipGroup();
    void OnControlWord();
    void OnControlSymbol(char symbol);
    void OnDestination(const KeywordInfo& info, bool ignorable, bool fresh);
    void OnWord(Kw kw, int32_t value, int32_t param);
    void OnText(std::string_view raw);
    void OnByte(uint8_t byte);
    void EmitCodePoint(char32_t code_point);
    void Emit(std::string_view utf8);
    void EmitInline(char field_character);
    void EndParagraph();

    void StartPart();
    void FinishPart(int32_t part);
    void StartField();
    void StartFieldResult();
    void PlaceStartMarker(const OpenField& field, std::string name);
    void CloseField();
    void CloseFieldsOfClosedGroups();
    void FinishPicture(const Group& popped);

    void CommitFont();
    bool IsWindows1252Font(int32_t font) const;
    void AddStyleFont(int32_t font);
    // Applying a style may select any font its words name.
    void ApplyStyleFonts();

    bool Recording() const { return recording_part_ >= 0; }
    // The text of the merge field whose markers enclose what the current group adds, if any.
    std::string* RecordedText();
    // Hands out what the scan found; the scan is done with it.
    MergeFields TakeResult();

    RtfLexer lexer_;
    std::vector<Group> stack_;
    bool fresh_ = false;
    bool ignorable_ = false;
    size_t skip_ = 0;
    char32_t high_surrogate_ = 0;

    std::vector<ScannedPart> parts_;
    std::vector<OpenField> fields_;
    int32_t recording_part_ = -1;  // the part of the merge field whose text is being read
    size_t recording_field_ = 0;

    // The picture being read: whether it has data, whether its format is one the reader draws.
    bool picture_bytes_ = false;
    bool picture_known_ = false;
    bool nibble_pending_ = false;
    bool shape_picture_shown_ = false;

    // At least what the reader counts in its size budget. Cells come from cell and row ends,
    // and from closing a table, which each paragraph and row end may open down to the deepest
    // nesting level given.
    size_t cells_ = 0;
    size_t row_ends_ = 0;
    size_t deepest_table_ = 1;
    size_t paragraphs_ = 0;
    size_t inlines_ = 0;
    size_t characters_ = 0;
    size_t pictures_ = 0;

    // Text is Windows-1252 throughout but for fonts of the symbol character set: whatever would
    // select another code page ends the scan.
    std::unordered_map<int32_t, bool> symbol_fonts_;  // font number: of the symbol character set
    int32_t default_font_ = 0;
    int32_t plain_font_ = -1;  // the font of \plain, as \defchp gives it
    bool font_pending_ = false;
    int32_t font_number_ = 0;
    bool font_is_symbol_ = false;
    // The fonts that the style sheet's words name, kept with the count of those that are symbol
    // fonts, so that applying a style costs the same however many fonts the styles name. A
    // negative number names the default font, which is asked when a style is applied.
    std::unordered_set<int32_t> style_fonts_;
    size_t symbol_style_fonts_ = 0;
    bool style_names_default_font_ = false;

    std::string buffer_;
};

std::optional<MergeFields> MergeFieldScan::Run() {
    try {
        stack_.emplace_back();
        parts_.emplace_back();
        ++paragraphs_;
        if (lexer_.Next() != RtfToken::kGroupStart || lexer_.Next() != RtfToken::kControlWord ||
            lexer_.word() != "rtf")
            return std::nullopt;
        PushGroup();
        fresh_ = false;

        bool done = false;
        while (!done && stack_.size() > 1) {
            switch (lexer_.Next()) {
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
                        OnWord(Kw::kTab, 0, 0);
                    break;
            }
        }
        while (!fields_.empty())
            CloseField();
        for (size_t part = 1; part < parts_.size(); ++part)
            FinishPart(static_cast<int32_t>(part));
        ++paragraphs_;  // the body's last paragraph
    } catch (const Unsure&) {
        return std::nullopt;
    } catch (const DocumentError&) {
        return std::nullopt;  // the reader refuses it too, with its own message
    }
    if (cells_ + (paragraphs_ + row_ends_) * deepest_table_ > kMostCells ||
        paragraphs_ > kMostParagraphs || inlines_ > kMostInlines || characters_ > kMostCharacters ||
        pictures_ > kMostPictures)
        return std::nullopt;
    return TakeResult();
}

MergeFields MergeFieldScan::TakeResult() {
    MergeFields fields;
    for (ScannedPart& part : parts_)
        for (ScannedField& field : part.fields)
            fields.texts.try_emplace(FoldedName(field.name), std::move(field.text));
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part)
        for (ScannedField& field : part->fields)
            if (!field.name.empty()) fields.names.push_back(std::move(field.name));
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Groups

void MergeFieldScan::PushGroup() {
    if (stack_.size() > static_cast<size_t>(kMaxRtfGroupDepth)) throw Unsure{};
    Group copy = state();
    if (copy.dest == Dest::kStyleSheet) copy.dest = Dest::kStyleEntry;
    stack_.push_back(copy);
    fresh_ = true;
    ignorable_ = false;
}

void MergeFieldScan::PopGroup() {
    fresh_ = ignorable_ = false;
    if (stack_.size() <= 1) return;
    const Group popped = stack_.back();
    stack_.pop_back();
    if (popped.dest == Dest::kFontTable && font_pending_) CommitFont();
    if (popped.dest != state().dest) {
        if (popped.dest == Dest::kPict) FinishPicture(popped);
        if (popped.dest == Dest::kDefChp) plain_font_ = popped.font;
    }
    CloseFieldsOfClosedGroups();
    if (popped.part != state().part) FinishPart(popped.part);
}

void MergeFieldScan::SkipGroup() {
    lexer_.SkipGroup(static_cast<int>(stack_.size()), kMaxRtfGroupDepth);
    if (stack_.size() > 1) {
        stack_.pop_back();
        CloseFieldsOfClosedGroups();
    }
    fresh_ = ignorable_ = false;
}

// ---------------------------------------------------------------------------------------------
// Control words and symbols

void MergeFieldScan::OnControlWord() {
    const bool fresh = fresh_;
    const bool ignorable = ignorable_;
    fresh_ = ignorable_ = false;
    if (lexer_.word() == "bin") {
        const std::string_view data = lexer_.TakeBinary(lexer_.has_param() ? lexer_.param() : 0);
        if (state().dest == Dest::kPict && !data.empty()) picture_bytes_ = true;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    // Most words only format: they are passed over as the look-up would leave them.
    static const KeywordFilter kFollowed(&IsFollowed);
    if (!kFollowed.MayBeWanted(lexer_.word())) {
        if (ignorable) SkipGroup();
        return;
    }
    const KeywordInfo info = LookupKeyword(lexer_.word());
    if (info.destination) {
        OnDestination(info, ignorable, fresh);
        return;
    }
    if (ignorable) {
        SkipGroup();
        return;
    }
    if (info.kw == Kw::kUnknown) return;
    // A style's words take effect where the style is applied; of them only a frame would
    // change where text goes.
    if (state().dest == Dest::kStyleEntry) {
        if (IsFrameWord(info.kw)) throw Unsure{};
        if (info.kw == Kw::kFont) AddStyleFont(lexer_.param());
        return;
    }
    OnWord(info.kw, info.value, lexer_.param());
}

void MergeFieldScan::OnControlSymbol(char symbol) {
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
            OnWord(Kw::kPar, 0, 0);
            break;
        default:
            break;
    }
}

void MergeFieldScan::OnDestination(const KeywordInfo& info, bool ignorable, bool fresh) {
    Group& s = state();
    switch (info.kw) {
        case Kw::kFontTable:
            s.dest = Dest::kFontTable;
            break;
        case Kw::kPanose:
            if (s.dest != Dest::kFontTable) return SkipGroup();
            s.dest = Dest::kPanose;
            break;
        case Kw::kColorTable:
            s.dest = Dest::kColorTable;
            break;
        case Kw::kStyleSheet:
            s.dest = Dest::kStyleSheet;
            break;
        case Kw::kInfo:
        case Kw::kUserProps:
        case Kw::kInfoText:
        case Kw::kPropName:
        case Kw::kStaticVal:
            s.dest = Dest::kOther;
            break;
        case Kw::kDefChp:
            s.dest = Dest::kDefChp;
            s.font = -1;
            break;
        case Kw::kField:
        case Kw::kFormField:
            if (s.dest != Dest::kText) return SkipGroup();
            if (!fields_.empty()) throw Unsure{};
            StartField();
            break;
        case Kw::kFieldInst:
            if (fields_.empty() || fields_.back().result_started) return SkipGroup();
            s.dest = Dest::kFieldInst;
            break;
        case Kw::kFieldParam:
            if (fields_.empty()) return SkipGroup();
            s.dest = Dest::kOther;
            break;
        case Kw::kFieldResult:
            if (!fields_.empty()) StartFieldResult();
            break;
        case Kw::kPict:
            if (s.dest != Dest::kText) return SkipGroup();
            s.dest = Dest::kPict;
            picture_bytes_ = picture_known_ = nibble_pending_ = false;
            break;
        case Kw::kShape:
            if (s.dest != Dest::kText) return SkipGroup();
            throw Unsure{};
        case Kw::kShapeInstructions:
        case Kw::kShapeProperty:
        case Kw::kShapePropertyName:
        case Kw::kShapePropertyValue:
        case Kw::kShapeText:
            return SkipGroup();  // outside a shape
        case Kw::kShapePicture:
            if (s.dest != Dest::kText) return SkipGroup();
            s.shape_picture = true;
            shape_picture_shown_ = false;
            break;
        case Kw::kNonShapePicture:
            if (s.dest != Dest::kText || shape_picture_shown_) {
                shape_picture_shown_ = false;
                return SkipGroup();
            }
            break;
        case Kw::kHeader:
        case Kw::kHeaderLeft:
        case Kw::kHeaderRight:
        case Kw::kHeaderFirst:
        case Kw::kFooter:
        case Kw::kFooterLeft:
        case Kw::kFooterRight:
        case Kw::kFooterFirst:
            if (s.dest != Dest::kText || s.part != 0) return SkipGroup();
            if (!fields_.empty()) throw Unsure{};
            StartPart();
            break;
        case Kw::kFootnote:
            if (s.dest != Dest::kText || s.part != 0) return SkipGroup();
            throw Unsure{};
        case Kw::kListTable:
        case Kw::kList:
        case Kw::kListLevel:
        case Kw::kLevelText:
        case Kw::kListOverrideTable:
        case Kw::kListOverride:
        case Kw::kListOverrideLevel:
            return SkipGroup();  // no text
        case Kw::kListText:
            if (s.dest != Dest::kText) return SkipGroup();
            s.dest = Dest::kListText;
            break;
        case Kw::kSkip:
            if (fresh || ignorable) SkipGroup();
            break;
        case Kw::kCharStyle:
            if (s.dest == Dest::kText) ApplyStyleFonts();
            break;
        case Kw::kPassThrough:
        case Kw::kShapeResult:  // outside a shape, read as text
        case Kw::kOtherStyle:
            break;
        default:
            if (ignorable) SkipGroup();
            break;
    }
}

void MergeFieldScan::OnWord(Kw kw, int32_t value, int32_t param) {
    Group& s = state();
    switch (kw) {
        case Kw::kMac:
        case Kw::kPc:
        case Kw::kPca:
            throw Unsure{};
        case Kw::kAnsiCpg:
            if (IsSupportedCodePage(param) && param != 1252) throw Unsure{};
            break;
        case Kw::kFontCharset: {
            const int code_page = CodePageOfCharset(param, 1252);
            if (code_page != 1252 && code_page != kSymbolCodePage) throw Unsure{};
            if (s.dest == Dest::kFontTable) font_is_symbol_ = code_page == kSymbolCodePage;
            break;
        }
        case Kw::kDeff:
            default_font_ = param;
            break;
        case Kw::kPlain:
            s.font = plain_font_;
            s.windows_1252 = IsWindows1252Font(s.font);
            break;
        case Kw::kFont:
            if (s.dest == Dest::kFontTable) {
                if (font_pending_) CommitFont();
                font_number_ = param;
                font_pending_ = true;
                font_is_symbol_ = false;
            } else {
                s.font = param;
                s.windows_1252 = IsWindows1252Font(param);
            }
            break;
        case Kw::kAssociatedFont:
            // The reader draws text in an associated font after \loch, \hich or \dbch; one
            // of the symbol character set may change what the text reads.
            if (s.dest != Dest::kFontTable && !IsWindows1252Font(param)) s.windows_1252 = false;
            break;
        case Kw::kStyle:
            if (s.dest == Dest::kText) ApplyStyleFonts();
            break;
        case Kw::kUc:
            s.uc = std::clamp(param, 0, rtf::kMaxUnicodeSkip);
            break;
        case Kw::kU:
            EmitCodePoint(static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF);
            skip_ = static_cast<size_t>(s.uc);
            break;
        case Kw::kPar:
            if (s.dest == Dest::kText) EndParagraph();
            break;
        case Kw::kCell:
        case Kw::kNestCell:
            if (s.dest == Dest::kText) {
                ++cells_;
                EndParagraph();
            }
            break;
        case Kw::kRow:
        case Kw::kNestRow:
            if (s.dest == Dest::kText) {
                ++cells_;
                ++row_ends_;
            }
            break;
        case Kw::kNestLevel:
            deepest_table_ = std::max<size_t>(deepest_table_, std::clamp(param, 0, kMaxTableDepth));
            break;
        case Kw::kSect:
            if (s.dest == Dest::kText && s.part == 0) {
                // Whether a section end adds a paragraph depends on the blocks before it.
                if (Recording()) throw Unsure{};
                ++paragraphs_;
            }
            break;
        case Kw::kLine:
            EmitInline('\n');
            break;
        case Kw::kTab:
            if (s.dest == Dest::kText)
                EmitInline('\t');
            else if (s.dest != Dest::kListText)
                Emit("\t");
            break;
        case Kw::kPage:
        case Kw::kColumn:
        case Kw::kFootnoteMark:
        case Kw::kPageNumberChar:
            EmitInline('\0');
            break;
        case Kw::kChar:
            EmitCodePoint(static_cast<char32_t>(value));
            break;
        case Kw::kPng:
        case Kw::kJpeg:
        case Kw::kWmf:
        case Kw::kEmf:
        case Kw::kBmp:
            picture_known_ = true;
            break;
        case Kw::kOtherPictureFormat:
            picture_known_ = false;
            break;
        default:
            // A positioned paragraph leaves the text flow for a frame after its anchor.
            if (IsFrameWord(kw)) throw Unsure{};
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Text

void MergeFieldScan::OnText(std::string_view raw) {
    if (skip_ > 0) {
        const size_t n = std::min(skip_, raw.size());
        raw.remove_prefix(n);
        skip_ -= n;
        if (raw.empty()) return;
    }
    switch (state().dest) {
        case Dest::kFontTable:
            for (char c : raw)
                if (c == ';') CommitFont();
            return;
        case Dest::kPict:
            for (char c : raw) {
                if (rtf::HexValue(c) < 0) continue;
                if (nibble_pending_) picture_bytes_ = true;
                nibble_pending_ = !nibble_pending_;
            }
            return;
        case Dest::kText:
        case Dest::kFieldInst:
        case Dest::kPageFieldResult:
            break;
        default:
            return;  // no text that a field shows or names
    }
    if (rtf::IsAscii(raw)) {
        Emit(raw);
        return;
    }
    buffer_.clear();
    for (char c : raw)
        AppendUtf8(buffer_, DecodeCodePageByte(1252, static_cast<uint8_t>(c)));
    Emit(buffer_);
}

void MergeFieldScan::OnByte(uint8_t byte) {
    const Dest dest = state().dest;
    if (dest == Dest::kPict || dest == Dest::kColorTable || dest == Dest::kPanose) return;
    EmitCodePoint(DecodeCodePageByte(1252, byte));
}

void MergeFieldScan::EmitCodePoint(char32_t code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        high_surrogate_ = code_point;
        return;
    }
    if (code_point >= 0xDC00 && code_point <= 0xDFFF && high_surrogate_ != 0)
        code_point = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (code_point - 0xDC00);
    high_surrogate_ = 0;
    std::string encoded;
    AppendUtf8(encoded, code_point);
    Emit(encoded);
}

// Text in a symbol font reads otherwise: it ends the scan where it names or fills a field, and
// elsewhere counts as what it may become (up to three bytes of UTF-8 a byte).
void MergeFieldScan::Emit(std::string_view utf8) {
    const bool windows_1252 = state().windows_1252;
    const size_t characters = windows_1252 ? utf8.size() : 3 * utf8.size();
    switch (state().dest) {
        case Dest::kText:
            ++inlines_;
            characters_ += characters;
            if (std::string* text = RecordedText()) {
                if (!windows_1252) throw Unsure{};
                *text += utf8;
            }
            break;
        case Dest::kFieldInst:
            if (!windows_1252) throw Unsure{};
            fields_.back().instruction += utf8;
            break;
        case Dest::kPageFieldResult:
            characters_ += characters;
            break;
        default:
            break;
    }
}

// A tab, a line break ('\t', '\n'), or an inline that adds no character to a field's text.
void MergeFieldScan::EmitInline(char field_character) {
    if (state().dest != Dest::kText) return;
    ++inlines_;
    if (std::string* text = RecordedText(); text && field_character != '\0')
        *text += field_character;
}

void MergeFieldScan::EndParagraph() {
    ++paragraphs_;
    if (std::string* text = RecordedText()) *text += '\n';
}

std::string* MergeFieldScan::RecordedText() {
    if (!Recording()) return nullptr;
    // Text of another part does not lie between the field's markers.
    if (state().part != recording_part_) throw Unsure{};
    return &parts_[static_cast<size_t>(recording_part_)].fields[recording_field_].text;
}

// ---------------------------------------------------------------------------------------------
// Parts and fields

void MergeFieldScan::StartPart() {
    parts_.emplace_back();
    ++paragraphs_;
    state().part = static_cast<int32_t>(parts_.size() - 1);
}

void MergeFieldScan::FinishPart(int32_t part) {
    ScannedPart& scanned = parts_[static_cast<size_t>(part)];
    if (scanned.finished || part == 0) return;
    if (recording_part_ == part) throw Unsure{};
    scanned.finished = true;
    ++paragraphs_;
}

void MergeFieldScan::StartField() {
    fields_.push_back(OpenField{stack_.size(), state().part, {}, false, FieldKind::kOther});
    state().dest = Dest::kOther;
}

void MergeFieldScan::StartFieldResult() {
    OpenField& field = fields_.back();
    if (!field.result_started) {
        FieldInstruction parsed = ParseFieldInstruction(field.instruction);
        field.kind = parsed.kind;
        field.result_started = true;
        if (field.kind == FieldKind::kMergeField) PlaceStartMarker(field, std::move(parsed.name));
    }
    const bool page = field.kind == FieldKind::kPageNumber || field.kind == FieldKind::kPageCount;
    state().dest = page ? Dest::kPageFieldResult : Dest::kText;
}

void MergeFieldScan::PlaceStartMarker(const OpenField& field, std::string name) {
    if (Recording()) throw Unsure{};
    ++inlines_;
    std::vector<ScannedField>& fields = parts_[static_cast<size_t>(field.part)].fields;
    fields.push_back({std::move(name), {}});
    recording_part_ = field.part;
    recording_field_ = fields.size() - 1;
}

// As in the reader: a field ends with its group, read to its end or skipped.
void MergeFieldScan::CloseFieldsOfClosedGroups() {
    while (!fields_.empty() && fields_.back().depth > stack_.size())
        CloseField();
}

void MergeFieldScan::CloseField() {
    OpenField field = std::move(fields_.back());
    fields_.pop_back();
    if (parts_[static_cast<size_t>(field.part)].finished) return;
    if (!field.result_started) {
        FieldInstruction parsed = ParseFieldInstruction(field.instruction);
        field.kind = parsed.kind;
        if (field.kind == FieldKind::kMergeField) PlaceStartMarker(field, std::move(parsed.name));
    }
    switch (field.kind) {
        case FieldKind::kMergeField:
            ++inlines_;
            if (recording_part_ == field.part) recording_part_ = -1;
            break;
        case FieldKind::kPageNumber:
        case FieldKind::kPageCount:
            ++inlines_;
            break;
        case FieldKind::kOther:
            break;
    }
}

void MergeFieldScan::FinishPicture(const Group& popped) {
    if (!picture_bytes_ || state().dest != Dest::kText) return;
    if (popped.shape_picture) {
        if (!picture_known_) return;
        shape_picture_shown_ = true;
    }
    ++inlines_;
    ++pictures_;
    picture_bytes_ = picture_known_ = false;
}

// ---------------------------------------------------------------------------------------------
// Fonts

void MergeFieldScan::CommitFont() {
    if (!font_pending_) return;
    font_pending_ = false;
    bool& symbol = symbol_fonts_[font_number_];
    if (symbol != font_is_symbol_ && style_fonts_.count(font_number_) != 0)
        font_is_symbol_ ? ++symbol_style_fonts_ : --symbol_style_fonts_;
    symbol = font_is_symbol_;
}

bool MergeFieldScan::IsWindows1252Font(int32_t font) const {
    const auto found = symbol_fonts_.find(font < 0 ? default_font_ : font);
    return found == symbol_fonts_.end() || !found->second;
}

void MergeFieldScan::AddStyleFont(int32_t font) {
    if (font < 0) {
        style_names_default_font_ = true;
    } else if (style_fonts_.insert(font).second && !IsWindows1252Font(font)) {
        ++symbol_style_fonts_;
    }
}

void MergeFieldScan::ApplyStyleFonts() {
    if (symbol_style_fonts_ > 0 || (style_names_default_font_ && !IsWindows1252Font(-1)))
        state().windows_1252 = false;
}

}  // namespace

std::optional<MergeFields> ScanRtfMergeFields(std::string_view rtf) {
    return MergeFieldScan(rtf).Run();
}

}  // namespace qb6::doc
