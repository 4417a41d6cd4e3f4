#pragma once
// The subject table ("Z-Tabelle") of the grade file: one "S" element per distinct subject
// field part, with its field kind, short code and column width.

#include <string>
#include <string_view>
#include <vector>

#include "export/xml_writer.h"

namespace qb6 {

// Field kind ("A"), short-code prefix and width ("PX") of a field part, from the first kind
// whose marker ("Note_", "Text_", "Fach_", "Kurs_") occurs anywhere in it.
struct SubjectKind {
    int kind = 0;
    std::string_view prefix;
    int width = 0;
};
SubjectKind SubjectKindOf(std::string_view field_part);

// The short code ("KZ"): piece 2 of the field part at "_" behind the kind's prefix, the known
// words abbreviated, cut to six characters.
std::string SubjectCode(std::string_view field_part);

// Collects field parts (UTF-8) in order of appearance, each once regardless of letter case.
class SubjectTable {
  public:
    void Add(std::string_view field_part);
    // The "Z-Tabelle" element, one level below the writer's open element.
    void WriteXml(XmlWriter& xml) const;

  private:
    std::vector<std::string> parts_;
    std::vector<std::string> folded_;
};

}  // namespace qb6
