/*
 * Writes XML straight into one string, without building a tree. A stack of open elements gives the
 * depth for the tabs and the names for the end tags. A start tag stays unfinished after Open so
 * that attributes can follow; the next Open, Text or Close decides how it ends. Output can
 * therefore be produced in one pass, but the calls must come in document order.
 */
#include "export/xml_writer.h"

#include "base/cp1252.h"

namespace qb6 {

namespace {

// An ASCII byte that stands for itself in XML text and attribute values.
bool IsPlainAscii(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\r';
    return b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
}

// Appends to the caller's string directly, so no temporary string is needed per value.
void AppendEscaped(std::string& out, std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        // Grade texts are mostly plain: copy such runs whole.
        const size_t run = pos;
        while (pos < utf8.size() && IsPlainAscii(utf8[pos]))
            ++pos;
        out.append(utf8, run, pos - run);
        if (pos == utf8.size()) break;
        const char32_t c = DecodeUtf8(utf8, pos);  // malformed bytes arrive as U+FFFD
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
                    break;
                AppendUtf8(out, c);
        }
    }
}

}  // namespace

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") {}

// Does nothing at the top level or when the tag has already ended, so each Open can call it
// unconditionally.
void XmlWriter::EndStartTag() {
    if (open_.empty() || !open_.back().start_tag_open) return;
    out_ += ">\n";
    open_.back().start_tag_open = false;
}

XmlWriter& XmlWriter::Open(std::string_view name) {
    EndStartTag();
    // Measured before the push, so the root gets no tab and its child one.
    out_.append(open_.size(), '\t');
    out_ += '<';
    out_ += name;
    open_.push_back({std::string(name)});
    return *this;
}

// Valid only between Open and the first child or text, as it appends to the unfinished start tag.
XmlWriter& XmlWriter::Attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value);
    out_ += '"';
    return *this;
}

// Expects an element whose start tag is still unfinished. It writes the end tag too but leaves the
// element on the stack, so Close is still needed.
XmlWriter& XmlWriter::Text(std::string_view utf8) {
    // Written behind ">" and taken back when nothing of it is left after escaping.
    const size_t tag_end = out_.size();
    out_ += '>';
    AppendEscaped(out_, utf8);
    // Only the ">" was added: removing it leaves the start tag unfinished, and Close can then end
    // it with "/>".
    if (out_.size() == tag_end + 1) {
        out_.resize(tag_end);
        return *this;
    }
    OpenElement& element = open_.back();
    out_ += "</";
    out_ += element.name;
    out_ += ">\n";
    element.start_tag_open = false;
    // Tells Close that the end tag is already written.
    element.has_text = true;
    return *this;
}

// Needs an open element. An unfinished start tag becomes "/>", an element with children gets an
// end tag on its own line, and one with text is only taken off the stack.
XmlWriter& XmlWriter::Close() {
    const OpenElement& element = open_.back();
    if (element.start_tag_open) {
        out_ += "/>\n";
    } else if (!element.has_text) {
        // The element itself is still on the stack, so one less than its size is the depth its
        // start tag had.
        out_.append(open_.size() - 1, '\t');
        out_ += "</";
        out_ += element.name;
        out_ += ">\n";
    }
    open_.pop_back();
    return *this;
}

}  // namespace qb6
