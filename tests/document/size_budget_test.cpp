// The size limits of a read document, for every stored form: a document a little below a limit
// is read, one a little past it ends in DocumentError naming the limit.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/document_error.h"
#include "document/load.h"
#include "document/size_budget.h"

namespace qb6::doc {
namespace {

std::string Repeated(const std::string& piece, size_t times) {
    std::string out;
    // The largest cases repeat their piece tens of thousands of times; reserving once avoids
    // regrowing the string along the way.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string Utf16(const std::string& ascii) {
    // The bytes FF FE mark the text as little-endian, so each character is its ASCII byte followed
    // by a zero: x becomes 78 00. This holds for ASCII input only.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct LimitCase {
    const char* name;
    // A stored document that holds `count` of what the limit counts (give or take a few).
    std::function<std::string(size_t count)> make;
    // The reader's own constant, so the documents grow along with a changed limit. The message
    // spells the number out and has to be changed by hand.
    size_t limit;
    const char* message;
};

TEST(SizeBudget, EveryFormStopsPastEachLimit) {
    // The cases for runs repeat their piece n / 2 times because each piece makes two: a bold x and
    // a plain y, or a text and a tab. For the limit of 200000, n is 199990 and then 200010, giving
    // 99995 and 100005 pieces.
    const LimitCase cases[] = {
        {"RTF cells",
         [](size_t n) { return "{\\rtf1 " + Repeated("\\intbl x\\cell ", n) + "\\row}"; },
         kMostCells, "mehr als 20000 Tabellenzellen."},
        {"RTF paragraphs", [](size_t n) { return "{\\rtf1 " + Repeated("x\\par ", n) + "}"; },
         kMostParagraphs, "mehr als 50000 Absätze."},
        {"RTF footnotes", [](size_t n) { return "{\\rtf1 " + Repeated("{\\footnote}", n) + "}"; },
         kMostParagraphs, "mehr als 50000 Absätze."},
        {"RTF runs", [](size_t n) { return "{\\rtf1 " + Repeated("{\\b x}y", n / 2) + "}"; },
         kMostInlines, "mehr als 200000 Textabschnitte."},
        {"RTF characters", [](size_t n) { return "{\\rtf1 " + std::string(n, 'x') + "}"; },
         kMostCharacters, "mehr als 2097152 Zeichen."},
        {"RTF pictures",
         [](size_t n) { return "{\\rtf1 " + Repeated("{\\pict\\pngblip 89}", n) + "}"; },
         kMostPictures, "mehr als 256 Bilder."},
        {"tag form cells",
         [](size_t n) {
             return "<!WPTools_Format V=610/>\r\n<element kind=\"Body\"><table><tr>" +
                    Repeated("<td>x</td>", n) + "</tr></table></element>";
         },
         kMostCells, "mehr als 20000 Tabellenzellen."},
        {"tag form runs",
         [](size_t n) {
             return "<!WPTools_Format V=610/>\r\n<element kind=\"Body\"><p>" +
                    Repeated("x&#9;", n / 2) + "</p></element>";
         },
         kMostInlines, "mehr als 200000 Textabschnitte."},
        {"HTML paragraphs",
         [](size_t n) { return "<html><body>" + Repeated("<p>x</p>", n) + "</body></html>"; },
         kMostParagraphs, "mehr als 50000 Absätze."},
        {"plain text lines", [](size_t n) { return Repeated("x\r\n", n); }, kMostParagraphs,
         "mehr als 50000 Absätze."},
        {"plain text characters", [](size_t n) { return std::string(n, 'x'); }, kMostCharacters,
         "mehr als 2097152 Zeichen."},
        {"UTF-16 lines", [](size_t n) { return Utf16(Repeated("x\n", n)); }, kMostParagraphs,
         "mehr als 50000 Absätze."},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten below and ten above leave room for the odd paragraph that a form adds by itself.
        EXPECT_NO_THROW(LoadDocument(c.make(c.limit - 10)));
        try {
            LoadDocument(c.make(c.limit + 10));
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test through the framework.
            ADD_FAILURE() << "read past the limit";
        } catch (const DocumentError& error) {
            // The std::string on one side makes this a comparison of text, not of pointers.
            EXPECT_EQ(error.what(), std::string("Das Dokument ist zu groß: ") + c.message);
        }
    }
}

}  // namespace
}  // namespace qb6::doc
