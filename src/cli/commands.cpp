#include "cli/commands.h"

namespace qb6::cli {

int RunDoc(const Args& args);   // cmd_doc.cpp

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"doc", "DOKUMENT [--merged | --text]",
         "zeigt Form, Variablen und Seriendruckfelder eines gespeicherten Zeugnisdokuments", RunDoc},
    };
    return commands;
}

}  // namespace qb6::cli
