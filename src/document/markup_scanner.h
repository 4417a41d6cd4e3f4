#pragma once
// Splits a text of tags in angle brackets into text, tags with their attributes, comments and
// declarations ("<!...>", "<?...?>"). The tag-form and HTML readers share it; what a tag means
// is up to the reader. Escapes are not decoded here.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qb6::doc {

struct MarkupAttribute {
    std::string_view name;
    // The value as written: without its quotes, and for a bracket value "[[...]]" without the
    // outer bracket pair. Empty for an attribute without "=".
    std::string_view value;
    bool bracketed = false;
};

enum class MarkupToken : uint8_t { kText, kStartTag, kEndTag, kComment, kDeclaration, kEnd };

class MarkupScanner {
  public:
    // `strict`: a tag, comment or quoted value that runs to the end of the text raises
    // DocumentError; otherwise it and the rest of the text are taken as text.
    MarkupScanner(std::string_view text, bool strict) : text_(text), strict_(strict) {}

    MarkupToken Next();

    // kText: the raw text; kComment: what stands between "<!--" and "-->"; kDeclaration: what
    // stands between "<!" or "<?" and ">".
    std::string_view Text() const { return token_text_; }
    // The tag name of kStartTag and kEndTag, as written.
    std::string_view Name() const { return name_; }
    // A start tag ended by "/>".
    bool SelfClosing() const { return self_closing_; }
    const std::vector<MarkupAttribute>& Attributes() const { return attributes_; }
    // The first attribute of that name (ASCII letters without regard to case), or nullptr.
    const MarkupAttribute* Find(std::string_view name) const;
    // Byte offset of the current token's start.
    size_t Offset() const { return token_start_; }
    // The text not yet scanned.
    std::string_view Rest() const { return text_.substr(pos_); }
    // Moves on to `offset` (at or after the current position); for readers that take raw text
    // up to a closing tag themselves, like the content of an HTML script element.
    void SkipTo(size_t offset);

  private:
    bool ScanTag(size_t start);
    bool ScanAttributeValue(size_t& pos, MarkupAttribute& attribute) const;
    MarkupToken Unterminated(size_t start, const char* what);

    std::string_view text_;
    bool strict_;
    size_t pos_ = 0;
    size_t token_start_ = 0;
    std::string_view token_text_;
    std::string_view name_;
    bool self_closing_ = false;
    std::vector<MarkupAttribute> attributes_;
};

// True when the ASCII letters of `a` and `b` equal without regard to case.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace qb6::doc
