/*
 * Follows the parser's tokens with a stack of open elements. A start tag reserves a line, text
 * gathers in the innermost open element, and the end tag completes the reserved line, so lines
 * keep document order even though parents close after their children.
 */
#pragma once
// Reads an XML file back with a real parser (Qt's QXmlStreamReader) and returns its tree in a
// plain form: one line per element, "<depth> <name> [attr=value ...] |<text>|", texts with
// line feeds written as "\n". Empty when the parser rejects the file.

#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qb6::testing {

// A file that cannot be opened also gives an empty result, so callers cannot tell it from
// malformed XML.
inline std::string ReadBackXml(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader reader(&in);
    struct Open {
        size_t line;
        std::string text;
        bool has_children = false;
    };
    std::vector<std::string> lines;
    std::vector<Open> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (!stack.empty()) stack.back().has_children = true;
                // The depth is the stack size before the push, so the root gets 0.
                std::string head = std::to_string(stack.size()) + ' ' +
                                   reader.name().toString().toStdString() + ' ';
                bool first = true;
                for (const auto& attribute : reader.attributes()) {
                    head += (first ? "" : " ") + attribute.name().toString().toStdString() + '=' +
                            attribute.value().toString().toStdString();
                    first = false;
                }
                stack.push_back({lines.size(), {}});
                lines.push_back(head);
                break;
            }
            case QXmlStreamReader::Characters:
                if (!stack.empty()) stack.back().text += reader.text().toString().toStdString();
                break;
            case QXmlStreamReader::EndElement: {
                Open open = stack.back();
                stack.pop_back();
                std::string text;
                for (char c : open.text) {
                    // Drops indentation between child elements. This can be decided only at the
                    // end tag, when it is known whether children came; a leaf keeps its tabs.
                    if (open.has_children && (c == '\t' || c == '\n')) continue;
                    text += c == '\n' ? std::string("\\n") : std::string(1, c);
                }
                lines[open.line] += " |" + text + "|";
                break;
            }
            default:
                break;
        }
    }
    // The loop also ends on a parse error, so the lines gathered until then are discarded here.
    if (reader.hasError()) return {};
    std::string out;
    for (const auto& line : lines)
        out += line + '\n';
    return out;
}

inline std::string ReadBackXmlText(const std::string& xml, const std::filesystem::path& scratch) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(scratch, std::ios::binary) << xml;
    return ReadBackXml(scratch);
}

}  // namespace qb6::testing
