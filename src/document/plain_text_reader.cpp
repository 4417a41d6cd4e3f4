// Plain text: every line is a paragraph (CR LF, CR or LF end a line), a tab is a tab, a form
// feed a page break; other control characters are dropped. Single-byte text is Windows-1252;
// UTF-16 text is little-endian with surrogate pairs, where a lone surrogate reads as U+FFFD.

#include "document/plain_text_reader.h"

#include <utility>

#include "base/cp1252.h"
#include "document/markup_text.h"
#include "document/size_budget.h"

namespace qb6::doc {
namespace {

class PlainTextBuilder {
  public:
    PlainTextBuilder() { NewParagraph(); }

    void Add(char32_t code) {
        if (code == '\n' && after_cr_) {
            after_cr_ = false;
            return;
        }
        after_cr_ = code == '\r';
        switch (code) {
            case '\r':
            case '\n':
            case 0x2029:  // paragraph separator
                Flush();
                NewParagraph();
                return;
            case '\t':
                AddInline(InlineKind::kTab);
                return;
            case '\v':
            case 0x2028:  // line separator
                AddInline(InlineKind::kLineBreak);
                return;
            case '\f':
                AddInline(InlineKind::kPageBreak);
                return;
            default:
                if (code < 32) return;
                budget_.AddCharacters(1);
                AppendUtf8(run_, code);
                return;
        }
    }

    // Appends a run of stored Windows-1252 bytes that holds no control characters.
    void AddBytes(std::string_view bytes) {
        after_cr_ = false;
        budget_.AddCharacters(bytes.size());
        for (char c : bytes)
            AppendStoredByte(run_, static_cast<unsigned char>(c));
    }

    Document Finish() {
        Flush();
        Document document;
        document.parts.push_back(std::move(body_));
        return document;
    }

  private:
    Paragraph& Current() { return std::get<Paragraph>(body_.blocks.back().content); }

    void NewParagraph() {
        budget_.AddParagraph();
        body_.blocks.push_back(Block{Paragraph{}});
    }

    void AddInline(InlineKind kind) {
        Flush();
        budget_.AddInline();
        Inline item;
        item.kind = kind;
        Current().inlines.push_back(std::move(item));
    }

    void Flush() {
        if (run_.empty()) return;
        budget_.AddInline();
        Inline text;
        text.text = std::move(run_);
        run_.clear();
        Current().inlines.push_back(std::move(text));
    }

    SizeBudget budget_;
    Part body_;
    std::string run_;
    bool after_cr_ = false;
};

}  // namespace

Document ReadPlainText(std::string_view stored) {
    PlainTextBuilder builder;
    size_t pos = 0;
    while (pos < stored.size()) {
        size_t end = pos;
        while (end < stored.size() && static_cast<unsigned char>(stored[end]) >= 32)
            ++end;
        if (end > pos) {
            builder.AddBytes(stored.substr(pos, end - pos));
            pos = end;
        } else {
            builder.Add(static_cast<unsigned char>(stored[pos++]));
        }
    }
    return builder.Finish();
}

Document ReadUtf16Text(std::string_view text) {
    PlainTextBuilder builder;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                     (static_cast<unsigned char>(text[i + 1]) << 8));
    };
    const size_t units = text.size() / 2;  // an odd last byte is no character
    for (size_t i = 0; i < units; ++i) {
        char32_t code = unit(2 * i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
            const char16_t low = unit(2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        builder.Add(code);
    }
    return builder.Finish();
}

}  // namespace qb6::doc
