// JSON printed by the commands: control characters from a file never reach the terminal raw,
// and the text reads back unchanged.

#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qb6::cli {
namespace {

bool HasRawControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

TEST(JsonText, ControlCharactersAreEscapedAndReadBackUnchanged) {
    const struct {
        std::string name;
        const char* escaped;  // what stands in the printed text; empty: the name as it is
    } cases[] = {
        {"M\xc3\xbcller", ""},
        {"A\x1b[2JB", "\\u001b"},
        {"A\x7f"
         "B",
         "\\u007f"},
        {"A\xc2\x9b"
         "31mB",
         "\\u009b"},
        {"A\xc2\x80\xc2\x9f"
         "B",
         "\\u0080\\u009f"},
        {"A\xc2\xa0"
         "B",
         ""},  // a no-break space is text, not a control
    };
    for (const auto& c : cases) {
        const std::string printed = JsonText(nlohmann::json{{"name", c.name}});
        EXPECT_FALSE(HasRawControl(printed)) << printed;
        if (*c.escaped) {
            EXPECT_NE(printed.find(c.escaped), std::string::npos) << printed;
        }
        EXPECT_EQ(nlohmann::json::parse(printed)["name"], c.name) << printed;
    }
}

TEST(JsonText, InvalidUtf8IsReplacedNotThrown) {
    const std::string printed = JsonText(nlohmann::json{{"name", std::string("Gr\xfc\xdf"
                                                                             "e")}});
    EXPECT_EQ(nlohmann::json::parse(printed)["name"],
              "Gr\xef\xbf\xbd\xef\xbf\xbd"
              "e");
}

}  // namespace
}  // namespace qb6::cli
