// Unpacking a 5 MB report file: the viewer's archive half (qb6-unpack) against Info-ZIP's
// unzip extracting the same members, both as whole processes, in the same run. Each iteration
// ends with the extracted files removed, as the viewer removes its work folder.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/delete_folder.h"

// Times two child programs on one generated, password-protected archive. A function-local static
// builds the archive on first use, outside the timed loops; both benchmarks share it, and its
// folder is deleted at normal program exit. Each iteration starts one child, waits for it and adds
// that child's CPU time to a running sum, which becomes per-iteration counters after the loop. The
// children get this process's environment through `environ`.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Pasted unquoted into the shell command for zip, so it must contain nothing the shell would
// interpret.
constexpr char kPassword[] = "K7p_WD";

// Record-like text: compresses as real table files do.
std::string Records(size_t size, uint32_t seed) {
    static const char* const words[] = {"Mathematik",   "Deutsch",  "Englisch",   "gut",
                                        "befriedigend", "sehr gut", "Schmidt",    "Meyer",
                                        "Klasse 7b",    "2025/26",  "ausreichend"};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        out += words[random() % std::size(words)];
        out += static_cast<char>(random() % 3 == 0 ? '\0' : ' ');
        if (random() % 16 == 0) out.append(4, static_cast<char>(random()));
    }
    out.resize(size);
    return out;
}

// Bytes that do not compress: pictures inside the report documents.
std::string Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// Runs a program to its end; adds the CPU time it used (user and system) to `cpu_seconds`,
// which stays meaningful when other work shares the machine.
int Run(const std::vector<std::string>& args, double& cpu_seconds) {
    // The pointers refer to the strings in `args`, which outlive the call, and the list must end
    // in a null pointer.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // Seconds and microseconds are summed apart: 1 s + 700000 µs user and 0 s + 600000 µs system
    // add 1 + 1.3 = 2.3.
    cpu_seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child killed by a signal has no exit code and yields -1, so the callers' test for non-zero
    // covers it too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ReportFile {
    fs::path folder;
    fs::path file;

    ReportFile() {
        folder = fs::temp_directory_path() / ("qb6-bench-archive-" + std::to_string(::getpid()));
        fs::create_directories(folder / "src");
        const std::pair<const char*, std::string> members[] = {
            {"QB6_Zeugnisse.dat", Records(2 << 20, 1)},
            {"QB6_Zeugnisse.idx", Records(512 << 10, 2)},
            {"QB6_Zeugnisse.blb", Records(2 << 20, 3) + Noise(4 << 20, 4)},
            {"QB6_Schueler.dat", Records(1 << 20, 5)},
            {"QB6_Schueler.idx", Records(256 << 10, 6)},
        };
        // Zipping from inside `src` stores bare member names, which the unzip patterns rely on; -z
        // makes zip read the archive comment from standard input.
        std::string command = "cd '" + (folder / "src").string() + "' && zip -q -X -P " +
                              kPassword + " -z ../report.qb6";
        for (const auto& [name, data] : members) {
            // The temporary stream closes at the end of this statement, so the data is written out
            // before zip starts.
            std::ofstream(folder / "src" / name, std::ios::binary) << data;
            command += std::string(" ") + name;
        }
        FILE* pipe = ::popen(command.c_str(), "w");
        if (pipe == nullptr) throw std::runtime_error("zip");
        std::fputs("QB6_Zeugnisse", pipe);
        // Closing the pipe ends the comment; pclose then waits for zip, so the archive is complete
        // before `file` is used.
        if (::pclose(pipe) != 0) throw std::runtime_error("zip failed");
        file = folder / "report.qb6";
    }
    ~ReportFile() { fs::remove_all(folder); }
};

const ReportFile& Report() {
    static const ReportFile report;
    return report;
}

void SetCounters(benchmark::State& state, double cpu_seconds) {
    double iterations = static_cast<double>(state.iterations());
    // Counts the archive's compressed size, not the unpacked bytes; kIsRate divides the total by
    // the elapsed time.
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(fs::file_size(Report().file)) * iterations / 1e6,
                           benchmark::Counter::kIsRate);
    state.counters["child_cpu_ms"] = cpu_seconds * 1e3 / iterations;
}

void BM_UnzipBaseline(benchmark::State& state) {
    const ReportFile& report = Report();
    std::string out = (report.folder / "unzip-out").string();
    double cpu_seconds = 0;
    for (auto _ : state) {
        // -o overwrites without a prompt that would stall the run; no shell is involved, so unzip
        // itself expands the patterns.
        int rc = Run({"unzip", "-qq", "-o", "-C", "-P", kPassword, report.file.string(),
                      "QB6_Zeugnisse.*", "QB6_Schueler.*", "-d", out},
                     cpu_seconds);
        if (rc != 0) state.SkipWithError("unzip failed");
        qb6::files::DeleteFolder(out);
    }
    SetCounters(state, cpu_seconds);
}

void BM_Qb6Unpack(benchmark::State& state) {
    const ReportFile& report = Report();
    std::string out = (report.folder / "QBViewer-bench").string();
    double cpu_seconds = 0;
    for (auto _ : state) {
        int rc = Run({QB6_UNPACK_TOOL, report.file.string(), out}, cpu_seconds);
        if (rc != 0) state.SkipWithError("qb6-unpack failed");
    }
    SetCounters(state, cpu_seconds);
}

}  // namespace

// The work runs in child processes, so this process's own CPU time would say little; wall-clock
// time sets both the iteration count and the rate.
BENCHMARK(BM_UnzipBaseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Qb6Unpack)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
