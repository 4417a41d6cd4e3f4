// qb6 export: the grade file ("Notendatei") of one or more report files, several at a time on
// all cores.

#include <unistd.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "base/product_info.h"
#include "cli/batch.h"
#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/report_file_session.h"
#include "export/grade_export.h"
#include "export/grade_file.h"
#include "files/safe_file.h"

namespace qb6::cli {
namespace {

namespace fs = std::filesystem;

// Names the grade files of one run so that they never replace each other: a repeated name
// gets " (2)", " (3)", … in the order of the report files, however the files' work interleaves.
class TargetNames {
  public:
    // Waits for the turn of report file `index`; a file that gives up its turn (Skip) counts.
    fs::path Reserve(size_t index, const fs::path& folder, const std::string& name) {
        std::unique_lock lock(mutex_);
        turn_changed_.wait(lock, [&] { return next_ == index; });
        fs::path target = folder / (name + ".xml");
        for (int n = 2; used_.count(target) != 0; ++n)
            target = folder / (name + " (" + std::to_string(n) + ").xml");
        used_.insert(target);
        ++next_;
        turn_changed_.notify_all();
        return target;
    }

    void Skip(size_t index) {
        std::unique_lock lock(mutex_);
        turn_changed_.wait(lock, [&] { return next_ == index; });
        ++next_;
        turn_changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    size_t next_ = 0;
    std::set<fs::path> used_;
};

class Exporter {
  public:
    // `output`: a file, "-" for stdout, a folder, or empty for the preset name here.
    Exporter(std::vector<std::string> passwords, std::string output, bool batch)
        : passwords_(std::move(passwords)),
          output_(std::move(output)),
          batch_(batch),
          terminal_(!batch && isatty(STDERR_FILENO) != 0),
          read_ahead_(ReadAheadWorkers(batch)) {}

    // Exports report file `index`; returns the exit code.
    int Export(const fs::path& input, size_t index) {
        bool named = false;
        try {
            const int code = ExportNamed(input, index, named);
            if (!named && batch_) names_.Skip(index);
            return code;
        } catch (...) {
            if (!named && batch_) names_.Skip(index);
            throw;
        }
    }

  private:
    // A batch keeps the cores busy with its files; a single file reads its reports' documents
    // on all of them, the walking thread included.
    static unsigned ReadAheadWorkers(bool batch) {
        const unsigned cores = std::thread::hardware_concurrency();
        return batch || cores < 2 ? 0 : cores - 1;
    }

    int ExportNamed(const fs::path& input, size_t index, bool& named) {
        // Each file is unpacked into a work folder of its own, which its session removes. The
        // grade file takes of each document only its merge fields.
        ReportFileSession file(passwords_, std::nullopt, FirstReport::kShown,
                               DocumentUse::kMergeFields);
        if (!file.Open(input.string())) return kExitRefused;
        ReportSession& session = file.Session();
        fs::path target;
        std::error_code error;
        if (batch_) {
            target = names_.Reserve(index, output_.empty() ? fs::path(".") : fs::path(output_),
                                    PresetGradeFileName(session.Zeugnis()));
            named = true;
        } else if (output_.empty() || fs::is_directory(output_, error)) {
            target = (output_.empty() ? fs::path(".") : fs::path(output_)) /
                     (PresetGradeFileName(session.Zeugnis()) + ".xml");
        } else if (output_ != "-") {
            target = output_;
        }
        // One file alone shows how far its reports are; a batch shows files instead.
        auto progress = [&](int done, int count) {
            if (terminal_)
                std::cerr << "\r\033[K" << input.filename().string() << ": Zeugnis " << done
                          << " von " << count << std::flush;
        };
        std::string xml = BuildGradeFile(session, kProductVersion, progress, read_ahead_);
        if (terminal_) std::cerr << "\r\033[K" << std::flush;
        // The unpacked tables are removed while the grade file is written and synced: both
        // mostly wait for the disk.
        const std::jthread closing([&session] { session.Close(); });
        if (target.empty()) {
            Out() << xml;
            return kExitOk;
        }
        SaveFileReplacing(target.string(), xml);
        Err() << "Notendatei gespeichert: " << target.string() << '\n';
        return kExitOk;
    }

    std::vector<std::string> passwords_;
    std::string output_;
    bool batch_;
    bool terminal_;
    unsigned read_ahead_;
    TargetNames names_;
};

}  // namespace

int RunExport(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password", "-o"}, {});
    if (parsed.positionals.empty()) throw UsageError("Mindestens eine Zeugnisdatei angeben");
    const CommandLineInputs inputs = ReportFileInputs(parsed.positionals);
    const bool batch = parsed.positionals.size() > 1 || inputs.folder_named;
    std::string output = parsed.Value("-o").value_or("");
    if (output == "/dev/stdout") output = "-";
    if (batch && output == "-")
        throw UsageError("Mit mehreren Zeugnisdateien ist \"-o -\" nicht möglich");
    if (inputs.files.empty()) {
        PrintError("Keine Zeugnisdateien (*.qb6, *.qb5) gefunden");
        return kExitRefused;
    }
    // Several report files, or an output ending in "/", name a folder, made when missing.
    if (!output.empty() && output != "-" && (batch || output.back() == '/') &&
        !MakeOutputFolder(output))
        return kExitRefused;
    Exporter exporter(parsed.Values("--password"), output, batch);
    return RunBatch(inputs.files, [&](size_t i) { return exporter.Export(inputs.files[i], i); });
}

}  // namespace qb6::cli
