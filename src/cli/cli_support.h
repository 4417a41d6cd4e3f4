#pragma once
// Shared plumbing of the subcommands: exit codes, messages on stderr, option parsing.

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace qb6::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a file refused, an engine error
inline constexpr int kExitUsage = 2;

// Thrown for wrong usage; main prints the text and the command's usage line, exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prints a German message (UTF-8) on stderr, prefixed with "qb6: ".
void PrintError(const std::string& message);

// Makes the output folder `folder` with its parents when missing; false after saying so when
// it cannot be made.
bool MakeOutputFolder(const std::string& folder);

// Where a command writes its results: stdout, or while an OutputCapture of this thread lives,
// that capture's stream.
std::ostream& Out();
// Where notes for the user go: stderr, or the capture's stream.
std::ostream& Err();

// Sends Out() and PrintError of the calling thread to `out` and `err` while it lives, so that
// the work on one file of a batch writes its output in one piece.
class OutputCapture {
  public:
    OutputCapture(std::ostream& out, std::ostream& err);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

  private:
    std::ostream* saved_out_;
    std::ostream* saved_err_;
};

// Splits the arguments of one subcommand into positionals and options. `valued` names the
// options that take a value ("--password", "-o"); `flags` those that do not. An option may
// repeat; unknown options raise UsageError.
struct ParsedArgs {
    std::vector<std::string> positionals;
    std::vector<std::pair<std::string, std::string>> options;

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;  // last given value
    std::vector<std::string> Values(const std::string& name) const;   // all, in order
};
ParsedArgs ParseArgs(const Args& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& flags);

}  // namespace qb6::cli
