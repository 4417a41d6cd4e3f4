#pragma once
// Writes XML straight into a string in the grade file's exact layout: UTF-8 without BOM, the
// declaration, one tab per level, LF line ends, one-line text elements, "/>" for empty
// elements and the five predefined entities in texts and attribute values. Nothing is held
// but the text written and the names of the open elements.

#include <string>
#include <string_view>
#include <vector>

namespace qb6 {

// Names, texts and values are UTF-8. An element holds either text or children. Texts and
// values are written with "&", "<", ">", '"' and "'" as entities and the characters XML 1.0
// does not allow (controls other than tab, LF and CR, U+FFFE, U+FFFF) left out; malformed
// UTF-8 becomes U+FFFD, so the file stays well-formed whatever a document held.
class XmlWriter {
  public:
    XmlWriter();  // the declaration line

    // Starts an element one level below the open one; its attributes follow.
    XmlWriter& Open(std::string_view name);
    // Only right after Open.
    XmlWriter& Attribute(std::string_view name, std::string_view value);
    // The open element's text, on the line of its tags; only before Close, never with children.
    XmlWriter& Text(std::string_view utf8);
    // Ends the open element: "/>" when it got neither text nor children.
    XmlWriter& Close();
    // An element holding only `utf8`.
    XmlWriter& TextElement(std::string_view name, std::string_view utf8) {
        return Open(name).Text(utf8).Close();
    }

    // The document so far; complete once every element is closed, each line ended by LF.
    const std::string& Output() const { return out_; }

  private:
    struct OpenElement {
        std::string name;
        bool start_tag_open = true;  // attributes may follow
        bool has_text = false;
    };

    // Ends the open element's start tag before its first child.
    void EndStartTag();

    std::string out_;
    std::vector<OpenElement> open_;
};

}  // namespace qb6
