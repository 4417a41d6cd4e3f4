/*
 * Turns report and pupil records plus the texts of a document's merge fields into the XML of the
 * grade file. CollectFieldTexts picks the wanted fields, the GradeFileBuilder constructor writes
 * the header, AddReport appends one element per report and Finish closes the file. The builder
 * keeps one growing XmlWriter, and a SubjectTable gathers the field parts of all reports until
 * Finish writes them at the end. Record texts pass through a Windows-1252 conversion on the way,
 * field texts do not.
 */
#include "export/grade_file.h"

#include <cmath>

#include "base/cp1252.h"
#include "base/text_token.h"
#include "export/xml_date.h"

namespace qb6 {

namespace {

// Each entry must be five bytes long, as IsSubjectField compares exactly that many.
constexpr std::string_view kSubjectPrefixes[] = {"Text_", "Note_", "Fach_", "Kurs_"};

bool IsSubjectField(std::string_view name) {
    for (std::string_view prefix : kSubjectPrefixes) {
        // A name shorter than five bytes gives a shorter piece that matches nothing; substr throws
        // only for a start beyond the end, which 0 cannot be.
        if (name.substr(0, 5) == prefix) return true;
    }
    return false;
}

// Zero, negative values and NaN count as no date and give an empty text instead of a formatted
// day.
std::string DateText(double value) {
    return value > 0 ? FormatXmlDateTime(value) : std::string();
}

// For record texts only: field texts are UTF-8 already, and converting them again would garble
// umlauts.
std::string Text(std::string_view cp1252) {
    return Cp1252ToUtf8(cp1252);
}

}  // namespace

ReportFieldTexts CollectFieldTexts(const std::vector<std::string>& field_names,
                                   const std::function<std::string(std::string_view)>& field_text) {
    ReportFieldTexts out;
    for (const auto& name : field_names) {
        if (IsSubjectField(name))
            out.subjects.push_back({name, TextToken(name, '@', 1), field_text(name)});
    }
    // These seven are asked for by name, whether or not `field_names` lists them.
    out.versetzungsvermerk = field_text("Versetzungsvermerk");
    out.ftg = field_text("FTG@zeugnis");
    out.ftgue = field_text("FTGUE@zeugnis");
    out.fst = field_text("FST@zeugnis");
    out.fstue = field_text("FSTUE@zeugnis");
    out.vsp = field_text("VSP@zeugnis");
    out.vspue = field_text("VSPUE@zeugnis");
    return out;
}

// The slash of the school year becomes "-" in the first loop, before the second turns the slashes
// left over into "_": class "5/6" ends as "5_6". Both loops run on Windows-1252 bytes, one per
// character, so the conversion comes last.
std::string PresetGradeFileName(const ReportRecord& report) {
    std::string name = "Zeugnisdaten ";
    for (char c : report.Schuljahr)
        name += c == '/' ? '-' : c;
    name += "-" + std::to_string(report.Halbjahr) + "_" + report.Klasse;
    for (char& c : name) {
        if (c == '\\' || c == '/' || c == ':' || c == '<' || c == '>') c = '_';
    }
    return Text(name);
}

// Leaves two elements open on purpose: AddReport writes inside the inner one and Finish closes
// both.
GradeFileBuilder::GradeFileBuilder(const ReportRecord& shown, std::string_view program_version,
                                   double today) {
    xml_.Open("Zeugnisdaten");
    xml_.TextElement("Programm", "KVS Notenwerk 6");
    xml_.TextElement("Programmversion", program_version);
    xml_.TextElement("PGC", "KVQBGD");
    // Cuts off the time of day, so 40000.75 is written as day 40000 at 00:00:00.
    xml_.TextElement("Datum", DateText(std::trunc(today)));
    xml_.TextElement("Schuljahr", Text(shown.Schuljahr));
    xml_.TextElement("Halbjahr", std::to_string(shown.Halbjahr));
    xml_.TextElement("Klasse", Text(shown.Klasse));
    xml_.Open("Zeugnisse");
}

void GradeFileBuilder::AddReport(const ReportRecord& report, const PupilRecord& pupil,
                                 const ReportFieldTexts& fields) {
    // Attributes have to follow Open directly, before the first child ends the start tag.
    xml_.Open("Zeugnis")
        .Attribute("ID", std::to_string(report.ID))
        .Attribute("SJ", Text(report.Schuljahr))
        .Attribute("HJ", std::to_string(report.Halbjahr));
    xml_.TextElement("SNR", Text(pupil.SNR));
    xml_.TextElement("Name", Text(pupil.Name));
    xml_.TextElement("Vorname", Text(pupil.Vorname));
    xml_.TextElement("Geschlecht", Text(pupil.Geschlecht));
    xml_.TextElement("Geburtsdatum", DateText(pupil.Geburtsdatum));
    xml_.TextElement("Geburtsort", Text(pupil.Geburtsort));
    xml_.TextElement("Religion", Text(pupil.Religion));
    xml_.TextElement("Staat", Text(pupil.Staat));
    xml_.TextElement("Strasse", Text(pupil.Strasse));
    xml_.TextElement("PLZ", Text(pupil.PLZ));
    xml_.TextElement("Ort", Text(pupil.Ort));
    xml_.TextElement("Telefon", Text(pupil.Telefon));
    xml_.TextElement("Fax", Text(pupil.Fax));
    xml_.TextElement("EMail", Text(pupil.EMail));
    // The joining space is kept even when one or both names are empty.
    xml_.TextElement("EB1", Text(pupil.EB1Vorname + " " + pupil.EB1Name));
    xml_.TextElement("EB2", Text(pupil.EB2Vorname + " " + pupil.EB2Name));
    xml_.TextElement("Einschuldatum", DateText(pupil.Einschuldatum));
    xml_.TextElement("Zugangdatum", DateText(pupil.Zugangdatum));
    xml_.TextElement("Schulform", Text(report.Schulform));
    xml_.TextElement("Stufe", std::to_string(report.Stufe));
    xml_.TextElement("Klasse", Text(report.Klasse));
    xml_.TextElement("Ausstellungsdatum", DateText(report.Ausstellungsdatum));
    xml_.Open("Faecher");
    for (const SubjectFieldText& subject : fields.subjects) {
        // Close fits both outcomes of Text: after a written text it only leaves the element, after
        // an empty one it ends the tag with "/>". A part met twice gives two "Fach" elements but
        // one row in the subject table.
        xml_.Open("Fach").Attribute("F", subject.part).Text(subject.text).Close();
        subjects_.Add(subject.part);
    }
    xml_.Close();
    xml_.TextElement("Versetzungsvermerk", fields.versetzungsvermerk);
    xml_.TextElement("FTG", fields.ftg);
    xml_.TextElement("FTGUE", fields.ftgue);
    xml_.TextElement("FST", fields.fst);
    xml_.TextElement("FSTUE", fields.fstue);
    xml_.TextElement("VSP", fields.vsp);
    xml_.TextElement("VSPUE", fields.vspue);
    xml_.Close();
}

std::string GradeFileBuilder::Finish() const {
    // Works on a copy, so the builder's own writer keeps its elements open and more reports can be
    // added after a call.
    XmlWriter end = xml_;
    // Closed before the table is written, which makes "Z-Tabelle" a sibling of "Zeugnisse" rather
    // than its last child.
    end.Close();  // Zeugnisse
    subjects_.WriteXml(end);
    end.Close();  // Zeugnisdaten
    return end.Output();
}

}  // namespace qb6
