/*
 * Runs a command line in a forked shell and gathers its exit code, both outputs and its peak
 * memory. The pipe is read to its end before the child is waited for, and standard error goes to a
 * file, so a command that writes much to both cannot block on a full pipe.
 */
#include "run_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qb6::testing {

ProcessOutcome RunCaptured(const std::string& command) {
    std::string err_path = (fs::temp_directory_path() / "qb6-stderr-XXXXXX").string();
    const int fd = ::mkstemp(err_path.data());
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);

    ProcessOutcome outcome;
    const std::string line = command + " 2>" + ShellQuote(err_path);
    int out[2];
    // O_CLOEXEC closes both ends in the shell at exec, but the copy that dup2 puts on standard
    // output does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        fs::remove(err_path);
        throw std::runtime_error("fork: " + command);
    }
    char buffer[4096];
    // The read gives 0 only once every write end is closed, hence the parent closes its own first.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        outcome.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this child, where getrusage would mix in children waited for
    // earlier.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peak_memory_kib = usage.ru_maxrss;

    std::ifstream err(err_path, std::ios::binary);
    outcome.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    err.close();
    fs::remove(err_path);
    return outcome;
}

// Nothing can be escaped inside single quotes, so it's becomes 'it'\''s': close, escaped quote,
// open again.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace qb6::testing
