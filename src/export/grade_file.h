#pragma once
// The XML grade file ("Notendatei"): the header from the report shown when the export
// starts, one "Zeugnis" element per report with its pupil data and subject fields, and the
// subject table of all field parts met.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/subject_table.h"
#include "export/xml_writer.h"
#include "report/records.h"

namespace qb6 {

// What one report's document contributes; texts are UTF-8 as the document model holds them.
struct SubjectFieldText {
    std::string name;  // the merge field's whole name ("Note_Deutsch@zeugnis")
    std::string part;  // piece 1 at "@" ("Note_Deutsch")
    std::string text;
};
struct ReportFieldTexts {
    std::vector<SubjectFieldText> subjects;
    std::string versetzungsvermerk;
    std::string ftg, ftgue, fst, fstue, vsp, vspue;
};

// Reads the subject fields (names beginning "Text_", "Note_", "Fach_" or "Kurs_", in the
// order of `field_names`, repeats kept) and the fixed value fields through `field_text`,
// which gives the text of the first merge field of a name.
ReportFieldTexts CollectFieldTexts(const std::vector<std::string>& field_names,
                                   const std::function<std::string(std::string_view)>& field_text);

// "Zeugnisdaten 2009-2010-1_5a" for school year 2009/2010, half-year 1 and class 5a; the
// characters \ / : < > become "_". Returned as UTF-8.
std::string PresetGradeFileName(const ReportRecord& report);

class GradeFileBuilder {
  public:
    // `shown` is the report on screen when the export starts; `today` gives "Datum".
    GradeFileBuilder(const ReportRecord& shown, std::string_view program_version, double today);

    void AddReport(const ReportRecord& report, const PupilRecord& pupil,
                   const ReportFieldTexts& fields);

    // The complete file: the reports added so far, then the subject table.
    std::string Finish() const;

  private:
    XmlWriter xml_;  // open: "Zeugnisdaten" and "Zeugnisse"
    SubjectTable subjects_;
};

}  // namespace qb6
