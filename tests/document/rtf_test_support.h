#pragma once
// Reading fixtures and RTF snippets in the document tests.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>

#include "document/model.h"
#include "document/rtf_reader.h"

namespace qb6::doc::testing {

inline std::string ReadFixture(const std::string& relative) {
    std::string path = std::string(QB6_SOURCE_DIR) + "/tests/document/data/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an RTF body snippet after a header with a font and a colour table.
inline Document ReadSnippet(const std::string& body) {
    return ReadRtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
        "Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0"
        "\\blue255;\\red255\\green255\\blue0;}" +
        body + "}");
}

inline const Table& TableAt(const Part& part, size_t block) {
    return std::get<Table>(part.blocks.at(block).content);
}

inline const Paragraph& ParagraphAt(const std::vector<Block>& blocks, size_t block) {
    return std::get<Paragraph>(blocks.at(block).content);
}

}  // namespace qb6::doc::testing
