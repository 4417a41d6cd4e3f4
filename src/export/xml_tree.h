#pragma once
// A minimal element tree and its writer in the grade file's exact layout: UTF-8 without BOM,
// the declaration, one tab per level, LF line ends, one-line text elements, "/>" for empty
// elements and the five predefined entities in texts and attribute values.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb6 {

// Names, texts and values are UTF-8. An element holds either text or children.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    // Appends a child and returns it; the reference is valid until the next Add on this element.
    XmlElement& Add(std::string child_name, std::string child_text = {});
    XmlElement& SetAttribute(std::string attribute_name, std::string value);
};

// The text with "&", "<", ">", '"' and "'" written as entities and the characters XML 1.0
// does not allow (controls other than tab, LF and CR, U+FFFE, U+FFFF) left out; malformed
// UTF-8 becomes U+FFFD, so the file stays well-formed whatever a document held.
std::string EscapeXmlText(std::string_view utf8);

// The whole file: declaration line, then the tree, every line ended by LF.
std::string SerializeXmlDocument(const XmlElement& root);

}  // namespace qb6
