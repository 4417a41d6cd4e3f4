/*
 * Checks how class, surname and first name become one PDF file name that file systems accept, how
 * overlong parts are cut by bytes without splitting a character, and how names already taken get a
 * number.
 */
#include "report/report_pdf_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qb6 {
namespace {

struct NameCase {
    std::string klasse, name, vorname;
    std::string expected;
};

// Each refused character gives its own underscore, so "?|" gives two. Leading dots go as well:
// "../../etc" becomes "_.._etc". A missing part takes its separator with it, so "Schulz" without
// first name has no comma.
TEST(ReportPdfName, NamesThePupilSafelyForEveryFileSystem) {
    const NameCase cases[] = {
        {"7b", "Müller", "Anna", "Zeugnis 7b Müller, Anna.pdf"},
        {"7b", "Öztürk-Weiß", "Jürgen", "Zeugnis 7b Öztürk-Weiß, Jürgen.pdf"},
        // Characters Windows refuses, a path separator and control characters.
        {"7/8", "Mey<er>:\"x\"", "A*n?|n\\a\t", "Zeugnis 7_8 Mey_er___x_, A_n__n_a_.pdf"},
        {"7b", "../../etc", "passwd", "Zeugnis 7b _.._etc, passwd.pdf"},
        // Blanks collapse; trailing dots and blanks go.
        {" 7b ", "  von   der Linde. ", "Eva...", "Zeugnis 7b von der Linde, Eva.pdf"},
        // A report without pupil, a pupil without first name, no class.
        {"7b", "", "", "Zeugnis 7b.pdf"},
        {"7b", "Schulz", "", "Zeugnis 7b Schulz.pdf"},
        {"", "", "Anna", "Zeugnis Anna.pdf"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(ReportPdfFileName(c.klasse, c.name, c.vorname), c.expected) << c.name;
    }
}

TEST(ReportPdfName, CutsLongNamesAtACharacterBoundary) {
    std::string umlauts;
    for (int i = 0; i < 150; ++i)
        umlauts += "ä";  // two bytes each
    // The 150 characters take 300 bytes. A limit of 101 falls inside the 51st, so 50 whole
    // characters, 100 bytes, remain.
    const std::string part = SafeFileNamePart(umlauts, 101);
    EXPECT_EQ(part.size(), 100u);
    // Both names together are far over the limit, yet the extension must not be cut off.
    const std::string file_name = ReportPdfFileName("7b", umlauts, umlauts);
    EXPECT_LE(file_name.size(), 255u);
    EXPECT_EQ(file_name.substr(file_name.size() - 4), ".pdf");
}

// Each call also enters its result in the set, so the same set has to be passed for a whole batch.
// The third name keeps its own spelling but is numbered after the first two.
TEST(ReportPdfName, NumbersNamesThatAreTakenIgnoringCase) {
    std::set<std::string> taken;
    EXPECT_EQ(UniqueFileName("Zeugnis 7b Kim, Lea.pdf", taken), "Zeugnis 7b Kim, Lea.pdf");
    EXPECT_EQ(UniqueFileName("Zeugnis 7b Kim, Lea.pdf", taken), "Zeugnis 7b Kim, Lea (2).pdf");
    EXPECT_EQ(UniqueFileName("Zeugnis 7b KIM, Lea.pdf", taken), "Zeugnis 7b KIM, Lea (3).pdf");
    EXPECT_EQ(taken.size(), 3u);
}

}  // namespace
}  // namespace qb6
