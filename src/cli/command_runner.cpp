/*
 * Turns whatever a subcommand does into a process exit code. Help is answered before the command
 * runs, and a standard exception becomes a message on stderr and a code. Standard output is
 * finished after the command, so a late write error still counts.
 */
#include "cli/command_runner.h"

#include <exception>
#include <iostream>

#include "cli/cli_support.h"
#include "cli/standard_output.h"
#include "tables/engine_error.h"

namespace qb6::cli {
namespace {

int RunChecked(const Command& command, const Args& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "Aufruf: qb6 " << command.name << ' ' << command.usage << "\n"
                  << command.summary << '\n';
        return kExitOk;
    }
    try {
        return command.run(args);
    } catch (const UsageError& e) {
        PrintError(e.what());
        std::cerr << "Aufruf: qb6 " << command.name << ' ' << command.usage << '\n';
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception too, so this handler must stand before the general
        // one.
        PrintError("Nicht genug Arbeitsspeicher.");
        return kExitRefused;
    } catch (const std::exception& e) {
        PrintError(e.what());
        // The check that refused a table, for support; the engine's message stays as it is.
        if (const std::string reason = tables::ReasonOf(e); !reason.empty())
            PrintError("Grund: " + reason);
        return kExitRefused;
    }
}

}  // namespace

int RunCommand(const Command& command, const Args& args) {
    const int code = RunChecked(command, args);
    // FinishStandardOutput comes first in the condition so that it runs whatever the code is.
    if (!FinishStandardOutput() && code == kExitOk) return kExitRefused;
    return code;
}

}  // namespace qb6::cli
