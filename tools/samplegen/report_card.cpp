/*
 * Builds the stored document of one report card as a string, in one of two notations: RTF or a tag
 * markup. ReportDocument picks the writer class for the report's form, and that writer's Write
 * method appends header, body and footer to one output string in document order. Both writers wrap
 * the values that FieldValue supplies in merge fields and take their grade rows from GradeCells,
 * so subject choice and order agree between the forms. Text is escaped once, where it enters the
 * document; the row and paragraph helpers expect finished markup for the parts that may hold
 * fields.
 */
#include "samplegen/report_card.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/cp1252.h"
#include "samplegen/rtf_text.h"

namespace qb6::samplegen {

namespace {

// Both writers store these two strings unchanged as document variables, the RTF form under the
// names hg and rm, the tag form under HG and RM.
constexpr char kLogoVariable[] = "logo.bmp;1640;40;280;280";
constexpr char kFrameVariable[] = "100";

// The school's emblem as a device-independent bitmap in hexadecimal: a blue disc with a
// white ring on white, 48 pixels square, 24 bits a pixel, rows from the bottom.
std::string LogoPicture() {
    // At 24 bits a pixel a row takes 48 * 3 = 144 bytes, already a multiple of four, so the pixel
    // loop adds no row padding. A side that is not a multiple of four would need it.
    constexpr int kSide = 48;
    std::string dib;
    // Writes the low byte first whatever the host's byte order, as the bitmap header requires.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        dib.push_back(static_cast<char>(v & 0xFF));
        dib.push_back(static_cast<char>(v >> 8));
    };
    // The header gives its own length first: 4 + 4 + 4 + 2 + 2 bytes and six zero words of 4 make
    // the 40 announced here.
    put32(40);
    put32(kSide);
    put32(kSide);
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i)
        put32(0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Distances are measured from the centre in half pixels, which keeps them whole
            // numbers: x = 0 gives -47 and x = 47 gives 47. The emblem is symmetrical, so the
            // bottom-up row order does not show.
            const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
            const int r2 = dx * dx + dy * dy;
            // In half pixels the disc has radius 48 and the white ring runs from 30 to 36, that is
            // from 15 to 18 pixels. Both edges of the ring count as white, because the comparisons
            // are strict.
            const bool disc = r2 < kSide * kSide && (r2 < 30 * 30 || r2 > 36 * 36);
            // Pixels are stored blue, green, red, so this is red 31, green 56, blue 100, the same
            // blue as colour 2 of the RTF colour table and #1F3864 in the tag form.
            const char blue[3] = {char(100), char(56), char(31)};
            for (int c = 0; c < 3; ++c)
                dib.push_back(disc ? blue[c] : char(255));
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex = "{\\pict\\dibitmap0\\picw48\\pich48\\picwgoal1134\\pichgoal1134\r\n";
    for (size_t i = 0; i < dib.size(); ++i) {
        // The cast keeps the table index within 0 to 15; where char is signed, a byte of 255 would
        // otherwise shift to a negative index.
        hex.push_back(kHex[static_cast<unsigned char>(dib[i]) >> 4]);
        hex.push_back(kHex[static_cast<unsigned char>(dib[i]) & 15]);
        // Breaks the line after 64 bytes, or 128 digits. RTF readers skip line breaks inside
        // picture data.
        if (i % 64 == 63) hex += "\r\n";
    }
    return hex + "}";
}

// What a class teacher writes beside the grades where a pupil needs more than the fields:
// enough justified text that the report card runs to a second page.
constexpr const char* kDevelopmentReport[] = {
    "Im Verlauf des Schulhalbjahres hat sich die Arbeitshaltung deutlich stabilisiert. "
    "Aufgabenstellungen werden inzwischen selbstständig erschlossen, Arbeitsmaterialien "
    "vollständig mitgebracht und Hausaufgaben überwiegend zuverlässig angefertigt. Bei "
    "umfangreicheren Unterrichtsvorhaben, etwa der fächerübergreifenden Projektwoche zur "
    "Wasserversorgung der Stadt, zeigte sich eine bemerkenswerte Ausdauer.",
    "Im Fach Deutsch gelingt das sinnentnehmende Lesen altersangemessener Sachtexte sicher. "
    "Rechtschreibung und Zeichensetzung bedürfen weiterhin der Aufmerksamkeit, insbesondere "
    "bei der Großschreibung von Nominalisierungen und bei zusammengesetzten Substantiven wie "
    "Verkehrssicherheitsberatung oder Umweltschutzorganisation.",
    "In Mathematik werden Rechenverfahren der Bruchrechnung und der Prozentrechnung "
    "weitgehend beherrscht; bei Sachaufgaben mit mehreren Lösungsschritten hilft eine "
    "schriftliche Lösungsplanung. Die Teilnahme an der Arbeitsgemeinschaft "
    "Naturwissenschaften wird ausdrücklich empfohlen.",
    "Im Sozialverhalten zeigt sich Hilfsbereitschaft gegenüber Mitschülerinnen und "
    "Mitschülern; Vereinbarungen der Klassengemeinschaft werden eingehalten. In "
    "Gruppenarbeitsphasen übernimmt die Schülerin beziehungsweise der Schüler zunehmend "
    "Verantwortung für Zeitplanung und Ergebnissicherung.",
    "Förderempfehlung: regelmäßiges Lesetraining mit anschließender Zusammenfassung, "
    "wöchentliche Übungen zur Rechtschreibung mit dem Lernprogramm der Schule sowie die "
    "Nutzung der Hausaufgabenbetreuung an zwei Nachmittagen. Ein Beratungsgespräch mit den "
    "Erziehungsberechtigten ist für den Beginn des zweiten Halbjahres vorgesehen.",
};

// Pads day and month to two digits, so day 5 prints as 05. The ten characters and the terminator
// fit the buffer; snprintf would cut a longer result short. A date of zeros is printed as zeros,
// not left blank.
std::string DateText(const Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
    return text;
}

// The subjects of a grade table, two to a row.
struct GradeCell {
    std::string label;
    std::string field;
};

// Only the subjects the report has a grade field for; an odd one out gets an empty neighbour.
std::vector<GradeCell> GradeCells(const SampleClass& c, const SampleReport& r) {
    // The order of the two lists below is the order of the table, read row by row from left to
    // right.
    std::vector<GradeCell> cells;
    const char* const secondary[] = {"Deutsch",
                                     "Englisch",
                                     "Mathematik",
                                     "Gesellschaftslehre",
                                     "Naturwissenschaften",
                                     "Arbeitslehre",
                                     "Kunst",
                                     "Musik",
                                     "Sport",
                                     "Religion"};
    const char* const primary[] = {"Deutsch", "Mathematik", "Sachunterricht", "Englisch",
                                   "Musik",   "Kunst",      "Sport",          "Religion"};
    if (c.layout == Layout::kSecondary) {
        // Only the printed label changes for Religion; the field keeps the name
        // Note_Religion@zeugnis, because the field name is built from the list entry and not from
        // the label.
        for (const char* s : secondary)
            cells.push_back({std::string(s) == "Religion" ? "Religionslehre" : s,
                             std::string("Note_") + s + "@zeugnis"});
    } else {
        for (const char* s : primary)
            cells.push_back({std::string(s) == "Religion" ? "Religionslehre" : s,
                             std::string("Note_") + s + "@zeugnis"});
    }
    // Subjects must be dropped before the padding below, since the number left decides whether a
    // filler is needed: seven remaining subjects become eight cells and so four rows.
    std::erase_if(cells, [&r](const GradeCell& cell) { return !HasField(r, cell.field); });
    // Callers step through the cells in pairs and stop when no full pair is left, so without the
    // filler the last of an odd number of subjects would vanish. An empty list stays empty.
    if (cells.size() % 2 != 0) cells.push_back({});
    return cells;
}

// ------------------------------------------------------------------------------------------
// RTF

class RtfCard {
  public:
    // Keeps references only, so the three arguments must outlive the card.
    RtfCard(const SampleClass& c, const SamplePupil& p, const SampleReport& r)
        : c_(c), p_(p), r_(r) {}

    std::string Write() {
        // Assigns rather than appends, so the text starts afresh here. The colour table opens with
        // an empty entry, the automatic colour 0; hence \cf2 is the blue, \clcbpat3 the light grey
        // and \cf4 the darker grey. The text width is 11906 - 1247 - 1134 = 9525 twips, which is
        // where the tables end.
        out_ =
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1031\r\n"
            "{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2 Arial;}{\\f1\\froman\\fcharset0\\fprq2 "
            "Times New Roman;}}\r\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red31\\green56\\blue100;\\red232\\green232"
            "\\blue232;\\red110\\green110\\blue110;}\r\n"
            "{\\info{\\title Zeugnis}{\\author KVS Notenwerk 6}}\r\n"
            "{\\*\\userprops {\\propname hg}\\proptype30{\\staticval " +
            std::string(kLogoVariable) + "}\r\n{\\propname rm}\\proptype30{\\staticval " +
            kFrameVariable +
            "}\r\n}\r\n"
            "\\paperw11906\\paperh16838\\margl1247\\margr1134\\margt1701\\margb1418"
            "\\headery709\\footery567\\deftab709\r\n"
            "\\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn1247\\margrsxn1134\\margtsxn1701"
            "\\margbsxn1418\\headery709\\footery567\r\n";
        if (c_.like_real) out_ += "\\hyphauto1\\hyphhotz357\\hyphconsec3\r\n";
        // Header and footer groups have to come before the first body paragraph to apply to the
        // section from its first page.
        Header();
        Footer();
        Title();
        PupilData();
        Grades();
        Texts();
        // Depends on the id alone, so the same report gets the long text in each run: id 6 has it,
        // id 7 does not.
        if (c_.like_real && r_.id % 3 == 0) DevelopmentReport();
        Absences();
        Signatures();
        out_ += "}\r\n";
        return out_;
    }

  private:
    // Returns finished RTF, which must not go through RtfText again, or its control words would be
    // escaped and show up as text.
    std::string F(const std::string& name) { return RtfMergeField(name, FieldValue(r_, name)); }
    // A field of the grade table, left out where the report has no such field.
    std::string G(const std::string& name) { return HasField(r_, name) ? F(name) : std::string(); }

    void Header() {
        out_ += "{\\header";
        // Paragraph and picture stay inside the open header group, which is closed after the
        // address line.
        if (c_.like_real) out_ += "\\pard\\plain\\qc\\sa60 " + LogoPicture() + "\\par\r\n";
        out_ += "\\pard\\plain\\qc\\sa20\\f0\\fs24\\b\\cf2 " + RtfText(c_.school) +
                "\\par\r\n\\pard\\plain\\qc\\f0\\fs16\\cf4 " + RtfText(c_.school_line) +
                "\\par\r\n\\pard\\plain\\qc\\sa120\\brdrb\\brdrs\\brdrw10\\brsp40\\f0\\fs16\\cf4 " +
                RtfText(c_.school_address) + "\\par\r\n}\r\n";
    }

    void Footer() {
        out_ += "{\\footer\\pard\\plain\\qc\\brdrt\\brdrs\\brdrw5\\brsp40\\f0\\fs14\\cf4 " +
                RtfText("Zeugnis für ") + F("Vorname@schueler") + " " + F("Name@schueler") +
                RtfText(" – Klasse " + c_.klasse + " – Schuljahr " + c_.schuljahr + " – Seite ") +
                "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par\r\n}\r\n";
    }

    void Title() {
        out_ += "\\pard\\plain\\qc\\sb240\\sa60\\f0\\fs44\\b\\cf2 Zeugnis\\par\r\n";
        out_ += "\\pard\\plain\\qc\\sa360\\f0\\fs22 " +
                RtfText("für das " + std::to_string(c_.halbjahr) + ". Halbjahr des Schuljahres " +
                        c_.schuljahr) +
                "\\par\r\n";
    }

    // Two columns without borders: label and value.
    void PupilData() {
        // Escapes the label but takes the value as finished RTF, since values may hold merge
        // fields. A plain string must therefore pass through RtfText at the call, as the class
        // name does in the primary layout.
        auto row = [&](const std::string& label, const std::string& value) {
            out_ +=
                "\\trowd\\trgaph70\\trleft0\\cellx2600\\cellx9525\r\n"
                "\\pard\\plain\\intbl\\sa60\\f0\\fs20\\cf4 " +
                RtfText(label) + "\\cell\\pard\\plain\\intbl\\sa60\\f0\\fs22\\b " + value +
                "\\cell\\row\r\n";
        };
        row("Vorname und Name:", F("Vorname@schueler") + " " + F("Name@schueler"));
        if (c_.layout == Layout::kSecondary) {
            row("geboren am:", F("Geburtsdatum@schueler") + RtfText(" in " + p_.geburtsort));
            row("Klasse:", F("Klasse@zeugnis"));
        } else {
            row("Klasse:", RtfText(c_.klasse));
        }
    }

    // Describes one cell; the borders, alignment and shading must precede the \cellx that ends the
    // description. `right` is the cell's right edge in twips from the start of the row, not its
    // width.
    static std::string BorderedCell(int right, bool shaded) {
        return std::string(
                   "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs"
                   "\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clvertalc") +
               (shaded ? "\\clcbpat3" : "") + "\\cellx" + std::to_string(right);
    }

    // Writes the four cell descriptions first, then the four contents, each closed by \cell, as
    // the two are matched by position. The edges give widths of 3300, 1462, 3300 and 1463 twips.
    // The contents must be finished RTF.
    void TableRow(const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d, bool heading) {
        out_ += "\\trowd\\trgaph70\\trleft0\\trrh380" + BorderedCell(3300, heading) +
                BorderedCell(4762, heading) + BorderedCell(8062, heading) +
                BorderedCell(9525, heading) + "\r\n";
        const std::string cell =
            heading ? "\\pard\\plain\\intbl\\f0\\fs20\\b " : "\\pard\\plain\\intbl\\f0\\fs20 ";
        const std::string grade = heading ? "\\pard\\plain\\intbl\\qc\\f0\\fs20\\b "
                                          : "\\pard\\plain\\intbl\\qc\\f0\\fs20 ";
        out_ += cell + a + "\\cell" + grade + b + "\\cell" + cell + c + "\\cell" + grade + d +
                "\\cell\\row\r\n";
    }

    void Grades() {
        // \keepn holds the heading on the same page as what follows it.
        out_ += "\\pard\\plain\\sb240\\sa120\\keepn\\f0\\fs24\\b\\cf2 " +
                RtfText("Leistungen in den Fächern") + "\\par\r\n";
        TableRow("Fach", "Note", "Fach", "Note", true);
        std::vector<GradeCell> cells = GradeCells(c_, r_);
        // Comparing i + 1 with the size avoids size() - 1, which would wrap to a huge number for
        // an empty list.
        for (size_t i = 0; i + 1 < cells.size(); i += 2)
            TableRow(RtfText(cells[i].label), G(cells[i].field), RtfText(cells[i + 1].label),
                     G(cells[i + 1].field), false);
        // These two rows do not depend on the subject list; G leaves a cell blank where the report
        // lacks the field, but the row and its labels remain.
        if (c_.layout == Layout::kSecondary) {
            TableRow("Mathematik (Kurs)", G("Kurs_Mathematik@zeugnis"), "Englisch (Kurs)",
                     G("Kurs_Englisch@zeugnis"), false);
            TableRow(RtfText("Wahlpflichtfach: ") + G("Fach_Wahlpflicht@zeugnis"),
                     G("Note_Wahlpflicht@zeugnis"),
                     RtfText("Arbeitsgemeinschaft: ") + G("Fach_AG@zeugnis"), G("Note_AG@zeugnis"),
                     false);
        }
        out_ += "\\pard\\plain\\sb60\\f0\\fs14\\cf4 " +
                RtfText(
                    "Notenstufen: sehr gut (1), gut (2), befriedigend (3), ausreichend (4), "
                    "mangelhaft (5), ungenügend (6)") +
                (c_.layout == Layout::kSecondary
                     ? RtfText(" – Kurse: E = Erweiterungskurs, G = Grundkurs")
                     : std::string()) +
                "\\par\r\n";
    }

    // Takes a plain heading and a field name, not a value. The line spacing of 276 with \slmult1
    // means 276 / 240 = 1.15 lines.
    void Paragraph(const std::string& heading, const std::string& field) {
        out_ += "\\pard\\plain\\sb200\\sa60\\keepn\\f0\\fs22\\b\\cf2 " + RtfText(heading) +
                "\\par\r\n\\pard\\plain\\qj\\sl276\\slmult1\\f0\\fs21 " + F(field) + "\\par\r\n";
    }

    void Texts() {
        Paragraph("Arbeitsverhalten", "Text_Arbeitsverhalten@zeugnis");
        Paragraph("Sozialverhalten", "Text_Sozialverhalten@zeugnis");
        // The primary layout places seven more assessments between social behaviour and the
        // remarks, ten paragraphs in all against three.
        if (c_.layout == Layout::kPrimary) {
            Paragraph("Deutsch – Lesen", "Text_Lesen@zeugnis");
            Paragraph("Deutsch – Schreiben", "Text_Schreiben@zeugnis");
            Paragraph("Mathematik – Zahlen und Operationen", "Text_Zahlen@zeugnis");
            Paragraph("Mathematik – Raum und Form", "Text_RaumForm@zeugnis");
            Paragraph("Mathematik – Größen und Messen", "Text_Messen@zeugnis");
            Paragraph("Englisch", "Text_Fremdsprachenarbeit@zeugnis");
            Paragraph("Interessen", "Text_Interessen@zeugnis");
        }
        Paragraph("Bemerkungen", "Text_Bemerkungen@zeugnis");
    }

    void DevelopmentReport() {
        out_ += "\\pard\\plain\\sb200\\sa60\\keepn\\f0\\fs22\\b\\cf2 " +
                RtfText("Lernentwicklung und Förderempfehlungen") + "\\par\r\n";
        // These paragraphs are fixed text outside any merge field, so they do not appear among the
        // report's field values.
        for (const char* text : kDevelopmentReport)
            out_ +=
                "\\pard\\plain\\qj\\sa120\\sl276\\slmult1\\f0\\fs21 " + RtfText(text) + "\\par\r\n";
    }

    void Absences() {
        out_ += "\\pard\\plain\\sb240\\f0\\fs20 " + RtfText("Versäumte Unterrichtstage: ") +
                F("FTG@zeugnis") + ", davon unentschuldigt: " + F("FTGUE@zeugnis") + "\\par\r\n";
        // Lessons missed, late arrivals and the promotion remark are written for the secondary
        // layout only; days missed are written for both.
        if (c_.layout == Layout::kSecondary) {
            out_ += "\\pard\\plain\\f0\\fs20 Fehlstunden: " + F("FST@zeugnis") +
                    ", davon unentschuldigt: " + F("FSTUE@zeugnis") + RtfText("; Verspätungen: ") +
                    F("VSP@zeugnis") + ", davon unentschuldigt: " + F("VSPUE@zeugnis") +
                    "\\par\r\n";
            // \b0 ends the bold type before the field, so that only the label is bold.
            out_ += "\\pard\\plain\\sb200\\f0\\fs22\\b Versetzungsvermerk: \\b0 " +
                    F("Versetzungsvermerk") + "\\par\r\n";
        }
    }

    void Signatures() {
        out_ += "\\pard\\plain\\sb360\\f0\\fs20 " +
                RtfText(c_.town + ", den " + DateText(c_.ausstellungsdatum)) + "\\par\r\n";
        // An empty paragraph with 600 twips, or 30 points, above it leaves room to sign over the
        // lines of the table below.
        out_ += "\\pard\\plain\\sb600\\f0\\fs20\\par\r\n";
        // A signature line is the top border of a cell. Cells one, three and five have it; the two
        // between are borderless gaps of 400 twips, such as 2900 to 3300.
        const std::string line = "\\clbrdrt\\brdrs\\brdrw10";
        out_ += "\\trowd\\trgaph142\\trleft0" + line + "\\cellx2900\\cellx3300" + line +
                "\\cellx6200\\cellx6600" + line + "\\cellx9525\r\n";
        auto cell = [&](const std::string& text) {
            out_ += "\\pard\\plain\\intbl\\qc\\f0\\fs16 " + RtfText(text) + "\\cell";
        };
        cell("Klassenleitung\n" + c_.class_teacher);
        // The gaps need their own empty cell: contents are matched to the five described cells by
        // position, and without it the next signature would slide into the gap.
        cell("");
        cell("Schulleitung\n" + c_.head_teacher);
        cell("");
        cell("Kenntnis genommen:\nErziehungsberechtigte/r");
        // The paragraph after \row resets the formatting and so leaves the table.
        out_ += "\\row\r\n\\pard\\plain\\f0\\fs20\\par\r\n";
    }

    const SampleClass& c_;
    const SamplePupil& p_;
    const SampleReport& r_;
    std::string out_;
};

// ------------------------------------------------------------------------------------------
// Tag form

// Paragraph text: & < > as entities, the quote, the apostrophe and controls numerically,
// everything else as Windows-1252 bytes.
std::string TagText(std::string_view utf8) {
    std::string out;
    // Conversion comes first, so the loop sees one byte for each character and the escapes are
    // added to text already in Windows-1252.
    for (char c : Utf8ToCp1252(utf8)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
            case '\'':
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                break;
            default:
                // The cast matters for letters above 127: where char is signed, ü (252) is -4,
                // would count as a control and come out as &#-4;. A line feed becomes &#10;, which
                // F looks for.
                if (static_cast<unsigned char>(c) < 32)
                    out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                else
                    out += c;
        }
    }
    return out;
}

// Writes the same card in tag markup, with one set of rows for both layouts; only GradeCells looks
// at the layout here. F and G return their markup without touching the output, so they can be used
// inside the arguments of P and Row, which do the appending.
class TagFormCard {
  public:
    TagFormCard(const SampleClass& c, const SamplePupil& p, const SampleReport& r)
        : c_(c), p_(p), r_(r) {}

    std::string Write() {
        // The numbered character styles are what each <c nr=.../> in the text refers to, so a
        // changed number must be followed there. Sizes are in points and match the RTF form, where
        // \fs counts half points: size 10.5 here is \fs21 there.
        out_ =
            "<!WPTools_Format V=610/>\r\n"
            "<PageFormat pagewidth=11906 pageheight=16838 leftmargin=1247 rightmargin=1134 "
            "topmargin=1701 bottommargin=1418/>\r\n"
            "<font nr=1 name=\"Arial\"/>\r\n"
            "<charattr nr=0 font=1 size=10.5/>\r\n"
            "<charattr nr=1 font=1 size=22 b color=#1F3864/>\r\n"
            "<charattr nr=2 font=1 size=11 b color=#1F3864/>\r\n"
            "<charattr nr=3 font=1 size=8 color=#6E6E6E/>\r\n"
            "<charattr nr=4 font=1 size=12 b color=#1F3864/>\r\n"
            "<charattr nr=5 font=1 size=10 b/>\r\n"
            "\r\n<variables>\r\n<variable name=\"HG\" data=\"ansi\" text=\"" +
            std::string(kLogoVariable) + "\"/>\r\n<variable name=\"RM\" data=\"ansi\" text=\"" +
            kFrameVariable + "\"/>\r\n</variables>\r\n";
        out_ += "<element kind=\"Header\" Range=\"OnAllPages\">\r\n";
        P("<c nr=4/>" + TagText(c_.school), "center");
        P("<c nr=3/>" + TagText(c_.school_line), "center");
        P("<c nr=3/>" + TagText(c_.school_address), "center");
        out_ += "</element>\r\n<element kind=\"Body\" Range=\"OnAllPages\">\r\n";
        P("<c nr=1/>Zeugnis", "center");
        P(TagText("für das " + std::to_string(c_.halbjahr) + ". Halbjahr des Schuljahres " +
                  c_.schuljahr),
          "center");
        P("Vorname und Name: <c nr=5/>" + F("Vorname@schueler") + " " + F("Name@schueler"));
        P("geboren am: " + F("Geburtsdatum@schueler") + TagText(" in " + p_.geburtsort));
        P("Klasse: " + F("Klasse@zeugnis"));
        P("<c nr=2/>" + TagText("Leistungen in den Fächern"));
        out_ += "<table>\r\n";
        Row("<c nr=5/>Fach", "<c nr=5/>Note", "<c nr=5/>Fach", "<c nr=5/>Note");
        std::vector<GradeCell> cells = GradeCells(c_, r_);
        for (size_t i = 0; i + 1 < cells.size(); i += 2)
            Row(TagText(cells[i].label), G(cells[i].field), TagText(cells[i + 1].label),
                G(cells[i + 1].field));
        Row("Mathematik (Kurs)", F("Kurs_Mathematik@zeugnis"), "Englisch (Kurs)",
            F("Kurs_Englisch@zeugnis"));
        Row("Wahlpflichtfach: " + F("Fach_Wahlpflicht@zeugnis"), F("Note_Wahlpflicht@zeugnis"),
            "Arbeitsgemeinschaft: " + F("Fach_AG@zeugnis"), F("Note_AG@zeugnis"));
        out_ += "</table>\r\n";
        // The first pair spells out its type, because the type of the whole list is deduced from
        // it; the bare braces after it then convert.
        for (const auto& [heading, field] :
             {std::pair<std::string, std::string>{"Arbeitsverhalten",
                                                  "Text_Arbeitsverhalten@zeugnis"},
              {"Sozialverhalten", "Text_Sozialverhalten@zeugnis"},
              {"Bemerkungen", "Text_Bemerkungen@zeugnis"}}) {
            P("<c nr=2/>" + TagText(heading));
            P(F(field), "justify");
        }
        P(TagText("Versäumte Unterrichtstage: ") + F("FTG@zeugnis") +
          ", davon unentschuldigt: " + F("FTGUE@zeugnis"));
        P("Fehlstunden: " + F("FST@zeugnis") + ", davon unentschuldigt: " + F("FSTUE@zeugnis") +
          TagText("; Verspätungen: ") + F("VSP@zeugnis") +
          ", davon unentschuldigt: " + F("VSPUE@zeugnis"));
        // Switches back to style 0 before the field, so the bold style of the label does not run
        // into the value.
        P("<c nr=5/>Versetzungsvermerk: <c nr=0/>" + F("Versetzungsvermerk"));
        P(TagText(c_.town + ", den " + DateText(c_.ausstellungsdatum)));
        out_ += "<table>\r\n";
        // The </p><p> splits the cell into two paragraphs, relying on Row to supply the outer <p>
        // and </p>.
        Row("Klassenleitung</p><p>" + TagText(c_.class_teacher),
            "Schulleitung</p><p>" + TagText(c_.head_teacher),
            TagText("Kenntnis genommen: Erziehungsberechtigte/r"), "");
        out_ += "</table>\r\n</element>\r\n<element kind=\"Footer\" Range=\"OnAllPages\">\r\n";
        P("<c nr=3/>" + TagText("Zeugnis für ") + F("Vorname@schueler") + " " + F("Name@schueler") +
              TagText(" – Klasse " + c_.klasse + " – Schuljahr " + c_.schuljahr),
          "center");
        out_ += "</element>\r\n";
        return out_;
    }

  private:
    std::string G(const std::string& name) { return HasField(r_, name) ? F(name) : std::string(); }

    // A merge field: opening marker, its text (paragraphs split at line feeds), closing marker.
    std::string F(const std::string& name) {
        // The number is fixed once, so both markers of a pair carry the same one. Numbers are
        // unique within a card but need not rise through the text, as C++ leaves open the order in
        // which the operands of + and the arguments of a call are evaluated.
        const int tag = ++pairing_;
        std::string text = TagText(FieldValue(r_, name));
        // Only real line feeds match: an ampersand in the value has already become &amp;. The loop
        // ends because the replacement does not contain the text searched for. Since it closes and
        // reopens a paragraph, a field must stand inside a <p>.
        for (size_t at = text.find("&#10;"); at != std::string::npos; at = text.find("&#10;"))
            text.replace(at, 5, "</p>\r\n<p>");
        return "<begin Tag=" + std::to_string(tag) + " wpsty=[[Type:1;Name:&#34;" + name +
               "&#34;;]] ch=0/>\r\n" + text + "<end Tag=" + std::to_string(tag) + " ch=0/>\r\n";
    }

    // Expects finished markup; a null `align` writes a paragraph without the attribute.
    void P(const std::string& content, const char* align = nullptr) {
        out_ += align ? std::string("<p align=") + align + ">" : std::string("<p>");
        out_ += content + "</p>\r\n";
    }

    // Uses the column widths of the RTF grade table, 9525 twips together. The second and fourth
    // cells are centred for the grades.
    void Row(const std::string& a, const std::string& b, const std::string& c,
             const std::string& d) {
        out_ += "<tr><td width=3300 border=1><p>" + a + "</p></td><td width=1462 border=1><p " +
                "align=center>" + b + "</p></td><td width=3300 border=1><p>" + c +
                "</p></td><td width=1463 border=1><p align=center>" + d + "</p></td></tr>\r\n";
    }

    const SampleClass& c_;
    const SamplePupil& p_;
    const SampleReport& r_;
    std::string out_;
    int pairing_ = 0;
};

}  // namespace

// Any form other than kTagForm is written as RTF. The card is a temporary that refers to the
// arguments only until Write has returned its string.
std::string ReportDocument(const SampleClass& klasse, const SamplePupil& pupil,
                           const SampleReport& report) {
    if (report.form == DocumentForm::kTagForm) return TagFormCard(klasse, pupil, report).Write();
    return RtfCard(klasse, pupil, report).Write();
}

}  // namespace qb6::samplegen
