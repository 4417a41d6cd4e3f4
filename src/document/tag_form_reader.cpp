// The tag form: a text of tags in angle brackets, lines ended by CR LF.
//
//   <!WPTools_Format V=610/>
//   ...page format, fonts, character attributes (see tag_form_formats.h)...
//   <variables>
//   <variable name="HG" data="ansi" text="bild.bmp;0;0;2100;2970"/>
//   <variable name="Logo" data="binary">
//   <!--...--></variable>
//   </variables>
//   ...number styles, style sheet...
//   <element kind="Body" Range="OnAllPages">
//   <p>Deutsch: <begin Tag=1 wpsty=[[Type:1;Name:&#34;Note_Deutsch@zeugnis&#34;;]] ch=0/>
//   2<end Tag=1 ch=0/>
//   </p>
//   <table><tr><td><p>...</p></td></tr></table>
//   </element>
//
// The CR LF that ends the lines belongs to the file, not to the text: paragraph text writes its
// control characters as numeric escapes, so bytes below 32 that stand as they are are dropped.
// In the text "&#9;" is a tab, "&#10;" and "&#13;" a line break within the paragraph (once for
// the pair), "&#12;" a page break.
//
// What the reader assumes where the format leaves it open:
//   - "p", "div", "li" and "h1" to "h6" are paragraphs, "table", "tr", "td" and "th" the table
//     structure; text directly in a part, table, row or cell gets a paragraph of its own.
//   - "<c nr=N/>" switches the character format until the next switch or the end of the
//     paragraph; every paragraph starts in format 0.
//   - Opening markers whose object description gives a type other than 1 are other text
//     objects (not merge fields); their closing markers are paired and dropped.
//   - A binary variable's value is the comment's content as it stands.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/cp1252.h"
#include "document/block_builder.h"
#include "document/document_error.h"
#include "document/markup_layout.h"
#include "document/markup_scanner.h"
#include "document/markup_text.h"
#include "document/object_description.h"
#include "document/queries.h"
#include "document/stored_form.h"
#include "document/tag_form_formats.h"
#include "document/tag_form_reader.h"

namespace qb6::doc {
namespace {

constexpr std::string_view kTagFormMark = "<!WPTools_Format";

// Nested tables, rows, cells and paragraphs; four levels per nested table.
constexpr size_t kMaxTagFormDepth = 128;

// Pairing numbers of markers as the stored text writes them are 32-bit; these lie outside.
constexpr int64_t kMergefieldTagNumber = INT64_MIN;
constexpr int64_t kUnnumbered = INT64_MIN + 1;

bool IsParagraphTag(std::string_view name) {
    if (EqualsIgnoringAsciiCase(name, "p") || EqualsIgnoringAsciiCase(name, "div") ||
        EqualsIgnoringAsciiCase(name, "li")) {
        return true;
    }
    return name.size() == 2 && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' &&
           name[1] <= '6';
}

PartKind KindOf(std::string_view word) {
    if (EqualsIgnoringAsciiCase(word, "Body")) return PartKind::kBody;
    if (EqualsIgnoringAsciiCase(word, "Header")) return PartKind::kHeader;
    if (EqualsIgnoringAsciiCase(word, "Footer")) return PartKind::kFooter;
    return PartKind::kOther;
}

// Range words such as "OnAllPages" or "OnNotFirstPage"; compared in lower case without "on".
PageRange RangeOf(std::string_view word) {
    std::string key;
    for (char c : word)
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (size_t on = key.find("on"); on != std::string::npos; on = key.find("on", on))
        key.erase(on, 2);
    static constexpr std::pair<std::string_view, PageRange> kRanges[] = {
        {"allpages", PageRange::kAllPages},
        {"oddpages", PageRange::kOddPages},
        {"evenpages", PageRange::kEvenPages},
        {"firstpage", PageRange::kFirstPage},
        {"notfirstpage", PageRange::kNotFirstPage},
        {"lastpage", PageRange::kLastPage},
        {"notlastpage", PageRange::kNotLastPage},
        {"notfirstandlastpages", PageRange::kNotFirstAndLastPages},
        {"notfirstandlastpage", PageRange::kNotFirstAndLastPages},
        {"nopage", PageRange::kNone},
        {"never", PageRange::kNone},
    };
    for (const auto& [name, range] : kRanges) {
        if (key == name) return range;
    }
    return PageRange::kAllPages;
}

int64_t MarkerNumber(const MarkupScanner& tag) {
    int32_t number = 0;
    const MarkupAttribute* attribute = tag.Find("Tag");
    return attribute && ParseTagNumber(attribute->value, number) ? number : kUnnumbered;
}

class TagFormReader {
  public:
    explicit TagFormReader(std::string_view stored) : scanner_(stored, true) {}

    Document Read();

  private:
    void StartTag();
    void EndTag();
    void BeginPart();
    void ReadVariable();
    void SetVariable(Variable variable);
    void BeginMarker();
    void DecodeText(std::string_view raw);
    void AddCode(uint32_t code, bool after_carriage_return);
    void AddBreak(InlineKind kind);
    void Flush();
    void ResetFormat() { format_ = formats_.Get(0); }

    MarkupScanner scanner_;
    BlockBuilder builder_{kMaxTagFormDepth, MarkupParagraphFormat()};
    TagFormFormats formats_;
    CharFormat format_;
    std::string run_;  // decoded text in format_ not yet handed to the builder
    Document document_;
    size_t last_set_ = 0;                                      // the variable SetVariable wrote
    std::unordered_map<std::string, size_t> variable_places_;  // by FoldedName
    std::optional<size_t> binary_variable_;                    // waits for its comment
};

Document TagFormReader::Read() {
    MarkupToken token;
    while ((token = scanner_.Next()) != MarkupToken::kEnd) {
        switch (token) {
            case MarkupToken::kText:
                if (builder_.InPart()) DecodeText(scanner_.Text());
                break;
            case MarkupToken::kStartTag:
                Flush();
                StartTag();
                break;
            case MarkupToken::kEndTag:
                Flush();
                EndTag();
                break;
            case MarkupToken::kComment:
                if (binary_variable_) {
                    document_.variables[*binary_variable_].value = std::string(scanner_.Text());
                    binary_variable_.reset();
                }
                break;
            case MarkupToken::kDeclaration:
            case MarkupToken::kEnd:
                break;
        }
    }
    Flush();
    std::vector<Part> parts = builder_.TakeParts();

    // The model holds one body: later bodies join the first, and a document without one gets
    // an empty one.
    Part* body = nullptr;
    for (Part& part : parts) {
        if (part.kind != PartKind::kBody) continue;
        if (!body) {
            body = &part;
            continue;
        }
        std::move(part.blocks.begin(), part.blocks.end(), std::back_inserter(body->blocks));
        part.blocks.clear();
    }
    std::erase_if(
        parts, [body](const Part& part) { return part.kind == PartKind::kBody && &part != body; });
    if (!body) {
        Part empty;
        empty.blocks.push_back(Block{Paragraph{}});
        parts.insert(parts.begin(), std::move(empty));
    }
    document_.parts = std::move(parts);
    document_.default_format = formats_.Get(0);
    return std::move(document_);
}

void TagFormReader::StartTag() {
    const std::string_view name = scanner_.Name();
    if (EqualsIgnoringAsciiCase(name, "element")) {
        BeginPart();
        return;
    }
    if (EqualsIgnoringAsciiCase(name, "variable")) {
        ReadVariable();
        return;
    }
    if (!builder_.InPart()) {
        formats_.Read(scanner_);
        return;
    }
    const bool self_closing = scanner_.SelfClosing();
    if (IsParagraphTag(name)) {
        builder_.OpenParagraph(name, MarkupParagraphFormat(scanner_));
        ResetFormat();
    } else if (EqualsIgnoringAsciiCase(name, "table")) {
        builder_.OpenTable(name, MarkupTablePadding(scanner_, kTagFormUnit));
    } else if (EqualsIgnoringAsciiCase(name, "tr")) {
        builder_.OpenRow(name);
    } else if (EqualsIgnoringAsciiCase(name, "td") || EqualsIgnoringAsciiCase(name, "th")) {
        builder_.OpenCell(name, MarkupCellFormat(scanner_, kTagFormUnit));
        ResetFormat();
    } else if (EqualsIgnoringAsciiCase(name, "c")) {
        int32_t number = 0;
        const MarkupAttribute* nr = scanner_.Find("nr");
        format_ = formats_.Get(nr && ParseTagNumber(nr->value, number) ? number : 0);
        return;
    } else if (EqualsIgnoringAsciiCase(name, "hy")) {
        run_ += "\xC2\xAD";  // soft hyphen
        return;
    } else if (EqualsIgnoringAsciiCase(name, "begin")) {
        BeginMarker();
        return;
    } else if (EqualsIgnoringAsciiCase(name, "end")) {  // "end" and "END" alike
        builder_.EndField(MarkerNumber(scanner_), format_);
        return;
    } else if (EqualsIgnoringAsciiCase(name, "mergefield")) {
        FieldMarker field;
        if (const MarkupAttribute* value = scanner_.Find("name")) {
            field.name = DecodeAttributeValue(value->value);
        }
        if (const MarkupAttribute* value = scanner_.Find("command")) {
            field.command = DecodeAttributeValue(value->value);
        }
        builder_.BeginField(std::move(field), kMergefieldTagNumber, format_);
        return;
    } else {
        return;  // other tags carry nothing the model holds
    }
    if (self_closing) builder_.Close(name);
}

void TagFormReader::EndTag() {
    const std::string_view name = scanner_.Name();
    if (EqualsIgnoringAsciiCase(name, "element")) {
        builder_.EndPart();
    } else if (EqualsIgnoringAsciiCase(name, "variable")) {
        binary_variable_.reset();
    } else if (EqualsIgnoringAsciiCase(name, "mergefield")) {
        builder_.EndField(kMergefieldTagNumber, format_);
    } else if (builder_.Close(name)) {
        ResetFormat();
    }
}

void TagFormReader::BeginPart() {
    Part part;
    if (const MarkupAttribute* kind = scanner_.Find("kind")) {
        part.kind = KindOf(kind->value);
    }
    if (const MarkupAttribute* range = scanner_.Find("Range")) {
        part.range = RangeOf(range->value);
    }
    if (const MarkupAttribute* name = scanner_.Find("name")) {
        part.name = DecodeAttributeValue(name->value);
    }
    if (const MarkupAttribute* section = scanner_.Find("section")) {
        int32_t number = 0;
        if (ParseTagNumber(section->value, number)) part.section = number;
    }
    if (const MarkupAttribute* read_only = scanner_.Find("readonly")) {
        part.read_only = read_only->value == "1";
    }
    builder_.BeginPart(std::move(part));
    ResetFormat();
    if (scanner_.SelfClosing()) builder_.EndPart();
}

void TagFormReader::ReadVariable() {
    binary_variable_.reset();
    const MarkupAttribute* name = scanner_.Find("name");
    if (!name) return;
    Variable variable;
    variable.name = Cp1252ToUtf8(name->value);  // written without escapes
    const MarkupAttribute* data = scanner_.Find("data");
    if (data && EqualsIgnoringAsciiCase(data->value, "binary")) {
        variable.kind = VariableKind::kBinary;
        SetVariable(std::move(variable));
        if (!scanner_.SelfClosing()) binary_variable_ = last_set_;
        return;
    }
    if (const MarkupAttribute* text = scanner_.Find("text")) {
        variable.value = DecodeAttributeValue(text->value);
    }
    SetVariable(std::move(variable));
}

// A later variable of the same name (without regard to case) replaces the earlier one in its
// place.
void TagFormReader::SetVariable(Variable variable) {
    auto& variables = document_.variables;
    auto [place, added] = variable_places_.try_emplace(FoldedName(variable.name), variables.size());
    last_set_ = place->second;
    if (!added) {
        variables[last_set_].value = std::move(variable.value);
        variables[last_set_].kind = variable.kind;
        return;
    }
    variables.push_back(std::move(variable));
}

void TagFormReader::BeginMarker() {
    ObjectDescription description;
    if (const MarkupAttribute* wpsty = scanner_.Find("wpsty")) {
        description = ParseObjectDescription(DecodeAttributeValue(wpsty->value));
    }
    std::optional<FieldMarker> field;
    if (description.type == kMergeFieldObjectType) {
        field.emplace();
        field->name = std::move(description.name);
        field->parameter = std::move(description.params);
    }
    builder_.BeginField(std::move(field), MarkerNumber(scanner_), format_);
}

void TagFormReader::DecodeText(std::string_view raw) {
    size_t pos = 0;
    while (pos < raw.size()) {
        const unsigned char c = static_cast<unsigned char>(raw[pos]);
        if (c == '&') {
            const size_t start = pos;
            if (auto code = DecodeEscape(raw, pos)) {
                const bool after_cr = start >= 5 && raw.substr(start - 5, 5) == "&#13;";
                AddCode(*code, after_cr);
                continue;
            }
            run_ += '&';
            ++pos;
            continue;
        }
        if (c < 32) {
            ++pos;
            continue;
        }
        if (c < 0x80) {
            size_t end = pos + 1;
            while (end < raw.size() && raw[end] != '&' &&
                   static_cast<unsigned char>(raw[end]) >= 32 &&
                   static_cast<unsigned char>(raw[end]) < 0x80)
                ++end;
            run_.append(raw.substr(pos, end - pos));
            pos = end;
            continue;
        }
        AppendStoredByte(run_, c);
        ++pos;
    }
}

void TagFormReader::AddCode(uint32_t code, bool after_carriage_return) {
    switch (code) {
        case 9:
            AddBreak(InlineKind::kTab);
            return;
        case 10:
            if (!after_carriage_return) AddBreak(InlineKind::kLineBreak);
            return;
        case 13:
            AddBreak(InlineKind::kLineBreak);
            return;
        case 12:
            AddBreak(InlineKind::kPageBreak);
            return;
        default:
            if (code >= 32) AppendCode(run_, code);
            return;
    }
}

void TagFormReader::AddBreak(InlineKind kind) {
    Flush();
    builder_.AppendBreak(kind, format_);
}

void TagFormReader::Flush() {
    if (run_.empty()) return;
    builder_.AppendText(run_, format_);
    run_.clear();
}

}  // namespace

Document ReadTagForm(std::string_view stored) {
    if (stored.substr(0, kFormProbeLength).find(kTagFormMark) == std::string_view::npos) {
        throw DocumentError("Das Dokument ist nicht im WPTools-Format.");
    }
    return TagFormReader(stored).Read();
}

}  // namespace qb6::doc
