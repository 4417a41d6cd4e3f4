// qb6: the report viewer's core on the command line.

#include <iostream>

#include "base/product_info.h"
#include "cli/cli_support.h"
#include "cli/command_runner.h"
#include "cli/commands.h"
#include "cli/standard_output.h"

namespace {

using qb6::cli::Commands;

// The stream is the caller's choice: help that was asked for goes to standard output, help after a
// wrong call to stderr, where it does not mix with piped results.
void PrintHelp(std::ostream& out) {
    out << "Aufruf: qb6 BEFEHL [ARGUMENTE]\n\n"
           "Liest Zeugnisdateien (.qb6, .qb5) ohne Fenster.\n\nBefehle:\n";
    for (const auto& command : Commands()) {
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary
            << '\n';
    }
    out << "\n  --help       diese Hilfe\n  --version    Programmversion\n"
           "\nExit-Code: 0 Erfolg, 1 Datei abgelehnt, Datenbank- oder Schreibfehler, "
           "2 falscher Aufruf;\n"
           "check: 3 nur Warnungen gefunden, 4 Fehler gefunden.\n";
}

}  // namespace

int main(int argc, char** argv) {
    qb6::cli::Args args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return qb6::cli::kExitUsage;
    }
    // Only the first argument is looked at here; a --help after a command name is answered by
    // RunCommand.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "--version") {
        if (args[0] == "--version")
            std::cout << "qb6 (" << qb6::kProductName << ") " << qb6::kProductVersion << '\n';
        else
            PrintHelp(std::cout);
        // These answers do not pass through RunCommand, so a failed write has to be noticed here.
        return qb6::cli::FinishStandardOutput() ? qb6::cli::kExitOk : qb6::cli::kExitRefused;
    }
    // The name must match exactly, and the command receives only the arguments after it.
    for (const auto& command : Commands()) {
        if (args[0] == command.name)
            return qb6::cli::RunCommand(command, qb6::cli::Args(args.begin() + 1, args.end()));
    }
    qb6::cli::PrintError("Unbekannter Befehl: " + args[0]);
    PrintHelp(std::cerr);
    return qb6::cli::kExitUsage;
}
