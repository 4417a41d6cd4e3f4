/*
 * Builds a Document from RTF text in one pass: the loop in Read takes tokens from the lexer and
 * hands each to a handler. A stack of group states carries formats, destination and sink; an
 * opening brace copies the top state and a closing brace drops the copy, so a group's changes end
 * with it. The destination in the top state decides where decoded text goes, be it a part's
 * builder, an open field, a table entry or nowhere. The body is sink 0, while headers, footers,
 * footnotes and shape text are built in sinks of their own and joined to the document later. Font,
 * colour and style entries are stored as they are read and looked up when text or a paragraph is
 * emitted, so their order in the text matters.
 */
#include "document/rtf_reader.h"

#include <algorithm>

#include "base/cp1252.h"
#include "document/bitmap_header.h"
#include "document/code_pages.h"
#include "document/document_error.h"
#include "document/queries.h"
#include "document/rtf_reader_state.h"

namespace qb6::doc {
namespace rtf {

// Meant to run once per reader: it adds to members without clearing them first and moves the
// variables and the info entries out at the end.
Document RtfReader::Read() {
    page_.paper_width = kRtfPaperWidth;
    page_.paper_height = kRtfPaperHeight;
    page_.margin_left = page_.margin_right = page_.margin_top = page_.margin_bottom = kRtfMargin;
    // This bottom entry belongs to no group. It gives state() something to return after the
    // outermost group has closed, and a stack size of 1 is how the loop sees the end of the
    // document.
    stack_.emplace_back();
    row_defs_.emplace_back();
    sinks_.push_back(Sink{PartBuilder(Part{}, budget_), {}, 0, {}, {}, false, {}, {}, {}, {}});

    if (lexer_.Next() != RtfToken::kGroupStart || lexer_.Next() != RtfToken::kControlWord ||
        lexer_.word() != "rtf")
        throw DocumentError("RTF: Der Text beginnt nicht mit {\\rtf");
    // The check above has already consumed the opening brace and \rtf, so the group is opened by
    // hand here, and the next word is no longer the first one in it.
    PushGroup();
    fresh_ = false;

    // The document ends with its outermost group, also when a skipped destination closes it.
    bool done = false;
    while (!done && stack_.size() > 1) {
        RtfToken token = lexer_.Next();
        // A two-byte character is its lead and trail byte in a row: anything between them
        // leaves the lead byte without its trail.
        if (token != RtfToken::kHexByte && token != RtfToken::kText) text_decoder_.Reset();
        switch (token) {
            case RtfToken::kEnd:
                done = true;
                break;
            case RtfToken::kGroupStart:
                // Characters still to be passed over do not reach across a brace, so a count left
                // over inside one group cannot swallow text of the next.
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
                // Each hex byte counts as one passed-over character: with skip_ at 2, \'81\'40 is
                // dropped whole and the count is back at 0.
                if (skip_ > 0)
                    --skip_;
                else
                    OnByte(lexer_.byte());
                break;
            case RtfToken::kText:
                fresh_ = ignorable_ = false;
                // skip_ is not tested here because a text token holds many characters and may be
                // passed over in part; OnText does the counting.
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
    // This follows the closing of the fields, since CloseField drops the markers of a finished
    // sink, and precedes the body's Finish, since FinishSink adds a footnote's reference to the
    // body.
    for (size_t i = 1; i < sinks_.size(); ++i)
        if (!sinks_[i].finished) FinishSink(static_cast<int32_t>(i), state());

    // The last paragraph, when no \par ends it, takes the formats in effect at the end.
    if (!body_end_)
        body_end_ = *std::find_if(stack_.rbegin(), stack_.rend(),
                                  [](const GroupState& group) { return group.sink == 0; });
    Document document;
    // The font is filled in from default_font_ whatever font plain_defaults_ holds.
    CharProps defaults = plain_defaults_;
    defaults.font = default_font_;
    document.default_format = MakeCharFormat(defaults);
    document.default_tab = default_tab_;
    document.auto_hyphenation = auto_hyphenation_;
    // Frame text still waiting has no later paragraph to be anchored to, so it goes in before the
    // last paragraph is finished.
    FlushFrame(sinks_[0]);
    ParagraphFormat last_format = MakeParagraphFormat(*body_end_);
    document.parts.push_back(sinks_[0].builder.Finish(
        TableLevel(body_end_->para), std::move(last_format), MakeCharFormat(body_end_->chr)));

    // The last section has no \sect to end it and is added here. The list is therefore not empty,
    // which the front() below relies on: a text with one \sect gives two sections, 0 and 1.
    sections_.push_back(section_props_);
    for (const SectionProps& props : sections_)
        document.sections.push_back(
            {SectionPage(props), props.start, props.restart_page_numbers, props.first_page_number});
    document.page = document.sections.front().page;
    // Headers and footers are placed only now because their page range depends on settings such as
    // the title page, which may stand after the header in the text.
    for (int32_t index : header_sinks_) {
        Sink& s = sinks_[static_cast<size_t>(index)];
        Part part = std::move(s.part);
        part.kind = s.word.starts_with("header") ? PartKind::kHeader : PartKind::kFooter;
        part.section = std::min(s.section, static_cast<int32_t>(document.sections.size() - 1));
        part.range = RangeOf(s.word, document.sections[static_cast<size_t>(part.section)].page);
        part.name = s.word;
        document.parts.push_back(std::move(part));
    }
    document.variables = std::move(variables_);
    document.info = std::move(info_);
    return document;
}

// ---------------------------------------------------------------------------------------------
// Groups

void RtfReader::PushGroup() {
    // The bottom entry counts in stack_.size(), so exactly kMaxRtfGroupDepth groups can be open at
    // once.
    if (stack_.size() > static_cast<size_t>(kMaxRtfGroupDepth))
        throw DocumentError("RTF: Gruppen zu tief verschachtelt");
    GroupState copy = state();
    // Each group directly inside the style sheet is one style and starts from a clean entry.
    // Groups nested deeper inherit kStyleEntry, not kStyleSheet, so they add to the same style. An
    // entry that gives no number keeps 0.
    if (copy.dest == Dest::kStyleSheet) {
        copy.dest = Dest::kStyleEntry;
        style_ = StyleEntry{};
        style_number_ = 0;
        style_is_char_ = false;
        style_ignored_ = false;
    }
    // Where the group's text begins in its builder. PopGroup passes it on in closed_group_, from
    // which StartFootnote can take the group's text back as a mark.
    copy.start = sinks_[static_cast<size_t>(copy.sink)].builder.Here();
    stack_.push_back(std::move(copy));
    // Stays set until the next token other than \*, so that OnDestination can tell a word at the
    // start of a group from one in the middle.
    fresh_ = true;
    ignorable_ = false;
}

// The order of the steps matters. After the pop, state() is the parent and popped holds the
// formats at the group's end. Fields close before the sink is finished, as a finished sink takes
// no more markers; the sink is finished before the shape, as FinishSink hands the text over to
// shape_.
void RtfReader::PopGroup() {
    fresh_ = ignorable_ = false;
    if (stack_.size() <= 1) return;  // a closing brace too many
    GroupState popped = std::move(stack_.back());
    stack_.pop_back();
    // The last font may lack its semicolon, as in {\f0 Arial}; the end of the group then stores
    // it.
    if (popped.dest == Dest::kFontTable && font_pending_) CommitFont();
    ReleaseRowDef(popped);
    // A destination ends where the parent has a different one. A plain group inside a picture,
    // say, has the same destination as its parent and must not finish the picture early.
    if (popped.dest != state().dest) EndDestination(popped);
    CloseFieldsOfClosedGroups();
    if (popped.sink != state().sink) FinishSink(popped.sink, popped);
    if (shape_ && stack_.size() < shape_->depth) FinishShape();
    // The outermost group has just closed. Its last formats are kept for the body's final
    // paragraph, because the bottom entry left on the stack knows nothing of them.
    if (stack_.size() == 1) body_end_ = popped;
    if (popped.dest == Dest::kText && state().dest == Dest::kText && popped.sink == state().sink)
        closed_group_ = {popped.sink, popped.start, sink().builder.Here()};
}

// Passes over the rest of the current group and drops its state. EndDestination and FinishSink are
// not called, so nothing the group began is stored by them. The caller's references into the stack
// are dead afterwards.
void RtfReader::SkipGroup() {
    // The lexer gets the current depth along with the limit, so that groups inside skipped text
    // are counted on top of those already open.
    lexer_.SkipGroup(static_cast<int>(stack_.size()), kMaxRtfGroupDepth);
    if (stack_.size() > 1) {
        GroupState popped = std::move(stack_.back());
        stack_.pop_back();
        ReleaseRowDef(popped);
        CloseFieldsOfClosedGroups();
    }
    fresh_ = ignorable_ = false;
}

// A row definition made in a closed group is referred to by no other group: dropping it keeps
// the definitions no more than the open groups.
void RtfReader::ReleaseRowDef(const GroupState& popped) {
    // Definitions are named by index, so only the last one may go: removing one further down would
    // shift the indexes that open groups hold.
    if (popped.row_def != state().row_def &&
        static_cast<size_t>(popped.row_def) + 1 == row_defs_.size())
        row_defs_.pop_back();
}

// Runs after the pop: state() is already the surrounding group, which FinishPicture needs to know
// where the picture belongs, while popped has the formats the group ended with.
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
        // The label's format is the one in effect when the \listtext group ends, so formats set
        // inside it count.
        case Dest::kListText:
            sinks_[static_cast<size_t>(popped.sink)].list_format = MakeCharFormat(popped.chr);
            break;
        case Dest::kLevelText:
            FinishLevelText();
            break;
        case Dest::kDefChp:
            plain_defaults_ = popped.chr;
            format_valid_ = false;
            break;
        case Dest::kShapePropertyValue:
            ApplyShapeProperty();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Control words and symbols

void RtfReader::OnControlWord() {
    // Both flags describe the token before this word. They are copied and cleared first, so that
    // no early return leaves them set for the next word.
    bool fresh = fresh_;
    bool ignorable = ignorable_;
    fresh_ = ignorable_ = false;
    if (lexer_.word() == "bin") {  // the data must be passed over even when skipping
        // Without a number \bin has no data and 0 bytes are taken. The data is kept inside a
        // picture and dropped everywhere else.
        std::string_view data = lexer_.TakeBinary(lexer_.has_param() ? lexer_.param() : 0);
        if (state().dest == Dest::kPict) picture_.bytes += data;
        return;
    }
    // A control word counts as one passed-over character and is not carried out.
    if (skip_ > 0) {
        --skip_;
        return;
    }
    KeywordInfo info = LookupKeyword(lexer_.word());
    // Destinations are handled before the \* test, since known ones are commonly written with it,
    // as in {\*\fldinst ...}. OnDestination gets the flag and decides for itself.
    if (info.destination) {
        OnDestination(info, ignorable, fresh);
        return;
    }
    if (ignorable) {  // \* before a word this reader does not know: the group is skipped
        SkipGroup();
        return;
    }
    if (info.kw == Kw::kUnknown) return;
    if (state().dest == Dest::kListLevel && RecordLevelWord(info)) return;
    // The list tables set nothing outside themselves: a stray word in them (an \ansicpg, say)
    // is passed over, as the merge-field scan passes over the whole tables.
    if (IsListDestination(state().dest) && !IsListTableWord(info.kw)) return;
    // Format words of a style are recorded, not carried out: they take effect where the style is
    // applied, and the base style may be defined further on. Words beyond kMaxStyleWords are
    // dropped, and other words have no effect on the entry.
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
    // Returns before fresh_ is cleared, so in {\*\word the word counts both as the first of its
    // group and as ignorable. It also leaves skip_ as it is.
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
            // An escaped brace or backslash is neither part of a font's name nor picture data, so
            // it is dropped in both places.
            if (state().dest == Dest::kFontTable || state().dest == Dest::kPict) return;
            Emit(std::string_view(&symbol, 1));
            break;
        // \~ is a no-break space, \- an optional hyphen and \_ a no-break hyphen. They take the
        // path through EmitCodePoint, which also drops a high surrogate left without its partner.
        case '~':
            EmitCodePoint(0x00A0);
            break;
        case '-':
            EmitCodePoint(0x00AD);
            break;
        case '_':
            EmitCodePoint(0x2011);
            break;
        // A backslash at the end of a line means the same as \par.
        case '\n':
            OnWord(Kw::kPar, 0, false, 0);
            break;
        default:
            break;
    }
}

// A destination is entered by changing the current group's state, so the closing brace leaves it
// again without further work. Groups in a place where they have no meaning are skipped whole.
void RtfReader::OnDestination(const KeywordInfo& info, bool ignorable, bool fresh) {
    // SkipGroup removes the state that s refers to, so s must not be used after it; each branch
    // that skips leaves the switch or the method at once.
    GroupState& s = state();
    int32_t param = lexer_.param();
    // The list tables hold nothing else: any other destination in them is passed over whole.
    if (IsListDestination(s.dest) && !IsListKeyword(info.kw)) {
        SkipGroup();
        return;
    }
    switch (info.kw) {
        case Kw::kFontTable:
            s.dest = Dest::kFontTable;
            break;
        case Kw::kPanose:
            if (s.dest != Dest::kFontTable) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kPanose;
            font_traits_.panose.clear();
            break;
        case Kw::kColorTable:
            s.dest = Dest::kColorTable;
            // A later colour table replaces the earlier one instead of adding to it, so that
            // indexes count from its own first entry.
            colors_.clear();
            color_given_ = false;
            color_value_ = {};
            break;
        case Kw::kStyleSheet:
            s.dest = Dest::kStyleSheet;
            break;
        case Kw::kInfo:
        // Loose text in these groups is dropped; the groups inside them that name an entry or a
        // property set their own destination and are read.
        case Kw::kUserProps:
            s.dest = Dest::kIgnore;
            break;
        case Kw::kInfoText:
            s.dest = Dest::kInfoText;
            // The keyword itself is the name of the entry, and the text of the group becomes its
            // value.
            info_name_ = lexer_.word();
            info_value_.clear();
            break;
        case Kw::kPropName:
            s.dest = Dest::kPropName;
            prop_name_.clear();
            // The type is reset with the name, so a property without a type word does not take
            // over that of the property before it.
            prop_type_ = 0;
            break;
        case Kw::kStaticVal:
            s.dest = Dest::kStaticVal;
            prop_value_.clear();
            break;
        case Kw::kField:
        case Kw::kFormField:
            // A field inside another field's result is accepted, since the destination there is
            // normally kText. A field inside an instruction finds kFieldInst and is skipped.
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            StartField(info.kw == Kw::kFormField);
            break;
        case Kw::kFieldInst:
            // The instruction is parsed when the result starts, so one that comes after the result
            // could no longer have an effect.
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
            // A result group outside a field keeps the destination it inherited, so in running
            // text its content is read as ordinary text.
            if (!fields_.empty()) StartFieldResult();
            break;
        case Kw::kPict:
            // Besides running text, a picture may be the value of the shape property pib. The name
            // has been read by then, because \sn stands before \sv.
            if (s.dest != Dest::kText &&
                !(s.dest == Dest::kShapePropertyValue && shape_property_name_ == "pib")) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kPict;
            picture_ = Picture{};
            // -1 means that no half byte is waiting, so an odd digit at the end of one picture
            // does not shift the bytes of the next.
            nibble_ = -1;
            break;
        case Kw::kPassThrough:
            break;
        case Kw::kShape:
            // One shape can be open at a time, so a shape inside a shape's text is skipped.
            if (s.dest != Dest::kText || shape_) {
                SkipGroup();
                return;
            }
            StartShape();
            break;
        case Kw::kShapeInstructions:
            // shape_->depth is the stack size with the shape's own group on top, so depth + 1 is a
            // group directly inside it. With depth 3 the instructions are taken at size 4, and the
            // shape is finished once the size falls to 2.
            if (!shape_ || shape_->depth + 1 != stack_.size()) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kShapeInstructions;
            break;
        case Kw::kShapeProperty:
            if (s.dest != Dest::kShapeInstructions) {
                SkipGroup();
                return;
            }
            // The destination stays kShapeInstructions, which the name and value groups inside
            // check for. Clearing both texts keeps a property that lacks one of them from using
            // that of the property before.
            shape_property_name_.clear();
            shape_property_value_.clear();
            break;
        case Kw::kShapePropertyName:
        case Kw::kShapePropertyValue:
            if (s.dest != Dest::kShapeInstructions) {
                SkipGroup();
                return;
            }
            if (info.kw == Kw::kShapePropertyName) {
                s.dest = Dest::kShapePropertyName;
                shape_property_name_.clear();
            } else {
                s.dest = Dest::kShapePropertyValue;
                shape_property_value_.clear();
            }
            break;
        case Kw::kShapeText:
            // The first text of a shape counts; further ones are skipped.
            if (s.dest != Dest::kShapeInstructions || shape_->text_sink >= 0) {
                SkipGroup();
                return;
            }
            StartShapeText();
            break;
        case Kw::kShapeResult:
            // What a reader that does not know shapes shows instead; not needed when the shape
            // itself can be drawn.
            if (shape_ && shape_->depth + 1 == stack_.size()) {
                if (ShapeUnderstood()) {
                    SkipGroup();
                    return;
                }
                s.dest = Dest::kText;
            }
            break;
        case Kw::kShapePicture:
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            // The flag is inherited by the \pict group inside and read by FinishPicture, which
            // sets shape_picture_shown_ when the picture's format is known. That in turn makes the
            // \nonshppict group that follows be skipped, so the picture does not appear twice.
            s.shape_picture = true;
            shape_picture_shown_ = false;
            break;
        case Kw::kNonShapePicture:
            if (s.dest != Dest::kText || shape_picture_shown_) {
                // Cleared once used, so one shown picture suppresses one alternative and not a
                // later one.
                shape_picture_shown_ = false;
                SkipGroup();
                return;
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
            // Headers and footers are accepted from the body alone; one inside a note or another
            // header is skipped.
            if (s.dest != Dest::kText || s.sink != 0) {
                SkipGroup();
                return;
            }
            StartSink(lexer_.word());
            break;
        case Kw::kFootnote:
            // Notes belong to the body; a note inside a note or a header is not shown.
            if (s.dest != Dest::kText || s.sink != 0) {
                SkipGroup();
                return;
            }
            StartFootnote();
            break;
        case Kw::kListText:
            if (s.dest != Dest::kText) {
                SkipGroup();
                return;
            }
            s.dest = Dest::kListText;
            sink().list_text.clear();
            break;
        case Kw::kListTable:
        case Kw::kList:
        case Kw::kListLevel:
        case Kw::kLevelText:
        case Kw::kListOverrideTable:
        case Kw::kListOverride:
        case Kw::kListOverrideLevel:
            if (!OpenListDestination(info.kw)) {
                SkipGroup();
                return;
            }
            break;
        case Kw::kDefChp:
            s.dest = Dest::kDefChp;
            // The defaults start from plain values, not from the formats inherited from the
            // surrounding group.
            s.chr = CharProps{};
            break;
        // A character style is often written as {\*\cs10 ...} in the style sheet. Treated as an
        // ordinary word, it would be lost to the \* rule in OnControlWord, so it is handled here
        // in both of its uses.
        case Kw::kCharStyle:
            if (s.dest == Dest::kStyleEntry) {
                style_number_ = param;
                style_is_char_ = true;
            } else if (s.dest == Dest::kText) {
                ApplyStyle(char_styles_, param);
            }
            break;
        case Kw::kOtherStyle:
            // The mark makes CommitStyle drop the entry. Its number may still be 0, and storing it
            // would overwrite paragraph style 0.
            if (s.dest == Dest::kStyleEntry) style_ignored_ = true;
            break;
        case Kw::kSkip:
            // At the start of a group or after \* the word names the group's content. Elsewhere it
            // is a stray word, and skipping would lose the rest of the surrounding text.
            if (fresh || ignorable) SkipGroup();
            break;
        default:
            if (ignorable) SkipGroup();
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
            // Control words give the colour values; of the text only the semicolon matters, as it
            // ends an entry.
            for (char c : raw)
                if (c == ';') CommitColor();
            return;
        case Dest::kPanose:
            // At most kPanoseDigits characters are kept, also when they arrive in several tokens:
            // once the text is full, the length to append is 0.
            font_traits_.panose.append(
                raw.substr(0, kPanoseDigits - std::min(kPanoseDigits, font_traits_.panose.size())));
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
    // Plain ASCII goes on unchanged, which spares decoding byte by byte. It must not when a lead
    // byte waits, because the next character may be its trail byte, nor in a symbol font, where
    // the same bytes stand for other characters.
    if (code_page != kSymbolCodePage && !text_decoder_.Pending() && IsAscii(raw)) {
        Emit(raw);
        return;
    }
    buffer_.clear();
    for (char c : raw) {
        if (auto code_point = DecodeTextByte(code_page, static_cast<uint8_t>(c)))
            AppendUtf8(buffer_, *code_point);
    }
    Emit(buffer_);
}

// Handles one \'hh byte. In the font table it is read in the code page of the font being defined,
// elsewhere in that of the current group. A lead byte gives no character by itself and waits in
// the decoder for the next byte.
void RtfReader::OnByte(uint8_t byte) {
    Dest dest = state().dest;
    if (dest == Dest::kPict || dest == Dest::kColorTable || dest == Dest::kPanose) return;
    int32_t code_page = dest == Dest::kFontTable ? FontTableCodePage() : state().code_page;
    if (auto code_point = DecodeTextByte(code_page, byte)) EmitCodePoint(*code_point);
}

std::optional<char32_t> RtfReader::DecodeTextByte(int32_t code_page, uint8_t byte) {
    if (code_page == kSymbolCodePage) return SymbolFontCharacter(byte);
    return text_decoder_.Next(code_page, byte);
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

// Using fields_.back() here needs no test: the field destinations are set only while a field is
// open, and a field closes only after the groups inside it have gone.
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
        case Dest::kLevelText:
            AppendLevelText(utf8);
            break;
        case Dest::kShapePropertyName:
            // A piece that would pass the limit is dropped whole, not cut, which keeps UTF-8
            // characters intact.
            if (shape_property_name_.size() + utf8.size() <= kMaxShapePropertyText)
                shape_property_name_ += utf8;
            break;
        case Dest::kShapePropertyValue:
            if (shape_property_value_.size() + utf8.size() <= kMaxShapePropertyText)
                shape_property_value_ += utf8;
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
    // The format is rebuilt only when the properties differ from those of the last call. Fonts are
    // looked up while building it, so CommitFont has to clear format_valid_. The reference
    // returned is overwritten by a later call with other properties.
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
    // A negative number stands for the document's default font. A number missing from the table
    // leaves name and family at their defaults.
    auto font = fonts_.find(p.font < 0 ? default_font_ : p.font);
    if (font != fonts_.end()) {
        f.font = font->second.name;
        f.font_family = font->second.family;
    }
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
    // Highlight 0 means none, and the character background is used in its place.
    f.highlight = p.highlight > 0 ? ColorAt(p.highlight) : ColorAt(p.background);
    f.letter_spacing = p.letter_spacing;
    return f;
}

// No value comes back both for an index outside the table and for an entry that gave no colour, so
// callers need not tell the two apart.
std::optional<Color> RtfReader::ColorAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<size_t>(index)];
}

int32_t RtfReader::CodePageOfFont(int32_t font) const {
    auto it = fonts_.find(font < 0 ? default_font_ : font);
    if (it == fonts_.end()) return document_code_page_;
    return CodePageOfCharset(it->second.charset, document_code_page_);
}

// Gives 0 outside tables. An explicit nesting level wins over the plain table flag: the flag alone
// gives 1, a level of 2 gives 2 with or without it.
int RtfReader::TableLevel(const ParaProps& p) {
    return p.nest_level > 0 ? p.nest_level : (p.in_table ? 1 : 0);
}

// Not a mere conversion: it uses up the waiting list text and marks the body as started. Call it
// once for each paragraph, in document order.
ParagraphFormat RtfReader::MakeParagraphFormat(const GroupState& group, bool ends_cell) {
    const ParaProps& p = group.para;
    ParagraphFormat f;
    f.alignment = p.alignment;
    f.left_indent = p.left;
    f.right_indent = p.right;
    f.first_line_indent = p.first;
    f.space_before = p.before;
    f.space_after = p.after;
    // Automatic spacing as LibreOffice reads it: 14 pt where the document asks for the spacing
    // of HTML paragraphs (none before the body's first paragraph and after a cell's last),
    // else 5 pt.
    Twips automatic = html_auto_spacing_ ? 280 : 100;
    // Must be read before body_started_ is set below. A first paragraph inside a table does not
    // count as first, yet it does start the body for those after it.
    bool first = group.sink == 0 && !body_started_ && TableLevel(p) == 0;
    if (p.before_auto) f.space_before = html_auto_spacing_ && first ? 0 : automatic;
    if (p.after_auto) f.space_after = html_auto_spacing_ && ends_cell ? 0 : automatic;
    if (group.sink == 0) body_started_ = true;
    // The sign carries the rule: 240 is at least 240 twips, -240 exactly 240, and a multiple when
    // line_multiple is set; 0 leaves the default. INT32_MIN has no positive counterpart and
    // becomes INT32_MAX.
    if (p.line > 0 && p.line_multiple) {
        f.line_spacing = {LineSpacingRule::kMultiple, p.line};
    } else if (p.line > 0) {
        f.line_spacing = {LineSpacingRule::kAtLeast, p.line};
    } else if (p.line < 0) {
        f.line_spacing = {LineSpacingRule::kExactly, p.line == INT32_MIN ? INT32_MAX : -p.line};
    }
    f.tabs = p.tabs;
    // The stable sort keeps tab stops at the same position in the order they were written.
    std::stable_sort(f.tabs.begin(), f.tabs.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    f.borders = p.borders;
    // Shading is set only when the paragraph gives a background or a share above 0. A missing or
    // unset background colour counts as white.
    if (p.background != kNoColor || p.shading > 0) {
        Color background = ColorAt(p.background).value_or(Color{255, 255, 255});
        Color foreground = ColorAt(p.foreground).value_or(Color{});
        f.shading = Blend(background, foreground, p.shading);
    }
    f.keep_together = p.keep;
    f.keep_with_next = p.keep_next;
    f.page_break_before = p.page_break_before;
    f.widow_control = p.widow_control;
    f.hyphenate = p.hyphenate;
    f.contextual_spacing = p.contextual_spacing;
    f.style = p.style;
    // The list tables give the label; the text written for readers without them stands in
    // where they are missing (without the blank that some writers put before it).
    Sink& s = sinks_[static_cast<size_t>(group.sink)];
    if (!ListLabel(group, f)) {
        // Text made up of blanks alone gives no label.
        const size_t label = s.list_text.find_first_not_of(' ');
        if (label != std::string::npos) {
            f.list_text = s.list_text.substr(label);
            f.list_format = s.list_format;
        }
    }
    // Cleared also when the tables gave the label, or else the text would turn up as the label of
    // a later paragraph.
    s.list_text.clear();
    return f;
}

// A positioned paragraph is taken out of the flow into the frame it belongs to; the frame is
// anchored to the next paragraph outside it.
void RtfReader::EndParagraph() {
    Sink& s = sink();
    const ParaProps& para = state().para;
    // Frame properties are ignored inside tables.
    const bool framed = para.frame.framed && TableLevel(para) == 0;
    // A waiting frame ends at the first paragraph that is unframed or has other frame properties;
    // adjoining ones with equal properties share it. This comes before the paragraph ends, so that
    // the frame is anchored to it.
    if (!s.frame_text.empty() && !(framed && para.frame == s.frame)) FlushFrame(s);
    s.builder.EndParagraph(TableLevel(para), MakeParagraphFormat(state()), CurrentFormat());
    if (!framed) return;
    // The builder finishes the paragraph as usual and then gives it back. Objects anchored to it
    // return to the builder, so they stay in the flow and are not put inside the frame.
    std::optional<Paragraph> paragraph = s.builder.TakeLastParagraph();
    if (!paragraph) return;
    for (auto& object : paragraph->floats)
        s.builder.AddFloat(std::move(object));
    paragraph->floats.clear();
    s.frame = para.frame;
    s.frame_text.push_back(Block{std::move(*paragraph)});
}

void RtfReader::FlushFrame(Sink& target) {
    // Does nothing without waiting text, so callers need not test for it.
    if (target.frame_text.empty()) return;
    const FrameProps& frame = target.frame;
    FloatingObject object;
    object.horizontal = frame.horizontal;
    object.vertical = frame.vertical;
    object.align_x = frame.align_x;
    object.align_y = frame.align_y;
    object.x = frame.x;
    object.y = frame.y;
    object.width = std::max(0, frame.width);
    // The sign tells the rule: 567 is a height of at least 567, -567 exactly 567, and 0 gives
    // height 0 without the at-least flag. INT32_MIN is caught first because std::abs would
    // overflow on it.
    object.height = frame.height == INT32_MIN ? INT32_MAX : std::abs(frame.height);
    object.height_at_least = frame.height > 0;
    object.wrap = frame.wrap;
    object.wrap_distance_x = std::max(0, frame.distance_x);
    object.wrap_distance_y = std::max(0, frame.distance_y);
    object.text = std::move(target.frame_text);
    // A moved-from vector has no guaranteed content, and the empty test above decides whether a
    // frame is open.
    target.frame_text.clear();
    target.builder.AddFloat(std::move(object));
}

// ---------------------------------------------------------------------------------------------
// Sections

void RtfReader::EndSection() {
    sink().builder.EndSection(TableLevel(state().para), MakeParagraphFormat(state()),
                              CurrentFormat());
    // A copy is stored and section_props_ stays as it is, so the next section starts with the same
    // settings until words change them. section_ then numbers the section whose headers are read
    // from here on.
    sections_.push_back(section_props_);
    ++section_;
}

// A size or margin the section does not give comes from the document's settings. Landscape holds
// when either sets it, and the title page depends on the section alone. Read calls this at the
// end, so document settings written late still apply.
PageSetup RtfReader::SectionPage(const SectionProps& props) const {
    PageSetup page = page_;
    page.paper_width = props.paper_width.value_or(page.paper_width);
    page.paper_height = props.paper_height.value_or(page.paper_height);
    page.margin_left = props.margin_left.value_or(page.margin_left);
    page.margin_right = props.margin_right.value_or(page.margin_right);
    page.margin_top = props.margin_top.value_or(page.margin_top);
    page.margin_bottom = props.margin_bottom.value_or(page.margin_bottom);
    page.header_distance = props.header_distance.value_or(page.header_distance);
    page.footer_distance = props.footer_distance.value_or(page.footer_distance);
    page.landscape = page.landscape || props.landscape;
    page.title_page = props.title_page;
    return page;
}

// ---------------------------------------------------------------------------------------------
// Font table, colour table, style sheet, variables

void RtfReader::FontTableText(std::string_view raw) {
    const int32_t code_page = FontTableCodePage();
    for (char c : raw) {
        if (c == ';') {
            // A lead byte left without its trail must not join with the first byte of the next
            // font's name.
            text_decoder_.Reset();
            CommitFont();
        } else if (auto code_point = DecodeTextByte(code_page, static_cast<uint8_t>(c))) {
            AppendUtf8(font_name_, *code_point);
        }
    }
}

// A font's name is written in the code page of its own character set (a Japanese font's in
// Shift-JIS); a symbol font's name in the document's.
int32_t RtfReader::FontTableCodePage() const {
    const int32_t code_page = CodePageOfCharset(font_charset_, document_code_page_);
    return code_page == kSymbolCodePage ? document_code_page_ : code_page;
}

// The family keyword where the table gives one, else what the PANOSE number says, else fixed
// pitch as a hint of a typewriter face.
FontFamily RtfReader::FamilyOf(const FontTraits& traits) {
    if (traits.family != FontFamily::kUnknown) return traits.family;
    // A missing or non-hex digit reads as 0, so a short or absent number matches no case of the
    // switch and the pitch decides.
    auto digit = [&](size_t at) {
        const char c = at < traits.panose.size() ? traits.panose[at] : '0';
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    auto panose_byte = [&](size_t index) { return digit(2 * index) * 16 + digit(2 * index + 1); };
    constexpr int kLatinText = 2, kLatinHandwritten = 3, kLatinDecorative = 4, kLatinSymbol = 5;
    constexpr int kFirstSansSerif = 11, kMonospaced = 9;
    // Fixed pitch is tested first, as such faces also have a serif style. 02070309 has 9 in byte 3
    // and gives kModern; 020b0604 has 11 in byte 1 and gives kSwiss; 02020603 has 2 there and
    // gives kRoman.
    switch (panose_byte(0)) {
        case kLatinText:
            if (panose_byte(3) == kMonospaced) return FontFamily::kModern;
            if (panose_byte(1) >= kFirstSansSerif) return FontFamily::kSwiss;
            if (panose_byte(1) >= 2) return FontFamily::kRoman;
            break;
        case kLatinHandwritten:
            return FontFamily::kScript;
        case kLatinDecorative:
            return FontFamily::kDecorative;
        case kLatinSymbol:
            return FontFamily::kTechnical;
        default:
            break;
    }
    return traits.pitch == 1 ? FontFamily::kModern : FontFamily::kUnknown;
}

// Called both at a semicolon and at the end of the font table's groups. The pending flag makes the
// second call harmless: in {\f0 Arial;} the semicolon stores the font and the brace finds nothing
// to do.
void RtfReader::CommitFont() {
    if (!font_pending_) return;
    size_t begin = font_name_.find_first_not_of(' ');
    size_t end = font_name_.find_last_not_of(' ');
    std::string name = begin == std::string::npos ? "" : font_name_.substr(begin, end - begin + 1);
    // A font of the symbol character set is a symbol font whatever family it claims (Word
    // writes Symbol as \froman).
    const FontFamily family = CodePageOfCharset(font_charset_, 0) == kSymbolCodePage
                                  ? FontFamily::kTechnical
                                  : FamilyOf(font_traits_);
    fonts_[font_number_] = FontEntry{std::move(name), font_charset_, family};
    font_pending_ = false;
    font_name_.clear();
    // The cached format may have been made with this number before its font was known.
    format_valid_ = false;
}

// An entry without colour words is stored as no colour, which keeps the numbering right:
// \colortbl;\red255\green0\blue0; gives no colour at index 0 and red at index 1.
void RtfReader::CommitColor() {
    colors_.push_back(color_given_ ? std::optional<Color>(color_value_) : std::nullopt);
    color_given_ = false;
    color_value_ = {};
}

// Paragraph and character styles have separate maps, so the same number may occur in both. A later
// entry with the same number replaces the earlier one.
void RtfReader::CommitStyle(const GroupState&) {
    if (style_ignored_) return;
    (style_is_char_ ? char_styles_ : para_styles_)[style_number_] = std::move(style_);
    style_ = StyleEntry{};
}

// Gives a style's words with those of its bases put before them, and keeps the list for the next
// use. The number must exist, as styles[number] would otherwise create an entry; ApplyStyle checks
// this.
const std::vector<RecordedWord>& RtfReader::Flatten(std::unordered_map<int32_t, StyleEntry>& styles,
                                                    int32_t number) {
    StyleEntry& entry = styles[number];
    if (entry.flattened) return entry.flat;
    std::vector<const StyleEntry*> chain{&entry};
    // The walk up ends at a missing base, at a base that names itself or is already in the chain,
    // and at kMaxStyleChain, so circular definitions cannot loop.
    for (int32_t base = entry.based_on; base >= 0 && chain.size() < kMaxStyleChain;) {
        auto it = styles.find(base);
        if (it == styles.end() || it->second.based_on == base ||
            std::find(chain.begin(), chain.end(), &it->second) != chain.end())
            break;
        chain.push_back(&it->second);
        base = it->second.based_on;
    }
    // Words run from the furthest base to the style itself, so the style's own settings come last
    // and win. For 2 based on 1 based on 0 the chain is 2, 1, 0 and the words come in the order 0,
    // 1, 2. At the limit the style's own words are the first to be lost.
    std::vector<RecordedWord> flat;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const RecordedWord& word : (*it)->words)
            if (flat.size() < kMaxStyleWords) flat.push_back(word);
    entry.flat = std::move(flat);
    entry.flattened = true;
    return entry.flat;
}

// Replays the recorded words as if they stood in the text at this place. The loop reads the stored
// list itself, so OnWord must not change this style's entry meanwhile.
void RtfReader::ApplyStyle(std::unordered_map<int32_t, StyleEntry>& styles, int32_t number) {
    if (styles.find(number) == styles.end()) return;
    for (const RecordedWord& word : Flatten(styles, number))
        OnWord(word.kw, word.value, word.has_param, word.param);
}

void RtfReader::AddVariable(const std::string& name, const std::string& value, VariableType type) {
    // Names match whatever the case of their ASCII letters. "Title" followed by "title" leaves one
    // variable with the first spelling and position and the second value and type. The size passed
    // is the index the new variable gets below.
    auto [place, added] = variable_places_.try_emplace(AsciiFoldedName(name), variables_.size());
    if (!added) {
        Variable& existing = variables_[place->second];
        existing.value = value;
        existing.type = type;
        return;
    }
    variables_.push_back({name, value, VariableKind::kText, type});
}

// ---------------------------------------------------------------------------------------------
// Fields

void RtfReader::StartField(bool form) {
    // Records the stack size with the field's own group on top; once the stack is smaller, the
    // field is over. The sink is kept too, so that both markers land in the part where the field
    // began.
    fields_.push_back(OpenField{stack_.size(), form, state().sink, {}, {}, {}, false, {}, 0});
    // Text in the field's group outside its instruction and result is not shown.
    state().dest = Dest::kIgnore;
}

// The start marker has to go out before any result text reaches the builder. A second result group
// in the same field adds to the first without another marker. The text of page numbers is
// collected apart, since CloseField puts it into a single inline item.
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
        // The number ties the two markers together: the start marker draws a new one, and the end
        // marker reuses what the field has kept.
        field.pairing = ++pairing_;
        marker.field.name = field.parsed.name;
        marker.field.command = field.parsed.command;
        marker.field.parameter = field.parameter;
        marker.field.form_field = field.form;
    }
    marker.field.pairing = field.pairing;
    sinks_[static_cast<size_t>(field.sink)].builder.AddInline(std::move(marker));
}

// A field ends with its group, whether the group was read to its end or skipped.
void RtfReader::CloseFieldsOfClosedGroups() {
    while (!fields_.empty() && fields_.back().depth > stack_.size())
        CloseField();
}

// A merge field without a result still gets both markers, with nothing between them. For other
// kinds the result has already gone out as ordinary text, so nothing is added. If the field's part
// is already finished, the field is dropped.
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
    // Characters other than hex digits, such as line breaks, are passed over. The first digit of a
    // pair waits in nibble_, also from one token to the next: 8 and then 9 give 8 * 16 + 9 = 137,
    // the byte 0x89.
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

// The surrounding group decides what happens: inside a shape property the picture goes to the
// shape, in text it becomes an inline item, and elsewhere it is dropped. An unknown format is kept
// in plain text but not in a shape or a \shppict group.
void RtfReader::FinishPicture(const GroupState& popped) {
    if (picture_.bytes.empty()) return;
    const bool known = picture_.format != PictureFormat::kUnknown;
    if (state().dest == Dest::kShapePropertyValue && shape_) {
        if (known) shape_->picture = std::make_shared<const Picture>(std::move(picture_));
        picture_ = Picture{};
        return;
    }
    if (state().dest != Dest::kText) return;
    if (popped.shape_picture) {
        if (!known) return;  // the \nonshppict alternative that follows stands in for it
        shape_picture_shown_ = true;
    }
    Inline item;
    item.kind = InlineKind::kPicture;
    item.format = MakeCharFormat(popped.chr);
    // Measured before the picture becomes const and shared, after which it can no longer be
    // changed.
    MeasureBitmap(picture_);
    item.picture = std::make_shared<const Picture>(std::move(picture_));
    picture_ = Picture{};
    sinks_[static_cast<size_t>(state().sink)].builder.AddInline(std::move(item));
}

// ---------------------------------------------------------------------------------------------
// Headers and footers

void RtfReader::StartSink(std::string_view word) {
    // The section number is recorded now, as it moves on with each \sect. The destination stays
    // kText, so text flows into the new sink through state().sink until the group closes and the
    // parent's sink is back in effect.
    sinks_.push_back(Sink{
        PartBuilder(Part{}, budget_), std::string(word), section_, {}, {}, false, {}, {}, {}, {}});
    int32_t index = static_cast<int32_t>(sinks_.size() - 1);
    header_sinks_.push_back(index);
    state().sink = index;
}

// The footnote's mark is the text group just before it, or a note number (\chftn) that ends
// the text before it: then the note is numbered. Text in that group before the number, and a
// group too long for a mark, stay where they are.
void RtfReader::StartFootnote() {
    PartBuilder& body = sink().builder;
    Inline reference;
    reference.kind = InlineKind::kFootnote;
    reference.format = CurrentFormat();
    std::vector<Inline> mark;
    // Equal positions mean that nothing was added to the body after that group closed. TakeSince
    // removes the items from the body, so whatever turns out not to be the mark has to be put back
    // below.
    if (closed_group_.sink == state().sink && closed_group_.end == body.Here()) {
        mark = body.TakeSince(closed_group_.start);
    } else if (const Inline* last = body.LastInline();
               last && last->kind == InlineKind::kNoteNumber) {
        mark = body.TakeSince(body.BeforeLast());
    }
    auto number = std::find_if(mark.rbegin(), mark.rend(), [](const Inline& item) {
        return item.kind == InlineKind::kNoteNumber;
    });
    size_t length = 0;
    bool text_only = true;
    for (const Inline& item : mark) {
        length += item.text.size();
        text_only = text_only && item.kind == InlineKind::kText;
    }
    std::vector<Inline> kept;
    // The text of the reference stays empty here, which sets a numbered note apart from one with
    // its own mark. The last note number in the group gives the format.
    if (number != mark.rend()) {
        reference.format = number->format;
        for (Inline& item : mark)
            if (&item != &*number) kept.push_back(std::move(item));
    } else if (text_only && !mark.empty() && length <= kMaxFootnoteMark) {
        // A mark written out by hand: for {\super *}{\footnote ...} the group holds the one text
        // "*", which becomes the reference's text in the group's superscript format. The length is
        // counted in bytes over all items.
        reference.format = mark.front().format;
        for (const Inline& item : mark)
            reference.text += item.text;
    } else {
        kept = std::move(mark);
    }
    for (Inline& item : kept) {
        if (item.kind == InlineKind::kText)
            body.AddText(item.text, item.format);
        else
            body.AddInline(std::move(item));
    }
    // The group's recorded positions no longer fit the body after items were taken out and put
    // back.
    closed_group_ = {};

    sinks_.push_back(
        Sink{PartBuilder(Part{}, budget_), "footnote", section_, {}, {}, false, {}, {}, {}, {}});
    // The reference waits in the sink until FinishSink can attach the note's text and add it to
    // the body.
    sinks_.back().reference = std::move(reference);
    GroupState& s = state();
    s.sink = static_cast<int32_t>(sinks_.size() - 1);
    // A start position belongs to one builder, so the one copied from the body is replaced.
    s.start = sinks_.back().builder.Here();
    s.para.in_table = false;  // the note's own paragraphs are not in the body's table
    s.para.nest_level = 0;
}

// Does nothing for the body or for a sink already finished, so Read may call it for whatever is
// left. A header's part stays in the sink, where Read collects it; shape text and notes are handed
// on here.
void RtfReader::FinishSink(int32_t index, const GroupState& at_end) {
    Sink& s = sinks_[static_cast<size_t>(index)];
    if (s.finished || index == 0) return;
    FlushFrame(s);
    s.part = s.builder.Finish(TableLevel(at_end.para), MakeParagraphFormat(at_end),
                              MakeCharFormat(at_end.chr));
    s.finished = true;
    if (s.word == "shptxt" && shape_ && shape_->text_sink == index)
        shape_->text = std::move(s.part.blocks);
    if (s.word != "footnote") return;
    Inline reference = std::move(s.reference);
    reference.note = std::make_shared<const Blocks>(std::move(s.part.blocks));
    // Notes start only from the body, so the reference belongs in sink 0. The body received
    // nothing while the note was read, so the reference lands where the note stood.
    sinks_[0].builder.AddInline(std::move(reference));
}

PageRange RtfReader::RangeOf(std::string_view word, const PageSetup& page) {
    // header, headerl (left), headerr (right), headerf (first); footer likewise.
    char letter = word.size() > 6 ? word[6] : '\0';
    // "header" and "footer" both have six letters, so index 6 is the letter after them: 'f' for
    // headerf, none for header. A first-page header in a section without a title page applies to
    // no page, and likewise a left one without facing pages. The right and the plain form are
    // treated alike.
    if (letter == 'f') return page.title_page ? PageRange::kFirstPage : PageRange::kNone;
    if (letter == 'l') return page.facing_pages ? PageRange::kEvenPages : PageRange::kNone;
    if (page.facing_pages) return PageRange::kOddPages;
    return page.title_page ? PageRange::kNotFirstPage : PageRange::kAllPages;
}

}  // namespace rtf

// Each call uses a new reader, so nothing carries over between documents. Errors leave as
// DocumentError, for instance when the text does not begin with {\rtf.
Document ReadRtf(std::string_view rtf) {
    return rtf::RtfReader(rtf).Read();
}

}  // namespace qb6::doc
