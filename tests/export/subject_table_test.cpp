/*
 * Checks how a field part such as "Note_Deutsch" is turned into a short code, a kind and a width,
 * and how the table collects these parts and writes them as XML. The kind and width tested on
 * their own here reappear as the "A" and "PX" attributes of the table.
 */
#include "export/subject_table.h"

#include <gtest/gtest.h>

#include "export/xml_writer.h"

namespace qb6 {
namespace {

struct SubjectCase {
    const char* field_part;
    const char* code;
    int kind;
    int width;
};

class SubjectCodes : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(SubjectCodes, KindCodeAndWidth) {
    const SubjectCase& c = GetParam();
    EXPECT_EQ(SubjectCode(c.field_part), c.code);
    EXPECT_EQ(SubjectKindOf(c.field_part).kind, c.kind);
    EXPECT_EQ(SubjectKindOf(c.field_part).width, c.width);
}

// The prefix counts towards the six characters, as "T-Deut" in the table test below shows.
// "Schreiben" and "Lesen" shrink to SR and LS first, so T-SRLS fits whole. "Bücher" is seven bytes
// in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    GradeFile, SubjectCodes,
    ::testing::Values(SubjectCase{"Note_Deutsch", "Deutsc", 1, 35},
                      SubjectCase{"Text_Arbeitsverhalten", "T-AV", 4, 50},
                      SubjectCase{"Fach_Sozialverhalten", "F-SV", 5, 120},
                      SubjectCase{"Kurs_Lesen", "K-LS", 6, 35},
                      // The kind marker may stand anywhere; the first matching row wins.
                      SubjectCase{"XText_Note_Mathe", "Note", 1, 35},
                      SubjectCase{"Text_Mitarbeit/Verhalten", "T-MW", 4, 50},
                      // Abbreviations apply in order before the cut to six characters.
                      SubjectCase{"Text_SchreibenLesen", "T-SRLS", 4, 50},
                      SubjectCase{"Text_Fremdsprachenarbeit", "T-FSA", 4, 50},
                      // Six characters, not six bytes.
                      SubjectCase{"Note_Bücherei", "Bücher", 1, 35},
                      SubjectCase{"Note_", "", 1, 35}));

TEST(SubjectTable, KeepsTheFirstSpellingOfEachFieldPartInOrder) {
    SubjectTable table;
    // Seven parts go in and four stay. Case is ignored for Ü as well as for ASCII letters, while
    // "Text_Deutsch" stays because its prefix differs.
    for (const char* part : {"Note_Deutsch", "Text_Deutsch", "note_deutsch", "NOTE_DEUTSCH",
                             "Note_Übung", "Note_übung", "Kurs_Lesen"})
        table.Add(part);
    XmlWriter xml;
    table.WriteXml(xml);
    EXPECT_EQ(xml.Output(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Z-Tabelle>\n"
              "\t<S F=\"Note_Deutsch\" KZ=\"Deutsc\" A=\"1\" PX=\"35\"/>\n"
              "\t<S F=\"Text_Deutsch\" KZ=\"T-Deut\" A=\"4\" PX=\"50\"/>\n"
              "\t<S F=\"Note_Übung\" KZ=\"Übung\" A=\"1\" PX=\"35\"/>\n"
              "\t<S F=\"Kurs_Lesen\" KZ=\"K-LS\" A=\"6\" PX=\"35\"/>\n"
              "</Z-Tabelle>\n");
}

}  // namespace
}  // namespace qb6
