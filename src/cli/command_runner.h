#pragma once
// Running one subcommand the same way in qb6 and in qb6-render: its help text, wrong usage
// (exit 2 with the usage line), errors (exit 1) and a checked standard output.

#include "cli/commands.h"

namespace qb6::cli {

// Runs `command` with the arguments after its name; returns the process exit code.
int RunCommand(const Command& command, const Args& args);

}  // namespace qb6::cli
