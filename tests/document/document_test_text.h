#pragma once
// Test helpers: a document's blocks written out as short strings, so that a test can compare
// whole paragraphs with markers, tabs and breaks in place.

#include <string>
#include <vector>

#include "document/model.h"

namespace qb6::doc::testing {

// One paragraph: text as it is, a tab as "\t", a line break as "\n", a page break as "\f", an
// opening marker as "{name|" and a closing marker as "}".
inline std::string Show(const Paragraph& paragraph) {
    std::string out;
    for (const Inline& item : paragraph.inlines) {
        switch (item.kind) {
            case InlineKind::kText:
                out += item.text;
                break;
            case InlineKind::kTab:
                out += '\t';
                break;
            case InlineKind::kLineBreak:
                out += '\n';
                break;
            case InlineKind::kPageBreak:
                out += '\f';
                break;
            case InlineKind::kFieldStart:
                out += "{" + item.field.name + "|";
                break;
            case InlineKind::kFieldEnd:
                out += "}";
                break;
            default:
                out += '?';
                break;
        }
    }
    return out;
}

// Every paragraph of the blocks in text order; a table's cells as "<td>" followed by their
// paragraphs and "</td>", its rows ended by "</tr>".
inline void ShowBlocks(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block.content)) {
            out.push_back(Show(*paragraph));
            continue;
        }
        for (const Row& row : std::get<Table>(block.content).rows) {
            for (const Cell& cell : row.cells) {
                out.push_back("<td>");
                ShowBlocks(cell.blocks, out);
                out.push_back("</td>");
            }
            out.push_back("</tr>");
        }
    }
}

inline std::vector<std::string> Show(const Part& part) {
    std::vector<std::string> out;
    ShowBlocks(part.blocks, out);
    return out;
}

// The first paragraph of a part.
inline const Paragraph& FirstParagraph(const Part& part) {
    return std::get<Paragraph>(part.blocks.front().content);
}

}  // namespace qb6::doc::testing
