// qb6-samplegen OUTPUT_FOLDER: writes the sample report files of the README.
// qb6-samplegen --reports N [--rtf FOLDER] [--document FILE] TARGET: writes a class of N reports
// to TARGET and, with --rtf, each report's document as an RTF file into FOLDER (for timing
// other programs on the same documents); with --document, the first report stores FILE's bytes
// as its document (for timing a class with one crafted document); with --like-real, the report
// cards are like real ones (hyphenated, with a logo, every third of two pages).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "samplegen/report_card.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"

namespace {

using namespace qb6::samplegen;
namespace fs = std::filesystem;

constexpr int kMostReports = 10000;

void WriteSamples(const fs::path& out) {
    fs::create_directories(out);
    WriteReportFile(out / "Klasse_7b.qb6", TablesOf(ComprehensiveClass7b()));
    WriteReportFile(out / "Klasse_3a.qb5", TablesOf(PrimaryClass3a()));
    WriteReportFile(out / "Klasse_9c_verschluesselt.qb6", TablesOf(EncryptedClass9c()));
}

void WriteLargeClass(int reports, bool like_real, const fs::path& target,
                     const std::optional<fs::path>& rtf, const std::optional<fs::path>& document) {
    const SampleClass klasse = LargeClass(reports, like_real);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    ReportFileTables tables = TablesOf(klasse);
    if (document) {
        std::ifstream in(*document, std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad())
            throw std::runtime_error("Datei kann nicht gelesen werden: " + document->string());
        tables.reports.front().named.back().second = qb6::tablewriter::Value::Blob(stored);
    }
    WriteReportFile(target, tables);
    if (!rtf) return;
    fs::create_directories(*rtf);
    for (size_t i = 0; i < klasse.reports.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "Zeugnis-%04zu.rtf", i + 1);
        std::ofstream file(*rtf / name, std::ios::binary);
        file << ReportDocument(klasse, klasse.pupils[i], klasse.reports[i]);
        if (!file)
            throw std::runtime_error("Datei kann nicht geschrieben werden: " +
                                     (*rtf / name).string());
    }
}

int Usage() {
    std::cerr << "Aufruf: qb6-samplegen AUSGABEORDNER\n"
                 "       qb6-samplegen --reports N [--like-real] [--rtf ORDNER] [--document DATEI] "
                 "ZIELDATEI\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<int> reports;
    std::optional<fs::path> rtf;
    std::optional<fs::path> document;
    std::optional<fs::path> out;
    bool like_real = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--like-real") {
            like_real = true;
        } else if ((arg == "--reports" || arg == "--rtf" || arg == "--document") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--rtf") {
                rtf = value;
                continue;
            }
            if (arg == "--document") {
                document = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > kMostReports) {
                std::cerr << "--reports erwartet eine Zahl von 1 bis " << kMostReports << '\n';
                return 2;
            }
            reports = static_cast<int>(n);
        } else if (!out && arg.rfind("--", 0) != 0) {
            out = arg;
        } else {
            return Usage();
        }
    }
    if (!out || ((rtf || document || like_real) && !reports)) return Usage();
    try {
        if (reports)
            WriteLargeClass(*reports, like_real, *out, rtf, document);
        else
            WriteSamples(*out);
    } catch (const std::exception& e) {
        std::cerr << "qb6-samplegen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
