#include "run_process.h"

#include <sys/wait.h>
#include <unistd.h>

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
    FILE* pipe = ::popen((command + " 2>" + ShellQuote(err_path)).c_str(), "r");
    if (pipe == nullptr) {
        fs::remove(err_path);
        throw std::runtime_error("popen: " + command);
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.out.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::ifstream err(err_path, std::ios::binary);
    outcome.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    err.close();
    fs::remove(err_path);
    return outcome;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace qb6::testing
