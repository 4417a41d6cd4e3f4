/*
 * Holds an XML document as a tree of elements and turns the finished tree into text. Callers build
 * the tree with Add and SetAttribute, then SerializeXmlDocument writes the declaration and lets
 * WriteTree append the elements. Names are written as they are, while texts and attribute values
 * pass through EscapeXmlText.
 */
#include "export/xml_tree.h"

#include "base/cp1252.h"

namespace qb6 {

// Children are stored by value in a vector, so growing it may move the earlier siblings along with
// everything below them.
XmlElement& XmlElement::Add(std::string child_name, std::string child_text) {
    children.push_back(XmlElement{std::move(child_name), {}, std::move(child_text), {}});
    return children.back();
}

// Appends without looking for an attribute of the same name; returns the element itself so that
// calls can be chained.
XmlElement& XmlElement::SetAttribute(std::string attribute_name, std::string value) {
    attributes.emplace_back(std::move(attribute_name), std::move(value));
    return *this;
}

namespace {

// An ASCII byte that stands for itself in XML text and attribute values.
bool IsPlainAscii(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\r';
    return b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
}

}  // namespace

std::string EscapeXmlText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        // Grade texts are mostly plain: copy such runs whole.
        const size_t run = pos;
        while (pos < utf8.size() && IsPlainAscii(utf8[pos]))
            ++pos;
        out.append(utf8, run, pos - run);
        if (pos == utf8.size()) break;
        // Moves `pos` past the character, which keeps the loop advancing even when the switch then
        // drops it.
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
                // This break leaves only the switch: the character is skipped and the loop goes on
                // behind it.
                if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
                    break;
                AppendUtf8(out, c);
        }
    }
    return out;
}

namespace {

// Walks the tree with an explicit stack so that no input depth can exhaust the call stack.
void WriteTree(const XmlElement& root, std::string& out) {
    struct Frame {
        const XmlElement* element;
        size_t depth;
        bool closing;
    };
    std::vector<Frame> stack{{&root, 0, false}};
    while (!stack.empty()) {
        Frame frame = stack.back();
        stack.pop_back();
        const XmlElement& e = *frame.element;
        out.append(frame.depth, '\t');
        if (frame.closing) {
            out += "</" + e.name + ">\n";
            continue;
        }
        out += '<';
        out += e.name;
        for (const auto& [name, value] : e.attributes)
            out += ' ' + name + "=\"" + EscapeXmlText(value) + '"';
        // Children take precedence: the text of an element that has both is not written.
        if (!e.children.empty()) {
            out += ">\n";
            // Pushed before the children so that it is popped after them. The children go on in
            // reverse so that the first comes off first: for a parent with b and c the stack holds
            // closing, c, b, and the output runs b, c, end tag.
            stack.push_back({&e, frame.depth, true});
            for (auto child = e.children.rbegin(); child != e.children.rend(); ++child)
                stack.push_back({&*child, frame.depth + 1, false});
        } else if (std::string text = EscapeXmlText(e.text); !text.empty()) {
            out += '>' + text + "</" + e.name + ">\n";
        } else {
            // Also reached when the text held only characters that escaping removes.
            out += "/>\n";
        }
    }
}

}  // namespace

std::string SerializeXmlDocument(const XmlElement& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    WriteTree(root, out);
    return out;
}

}  // namespace qb6
