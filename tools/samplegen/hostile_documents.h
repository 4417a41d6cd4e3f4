#pragma once
// Report documents crafted to reach the bounds of reading and laying out a document: a few
// bytes repeated, so that each compresses to a few kilobytes in a report file.

#include <cstddef>
#include <string>

namespace qb6::samplegen {

// RTF
std::string RtfManyCells(size_t cells);  // rows of ten cells
std::string RtfManyParagraphs(size_t paragraphs);
std::string RtfManyRuns(size_t runs);  // one-letter runs, alternately bold and plain
std::string RtfManyPictures(size_t pictures);
std::string RtfManyRowDefinitions(size_t groups);  // a table row defined in each group
std::string RtfManyFootnotes(size_t notes);
std::string RtfManyVariables(size_t variables);  // user properties v0, v1, ...
// Lines of text filling about `pages` pages of A4.
std::string RtfLongBody(size_t pages);
// `count` tables one after the other, each nested `depth` deep.
std::string RtfNestedTables(int depth, int count);
// One word of `letters` letters without a blank.
std::string RtfLongWord(size_t letters);
// A header of `paragraphs` paragraphs that show the page number, over `pages` pages.
std::string RtfNumberedHeader(size_t paragraphs, size_t pages);
// One paragraph of `tabs` tabs to a right tab stop with a dotted leader.
std::string RtfLeaderTabs(size_t tabs);
// A footnote whose text is `numbers` note numbers.
std::string RtfNoteNumbers(size_t numbers);

// The tag form
std::string TagFormManyCells(size_t cells);
std::string TagFormManyVariables(size_t variables);

// Plain text
std::string PlainManyLines(size_t lines);

}  // namespace qb6::samplegen
