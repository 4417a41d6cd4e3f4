/*
 * Checks how plain text in Windows-1252 or UTF-16 becomes a document with one part, a paragraph
 * for each line. Texts are written as stored bytes, read, and compared as UTF-8 lines. The last
 * test makes sure that tag-like text stays text and yields neither fields nor variables.
 */
#include "document/plain_text_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "document/queries.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::Show;

std::string Utf16(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        // Low byte first: U+20AC becomes AC 20.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

TEST(PlainTextReader, SplitsLinesAndReadsWindows1252) {
    // CR LF, CR and LF each end a line once. The tab and form feed stay, the byte 01 is dropped,
    // and the final line end leaves an empty last paragraph.
    const Document document =
        ReadPlainText("Zeile 1\r\nZeile\t2\rZeile 3\n\nSeite\f2 \x80\xE4\x01\r\n");
    ASSERT_EQ(document.parts.size(), 1u);
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("Zeile 1", "Zeile\t2", "Zeile 3", "", "Seite\f2 \u20AC\u00E4", ""));
    EXPECT_THAT(Show(ReadPlainText("").parts[0]), ElementsAre(""));
}

TEST(PlainTextReader, ReadsUtf16LittleEndian) {
    std::string text = Utf16(u"Gr\u00FC\u00DFe\r\n\U0001F600\tx\n");
    text += Utf16(std::u16string(1, char16_t{0xD800})) + Utf16(u"y") + "\x41";  // lone surrogate,
                                                                                // odd last byte
    EXPECT_THAT(Show(ReadUtf16Text(text).parts[0]),
                ElementsAre("Gr\u00FC\u00DFe", "\U0001F600\tx", "\uFFFDy"));
}

TEST(PlainTextReader, HasNoVariablesAndNoFields) {
    const std::string stored = "<mergefield name=\"Note_Deutsch@zeugnis\">2</mergefield>";
    for (const Document& document : {ReadPlainText(stored), ReadUtf16Text(Utf16(u"HG"))}) {
        EXPECT_TRUE(document.variables.empty());
        EXPECT_TRUE(MergeFieldNames(document).empty());
        EXPECT_EQ(MergeFieldText(document, "Note_Deutsch@zeugnis"), "");
        EXPECT_EQ(VariableText(document, "HG"), "");
    }
}

}  // namespace
}  // namespace qb6::doc
