/*
 * Checks that control characters, which could drive the terminal, are replaced by question marks
 * while ordinary text stays as it is.
 */
#include "base/terminal_text.h"

#include <gtest/gtest.h>

namespace qb6 {
namespace {

TEST(TerminalTextTest, ControlCharactersBecomeQuestionMarks) {
    struct Case {
        std::string text;
        std::string line;
        std::string lines;
    };
    // PrintableText keeps newline and tab, PrintableLine does not; a carriage return is replaced
    // by both. The explicit length 3 keeps the zero byte in the string.
    const Case cases[] = {
        {"Müller, Jörg", "Müller, Jörg", "Müller, Jörg"},
        {"\x1b]0;Titel\x07Name", "?]0;Titel?Name", "?]0;Titel?Name"},
        {"\x1b[2J\x1b[H", "?[2J?[H", "?[2J?[H"},
        {"a\nb\tc\rd", "a?b?c?d", "a\nb\tc?d"},
        {"\x7f", "?", "?"},
        // C1 controls in UTF-8: CSI (U+009B) and NEL (U+0085); U+00A0 stays.
        {"\xc2\x9b"
         "2J\xc2\x85\xc2\xa0",
         "?2J?\xc2\xa0", "?2J?\xc2\xa0"},
        {std::string("a\0b", 3), "a?b", "a?b"},
        {"\xc2", "\xc2", "\xc2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableLine(c.text), c.line) << c.text;
        EXPECT_EQ(PrintableText(c.text), c.lines) << c.text;
    }
}

}  // namespace
}  // namespace qb6
