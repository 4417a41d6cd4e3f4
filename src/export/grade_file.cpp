#include "export/grade_file.h"

#include <cmath>

#include "base/cp1252.h"
#include "base/text_token.h"
#include "export/xml_date.h"

namespace qb6 {

namespace {

constexpr std::string_view kSubjectPrefixes[] = {"Text_", "Note_", "Fach_", "Kurs_"};

bool IsSubjectField(std::string_view name) {
    for (std::string_view prefix : kSubjectPrefixes) {
        if (name.substr(0, 5) == prefix) return true;
    }
    return false;
}

std::string DateText(double value) {
    return value > 0 ? FormatXmlDateTime(value) : std::string();
}

std::string Text(std::string_view cp1252) {
    return Cp1252ToUtf8(cp1252);
}

}  // namespace

ReportFieldTexts CollectFieldTexts(const std::vector<std::string>& field_names,
                                   const std::function<std::string(std::string_view)>& field_text) {
    ReportFieldTexts out;
    for (const auto& name : field_names) {
        if (IsSubjectField(name))
            out.subjects.emplace_back(TextToken(name, '@', 1), field_text(name));
    }
    out.versetzungsvermerk = field_text("Versetzungsvermerk");
    out.ftg = field_text("FTG@zeugnis");
    out.ftgue = field_text("FTGUE@zeugnis");
    out.fst = field_text("FST@zeugnis");
    out.fstue = field_text("FSTUE@zeugnis");
    out.vsp = field_text("VSP@zeugnis");
    out.vspue = field_text("VSPUE@zeugnis");
    return out;
}

std::string PresetGradeFileName(const TKVZeugnis& report) {
    std::string name = "Zeugnisdaten ";
    for (char c : report.Schuljahr)
        name += c == '/' ? '-' : c;
    name += "-" + std::to_string(report.Halbjahr) + "_" + report.Klasse;
    for (char& c : name) {
        if (c == '\\' || c == '/' || c == ':' || c == '<' || c == '>') c = '_';
    }
    return Text(name);
}

GradeFileBuilder::GradeFileBuilder(const TKVZeugnis& shown, std::string_view program_version,
                                   double today)
    : root_{"Zeugnisdaten", {}, {}, {}} {
    root_.Add("Programm", "KVS Notenwerk 6");
    root_.Add("Programmversion", std::string(program_version));
    root_.Add("PGC", "KVQBGD");
    root_.Add("Datum", DateText(std::trunc(today)));
    root_.Add("Schuljahr", Text(shown.Schuljahr));
    root_.Add("Halbjahr", std::to_string(shown.Halbjahr));
    root_.Add("Klasse", Text(shown.Klasse));
    root_.Add("Zeugnisse");
}

void GradeFileBuilder::AddReport(const TKVZeugnis& report, const TKVSchueler& pupil,
                                 const ReportFieldTexts& fields) {
    XmlElement& z = root_.children.back().Add("Zeugnis");
    z.SetAttribute("ID", std::to_string(report.ID))
        .SetAttribute("SJ", Text(report.Schuljahr))
        .SetAttribute("HJ", std::to_string(report.Halbjahr));
    z.Add("SNR", Text(pupil.SNR));
    z.Add("Name", Text(pupil.Name));
    z.Add("Vorname", Text(pupil.Vorname));
    z.Add("Geschlecht", Text(pupil.Geschlecht));
    z.Add("Geburtsdatum", DateText(pupil.Geburtsdatum));
    z.Add("Geburtsort", Text(pupil.Geburtsort));
    z.Add("Religion", Text(pupil.Religion));
    z.Add("Staat", Text(pupil.Staat));
    z.Add("Strasse", Text(pupil.Strasse));
    z.Add("PLZ", Text(pupil.PLZ));
    z.Add("Ort", Text(pupil.Ort));
    z.Add("Telefon", Text(pupil.Telefon));
    z.Add("Fax", Text(pupil.Fax));
    z.Add("EMail", Text(pupil.EMail));
    z.Add("EB1", Text(pupil.EB1Vorname + " " + pupil.EB1Name));
    z.Add("EB2", Text(pupil.EB2Vorname + " " + pupil.EB2Name));
    z.Add("Einschuldatum", DateText(pupil.Einschuldatum));
    z.Add("Zugangdatum", DateText(pupil.Zugangdatum));
    z.Add("Schulform", Text(report.Schulform));
    z.Add("Stufe", std::to_string(report.Stufe));
    z.Add("Klasse", Text(report.Klasse));
    z.Add("Ausstellungsdatum", DateText(report.Ausstellungsdatum));
    XmlElement& faecher = z.Add("Faecher");
    for (const auto& [part, text] : fields.subjects) {
        faecher.Add("Fach", text).SetAttribute("F", part);
        subjects_.Add(part);
    }
    z.Add("Versetzungsvermerk", fields.versetzungsvermerk);
    z.Add("FTG", fields.ftg);
    z.Add("FTGUE", fields.ftgue);
    z.Add("FST", fields.fst);
    z.Add("FSTUE", fields.fstue);
    z.Add("VSP", fields.vsp);
    z.Add("VSPUE", fields.vspue);
}

std::string GradeFileBuilder::Finish() {
    root_.children.push_back(subjects_.ToXml());
    std::string out = SerializeXmlDocument(root_);
    root_.children.pop_back();
    return out;
}

}  // namespace qb6
