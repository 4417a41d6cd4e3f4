// qb6-render: the render command of qb6, a program of its own because it needs Qt; qb6 runs
// it with the arguments of "qb6 render".

#include <cstdio>

#include "cli/command_runner.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
    // libpng, which Qt's picture reader calls, prints its errors ("libpng error: Read Error")
    // to C's stderr itself; the pages already show such a picture as left out. C's stderr is
    // sent nowhere, while std::cerr, with our German messages, keeps writing to the stream it
    // was made with (the real standard error).
    if (std::FILE* nowhere = std::fopen("/dev/null", "w")) stderr = nowhere;
    const qb6::cli::Command render{"render", qb6::cli::kRenderUsage, qb6::cli::kRenderSummary,
                                   qb6::cli::RunRender};
    return qb6::cli::RunCommand(render, qb6::cli::Args(argv + 1, argv + argc));
}
