#pragma once
// The whole class on paper and as PDF: the chosen reports one after the other, each after the
// print merge pass with the field markers hidden, in one print job or one PDF file, or one
// PDF file per pupil.

#include <QString>
#include <QStringList>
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

// What becomes of a file in the folder that has the name of a pupil's PDF.
enum class ExistingPdf { kReplace, kKeepBoth };

// One PDF file per report in `folder`, named "Zeugnis <Klasse> <Nachname>, <Vorname>.pdf" as
// `qb6 render --each` names them (report/pupil_file_name.h); a name given twice gets " (2)", …;
// an existing file of that name is replaced, or kept with the new file beside it under the
// next free " (2)" name.
ClassOutput WritePupilPdfs(ReportSession& shown, const std::vector<int>& positions,
                           const QString& folder, const ClassProgress& progress = {},
                           ExistingPdf existing = ExistingPdf::kReplace);

// The name of the shown report's own PDF file, before any " (2)".
QString PupilPdfFileName(const ReportSession& report);

// Of the PDF names `names` (in output order), the names the files would get in `folder` that a
// file there has already, as WritePupilPdfs would replace them.
QStringList PupilPdfsInFolder(const QString& folder, const std::vector<QString>& names);

}  // namespace qb6::app
