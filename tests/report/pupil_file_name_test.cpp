// Names of the per-pupil PDF files: umlauts stay, what a file system refuses goes.

#include "report/pupil_file_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using qb6::PupilPdfName;
using qb6::UniqueFileName;

// The number 12 goes into every call but shows up only where both names are empty, as "Nr. 12".
TEST(PupilFileName, SafeOnEveryFileSystem) {
    struct Case {
        std::string klasse, nachname, vorname;
        std::string expected;
    };
    // Trailing dots and blanks are cut from the joined name: ".." and ".." give ".., ..", of which
    // "..," remains. The two bytes C2 9B are one control character and become one underscore; that
    // literal is split because the hex escape would otherwise swallow the "2".
    const Case cases[] = {
        {"7b", "Müller", "Jörg", "Zeugnis 7b Müller, Jörg.pdf"},
        {"5/6", "Öztürk", "Ça\u011Flar", "Zeugnis 5_6 Öztürk, Ça\u011Flar.pdf"},
        {"7b", "A\\B:C*D?E\"F<G>H|I", "Tab\tNeu\nZeile\x7F",
         "Zeugnis 7b A_B_C_D_E_F_G_H_I, Tab_Neu_Zeile_.pdf"},
        {"7b\x1b]0;x\x07",
         "Esc\xc2\x9b"
         "2J",
         "Eva", "Zeugnis 7b_]0;x_ Esc_2J, Eva.pdf"},
        {"7b", "..", "..", "Zeugnis 7b ..,.pdf"},
        {"7b", "Punkt", "Ende. ", "Zeugnis 7b Punkt, Ende.pdf"},
        {"", "Nachname", "", "Zeugnis Nachname.pdf"},
        {"7b", "", "", "Zeugnis 7b Nr. 12.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PupilPdfName(c.klasse, c.nachname, c.vorname, 12), c.expected) << c.expected;
}

// The surname alone takes 400 bytes, so the cut falls inside it and the first name is lost, while
// the extension has to survive.
TEST(PupilFileName, LongNamesAreCutAtACharacterBoundary) {
    std::string nachname;
    for (int i = 0; i < 200; ++i)
        nachname += "ä";
    const std::string name = PupilPdfName("7b", nachname, "Eva", 1);
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with("ä.pdf")) << name;
}

TEST(PupilFileName, NamesTakenIgnoringCaseAreNumbered) {
    std::set<std::string> taken;
    EXPECT_EQ(UniqueFileName("Zeugnis 7b Kim, Lea.pdf", taken), "Zeugnis 7b Kim, Lea.pdf");
    EXPECT_EQ(UniqueFileName("Zeugnis 7b Kim, Lea.pdf", taken), "Zeugnis 7b Kim, Lea (2).pdf");
    EXPECT_EQ(UniqueFileName("Zeugnis 7b KIM, Lea.pdf", taken), "Zeugnis 7b KIM, Lea (3).pdf");
    EXPECT_EQ(taken.size(), 3u);
}

}  // namespace
