/*
 * Gives the subcommands their output streams, error messages and option parsing. Out() and Err()
 * look up a per-thread redirection on each call, and OutputCapture sets and restores it, so code
 * that writes through them need not know whether it runs in a batch. PrintError goes through Err()
 * and is therefore captured as well.
 */
#include "cli/cli_support.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/terminal_text.h"

namespace qb6::cli {

namespace {

// Null means the standard stream. Being thread_local, a capture on one worker leaves the other
// threads' output alone.
thread_local std::ostream* captured_out = nullptr;
thread_local std::ostream* captured_err = nullptr;

}  // namespace

void PrintError(const std::string& message) {
    // Messages quote names and texts from the files read: no escape sequence of theirs
    // reaches the terminal.
    Err() << "qb6: " << PrintableText(message) << '\n';
}

bool MakeOutputFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder's existence decides, not the result of create_directories, which also returns
    // false when the folder was already there.
    if (std::filesystem::is_directory(folder, error)) return true;
    PrintError("Der Ausgabeordner kann nicht angelegt werden: " + folder);
    return false;
}

std::ostream& Out() {
    return captured_out ? *captured_out : std::cout;
}

std::ostream& Err() {
    return captured_err ? *captured_err : std::cerr;
}

// The previous targets are saved rather than assumed null, so captures can nest if they end in
// reverse order.
OutputCapture::OutputCapture(std::ostream& out, std::ostream& err)
    : saved_out_(captured_out), saved_err_(captured_err) {
    captured_out = &out;
    captured_err = &err;
}

OutputCapture::~OutputCapture() {
    captured_out = saved_out_;
    captured_err = saved_err_;
}

bool ParsedArgs::Has(const std::string& name) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
    std::optional<std::string> value;
    for (const auto& [key, v] : options) {
        if (key == name) value = v;
    }
    return value;
}

std::vector<std::string> ParsedArgs::Values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, v] : options) {
        if (key == name) values.push_back(v);
    }
    return values;
}

ParsedArgs ParseArgs(const Args& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& flags) {
    auto listed = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    ParsedArgs parsed;
    bool options_done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positionals, as does everything after "--".
        if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.positionals.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--") &&
                                            listed(valued, arg.substr(0, eq))) {
            // Splits at the first '=', so "--password=a=b" gives the value "a=b". Short options do
            // not take this form.
            parsed.options.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
        } else if (listed(valued, arg)) {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // '-'; only the end of the list is an error.
            if (i + 1 >= args.size()) throw UsageError("Option " + arg + " erwartet einen Wert");
            parsed.options.emplace_back(arg, args[++i]);
        } else if (listed(flags, arg)) {
            parsed.options.emplace_back(arg, "");
        } else {
            throw UsageError("Unbekannte Option: " + arg);
        }
    }
    return parsed;
}

}  // namespace qb6::cli
