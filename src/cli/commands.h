#pragma once
// The subcommands of the qb6 tool. Each returns the process exit code.

#include <string>
#include <vector>

namespace qb6::cli {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;    // one line: arguments after the name
    const char* summary;  // one German line for --help
    int (*run)(const Args& args);
};

const std::vector<Command>& Commands();

}  // namespace qb6::cli
