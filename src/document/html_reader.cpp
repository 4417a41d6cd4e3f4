// HTML as a basic reader gives it: paragraphs and headings, bold, italic, underline, struck and
// raised or lowered text, fonts with face, size and colour, line breaks, lists, simple tables,
// character references, and the tag "mergefield" with the attributes "name" and "command" as
// the opening marker of a merge field ("</mergefield>" closes it). The content of head, script,
// style and title is skipped; blanks collapse outside "pre". The text is Windows-1252 unless it
// starts with the UTF-8 byte-order mark or its head declares charset=utf-8.

#include "document/html_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/cp1252.h"
#include "document/block_builder.h"
#include "document/document_error.h"
#include "document/markup_layout.h"
#include "document/markup_scanner.h"
#include "document/markup_text.h"
#include "document/object_description.h"
#include "document/stored_form.h"

namespace qb6::doc {
namespace {

constexpr size_t kMaxHtmlDepth = 128;
// The tag has no number of its own, so every HTML merge field opens and closes under this one
// value; BeginField and EndField must be given the same one.
constexpr int64_t kMergefieldTagNumber = INT64_MIN;

struct NamedCharacter {
    std::string_view name;
    char32_t code;
};

// Named references beyond the basic ones of markup_text.h, the ones German text needs.
constexpr std::array<NamedCharacter, 52> kNamedCharacters = {{
    {"AElig", 0xC6},   {"Aacute", 0xC1},  {"Agrave", 0xC0},   {"Auml", 0xC4},    {"Ccedil", 0xC7},
    {"Eacute", 0xC9},  {"Egrave", 0xC8},  {"Ouml", 0xD6},     {"Uuml", 0xDC},    {"aacute", 0xE1},
    {"acute", 0xB4},   {"aelig", 0xE6},   {"agrave", 0xE0},   {"auml", 0xE4},    {"bdquo", 0x201E},
    {"bull", 0x2022},  {"ccedil", 0xE7},  {"cent", 0xA2},     {"copy", 0xA9},    {"deg", 0xB0},
    {"divide", 0xF7},  {"eacute", 0xE9},  {"egrave", 0xE8},   {"euro", 0x20AC},  {"frac12", 0xBD},
    {"frac14", 0xBC},  {"frac34", 0xBE},  {"hellip", 0x2026}, {"iexcl", 0xA1},   {"iquest", 0xBF},
    {"laquo", 0xAB},   {"ldquo", 0x201C}, {"lsquo", 0x2018},  {"mdash", 0x2014}, {"micro", 0xB5},
    {"middot", 0xB7},  {"ndash", 0x2013}, {"not", 0xAC},      {"ordf", 0xAA},    {"ordm", 0xBA},
    {"ouml", 0xF6},    {"para", 0xB6},    {"plusmn", 0xB1},   {"raquo", 0xBB},   {"rdquo", 0x201D},
    {"reg", 0xAE},     {"rsquo", 0x2019}, {"sbquo", 0x201A},  {"sect", 0xA7},    {"szlig", 0xDF},
    {"trade", 0x2122}, {"uuml", 0xFC},
}};

// A no-break space is not in this set, and neither of its UTF-8 bytes matches, so it survives the
// collapsing in AddText.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualsIgnoringAsciiCase(text.substr(i, word.size()), word)) return true;
    }
    return false;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return EqualsIgnoringAsciiCase(name, n); });
}

// The size test comes first so that name[1] exists. StartTag relies on the digit being 1 to 6 when
// it indexes kHeadingSizes.
bool IsHeading(std::string_view name) {
    return name.size() == 2 && Lower(name[0]) == 'h' && name[1] >= '1' && name[1] <= '6';
}

// A reference at text[pos] == '&': the basic and numeric ones, then the named table. A numeric
// reference below 256 names a Windows-1252 byte, as browsers read "&#150;".
bool DecodeReference(std::string_view text, size_t& pos, std::string& out) {
    if (auto code = DecodeEscape(text, pos)) {
        AppendCode(out, *code);
        return true;
    }
    const std::string_view rest = text.substr(pos + 1);
    for (const auto& named : kNamedCharacters) {
        // The size test guarantees a character after the name, which must be the semicolon:
        // "&euro" without one is not decoded, and AddDecoded then keeps the "&" as plain text.
        // Names match with their case, since "Auml" and "auml" differ.
        if (rest.size() > named.name.size() && rest.starts_with(named.name) &&
            rest[named.name.size()] == ';') {
            AppendUtf8(out, named.code);
            // The 2 covers "&" and ";": "&euro;" moves on by 4 + 2 = 6.
            pos += named.name.size() + 2;
            return true;
        }
    }
    return false;
}

// HTML font sizes 1 to 7 in half points.
constexpr std::array<int32_t, 7> kFontSizes = {16, 20, 24, 28, 36, 48, 72};
// Sizes of h1 to h6 in half points, so h1 is 24 points and h6 is 8.
constexpr std::array<int32_t, 6> kHeadingSizes = {48, 36, 28, 24, 20, 16};

// Takes six hex digits with or without "#". Anything else, colour names included, returns false
// and leaves `color` as it was.
bool ParseHexColor(std::string_view text, Color& color) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return false;
    uint32_t value = 0;
    for (char c : text) {
        const char l = Lower(c);
        uint32_t digit;
        if (l >= '0' && l <= '9') {
            digit = static_cast<uint32_t>(l - '0');
        } else if (l >= 'a' && l <= 'f') {
            digit = static_cast<uint32_t>(l - 'a' + 10);
        } else {
            return false;
        }
        value = value * 16 + digit;
    }
    // Each cast keeps the low eight bits: "#FF8000" gives 0xFF8000, whose shifts by 16, 8 and 0
    // end in FF, 80 and 00, so red 255, green 128, blue 0.
    color = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
    return true;
}

// Turns the scanner's tokens into calls on the block builder in one pass. Text gathers as UTF-8 in
// run_ and goes to the builder in one piece under the current format, so run_ must be flushed
// before the format, the block or a field marker changes. Formats live in formats_ and list levels
// in lists_, apart from the builder's blocks. This is why closing a block does not by itself end a
// format opened inside it.
class HtmlReader {
  public:
    explicit HtmlReader(std::string_view stored)
        : stored_(stored), scanner_(stored, false), utf8_(IsUtf8(stored)) {}

    Document Read();

  private:
    static bool IsUtf8(std::string_view stored);
    void StartTag();
    void EndTag();
    void OpenBlock(std::string_view name, ParagraphFormat format = MarkupParagraphFormat());
    void PushFormat(std::string_view name, CharFormat format);
    void PopFormat(std::string_view name);
    void SkipElement(std::string_view name);
    void AddText(std::string_view raw);
    void AddDecoded(std::string_view raw, std::string& out) const;
    void AddBreak(InlineKind kind);
    void Flush();
    void FlushSpace();
    // Begins a line with no blank owed: blanks seen just before a break or block boundary are
    // dropped, as are those that follow it.
    void StartLine() {
        line_start_ = true;
        space_pending_ = false;
    }
    // Each entry holds a complete format, not just what its tag changed, so the top one alone is
    // the current format and removing it restores the one before.
    const CharFormat& Format() const {
        return formats_.empty() ? default_format_ : formats_.back().second;
    }

    std::string_view stored_;
    MarkupScanner scanner_;
    bool utf8_;
    BlockBuilder builder_{kMaxHtmlDepth, MarkupParagraphFormat()};
    CharFormat default_format_;
    // The names are views, so the text behind them must stay alive as long as the entry.
    std::vector<std::pair<std::string_view, CharFormat>> formats_;
    std::vector<std::pair<bool, int32_t>> lists_;  // ordered?, next number
    // Text already decoded but not yet given to the builder.
    std::string run_;
    bool line_start_ = true;      // blanks here are dropped
    bool space_pending_ = false;  // blanks seen, written before the next character
    // A count rather than a flag, so that the end of an inner "pre" leaves an outer one in force.
    int preformatted_ = 0;
};

bool HtmlReader::IsUtf8(std::string_view stored) {
    if (stored.starts_with("\xEF\xBB\xBF")) return true;
    // A plain text search, not a parse of the head. The first form also matches inside a content
    // attribute such as "text/html; charset=utf-8", the second a charset attribute in double
    // quotes.
    return ContainsIgnoringCase(stored.substr(0, 1024), "charset=utf-8") ||
           ContainsIgnoringCase(stored.substr(0, 1024), "charset=\"utf-8\"");
}

Document HtmlReader::Read() {
    // Steps over the three bytes of the mark, which would otherwise be read as a character of the
    // text.
    if (stored_.starts_with("\xEF\xBB\xBF")) scanner_.SkipTo(3);
    builder_.BeginPart(Part{});
    MarkupToken token;
    while ((token = scanner_.Next()) != MarkupToken::kEnd) {
        switch (token) {
            case MarkupToken::kText:
                AddText(scanner_.Text());
                break;
            case MarkupToken::kStartTag:
                StartTag();
                break;
            case MarkupToken::kEndTag:
                EndTag();
                break;
            default:
                break;
        }
    }
    // Text after the last tag is still in run_ here and would be lost without this. A blank still
    // pending at the end is not written.
    Flush();
    Document document;
    document.parts = builder_.TakeParts();
    return document;
}

// Ends the text and the open "p" before a new block. Names outside the list below, such as
// "table", "ul" and "ol", open no paragraph here; for them only the closing and the new line
// count.
void HtmlReader::OpenBlock(std::string_view name, ParagraphFormat format) {
    Flush();
    if (builder_.TopIs("p")) builder_.Close("p");  // a block ends an open paragraph
    if (IsOneOf(name, {"p", "div", "li", "pre", "blockquote", "center", "address", "dd", "dt", "h1",
                       "h2", "h3", "h4", "h5", "h6"})) {
        builder_.OpenParagraph(name, format);
    }
    StartLine();
}

void HtmlReader::StartTag() {
    // The text before this tag belongs to the format in force before it, so it leaves run_ before
    // anything below changes the stack.
    Flush();
    const std::string_view name = scanner_.Name();
    const bool self_closing = scanner_.SelfClosing();
    // A copy of the current format: each formatting tag changes its own property and pushes the
    // whole, which is how nested tags add up.
    CharFormat format = Format();

    if (IsOneOf(name, {"head", "script", "style", "title", "noscript", "template"})) {
        // A self-closing tag has no content. Searching for its end tag could run to the end of the
        // text and drop everything after it.
        if (!self_closing) SkipElement(name);
        return;
    }
    if (EqualsIgnoringAsciiCase(name, "br")) {
        AddBreak(InlineKind::kLineBreak);
        StartLine();
        return;
    }
    if (EqualsIgnoringAsciiCase(name, "mergefield")) {
        FlushSpace();  // a blank before the field stays outside it
        FieldMarker field;
        if (const MarkupAttribute* attribute = scanner_.Find("name")) {
            // Attribute values pass through the same decoding as body text, so references and
            // non-ASCII bytes in a field name come out as UTF-8.
            AddDecoded(attribute->value, field.name);
        }
        if (const MarkupAttribute* attribute = scanner_.Find("command")) {
            AddDecoded(attribute->value, field.command);
        }
        builder_.BeginField(std::move(field), kMergefieldTagNumber, format);
        return;
    }
    if (EqualsIgnoringAsciiCase(name, "table")) {
        OpenBlock(name);
        builder_.OpenTable(name, MarkupTablePadding(scanner_, kHtmlUnit));
    } else if (EqualsIgnoringAsciiCase(name, "tr")) {
        builder_.OpenRow(name);
        StartLine();
    } else if (IsOneOf(name, {"td", "th"})) {
        builder_.OpenCell(name, MarkupCellFormat(scanner_, kHtmlUnit));
        StartLine();
        // The bold is pushed under the cell's own tag name, so the PopFormat call for "</th>"
        // takes it off again.
        if (EqualsIgnoringAsciiCase(name, "th")) {
            format.bold = true;
            PushFormat(name, format);
        }
    } else if (IsOneOf(name, {"ul", "ol"})) {
        OpenBlock(name);
        // Levels past the limit add no entry, which also bounds the item indent at 360 * 128 =
        // 46080 twips.
        if (lists_.size() < kMaxHtmlDepth) {
            int32_t start = 1;
            if (const MarkupAttribute* first = scanner_.Find("start")) {
                ParseTagNumber(first->value, start);
            }
            lists_.emplace_back(EqualsIgnoringAsciiCase(name, "ol"), start);
        }
    } else if (EqualsIgnoringAsciiCase(name, "li")) {
        ParagraphFormat paragraph = MarkupParagraphFormat(scanner_);
        if (!lists_.empty()) {
            // An item outside any list skips this and becomes a plain paragraph. Otherwise the
            // marker is made from the innermost list, whose number then moves on for the next
            // item.
            auto& [ordered, number] = lists_.back();
            paragraph.list_text = ordered ? std::to_string(number) + ".\t" : "\xE2\x80\xA2\t";
            // Stops at the largest value, as counting past it would be signed overflow.
            if (number < INT32_MAX) ++number;
            // The indent grows with the nesting while the first line hangs back by 360: at level
            // two the text stands at 720 and its marker at 360, with the tab in list_text between
            // them.
            paragraph.left_indent = static_cast<Twips>(360 * lists_.size());
            paragraph.first_line_indent = -360;
        }
        // An item without an end tag ends when the next one starts. Lists open no block in the
        // builder, so the first item of a nested list also closes the outer item; the nesting is
        // kept by lists_ alone.
        if (builder_.TopIs("li")) builder_.Close("li");
        OpenBlock(name, paragraph);
    } else if (IsHeading(name)) {
        OpenBlock(name, MarkupParagraphFormat(scanner_));
        format.bold = true;
        format.size_half_points = kHeadingSizes[name[1] - '1'];
        PushFormat(name, format);
    } else if (IsOneOf(name, {"p", "div", "blockquote", "address", "dd", "dt", "center", "pre"})) {
        ParagraphFormat paragraph = MarkupParagraphFormat(scanner_);
        // Set after the attributes are read, so the tag wins over an alignment given on it.
        if (EqualsIgnoringAsciiCase(name, "center")) paragraph.alignment = Alignment::kCenter;
        OpenBlock(name, paragraph);
        if (EqualsIgnoringAsciiCase(name, "pre")) {
            ++preformatted_;
            format.font = "Courier New";
            PushFormat(name, format);
        }
    } else if (IsOneOf(name, {"b", "strong"})) {
        format.bold = true;
        PushFormat(name, format);
    } else if (IsOneOf(name, {"i", "em", "cite", "var", "dfn"})) {
        format.italic = true;
        PushFormat(name, format);
    } else if (IsOneOf(name, {"u", "ins"})) {
        format.underline = Underline::kSingle;
        PushFormat(name, format);
    } else if (IsOneOf(name, {"s", "strike", "del"})) {
        format.strike = true;
        PushFormat(name, format);
    } else if (IsOneOf(name, {"sup", "sub"})) {
        format.vertical = EqualsIgnoringAsciiCase(name, "sup") ? VerticalPosition::kSuperscript
                                                               : VerticalPosition::kSubscript;
        PushFormat(name, format);
    } else if (IsOneOf(name, {"tt", "code", "kbd", "samp"})) {
        format.font = "Courier New";
        PushFormat(name, format);
    } else if (EqualsIgnoringAsciiCase(name, "font")) {
        if (const MarkupAttribute* face = scanner_.Find("face")) {
            std::string faces;
            AddDecoded(face->value, faces);
            // Keeps the first face of a list: "Arial, Helvetica" gives "Arial". Without a comma,
            // find returns npos and substr takes the whole string.
            format.font = faces.substr(0, faces.find(','));
        }
        if (const MarkupAttribute* size = scanner_.Find("size")) {
            int32_t value = 0;
            if (ParseTagNumber(size->value, value)) {
                // A signed size is relative to the basic size 3, not to the surrounding font: "-1"
                // becomes 2, which picks 20 half points. The clamp then keeps the index inside the
                // table, so "9" reads as 7 and gives 72.
                if (size->value.starts_with('+') || size->value.starts_with('-')) value += 3;
                format.size_half_points = kFontSizes[std::clamp(value, 1, 7) - 1];
            }
        }
        if (const MarkupAttribute* color = scanner_.Find("color")) {
            Color parsed;
            // A colour that cannot be read leaves the inherited one in place.
            if (ParseHexColor(color->value, parsed)) format.color = parsed;
        }
        // Pushed even when no attribute was usable, so that this tag's "</font>" removes its own
        // entry and not that of an outer font.
        PushFormat(name, format);
    } else {
        return;  // other tags carry nothing the model holds
    }
    // The scanner still stands on this tag, so EndTag sees the same name and undoes what was just
    // opened: "<b/>" leaves no format behind.
    if (self_closing) EndTag();
}

void HtmlReader::EndTag() {
    // The text inside the element must go out while its format is still on the stack.
    Flush();
    const std::string_view name = scanner_.Name();
    if (EqualsIgnoringAsciiCase(name, "mergefield")) {
        // A blank before the closing marker stays inside the field, just as one before the opening
        // marker stays outside.
        FlushSpace();
        builder_.EndField(kMergefieldTagNumber, Format());
        return;
    }
    if (IsOneOf(name, {"ul", "ol"})) {
        // Either end tag leaves the innermost list, whichever kind opened it. Lists push no
        // format, so there is none to pop.
        if (!lists_.empty()) lists_.pop_back();
        builder_.Close(name);
        StartLine();
        return;
    }
    if (IsOneOf(name, {"table", "tr", "td", "th", "p", "div", "li", "blockquote", "address", "dd",
                       "dt", "center", "pre", "h1", "h2", "h3", "h4", "h5", "h6"})) {
        // Of these tags only headings, "th" and "pre" push a format. For the others no entry
        // matches and the stack stays as it is.
        PopFormat(name);
        if (EqualsIgnoringAsciiCase(name, "pre") && preformatted_ > 0) --preformatted_;
        builder_.Close(name);
        StartLine();
        return;
    }
    // Inline formats end here. A tag that pushed nothing finds no entry, so unknown end tags have
    // no effect.
    PopFormat(name);
}

void HtmlReader::PushFormat(std::string_view name, CharFormat format) {
    // Unlike lists, formats past the limit stop the reading: the 129th one open at the same time
    // throws.
    if (formats_.size() >= kMaxHtmlDepth) {
        throw DocumentError("Das Dokument ist zu tief verschachtelt (mehr als " +
                            std::to_string(kMaxHtmlDepth) + " Ebenen).");
    }
    Flush();
    formats_.emplace_back(name, std::move(format));
}

// Ends the innermost open format of that tag and those opened after it.
void HtmlReader::PopFormat(std::string_view name) {
    // Searches from the inside out; i is one past the entry looked at, so the unsigned count ends
    // at 0 without wrapping. With b, i and u open, "</i>" removes i and u and keeps b; an end tag
    // without a match changes nothing.
    for (size_t i = formats_.size(); i > 0; --i) {
        if (EqualsIgnoringAsciiCase(formats_[i - 1].first, name)) {
            Flush();
            formats_.resize(i - 1);
            return;
        }
    }
}

// Moves past the end tag of an element whose content is not document text.
void HtmlReader::SkipElement(std::string_view name) {
    // Works on the raw text, since a script or style sheet may hold "<" that opens no tag. `base`
    // turns places in the rest into places in stored_, which SkipTo expects.
    const std::string_view rest = scanner_.Rest();
    const size_t base = stored_.size() - rest.size();
    for (size_t pos = rest.find("</"); pos != std::string_view::npos;
         pos = rest.find("</", pos + 2)) {
        const std::string_view candidate = rest.substr(pos + 2, name.size());
        const size_t after = pos + 2 + name.size();
        // The character after the name must end it, so "</styles>" does not close "style". The
        // first match counts, with no regard to nesting.
        if (EqualsIgnoringAsciiCase(candidate, name) &&
            (after >= rest.size() || rest[after] == '>' || IsAsciiSpace(rest[after]))) {
            const size_t close = rest.find('>', after);
            scanner_.SkipTo(base + (close == std::string_view::npos ? rest.size() : close + 1));
            return;
        }
    }
    // Without an end tag, everything to the end of the text is skipped.
    scanner_.SkipTo(stored_.size());
}

void HtmlReader::AddDecoded(std::string_view raw, std::string& out) const {
    for (size_t pos = 0; pos < raw.size();) {
        const unsigned char c = static_cast<unsigned char>(raw[pos]);
        // On success DecodeReference has moved pos past the reference. Otherwise the "&" falls
        // through and is added as an ordinary character.
        if (c == '&' && DecodeReference(raw, pos, out)) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++pos;
        } else if (utf8_) {
            AppendUtf8(out, DecodeUtf8(raw, pos));
        } else {
            AppendStoredByte(out, c);
            ++pos;
        }
    }
}

void HtmlReader::AddText(std::string_view raw) {
    if (preformatted_ > 0) {
        size_t start = 0;
        // Runs one step past the last character so that the piece after the last separator is
        // added too; hence the size tests inside. For "a\tb" the tab adds "a" and a tab, and the
        // extra step adds "b".
        for (size_t i = 0; i <= raw.size(); ++i) {
            // A carriage return ends a piece but adds nothing, so "\r\n" makes one line break.
            if (i < raw.size() && raw[i] != '\n' && raw[i] != '\t' && raw[i] != '\r') continue;
            AddDecoded(raw.substr(start, i - start), run_);
            if (i < raw.size() && raw[i] == '\n') AddBreak(InlineKind::kLineBreak);
            if (i < raw.size() && raw[i] == '\t') AddBreak(InlineKind::kTab);
            start = i + 1;
        }
        line_start_ = false;
        return;
    }
    // Decoding comes before collapsing, so a blank written as a numeric reference collapses like a
    // typed one.
    std::string decoded;
    AddDecoded(raw, decoded);
    for (char c : decoded) {
        if (IsAsciiSpace(c)) {
            // A row of blanks only sets the flag, or is dropped at the start of a line: "a \n b"
            // becomes "a b". The flag outlives a tag, so in "a <b>b</b>" the blank is written with
            // the "b" and is bold.
            space_pending_ = !line_start_;
            continue;
        }
        if (space_pending_) run_ += ' ';
        space_pending_ = false;
        run_ += c;
        line_start_ = false;
    }
}

void HtmlReader::AddBreak(InlineKind kind) {
    // Puts the text gathered so far before the break.
    Flush();
    builder_.AppendBreak(kind, Format());
}

// Writes the owed blank at once, under the current format, for places where it must not slip past
// a field marker.
void HtmlReader::FlushSpace() {
    if (space_pending_) run_ += ' ';
    space_pending_ = false;
    Flush();
}

void HtmlReader::Flush() {
    // Spares the builder empty runs, so callers may flush at any time. A pending blank is left
    // pending.
    if (run_.empty()) return;
    builder_.AppendText(run_, Format());
    run_.clear();
}

}  // namespace

bool PassesHtmlTest(std::string_view head) {
    head = head.substr(0, kFormProbeLength);
    // Other stored forms are ruled out first, because their text may itself contain something that
    // looks like a tag.
    if (head.starts_with("{\\rtf") || head.starts_with("%PDF-") ||
        head.find("<!WPTools_Format") != std::string_view::npos) {
        return false;
    }
    static constexpr std::string_view kTags[] = {"!doctype html",
                                                 "html",
                                                 "head",
                                                 "body",
                                                 "meta",
                                                 "title",
                                                 "p",
                                                 "br",
                                                 "div",
                                                 "table",
                                                 "b",
                                                 "i",
                                                 "u",
                                                 "font",
                                                 "span",
                                                 "strong",
                                                 "em",
                                                 "ul",
                                                 "ol",
                                                 "h1",
                                                 "h2",
                                                 "h3",
                                                 "mergefield"};
    for (size_t lt = head.find('<'); lt != std::string_view::npos; lt = head.find('<', lt + 1)) {
        const std::string_view rest = head.substr(lt + 1);
        for (std::string_view tag : kTags) {
            // A name needs one more character after it, so a tag cut off by the end of the probe
            // does not count.
            if (rest.size() <= tag.size()) continue;
            const char after = rest[tag.size()];
            // The character after the name keeps "<break>" from passing as "br". A "<" before a
            // blank, as in "a < b", matches no tag, and one matching start tag anywhere in the
            // probe is enough.
            if (EqualsIgnoringAsciiCase(rest.substr(0, tag.size()), tag) &&
                (after == '>' || after == '/' || IsAsciiSpace(after))) {
                return true;
            }
        }
    }
    return false;
}

Document ReadHtml(std::string_view stored) {
    return HtmlReader(stored).Read();
}

}  // namespace qb6::doc
