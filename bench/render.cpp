// Page rendering: a report's stored document to its painted first page (the viewer showing a
// report), the next report, and many pages into a PDF file (printing a class). Compared in the
// same run with LibreOffice converting the same RTF to PDF, when soffice is installed.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/load.h"
#include "render/document_pages.h"
#include "render/page_output.h"
#include "samplegen/report_card.h"

namespace {

using namespace qb6;

void EnsureApplication() {
    static std::unique_ptr<QGuiApplication> application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_render";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// The stored documents of the sample class, as the report table holds them.
const std::vector<std::string>& StoredReports() {
    static const std::vector<std::string> reports = [] {
        std::vector<std::string> out;
        const samplegen::SampleClass klasse = samplegen::ComprehensiveClass7b();
        for (const auto& report : klasse.reports) {
            for (const auto& pupil : klasse.pupils) {
                if (pupil.id == report.pupil_id) {
                    out.push_back(samplegen::ReportDocument(klasse, pupil, report));
                }
            }
        }
        return out;
    }();
    return reports;
}

void PaintFirstPage(const std::string& stored, QImage& image) {
    render::DocumentPages view;
    view.SetDocument(doc::LoadDocument(stored));
    image.fill(Qt::white);
    QPainter painter(&image);
    view.Paint(painter, 0, 96, 96);
}

QImage ScreenPage() {
    return QImage(794, 1123, QImage::Format_ARGB32_Premultiplied);
}

// Bytes of the first report → model → layout → first page painted at 100 % (96 dpi).
void BM_FirstPage(benchmark::State& state) {
    EnsureApplication();
    QImage image = ScreenPage();
    for (auto _ : state) {
        PaintFirstPage(StoredReports().front(), image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

// "nächstes Zeugnis": each iteration shows the following report.
void BM_NextReport(benchmark::State& state) {
    EnsureApplication();
    QImage image = ScreenPage();
    size_t next = 0;
    for (auto _ : state) {
        PaintFirstPage(StoredReports()[next], image);
        next = (next + 1) % StoredReports().size();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_NextReport)->Unit(benchmark::kMillisecond);

// The whole class (one page each) into one PDF file; items are pages.
void BM_ClassToPdf(benchmark::State& state) {
    EnsureApplication();
    QTemporaryDir folder;
    int64_t pages = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<render::DocumentPages>> views;
        std::vector<const render::DocumentPages*> list;
        for (const auto& stored : StoredReports()) {
            views.push_back(std::make_unique<render::DocumentPages>());
            views.back()->SetDocument(doc::LoadDocument(stored));
            list.push_back(views.back().get());
            pages += views.back()->PageCount();
        }
        if (!render::WritePdf(list, folder.filePath("klasse.pdf"))) {
            state.SkipWithError("PDF not written");
            return;
        }
    }
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_ClassToPdf)->Unit(benchmark::kMillisecond);

// LibreOffice converting the same single report to PDF, as a whole process.
void BM_SofficeFirstReportToPdf(benchmark::State& state) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice not installed");
        return;
    }
    QTemporaryDir folder;
    const std::string rtf = folder.filePath("zeugnis.rtf").toStdString();
    std::ofstream(rtf, std::ios::binary) << StoredReports().front();
    const std::string command = "'" + soffice.toStdString() +
                                "' --headless --convert-to pdf --outdir '" +
                                folder.path().toStdString() + "' '" + rtf + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("soffice failed");
            return;
        }
    }
}
BENCHMARK(BM_SofficeFirstReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ours for the same job: the same report into a PDF file.
void BM_FirstReportToPdf(benchmark::State& state) {
    EnsureApplication();
    QTemporaryDir folder;
    for (auto _ : state) {
        render::DocumentPages view;
        view.SetDocument(doc::LoadDocument(StoredReports().front()));
        if (!render::WritePdf({&view}, folder.filePath("zeugnis.pdf"))) {
            state.SkipWithError("PDF not written");
            return;
        }
    }
}
BENCHMARK(BM_FirstReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
