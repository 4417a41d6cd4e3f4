// qb6-render: the render command of qb6, a program of its own because it needs Qt; qb6 runs
// it with the arguments of "qb6 render".

#include "cli/command_runner.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
    const qb6::cli::Command render{"render", qb6::cli::kRenderUsage, qb6::cli::kRenderSummary,
                                   qb6::cli::RunRender};
    return qb6::cli::RunCommand(render, qb6::cli::Args(argv + 1, argv + argc));
}
