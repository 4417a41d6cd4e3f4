#pragma once
// The sample classes: pupils with their personal data and guardians, and one report per
// pupil with the values of its merge fields.

#include <string>
#include <utility>
#include <vector>

namespace qb6::samplegen {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct Guardian {
    std::string name, vorname, anrede, kategorie;
};

// Texts are UTF-8 here; the tables get them as Windows-1252.
struct SamplePupil {
    int id = 0;
    std::string snr, name, vorname, geschlecht, staat, religion;
    Date geburtsdatum;
    std::string geburtsort, strasse, plz, ort, telefon, fax, email;
    Guardian eb1, eb2;
    Date einschuldatum, zugangdatum;
    std::string zugangschule, muttersprache, fremdsprachen, wpf, ags;
};

// The values of a report's merge fields, in the order the document shows them.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

enum class DocumentForm { kRtf, kTagForm };

struct SampleReport {
    int id = 0;
    int pupil_id = 0;
    std::string form_type = "QBZ";
    DocumentForm form = DocumentForm::kRtf;
    FieldValues fields;
};

enum class Layout { kSecondary, kPrimary };

struct SampleClass {
    std::string kind;  // "QB6" or "QB5"
    Layout layout = Layout::kSecondary;
    std::string school, school_line, school_address, town;
    std::string klasse, schulform, bundesland, schuljahr;
    int stufe = 0;
    int halbjahr = 0;
    Date ausstellungsdatum;
    std::string class_teacher, head_teacher;
    std::vector<SamplePupil> pupils;
    std::vector<SampleReport> reports;
    std::string table_password;  // empty: plain tables
    // Report cards as a word processor writes them for real schools: automatic hyphenation
    // on, the school logo in the header, every third report running to a second page.
    bool like_real = false;
};

// Class 7b of a comprehensive school: 24 pupils, grades, courses, participation codes and
// assessment texts; one report in the tag form.
SampleClass ComprehensiveClass7b();
// Class 3a of a primary school in the older QB5 generation: assessment texts per area.
SampleClass PrimaryClass3a();
// Class 9c with encrypted tables (password in samples/README.md).
SampleClass EncryptedClass9c();
// A class of `reports` pupils of the kind of 7b (its pupils over again, other grades and
// texts), every report in RTF: for timing the output of whole classes. `like_real` makes the
// report cards like those of real schools (see SampleClass::like_real).
SampleClass LargeClass(int reports, bool like_real = false);

// A small class for the report-card conference's overview: grades with "+" and "-" and as
// words, a report in points, participation codes, empty and missing subjects, a grade that is
// none, absences that are no number, and a second report of one pupil.
SampleClass ConferenceClass();

// The value of a field of a report, empty when it has none.
const std::string& FieldValue(const SampleReport& report, const std::string& name);
bool HasField(const SampleReport& report, const std::string& name);

}  // namespace qb6::samplegen
