/*
 * Compares the writer's whole output with literal text and reads the same document back through a
 * parser. SampleDocument builds the one document that the layout test and the read-back test
 * share, so a change to it needs both expected strings changed. The test of control characters
 * builds a small document of its own.
 */
#include "export/xml_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch.h"
#include "xml_readback.h"

namespace qb6 {
namespace {

std::string SampleDocument() {
    XmlWriter xml;
    xml.Open("Zeugnisdaten");
    xml.TextElement("Programm", "KVS Notenwerk 6");
    xml.Open("Leer").Close();
    xml.Open("Zeugnisse");
    xml.Open("Zeugnis").Attribute("ID", "7").Attribute("SJ", "2024/2025");
    xml.TextElement("Name", "M\xC3\xBCller & S\xC3\xB6hne <\"Ma'x\">");
    xml.TextElement("Text", "Zeile 1\nZeile 2");
    xml.Open("Faecher").Close();
    // The first Close ends Zeugnis and the second Zeugnisse, so S is written one level below the
    // root again.
    xml.Close().Close();
    xml.Open("S").Attribute("F", "a&b\"c").Attribute("KZ", "").Close();
    xml.Close();
    return xml.Output();
}

TEST(XmlWriter, WritesTheExactLayout) {
    EXPECT_EQ(SampleDocument(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Zeugnisdaten>\n"
              "\t<Programm>KVS Notenwerk 6</Programm>\n"
              "\t<Leer/>\n"
              "\t<Zeugnisse>\n"
              "\t\t<Zeugnis ID=\"7\" SJ=\"2024/2025\">\n"
              "\t\t\t<Name>M\xC3\xBCller &amp; S\xC3\xB6hne &lt;&quot;Ma&apos;x&quot;&gt;</Name>\n"
              "\t\t\t<Text>Zeile 1\nZeile 2</Text>\n"
              "\t\t\t<Faecher/>\n"
              "\t\t</Zeugnis>\n"
              "\t</Zeugnisse>\n"
              "\t<S F=\"a&amp;b&quot;c\" KZ=\"\"/>\n"
              "</Zeugnisdaten>\n");
}

TEST(XmlWriter, ARealParserReadsBackEveryTextAndValue) {
    qb6::testing::Scratch scratch;
    const std::filesystem::path file = scratch.Path("baum.xml");
    EXPECT_EQ(testing::ReadBackXmlText(SampleDocument(), file),
              "0 Zeugnisdaten  ||\n"
              "1 Programm  |KVS Notenwerk 6|\n"
              "1 Leer  ||\n"
              "1 Zeugnisse  ||\n"
              "2 Zeugnis ID=7 SJ=2024/2025 ||\n"
              "3 Name  |M\xC3\xBCller & S\xC3\xB6hne <\"Ma'x\">|\n"
              "3 Text  |Zeile 1\\nZeile 2|\n"
              "3 Faecher  ||\n"
              "1 S F=a&b\"c KZ= ||\n");
}

TEST(XmlWriter, LeavesOutControlsThatXmlForbids) {
    XmlWriter xml;
    // The tab, the carriage return and the line feed stay; the other five controls vanish without
    // a replacement.
    xml.Open("R").Attribute("V", "a\x01\x08\tb\x0B\x0C\x1F\r\nc");
    // U+FFFE and U+FFFF, three bytes each in UTF-8, are dropped, whereas the lone byte FF, which
    // is not valid UTF-8, becomes U+FFFD (EF BF BD).
    xml.TextElement("T", "\xEF\xBF\xBE\xEF\xBF\xBFok\xFF");
    // A text of nothing but such controls is an empty element, not an empty pair of tags.
    xml.TextElement("T", "\x02\x03").Close();
    EXPECT_EQ(xml.Output(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<R V=\"a\tb\r\nc\">\n"
              "\t<T>ok\xEF\xBF\xBD</T>\n\t<T/>\n</R>\n");
}

}  // namespace
}  // namespace qb6
