// qb6: the report viewer's core on the command line.

#include <exception>
#include <iostream>

#include "base/product_info.h"
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace {

using qb6::cli::Commands;

void PrintHelp(std::ostream& out) {
    out << "Aufruf: qb6 BEFEHL [ARGUMENTE]\n\n"
           "Liest Zeugnisdateien (.qb6, .qb5) ohne Fenster.\n\nBefehle:\n";
    for (const auto& command : Commands()) {
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary
            << '\n';
    }
    out << "\n  --help       diese Hilfe\n  --version    Programmversion\n"
           "\nExit-Code: 0 Erfolg, 1 Datei abgelehnt oder Datenbankfehler, 2 falscher Aufruf.\n";
}

}  // namespace

int main(int argc, char** argv) {
    qb6::cli::Args args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return qb6::cli::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        PrintHelp(std::cout);
        return qb6::cli::kExitOk;
    }
    if (args[0] == "--version") {
        std::cout << "qb6 (" << qb6::kProductName << ") " << qb6::kProductVersion << '\n';
        return qb6::cli::kExitOk;
    }
    for (const auto& command : Commands()) {
        if (args[0] != command.name) continue;
        qb6::cli::Args rest(args.begin() + 1, args.end());
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            std::cout << "Aufruf: qb6 " << command.name << ' ' << command.usage << "\n"
                      << command.summary << '\n';
            return qb6::cli::kExitOk;
        }
        try {
            return command.run(rest);
        } catch (const qb6::cli::UsageError& e) {
            qb6::cli::PrintError(e.what());
            std::cerr << "Aufruf: qb6 " << command.name << ' ' << command.usage << '\n';
            return qb6::cli::kExitUsage;
        } catch (const std::exception& e) {
            qb6::cli::PrintError(e.what());
            return qb6::cli::kExitRefused;
        }
    }
    qb6::cli::PrintError("Unbekannter Befehl: " + args[0]);
    PrintHelp(std::cerr);
    return qb6::cli::kExitUsage;
}
