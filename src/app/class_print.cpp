#include "app/class_print.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <exception>
#include <set>

#include "app/class_overview.h"
#include "base/cp1252.h"
#include "render/page_output.h"
#include "render/page_view.h"
#include "report/print_merge.h"
#include "report/pupil_file_name.h"

namespace qb6::app {
namespace {

using EachReport = std::function<bool(const render::PageView& view, const ReportSession& report)>;

std::vector<int> ChosenPositions(const std::vector<int>& positions, const ReportSession& session) {
    if (!positions.empty()) return positions;
    std::vector<int> all;
    for (int position = 1; position <= session.RecordCount(); ++position)
        all.push_back(position);
    return all;
}

// Each chosen report laid out as it is printed: the print merge pass run, the markers hidden.
// Reports without a report document are left out: they would print as blank pages.
void ForEachPrintedReport(ReportSession& shown, const std::vector<int>& positions,
                          const ClassProgress& progress, ClassOutput& output,
                          const EachReport& each) {
    std::unique_ptr<ReportSession> session;
    try {
        session = OpenClassSession(shown);
    } catch (const std::exception& error) {
        output.failed = true;
        output.error = QString::fromStdString(error.what());
        return;
    }
    if (!session) return;
    const std::vector<int> chosen = ChosenPositions(positions, *session);
    const int total = static_cast<int>(chosen.size());
    for (int done = 0; done < total; ++done) {
        if (progress && !progress(done, total)) {
            output.cancelled = true;
            return;
        }
        try {
            if (!session->ShowReportAt(chosen[static_cast<size_t>(done)])) continue;
        } catch (const std::exception& error) {
            output.failed = true;
            output.error = QString::fromStdString(error.what());
            return;
        }
        if (!session->HasDocument()) {
            output.skipped.push_back(session->RecNo());
            continue;
        }
        render::PageView view;
        view.SetPictureFolder(session->TableFolder());
        view.SetDocument(session->Document());
        view.RunMergePass(PrintMergeCallback());
        if (!each(view, *session)) {
            output.failed = true;
            return;
        }
    }
    if (progress) progress(total, total);
}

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
    printer.setDocName(QString::fromLatin1(render::kPrintTitle));
    printer.setFullPage(true);
    QPainter painter;
    ForEachPrintedReport(
        shown, positions, progress, output,
        [&](const render::PageView& view, const ReportSession& report) {
            printer.setPageSize(render::PageSizeOf(view));
            printer.setPageOrientation(QPageLayout::Portrait);
            for (int page = 0; page < view.PageCount(); ++page) {
                const bool first = !painter.isActive();
                if (first && !painter.begin(&printer)) {
                    output.error = QStringLiteral("Der Drucker kann nicht angesprochen werden.");
                    return false;
                }
                if (!first && !printer.newPage()) {
                    output.error = QStringLiteral("Der Druck ist abgebrochen.");
                    return false;
                }
                view.Paint(painter, page, printer.logicalDpiX(), printer.logicalDpiY());
            }
            AddPages(output, report.RecNo(), NextPage(output), view.PageCount());
            return true;
        });
    if (painter.isActive()) {
        // A cancelled job is thrown away rather than printed half.
        if (output.cancelled) printer.abort();
        painter.end();
    }
    return output;
}

ClassOutput WriteClassPdf(ReportSession& shown, const std::vector<int>& positions,
                          const QString& path, const ClassProgress& progress) {
    ClassOutput output;
    render::PdfPages pdf;
    const auto failure = [&](const QString& fallback) {
        output.failed = true;
        output.error = pdf.Error().empty() ? fallback + path : QString::fromStdString(pdf.Error());
        output.reports.clear();
        return output;
    };
    if (!pdf.Open(path)) return failure(QStringLiteral("Die Datei kann nicht angelegt werden: "));
    ForEachPrintedReport(shown, positions, progress, output,
                         [&](const render::PageView& view, const ReportSession& report) {
                             if (!pdf.Add(view)) return false;
                             AddPages(output, report.RecNo(), NextPage(output), view.PageCount());
                             return true;
                         });
    // Without Finish, a cancelled or failed file never appears.
    if (output.cancelled) {
        output.reports.clear();
        return output;
    }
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
                           const QString& folder, const ClassProgress& progress) {
    ClassOutput output;
    std::set<std::string> taken;
    const QDir dir(folder);
    ForEachPrintedReport(
        shown, positions, progress, output,
        [&](const render::PageView& view, const ReportSession& report) {
            const TKVSchueler& pupil = report.Schueler();
            const std::string& klasse =
                report.Zeugnis().Klasse.empty() ? pupil.Klasse : report.Zeugnis().Klasse;
            const std::string name =
                UniqueFileName(PupilPdfName(Cp1252ToUtf8(klasse), Cp1252ToUtf8(pupil.Name),
                                            Cp1252ToUtf8(pupil.Vorname), report.RecNo()),
                               taken);
            const QString path = dir.filePath(QString::fromStdString(name));
            if (!render::WritePdf({&view}, path)) {
                output.error = QStringLiteral("Die Datei kann nicht geschrieben werden: ") + path;
                return false;
            }
            output.files.push_back(path);
            AddPages(output, report.RecNo(), 1, view.PageCount());
            return true;
        });
    return output;
}

}  // namespace qb6::app
