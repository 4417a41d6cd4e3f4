#pragma once
// Runs a shell command line, as the tests of the command-line tool run the built program, and
// captures what it writes.

#include <string>

namespace qb6::testing {

struct ProcessOutcome {
    int exit_code = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
    long peak_memory_kib = 0;  // largest resident set of the command's processes
};

// Runs `command` through /bin/sh. Standard output is read through a pipe; the standard error of
// the last command of the line goes to a private temporary file that is read back and removed.
// The peak memory is the shell's and that of the processes it waited for.
ProcessOutcome RunCaptured(const std::string& command);

// What a bound on peak_memory_kib is multiplied by: under the address sanitizer every allocation
// costs more.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kPeakMemoryFactor = 6;
#else
inline constexpr long kPeakMemoryFactor = 1;
#endif

// `text` in single quotes for the shell, a single quote inside written as '\''.
std::string ShellQuote(const std::string& text);

}  // namespace qb6::testing
