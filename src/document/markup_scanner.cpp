/*
 * Cuts a markup text into a flat run of tokens: text, comments, declarations, start tags and end
 * tags. Each call of Next begins at pos_, moves it past one token and leaves the token's name,
 * text and attributes in members that the following call resets, so they must be used before it.
 * ScanTag and ScanAttributeValue work on a position of their own, and pos_ moves only once the tag
 * is complete. Names and values are views into the scanned text, exactly as written there, with
 * character references left undecoded.
 */
#include "document/markup_scanner.h"

#include <cstring>
#include <string>

#include "document/document_error.h"

namespace qb6::doc {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

// Digits, "-" and "." may continue a name but not begin one: "<h1" opens a tag, "<3" is text.
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

// With duplicate attributes the first one counts. The pointer leads into attributes_ and is
// invalid after the next call of Next.
const MarkupAttribute* MarkupScanner::Find(std::string_view name) const {
    for (const auto& attribute : attributes_) {
        if (EqualsIgnoringAsciiCase(attribute.name, name)) return &attribute;
    }
    return nullptr;
}

// Moves forward only, so a caller cannot make the scanner read a part twice; an offset beyond the
// text stops at its end.
void MarkupScanner::SkipTo(size_t offset) {
    if (offset > pos_) pos_ = offset < text_.size() ? offset : text_.size();
}

// `start` is the "<" of the unfinished construct. In lenient mode the text from there on becomes
// one token, and the following call of Next returns kEnd.
MarkupToken MarkupScanner::Unterminated(size_t start, const char* what) {
    if (strict_) {
        throw DocumentError(std::string("Das Dokument ist unvollständig: ") + what +
                            " ohne Ende bei Byte " + std::to_string(start) + ".");
    }
    // Lenient: the rest of the text is ordinary text (scanning on from the next "<" could cost
    // time quadratic in the length of the text).
    pos_ = text_.size();
    token_text_ = text_.substr(start);
    return MarkupToken::kText;
}

MarkupToken MarkupScanner::Next() {
    token_start_ = pos_;
    attributes_.clear();
    name_ = {};
    self_closing_ = false;
    if (pos_ >= text_.size()) return MarkupToken::kEnd;

    const size_t start = pos_;
    if (text_[start] != '<') {
        const void* lt = std::memchr(text_.data() + start, '<', text_.size() - start);
        pos_ = lt ? static_cast<size_t>(static_cast<const char*>(lt) - text_.data()) : text_.size();
        token_text_ = text_.substr(start, pos_ - start);
        return MarkupToken::kText;
    }

    std::string_view rest = text_.substr(start);
    // Must be tested before the declarations, which also begin with "<!" but end at the first ">";
    // a comment may contain that character.
    if (rest.starts_with("<!--")) {
        // The search starts behind the opening "<!--", so its own dashes cannot serve as the end:
        // "<!-->" is still open.
        size_t end = text_.find("-->", start + 4);
        if (end == std::string_view::npos) return Unterminated(start, "Kommentar");
        token_text_ = text_.substr(start + 4, end - start - 4);
        pos_ = end + 3;
        return MarkupToken::kComment;
    }
    if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
        size_t end = text_.find('>', start + 2);
        if (end == std::string_view::npos) return Unterminated(start, "Tag");
        token_text_ = text_.substr(start + 2, end - start - 2);
        pos_ = end + 1;
        return MarkupToken::kDeclaration;
    }
    const bool closing = rest.size() > 1 && rest[1] == '/';
    const size_t name_start = start + (closing ? 2 : 1);
    // Only the "<" itself is returned, and scanning goes on right behind it. Running text can
    // therefore arrive in pieces: "a < b" gives "a ", "<" and " b".
    if (name_start >= text_.size() || !IsNameStart(text_[name_start])) {
        // A "<" that opens no tag.
        pos_ = start + 1;
        token_text_ = text_.substr(start, 1);
        return MarkupToken::kText;
    }
    // pos_ still stands at the "<" when ScanTag fails.
    if (!ScanTag(name_start)) return Unterminated(start, "Tag");
    return closing ? MarkupToken::kEndTag : MarkupToken::kStartTag;
}

// Reads the name and attributes from `pos`, the first character of the name. Returns false when
// the text ends before the closing ">"; name_ and attributes_ may then be partly filled.
bool MarkupScanner::ScanTag(size_t pos) {
    const size_t name_start = pos;
    while (pos < text_.size() && IsNameChar(text_[pos]))
        ++pos;
    name_ = text_.substr(name_start, pos - name_start);
    while (true) {
        while (pos < text_.size() && IsSpace(text_[pos]))
            ++pos;
        if (pos >= text_.size()) return false;
        const char c = text_[pos];
        if (c == '>') {
            pos_ = pos + 1;
            return true;
        }
        // Only a "/" directly before ">" closes the tag itself; any other one between attributes
        // is skipped.
        if (c == '/') {
            if (pos + 1 < text_.size() && text_[pos + 1] == '>') {
                self_closing_ = true;
                pos_ = pos + 2;
                return true;
            }
            ++pos;
            continue;
        }
        const size_t attribute_start = pos;
        while (pos < text_.size() && !IsSpace(text_[pos]) && text_[pos] != '=' &&
               text_[pos] != '>' && text_[pos] != '/')
            ++pos;
        MarkupAttribute attribute;
        attribute.name = text_.substr(attribute_start, pos - attribute_start);
        // Blanks, ">" and "/" were handled above, so only "=" can leave the name empty. Without
        // the step forward the loop would stay on it for ever.
        if (attribute.name.empty()) {
            ++pos;  // a stray "=": skip it
            continue;
        }
        // Blanks are allowed before "=", so it has to be looked for beyond them. In "<td nowrap
        // align=left>" none follows "nowrap": the position goes back to the end of that name, and
        // the attribute is stored without a value.
        size_t after_name = pos;
        while (pos < text_.size() && IsSpace(text_[pos]))
            ++pos;
        if (pos < text_.size() && text_[pos] == '=') {
            ++pos;
            while (pos < text_.size() && IsSpace(text_[pos]))
                ++pos;
            if (!ScanAttributeValue(pos, attribute)) return false;
        } else {
            pos = after_name;
        }
        attributes_.push_back(attribute);
    }
}

// A value is quoted ("..." or '...'), a bracket value "[[...]]" of the tag form, or a bare run
// up to a blank, ">" or "/>".
bool MarkupScanner::ScanAttributeValue(size_t& pos, MarkupAttribute& attribute) const {
    if (pos >= text_.size()) return false;
    const char quote = text_[pos];
    if (quote == '"' || quote == '\'') {
        // Only the same quote character ends the value, so it may hold ">" and the other kind of
        // quote.
        size_t end = text_.find(quote, pos + 1);
        if (end == std::string_view::npos) return false;
        attribute.value = text_.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        return true;
    }
    if (text_.substr(pos).starts_with("[[")) {
        // Bracket pairs nest (the entries "Source:[[...]]" inside an object description); the
        // writer breaks up every "[[" and "]]" inside an entry's text with a blank, so the pairs
        // are the structure. A quoted name on the outer level may hold any bracket.
        const size_t value_start = pos + 2;
        // Counts the open pairs including the outermost one. In "[[a[[b]]c]]" it rises to 2 at the
        // inner "[[", falls back to 1 behind "b" and reaches 0 at the last "]]", which gives the
        // value "a[[b]]c".
        size_t depth = 1;
        size_t i = value_start;
        while (i < text_.size()) {
            std::string_view here = text_.substr(i);
            // A quote may be written as the character itself or as "&#34;", five bytes long, hence
            // the steps of 1 or 5. Brackets up to the closing quote are not counted.
            if (depth == 1 && (here.starts_with("&#34;") || here.starts_with("\""))) {
                i += here[0] == '"' ? 1 : 5;
                while (i < text_.size() && text_[i] != '"' && !text_.substr(i).starts_with("&#34;"))
                    ++i;
                if (i >= text_.size()) return false;
                i += text_[i] == '"' ? 1 : 5;
            } else if (here.starts_with("[[")) {
                ++depth;
                i += 2;
            } else if (here.starts_with("]]")) {
                i += 2;
                if (--depth == 0) {
                    // `i` is already past the closing "]]", so the value ends two bytes before it.
                    attribute.value = text_.substr(value_start, i - 2 - value_start);
                    attribute.bracketed = true;
                    pos = i;
                    return true;
                }
            } else {
                // Only these four characters can change the state.
                ++i;
                // The step before this loop is needed for progress: the present character may
                // itself be one of the four, such as a single "[" or an "&" of another reference.
                while (i < text_.size() && text_[i] != '[' && text_[i] != ']' && text_[i] != '&' &&
                       text_[i] != '"')
                    ++i;
            }
        }
        return false;
    }
    const size_t start = pos;
    // A "/" ends the value only when ">" follows: "a/b" stays whole, while "20/>" gives "20" and
    // leaves "/>" for ScanTag. The value may be empty, as in "width=>".
    while (pos < text_.size() && !IsSpace(text_[pos]) && text_[pos] != '>' &&
           !(text_[pos] == '/' && pos + 1 < text_.size() && text_[pos + 1] == '>'))
        ++pos;
    attribute.value = text_.substr(start, pos - start);
    return true;
}

}  // namespace qb6::doc
