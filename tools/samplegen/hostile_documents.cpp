/*
 * Builds documents as strings in RTF, the tag form and plain text, each a small piece repeated as
 * often as the caller asks. The RTF makers assemble a body and hand it to Rtf, which puts the
 * common prologue before it and the closing brace after it; the tag form and plain text are
 * written out whole. Repeated copies a fixed piece, while variables, whose names carry an index,
 * are built in loops. The functions share no state, so they can be called in any order.
 */
#include "samplegen/hostile_documents.h"

namespace qb6::samplegen {
namespace {

// The blank at the end closes the control word \paperh16838, so a body may start with plain text
// or a digit without being read as part of it.
constexpr char kRtfStart[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838 ";

std::string Repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string Rtf(const std::string& body) {
    return kRtfStart + body + "}";
}

}  // namespace

// Works in whole rows, so the count is rounded up to a multiple of ten: 11 cells give (11 + 9) /
// 10 = 2 rows, or 20 cells, and 0 gives no row.
std::string RtfManyCells(size_t cells) {
    std::string row = "\\trowd";
    for (int c = 1; c <= 10; ++c)
        row += "\\cellx" + std::to_string(c * 900);
    row += Repeated("\\intbl x\\cell ", 10) + "\\row ";
    return Rtf(Repeated(row, (cells + 9) / 10));
}

std::string RtfManyParagraphs(size_t paragraphs) {
    return Rtf(Repeated("x\\par ", paragraphs));
}

// One piece holds two runs, a bold x and a plain y, so an odd count is rounded up: 3 runs become
// two pieces with 4 runs.
std::string RtfManyRuns(size_t runs) {
    return Rtf(Repeated("{\\b x}y", (runs + 1) / 2));
}

std::string RtfManyPictures(size_t pictures) {
    // A PNG signature only: what is read, not what is shown, is bounded here.
    return Rtf(Repeated("{\\pict\\pngblip\\picw1\\pich1 89504e470d0a1a0a}", pictures));
}

// Each definition sits in a group of its own and no cell or row follows it; the one paragraph of
// text comes after the last group has closed.
std::string RtfManyRowDefinitions(size_t groups) {
    return Rtf(Repeated("{\\trowd\\cellx100}", groups) + "x\\par ");
}

std::string RtfManyFootnotes(size_t notes) {
    return Rtf(Repeated("x{\\footnote n}", notes));
}

std::string RtfManyVariables(size_t variables) {
    std::string props = "{\\*\\userprops ";
    for (size_t i = 0; i < variables; ++i)
        props += "{\\propname v" + std::to_string(i) + "}\\proptype30{\\staticval w}";
    return Rtf(props + "}x\\par ");
}

std::string RtfLongBody(size_t pages) {
    // About 45 lines of 12-point text fill a page between margins of an inch.
    const std::string line = "Zeile mit etwas Text, die eine ganze Zeile f\\'fcllt.\\par ";
    return Rtf(Repeated(line, pages * 45));
}

// Writes the innermost text first, then closes the levels from the inside out, each row's
// definition following its cell. Depth 2 gives x at \itap2, \nestcell with a nested row ending at
// \cellx1400, a return to \itap1, then \cell and an outer row ending at \cellx1200. The count must
// not be negative, as the cast to size_t would make it huge.
std::string RtfNestedTables(int depth, int count) {
    std::string table = "\\pard\\intbl\\itap" + std::to_string(depth) + " x";
    for (int level = depth; level >= 1; --level) {
        const std::string cellx = "\\cellx" + std::to_string(1000 + 200 * level);
        if (level == 1) {
            table += "\\cell\\trowd" + cellx + "\\row ";
        } else {
            table += "\\nestcell{\\*\\nesttableprops\\trowd" + cellx + "\\nestrow}" +
                     "\\pard\\intbl\\itap" + std::to_string(level - 1) + " ";
        }
    }
    return Rtf(Repeated(table + "\\pard\\par ", static_cast<size_t>(count)));
}

std::string RtfLongWord(size_t letters) {
    return Rtf(std::string(letters, 'w') + "\\par ");
}

std::string RtfNumberedHeader(size_t paragraphs, size_t pages) {
    return Rtf("{\\header " +
               Repeated("Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par ", paragraphs) + "}" +
               Repeated("x\\page ", pages));
}

// The alignment and leader words apply to the tab stop that follows them, so \tqr and \tldot must
// stand before \tx8000.
std::string RtfLeaderTabs(size_t tabs) {
    return Rtf("\\tqr\\tldot\\tx8000 " + Repeated("{\\b a}\\tab ", tabs) + "\\par ");
}

std::string RtfNoteNumbers(size_t numbers) {
    return Rtf("x{\\footnote " + Repeated("\\chftn ", numbers) + "}");
}

std::string TagFormManyCells(size_t cells) {
    return "<!WPTools_Format V=610/>\r\n<element kind=\"Body\">\r\n<table>" +
           Repeated("<tr>" + Repeated("<td>x</td>", 10) + "</tr>", (cells + 9) / 10) +
           "</table>\r\n</element>\r\n";
}

std::string TagFormManyVariables(size_t variables) {
    std::string out = "<!WPTools_Format V=610/>\r\n<variables>\r\n";
    for (size_t i = 0; i < variables; ++i)
        out += "<variable name=\"v" + std::to_string(i) + "\" data=\"ansi\" text=\"w\"/>\r\n";
    return out + "</variables>\r\n<element kind=\"Body\">\r\n<p>x</p>\r\n</element>\r\n";
}

std::string PlainManyLines(size_t lines) {
    return Repeated("x\r\n", lines);
}

}  // namespace qb6::samplegen
