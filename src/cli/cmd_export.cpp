// qb6 export: the grade file ("Notendatei") of one or more report files.

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <set>

#include "base/product_info.h"
#include "cli/cli_support.h"
#include "cli/report_file_session.h"
#include "export/grade_export.h"
#include "export/grade_file.h"
#include "export/safe_file.h"

namespace qb6::cli {
namespace {

namespace fs = std::filesystem;

bool IsReportFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".qb6" || extension == ".qb5";
}

// The report files named on the command line; a folder stands for its report files.
std::vector<fs::path> Inputs(const std::vector<std::string>& positionals, bool& batch) {
    std::vector<fs::path> inputs;
    batch = positionals.size() > 1;
    for (const auto& positional : positionals) {
        std::error_code error;
        if (!fs::is_directory(positional, error)) {
            inputs.emplace_back(positional);
            continue;
        }
        batch = true;
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(positional, error))
            if (entry.is_regular_file(error) && IsReportFile(entry.path()))
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

// Grade files of one run never replace each other: a repeated name gets " (2)", " (3)", ….
fs::path UniqueTarget(const fs::path& folder, const std::string& name, std::set<fs::path>& used) {
    fs::path target = folder / (name + ".xml");
    for (int n = 2; used.count(target) != 0; ++n)
        target = folder / (name + " (" + std::to_string(n) + ").xml");
    used.insert(target);
    return target;
}

class Exporter {
  public:
    Exporter(std::vector<std::string> passwords, size_t total)
        : passwords_(std::move(passwords)), total_(total), terminal_(isatty(STDERR_FILENO) != 0) {}

    // `output`: a file, "-" for stdout, a folder, or empty for the preset name here.
    bool Export(const fs::path& input, size_t number, const std::string& output, bool batch) {
        ReportFileSession file(passwords_);
        if (!file.Open(input.string())) return false;
        ReportSession& session = file.Session();
        const std::string preset = PresetGradeFileName(session.Zeugnis());
        auto progress = [&](int done, int count) {
            if (!terminal_) return;
            std::cerr << "\r\033[K[" << number << '/' << total_ << "] " << input.filename().string()
                      << ": Zeugnis " << done << " von " << count << std::flush;
        };
        std::string xml = BuildGradeFile(session, kProductVersion, progress);
        if (terminal_) std::cerr << "\r\033[K";
        if (output == "-") {
            std::cout << xml << std::flush;
            return true;
        }
        fs::path target;
        std::error_code error;
        if (batch || output.empty() || fs::is_directory(output, error))
            target = UniqueTarget(output.empty() ? fs::path(".") : fs::path(output), preset, used_);
        else
            target = output;
        SaveFileReplacing(target.string(), xml);
        std::cerr << "Notendatei gespeichert: " << target.string() << '\n';
        return true;
    }

  private:
    std::vector<std::string> passwords_;
    size_t total_;
    bool terminal_;
    std::set<fs::path> used_;
};

}  // namespace

int RunExport(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password", "-o"}, {});
    if (parsed.positionals.empty()) throw UsageError("Mindestens eine Zeugnisdatei angeben");
    bool batch = false;
    std::vector<fs::path> inputs = Inputs(parsed.positionals, batch);
    const std::string output = parsed.Value("-o").value_or("");
    if (batch && output == "-")
        throw UsageError("Mit mehreren Zeugnisdateien ist \"-o -\" nicht möglich");
    if (inputs.empty()) {
        PrintError("Keine Zeugnisdateien (*.qb6, *.qb5) gefunden");
        return kExitRefused;
    }
    // Several report files, or an output ending in "/", name a folder, made when missing.
    if (!output.empty() && output != "-" && (batch || output.back() == '/')) {
        std::error_code error;
        fs::create_directories(output, error);
        if (!fs::is_directory(output, error)) {
            PrintError("Der Ausgabeordner kann nicht angelegt werden: " + output);
            return kExitRefused;
        }
    }
    Exporter exporter(parsed.Values("--password"), inputs.size());
    int exit_code = kExitOk;
    for (size_t i = 0; i < inputs.size(); ++i) {
        try {
            if (!exporter.Export(inputs[i], i + 1, output, batch)) exit_code = kExitRefused;
        } catch (const std::exception& e) {
            PrintError(inputs[i].string() + ": " + e.what());
            exit_code = kExitRefused;
        }
    }
    return exit_code;
}

}  // namespace qb6::cli
