// Viewer timings on the sample class, each beside its floor in the same run: the report
// session doing the same work without a window (unpacking, tables, reading the document).
// The ratio window / floor is the cost of layout and painting. Peak memory (max RSS) is
// reported as a counter.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <memory>

#include "app/main_window.h"
#include "app/page_view.h"

namespace {

// The path is fixed at build time from the source folder, so the benchmarks find the sample from
// any working directory.
const QString kSample = QStringLiteral(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6");

// Each caller passes its own suffix, so "floor" unpacks into qb6-bench-viewer-floor under the temp
// folder and sessions of different benchmarks do not share files.
std::string WorkFolder(const char* name) {
    return (QDir::tempPath() + QStringLiteral("/qb6-bench-viewer-") + QLatin1String(name))
        .toStdString();
}

// The value is the high-water mark of the whole process and never falls, so a benchmark's counter
// also includes what earlier ones in the same run needed.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<qb6::app::MainWindow> MakeWindow() {
    qb6::ReportSessionOptions options;
    options.work_folder = WorkFolder("window");
    auto window = std::make_unique<qb6::app::MainWindow>(options);
    window->resize(1000, 760);
    window->show();
    // Handles the pending show and resize events here, before a caller's timed loop starts.
    QApplication::processEvents();
    return window;
}

// repaint() paints before it returns, while update() would only queue the work and let it fall
// outside the timed step.
void PaintNow(qb6::app::MainWindow& window) {
    window.View()->viewport()->repaint();
}

void BM_FloorOpenSession(benchmark::State& state) {
    qb6::ReportSessionOptions options;
    options.work_folder = WorkFolder("floor");
    qb6::ReportSession session(options);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.Open(kSample.toStdString()));
    }
}
BENCHMARK(BM_FloorOpenSession)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstPagePainted(benchmark::State& state) {
    auto window = MakeWindow();
    for (auto _ : state) {
        window->OpenChosenFile(kSample);
        PaintNow(*window);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenToFirstPagePainted)->Unit(benchmark::kMillisecond);

void BM_FloorNextReportSession(benchmark::State& state) {
    qb6::ReportSessionOptions options;
    options.work_folder = WorkFolder("floor-next");
    qb6::ReportSession session(options);
    session.Open(kSample.toStdString());
    for (auto _ : state) {
        // At the last report the file is opened again with the clock stopped, so only the steps
        // between reports are timed.
        if (!session.CanStepForward()) {
            state.PauseTiming();
            session.Open(kSample.toStdString());
            state.ResumeTiming();
        }
        session.ShowNext();
    }
}
BENCHMARK(BM_FloorNextReportSession)->Unit(benchmark::kMillisecond);

void BM_NextReportToPagePainted(benchmark::State& state) {
    auto window = MakeWindow();
    window->OpenChosenFile(kSample);
    for (auto _ : state) {
        // Same rewind as in the floor benchmark, which keeps the two timings comparable.
        if (!window->Session().CanStepForward()) {
            state.PauseTiming();
            window->OpenChosenFile(kSample);
            state.ResumeTiming();
        }
        window->ShowNextReport();
        PaintNow(*window);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_NextReportToPagePainted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, whose constructor picks the platform plugin. A value already set
    // in the environment wins, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
