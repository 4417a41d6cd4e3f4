// The demo class: four pupils of class 5a (one of them deleted again) and their reports.

#include "tablewriter/demo_tables.h"

#include "base/cp1252.h"

namespace qb6::tablewriter {

namespace {

// Builds the table definitions and matching rows for a small demo school class. The two spec
// functions fix column order, sizes and keys, while the two row functions fill rows by column
// name, so a renamed column has to change in both places. Reports point to pupils through
// SchuelerID, which repeats the explicit ID values given to the pupil rows. Table text is written
// here as UTF-8 and converted to code page 1252, whereas the report documents are plain ASCII with
// RTF escapes and are stored as they are.
Value T(std::string_view utf8) {
    return Value::Utf8Text(utf8);
}
Value D(int year, int month, int day) {
    return Value::Date(DayNumber(year, month, day));
}

// A short report document in RTF: a heading and the pupil's name as a merge field.
std::string ReportDocument(std::string_view first_name, std::string_view name) {
    // The header declares code page 1252, so \'fc stands for ü. Both names are pasted in unchanged
    // and must arrive already escaped for RTF; a raw umlaut, brace or backslash would end up in
    // the document as it is.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
           "\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1134\r\n"
           "\\pard\\qc\\b\\fs32 Zeugnis\\b0\\fs22\\par\r\n"
           "\\pard Sch\\'fclerin/Sch\\'fcler: " +
           std::string(first_name) + " " + std::string(name) + "\\par\r\n}";
}

}  // namespace

// Columns are appended in file order, and that order also gives the field numbers used by the
// index file, so a new column in the middle shifts the numbers of those behind it.
TableSpec PupilTableSpec() {
    TableSpec spec;
    // The description is converted explicitly because it is a plain string and does not pass
    // through T.
    spec.description = Utf8ToCp1252("Schüler");
    for (const char* name : {"SNR", "Name", "Vorname"})
        spec.fields.push_back(StringField(name, 40));
    // Inserted at the front after the loop, so the order becomes ID, SNR, Name, Vorname.
    spec.fields.insert(spec.fields.begin(), AutoIncField("ID"));
    spec.fields.push_back(StringField("Geschlecht", 10));
    spec.fields.push_back(StringField("Staat", 40));
    spec.fields.push_back(StringField("Religion", 40));
    spec.fields.push_back(DateField("Geburtsdatum"));
    for (const char* name : {"Geburtsort", "Strasse"})
        spec.fields.push_back(StringField(name, 60));
    spec.fields.push_back(StringField("PLZ", 10));
    spec.fields.push_back(StringField("Ort", 60));
    for (const char* name : {"Telefon", "Fax"})
        spec.fields.push_back(StringField(name, 30));
    spec.fields.push_back(StringField("EMail", 80));
    for (const char* name : {"EB1Name", "EB1Vorname", "EB1Anrede", "EB1Kategorie", "EB2Name",
                             "EB2Vorname", "EB2Anrede", "EB2Kategorie"})
        spec.fields.push_back(StringField(name, 40));
    spec.fields.push_back(DateField("Einschuldatum"));
    spec.fields.push_back(DateField("Zugangdatum"));
    spec.fields.push_back(StringField("Zugangschule", 80));
    spec.fields.push_back(DateField("Abgangdatum"));
    spec.fields.push_back(StringField("Abgangschule", 80));
    spec.fields.push_back(StringField("Abschluss", 40));
    spec.fields.push_back(StringField("Schulform", 8));
    spec.fields.push_back(IntegerField("Stufe"));
    spec.fields.push_back(StringField("Klasse", 8));
    spec.fields.push_back(StringField("Gruppe", 20));
    spec.fields.push_back(StringField("Muttersprache", 40));
    for (const char* name : {"Fremdsprachen", "WPF", "WF", "AGS"})
        spec.fields.push_back(StringField(name, 100));
    spec.fields.push_back(StringField("Versetzungsvermerk", 200));
    spec.primary.fields = {{"ID"}};
    // Sorts by surname first; the first name only decides between pupils with the same surname.
    spec.secondary.push_back({"ixName", {{"Name"}, {"Vorname"}}, false, true});
    return spec;
}

std::vector<Row> DemoPupils() {
    // Takes just what differs between the pupils; address town, class, school dates and the like
    // are the same for the whole class. The guardian gets the pupil's surname, so only the first
    // name and form of address are passed.
    const auto pupil = [](int64_t id, std::string_view snr, std::string_view name,
                          std::string_view first, std::string_view sex, Value born,
                          std::string_view birthplace, std::string_view street,
                          std::string_view guardian_first, std::string_view guardian_address) {
        Row row;
        // Columns not listed here, such as Fax, EMail, the EB2 group and the Abgang fields, get no
        // value in any demo row.
        row.named = {{"ID", Value::Int(id)},
                     {"SNR", T(snr)},
                     {"Name", T(name)},
                     {"Vorname", T(first)},
                     {"Geschlecht", T(sex)},
                     {"Staat", T("deutsch")},
                     {"Religion", T("ev")},
                     {"Geburtsdatum", born},
                     {"Geburtsort", T(birthplace)},
                     {"Strasse", T(street)},
                     {"PLZ", T("79098")},
                     {"Ort", T("Freiburg im Breisgau")},
                     {"Telefon", T("0761 123456")},
                     {"EB1Name", T(name)},
                     {"EB1Vorname", T(guardian_first)},
                     {"EB1Anrede", T(guardian_address)},
                     {"EB1Kategorie", T("Eltern")},
                     {"Einschuldatum", D(2015, 9, 14)},
                     {"Zugangdatum", D(2019, 9, 9)},
                     {"Zugangschule", T("Grundschule am Münsterplatz")},
                     {"Schulform", T("GYM")},
                     {"Stufe", Value::Int(5)},
                     {"Klasse", T("5a")},
                     {"Muttersprache", T("deutsch")},
                     {"Fremdsprachen", T("Englisch")}};
        return row;
    };
    // The rows mix short and long forms in Geschlecht ("m", "w", "weiblich"), so both spellings
    // occur in the demo data.
    std::vector<Row> rows = {
        pupil(1, "10231", "Müller", "Jürgen", "m", D(2009, 3, 17), "Freiburg", "Lärchenweg 4",
              "Käthe", "Frau"),
        pupil(2, "10232", "Weiß", "Lena", "w", D(2008, 11, 2), "Lörrach", "Hauptstraße 12", "Björn",
              "Herr"),
        pupil(3, "10233", "Schäfer", "Sören", "m", D(2009, 6, 30), "Offenburg", "Am Bächle 7",
              "Doris", "Frau"),
        pupil(4, "10234", "Öztürk", "Elif", "weiblich", D(2009, 1, 1), "Straßburg", "Güterstraße 1",
              "Ömer", "Herr"),
    };
    // Index 2 is the pupil with ID 3. The position counts, not the ID, so this line must follow if
    // the list is reordered; DemoReports has no report for this pupil.
    rows[2].deleted = true;  // left the class: the row stays on the free list
    return rows;
}

TableSpec ReportTableSpec() {
    TableSpec spec;
    spec.description = "Zeugnisse";
    // Some sizes fit the demo values exactly: "2019/2020" fills the 9 characters of Schuljahr and
    // "QBZ" the 3 of Formulartyp.
    spec.fields = {AutoIncField("ID"),
                   GuidField("GUID"),
                   IntegerField("SchuelerID"),
                   BooleanField("M"),
                   BooleanField("MDruck"),
                   BooleanField("MChecked"),
                   StringField("Schuljahr", 9),
                   IntegerField("Halbjahr"),
                   DateField("Ausstellungsdatum"),
                   StringField("Bundesland", 4),
                   StringField("Schulform", 8),
                   IntegerField("Stufe"),
                   StringField("Klasse", 8),
                   StringField("Formulartyp", 3),
                   BlobField("Zeugnisdaten")};
    // The primary index has no name of its own; BuildIndexFile writes an empty one for it in any
    // case.
    spec.primary = {"", {{"ID"}, {"SchuelerID"}}, true};
    // ixSchueler groups the reports of one pupil, while ixHalbjahr orders by school year, then
    // half-year, then pupil, so the reports of one term lie together.
    spec.secondary = {{"ixSchueler", {{"SchuelerID"}}},
                      {"ixHalbjahr", {{"Schuljahr"}, {"Halbjahr"}, {"SchuelerID"}}}};
    return spec;
}

// Gives each remaining pupil one report for the first half-year of 2019/2020. Apart from ID, GUID,
// pupil and document, the rows are identical.
std::vector<Row> DemoReports() {
    const auto report = [](int64_t id, int64_t pupil, std::string_view guid, std::string_view first,
                           std::string_view name) {
        Row row;
        // The GUID is stored as text with its braces and hyphens, 38 characters, which is the size
        // GuidField sets.
        row.named = {{"ID", Value::Int(id)},
                     {"GUID", T(guid)},
                     {"SchuelerID", Value::Int(pupil)},
                     {"M", Value::Bool(false)},
                     {"MDruck", Value::Bool(true)},
                     {"MChecked", Value::Bool(true)},
                     {"Schuljahr", T("2019/2020")},
                     {"Halbjahr", Value::Int(1)},
                     {"Ausstellungsdatum", D(2020, 1, 31)},
                     {"Bundesland", T("BW")},
                     {"Schulform", T("GYM")},
                     {"Stufe", Value::Int(5)},
                     {"Klasse", T("5a")},
                     {"Formulartyp", T("QBZ")},
                     {"Zeugnisdaten", Value::Blob(ReportDocument(first, name))}};
        return row;
    };
    // Names are given as RTF escapes because they go straight into the document: M\'fcller reads
    // as Müller. The third report belongs to pupil 4, so report IDs and pupil IDs part here; the
    // last digit of each GUID follows the pupil.
    return {
        report(1, 1, "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "J\\'fcrgen", "M\\'fcller"),
        report(2, 2, "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}", "Lena", "Wei\\'df"),
        report(3, 4, "{3F2504E0-4F89-11D3-9A0C-0305E82C3304}", "Elif", "\\'d6zt\\'fcrk"),
    };
}

}  // namespace qb6::tablewriter
