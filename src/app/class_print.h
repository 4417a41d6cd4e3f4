#pragma once
// The whole class on paper and as PDF: the chosen reports one after the other, each after the
// print merge pass with the field markers hidden, in one print job or one PDF file, or one
// PDF file per pupil.

#include <QString>
#include <functional>
#include <vector>

#include "report/report_session.h"

class QPrinter;

namespace qb6::app {

// Told before each report: how many are done and how many there are. Returning false cancels.
using ClassProgress = std::function<bool(int done, int total)>;

// The pages of one report in the output, from 1.
struct ReportPages {
    int position = 0;
    int first_page = 0;
    int last_page = 0;
};

struct ClassOutput {
    std::vector<ReportPages> reports;  // in output order
    std::vector<QString> files;        // the files written
    std::vector<int> skipped;          // positions of reports without a report document
    bool cancelled = false;
    bool failed = false;  // a file or the printer could not be written
    QString error;        // German, when failed
};

// Each writes the reports at `positions` (all, in table order, when empty) of the file `shown`
// has open, laid out as printed (render/report_pages.h); `shown` keeps showing its report.

// One print job named "Zeugnis" on `printer`, which the caller has set up.
ClassOutput PrintClass(ReportSession& shown, const std::vector<int>& positions, QPrinter& printer,
                       const ClassProgress& progress = {});

// One PDF file at `path` holding all chosen reports.
ClassOutput WriteClassPdf(ReportSession& shown, const std::vector<int>& positions,
                          const QString& path, const ClassProgress& progress = {});

// One PDF file per report in `folder`, named "Zeugnis <Klasse> <Nachname>, <Vorname>.pdf" as
// `qb6 render --each` names them (report/pupil_file_name.h); a name given twice gets " (2)", …;
// existing files of that name are replaced.
ClassOutput WritePupilPdfs(ReportSession& shown, const std::vector<int>& positions,
                           const QString& folder, const ClassProgress& progress = {});

}  // namespace qb6::app
