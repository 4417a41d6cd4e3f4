// qb6 render in qb6: runs the program qb6-render that lies beside the running qb6 (never one
// found on the PATH). One input file: qb6-render takes over the process. Several: one
// qb6-render per file, as many at a time as there are processor cores.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>

#include "cli/batch.h"
#include "cli/cli_support.h"
#include "cli/render_command.h"
#include "export/safe_file.h"

extern char** environ;

namespace qb6::cli {
namespace {

namespace fs = std::filesystem;

std::string RenderProgramPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return kRenderProgram;
    return (self.parent_path() / kRenderProgram).string();
}

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kRenderProgram));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

std::string CannotStart(const std::string& program, int error) {
    return "Das Programm zum Ausgeben der Seiten kann nicht gestartet werden: " + program + ": " +
           FileErrorText(error);
}

// Appends what `fd` has to give to `text`; false at its end.
bool ReadSome(int fd, std::string& text) {
    std::array<char, 65536> buffer{};
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    text.append(buffer.data(), static_cast<size_t>(n));
    return n > 0;
}

// Runs qb6-render with `args`, its stdin empty, and hands its output to Out() and Err().
int RunChild(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(CannotStart(program, errno));
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error(CannotStart(program, errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv = Argv(args);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    std::string out_text;
    std::string err_text;
    if (spawned == 0) {
        std::array<pollfd, 2> fds = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
        std::array<std::string*, 2> texts = {&out_text, &err_text};
        for (int open = 2; open > 0;) {
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                if (!ReadSome(fds[i].fd, *texts[i])) {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0) throw std::runtime_error(CannotStart(program, spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Out() << out_text;
    Err() << err_text;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    PrintError(std::string(kRenderProgram) + " wurde mit Signal " +
               std::to_string(WTERMSIG(status)) + " abgebrochen");
    return kExitRefused;
}

// The options of `parsed` as arguments again, without -o and --each.
std::vector<std::string> OptionsWithoutOutput(const ParsedArgs& parsed) {
    std::vector<std::string> args;
    for (const auto& [name, value] : parsed.options) {
        if (name == "-o" || name == "--each") continue;
        args.push_back(name);
        if (std::find(kRenderFlags.begin(), kRenderFlags.end(), name) == kRenderFlags.end())
            args.push_back(value);
    }
    return args;
}

int RenderEach(const std::string& program, const ParsedArgs& parsed) {
    const std::vector<std::string>& inputs = parsed.positionals;
    const std::optional<std::string> folder = parsed.Value("-o");
    if (folder && !MakeOutputFolder(*folder)) return kExitRefused;
    // One PDF file per input, named after it, or with --each one folder of pupils' files per
    // input (two classes may have pupils of one name); a repeated name gets " (2)", " (3)", ….
    const std::optional<std::string> each = parsed.Value("--each");
    const bool pdf = folder || (!parsed.Has("--png") && !each);
    std::vector<std::vector<std::string>> child_args;
    std::set<fs::path> used;
    auto unique = [&used](const fs::path& base, const std::string& stem, const std::string& end) {
        fs::path target = base / (stem + end);
        for (int n = 2; used.count(target) != 0; ++n)
            target = base / (stem + " (" + std::to_string(n) + ")" + end);
        used.insert(target);
        return target.string();
    };
    for (const std::string& input : inputs) {
        std::vector<std::string> args = OptionsWithoutOutput(parsed);
        const std::string stem = fs::path(input).stem().string();
        if (pdf) args.insert(args.end(), {"-o", unique(folder.value_or(""), stem, ".pdf")});
        if (each) args.insert(args.end(), {"--each", unique(*each, stem, "")});
        args.insert(args.end(), {"--", input});
        child_args.push_back(std::move(args));
    }
    return RunBatch(inputs, [&](size_t i) { return RunChild(program, child_args[i]); });
}

}  // namespace

int RunRenderProgram(const Args& args) {
    const ParsedArgs parsed = ParseArgs(args, kRenderValuedOptions, kRenderFlags);
    if (parsed.positionals.size() > 1) return RenderEach(RenderProgramPath(), parsed);
    return RunRenderProgramWith(args);
}

int RunRenderProgramWith(const Args& args) {
    const std::string program = RenderProgramPath();
    std::vector<char*> argv = Argv(args);
    execv(program.c_str(), argv.data());
    PrintError(CannotStart(program, errno));
    return kExitRefused;
}

}  // namespace qb6::cli
