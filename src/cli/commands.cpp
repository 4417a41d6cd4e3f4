#include "cli/commands.h"

namespace qb6::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {};
    return commands;
}

}  // namespace qb6::cli
