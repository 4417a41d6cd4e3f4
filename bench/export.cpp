// The grade-file export of a class of 30 reports as `qb6 export` does it (only the documents'
// merge fields; also reading them ahead), as the viewer does it (whole documents), and of a
// batch of 50 such report files, against a floor measured in the same run: unpacking the same
// report file and reading every row of the report table with its stored document and locating
// its pupil, without building anything.
// Reports per second are the items per second; "peak_MB" is the process's peak resident size.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/open_report.h"
#include "export/grade_export.h"
#include "files/safe_file.h"
#include "files/work_folder.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "tables/table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReports = 30;
constexpr int kBatch = 50;

struct Files {
    fs::path folder;
    fs::path single;
    std::vector<fs::path> batch;
};

// A class of 30: the sample class 7b and six more pupils.
qb6::samplegen::SampleClass ClassOf30() {
    qb6::samplegen::SampleClass c = qb6::samplegen::ComprehensiveClass7b();
    for (int i = 0; c.reports.size() < kReports; ++i) {
        qb6::samplegen::SamplePupil pupil = c.pupils[static_cast<size_t>(i)];
        qb6::samplegen::SampleReport report = c.reports[static_cast<size_t>(i)];
        pupil.id += 100;
        pupil.vorname += "-Marie";
        report.id += 100;
        report.pupil_id = pupil.id;
        c.pupils.push_back(pupil);
        c.reports.push_back(report);
    }
    return c;
}

const Files& TheFiles() {
    static const Files files = [] {
        Files f;
        f.folder = fs::temp_directory_path() / "qb6-bench-export";
        fs::remove_all(f.folder);
        fs::create_directories(f.folder / "batch");
        f.single = f.folder / "Klasse_7b.qb6";
        qb6::samplegen::WriteReportFile(f.single, qb6::samplegen::TablesOf(ClassOf30()));
        for (int i = 0; i < kBatch; ++i) {
            f.batch.push_back(f.folder / "batch" / ("Klasse_" + std::to_string(i) + ".qb6"));
            fs::copy_file(f.single, f.batch.back());
        }
        return f;
    }();
    return files;
}

qb6::ReportSessionOptions Options(qb6::DocumentUse use) {
    qb6::ReportSessionOptions options;
    options.work_folder = (TheFiles().folder / "work").string();
    options.document_use = use;
    return options;
}

void CountPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FloorUnpackAndReadTables(benchmark::State& state) {
    const Files& files = TheFiles();
    qb6::files::WorkFolder work((files.folder / "work").string());
    for (auto _ : state) {
        qb6::archive::OpenResult result =
            qb6::archive::OpenReportArchive(files.single.string(), work);
        if (!result.Opened()) state.SkipWithError("not opened");
        qb6::tables::Session session;
        auto pupils = qb6::tables::Table::Open(work.Path(), "QB6_Schueler.dat", session);
        auto reports = qb6::tables::Table::Open(work.Path(), "QB6_Zeugnisse.dat", session);
        size_t bytes = 0;
        for (reports.First(); !reports.Eof(); reports.Next()) {
            bytes += reports.FieldByName("Zeugnisdaten").AsString().size();
            pupils.Locate("ID", {int64_t{reports.FieldByName("SchuelerID").AsInteger()}});
            bytes += pupils.FieldByName("Name").AsString().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kReports);
    CountPeakMemory(state);
}
BENCHMARK(BM_FloorUnpackAndReadTables)->Unit(benchmark::kMillisecond);

void ExportOne(const fs::path& file, const fs::path& target, unsigned read_ahead = 0,
               qb6::DocumentUse use = qb6::DocumentUse::kMergeFields) {
    qb6::ReportSession session(Options(use));
    if (!session.Open(file.string()).Opened()) throw std::runtime_error("not opened");
    qb6::SaveFileReplacing(target.string(), qb6::BuildGradeFile(session, "1.4", {}, read_ahead));
}

void BM_ExportClassOf30(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state)
        ExportOne(files.single, files.folder / "Notendatei.xml");
    state.SetItemsProcessed(state.iterations() * kReports);
    CountPeakMemory(state);
}
BENCHMARK(BM_ExportClassOf30)->Unit(benchmark::kMillisecond);

void BM_ExportClassOf30WholeDocuments(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state)
        ExportOne(files.single, files.folder / "Notendatei.xml", 0, qb6::DocumentUse::kWhole);
    state.SetItemsProcessed(state.iterations() * kReports);
    CountPeakMemory(state);
}
BENCHMARK(BM_ExportClassOf30WholeDocuments)->Unit(benchmark::kMillisecond);

// The same with the documents read ahead on one worker beside the walking thread, as
// `qb6 export` of one file does on two cores.
void BM_ExportClassOf30ReadingAhead(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state)
        ExportOne(files.single, files.folder / "Notendatei.xml", 1);
    state.SetItemsProcessed(state.iterations() * kReports);
    CountPeakMemory(state);
}
BENCHMARK(BM_ExportClassOf30ReadingAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportBatchOf50(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state) {
        for (size_t i = 0; i < files.batch.size(); ++i)
            ExportOne(files.batch[i], files.folder / ("Notendatei_" + std::to_string(i) + ".xml"));
    }
    state.SetItemsProcessed(state.iterations() * kReports * kBatch);
    CountPeakMemory(state);
}
BENCHMARK(BM_ExportBatchOf50)->Unit(benchmark::kMillisecond);

}  // namespace
