/*
 * Checks that TextToken returns the n-th piece of a text cut at a separator character.
 */
#include "base/text_token.h"

#include <gtest/gtest.h>

namespace qb6 {
namespace {

struct TokenCase {
    const char* text;
    char separator;
    size_t n;
    const char* piece;
};

TEST(TextToken, CutsAtEverySeparator) {
    // Pieces count from 1 and empty ones count too: in "a;;c" the second is empty and the third is
    // "c". Number 0 or one past the last piece gives an empty text.
    const TokenCase cases[] = {
        {"FTG@zeugnis", '@', 1, "FTG"}, {"FTG@zeugnis", '@', 2, "zeugnis"},
        {"FTG@zeugnis", '@', 3, ""},    {"Deutsch", '_', 1, "Deutsch"},
        {"Deutsch", '_', 2, ""},        {"", ';', 1, ""},
        {"a;b;", ';', 3, ""},           {"a;;c", ';', 2, ""},
        {"a;;c", ';', 3, "c"},          {"a;b", ';', 0, ""},
        {";lead", ';', 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToken(c.text, c.separator, c.n), c.piece)
            << '"' << c.text << "\" piece " << c.n;
    }
}

TEST(TextToken, HandlesLongTexts) {
    std::string text(100000, 'x');
    text += ";end";
    EXPECT_EQ(TextToken(text, ';', 2), "end");
    EXPECT_EQ(TextToken(text, ';', 1).size(), 100000u);
}

}  // namespace
}  // namespace qb6
