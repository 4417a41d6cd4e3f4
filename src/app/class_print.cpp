/*
 * Sends chosen reports to a printer, into one PDF or into one PDF per pupil. The three ways share
 * ForEachPrintedReport, which walks a second session, lays out one report at a time and hands it
 * to the caller's function; a false from there ends the walk. The result gathers in a ClassOutput:
 * pages and files written, positions skipped, and whether the run failed or was cancelled. After
 * the walk, printing and the class PDF read these flags to decide whether the job or file is
 * finished or dropped.
 */
#include "app/class_print.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <exception>
#include <set>

#include "app/class_overview.h"
#include "app/error_text.h"
#include "base/cp1252.h"
#include "render/document_pages.h"
#include "render/page_output.h"
#include "render/report_pages.h"
#include "report/pupil_file_name.h"

namespace qb6::app {
namespace {

using EachReport =
    std::function<bool(const render::DocumentPages& view, const ReportSession& report)>;

// Positions count from 1: an empty choice in a file of 3 reports gives 1, 2, 3. A given choice
// keeps its own order.
std::vector<int> ChosenPositions(const std::vector<int>& positions, const ReportSession& session) {
    if (!positions.empty()) return positions;
    std::vector<int> all;
    for (int position = 1; position <= session.RecordCount(); ++position)
        all.push_back(position);
    return all;
}

// Each chosen report laid out as it is printed (render/report_pages.h).
// Reports without a report document are left out: they would print as blank pages.
void ForEachPrintedReport(ReportSession& shown, const std::vector<int>& positions,
                          const ClassProgress& progress, ClassOutput& output,
                          const EachReport& each) {
    std::unique_ptr<ReportSession> session;
    try {
        session = OpenClassSession(shown);
    } catch (const std::exception& error) {
        output.failed = true;
        output.error = UserErrorText(error);
        return;
    }
    if (!session) return;
    const std::vector<int> chosen = ChosenPositions(positions, *session);
    const int total = static_cast<int>(chosen.size());
    for (int done = 0; done < total; ++done) {
        // Asked before each report, so a cancel takes effect between two reports. For 3 reports
        // the calls are 0, 1 and 2 of 3, and 3 of 3 once the loop is through, where the answer no
        // longer matters.
        if (progress && !progress(done, total)) {
            output.cancelled = true;
            return;
        }
        try {
            if (!session->ShowReportAt(chosen[static_cast<size_t>(done)])) continue;
        } catch (const std::exception& error) {
            output.failed = true;
            output.error = UserErrorText(error);
            return;
        }
        if (!session->HasDocument()) {
            output.skipped.push_back(session->RecNo());
            continue;
        }
        // Laid out, written and dropped before the next report.
        if (!each(*render::PrintedReportPages(*session), *session)) {
            // The text is the caller's part: its function has either set output.error or leaves it
            // empty, as WriteClassPdf does to fetch it from the PDF writer.
            output.failed = true;
            return;
        }
    }
    if (progress) progress(total, total);
}

// A report of 2 pages that starts on page 4 is noted as 4 to 5; NextPage then gives 6 for the one
// after it.
void AddPages(ClassOutput& output, int position, int first, int count) {
    output.reports.push_back({position, first, first + count - 1});
}

int NextPage(const ClassOutput& output) {
    return output.reports.empty() ? 1 : output.reports.back().last_page + 1;
}

}  // namespace

ClassOutput PrintClass(ReportSession& shown, const std::vector<int>& positions, QPrinter& printer,
                       const ClassProgress& progress) {
    ClassOutput output;
    render::PrintJob job(printer);
    ForEachPrintedReport(shown, positions, progress, output,
                         [&](const render::DocumentPages& view, const ReportSession& report) {
                             if (!job.Add(view)) {
                                 output.error = job.Error();
                                 return false;
                             }
                             AddPages(output, report.RecNo(), NextPage(output), view.PageCount());
                             return true;
                         });
    // A cancelled job is thrown away rather than printed half.
    if (output.cancelled) {
        job.Abort();
    } else if (!job.Finish() && !output.failed) {
        // Finish is called after a failed walk too, but then the first error stands, as it names
        // the cause.
        output.failed = true;
        output.error = job.Error();
    }
    return output;
}

ClassOutput WriteClassPdf(ReportSession& shown, const std::vector<int>& positions,
                          const QString& path, const ClassProgress& progress) {
    ClassOutput output;
    render::PdfPages pdf;
    // Prefers the PDF writer's own error to the fallback with the path, and clears the reports, as
    // none of them reached a finished file.
    const auto failure = [&](const QString& fallback) {
        output.failed = true;
        output.error = pdf.Error().empty() ? fallback + path : QString::fromStdString(pdf.Error());
        output.reports.clear();
        return output;
    };
    if (!pdf.Open(path)) return failure(QStringLiteral("Die Datei kann nicht angelegt werden: "));
    ForEachPrintedReport(shown, positions, progress, output,
                         [&](const render::DocumentPages& view, const ReportSession& report) {
                             if (!pdf.Add(view)) return false;
                             AddPages(output, report.RecNo(), NextPage(output), view.PageCount());
                             return true;
                         });
    // Without Finish, a cancelled or failed file never appears.
    if (output.cancelled) {
        output.reports.clear();
        return output;
    }
    // The walk has its own text when a table or report could not be opened. A failed Add leaves
    // the text empty and goes on to the failure below, which takes it from pdf; Finish is not
    // called then.
    if (output.failed && !output.error.isEmpty()) {
        output.reports.clear();
        return output;
    }
    if (output.failed || !pdf.Finish())
        return failure(QStringLiteral("Die Datei kann nicht geschrieben werden: "));
    output.files.push_back(path);
    return output;
}

ClassOutput WritePupilPdfs(ReportSession& shown, const std::vector<int>& positions,
                           const QString& folder, const ClassProgress& progress,
                           ExistingPdf existing) {
    ClassOutput output;
    std::set<std::string> taken;
    const QDir dir(folder);
    // Keeping both files treats the names found in the folder, subfolders and hidden entries
    // included, as taken. For replacing, the set starts empty and tells apart only equal names
    // within this run.
    if (existing == ExistingPdf::kKeepBoth) {
        for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System))
            taken.insert(name.toStdString());
    }
    ForEachPrintedReport(
        shown, positions, progress, output,
        [&](const render::DocumentPages& view, const ReportSession& report) {
            const std::string name = UniqueFileName(PupilPdfFileName(report).toStdString(), taken);
            const QString path = dir.filePath(QString::fromStdString(name));
            if (!render::WritePdf({&view}, path)) {
                output.error = QStringLiteral("Die Datei kann nicht geschrieben werden: ") + path;
                return false;
            }
            // Files are complete one by one: after a cancel or an error, those listed here remain.
            // Page numbers start at 1 in each.
            output.files.push_back(path);
            AddPages(output, report.RecNo(), 1, view.PageCount());
            return true;
        });
    return output;
}

// The report's own class comes first; the pupil's stands in when it is empty. ReadClassOverview
// stores this same name, so the search for existing files uses the names WritePupilPdfs starts
// from.
QString PupilPdfFileName(const ReportSession& report) {
    const PupilRecord& pupil = report.Schueler();
    const std::string& klasse =
        report.Zeugnis().Klasse.empty() ? pupil.Klasse : report.Zeugnis().Klasse;
    return QString::fromStdString(PupilPdfName(Cp1252ToUtf8(klasse), Cp1252ToUtf8(pupil.Name),
                                               Cp1252ToUtf8(pupil.Vorname), report.RecNo()));
}

// The set of taken names starts empty, as in WritePupilPdfs when replacing, so the second of two
// equal names is looked for under the changed name it would get there.
QStringList PupilPdfsInFolder(const QString& folder, const std::vector<QString>& names) {
    std::set<std::string> taken;
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : names) {
        const QString unique = QString::fromStdString(UniqueFileName(name.toStdString(), taken));
        if (QFileInfo::exists(dir.filePath(unique))) found << unique;
    }
    return found;
}

}  // namespace qb6::app
