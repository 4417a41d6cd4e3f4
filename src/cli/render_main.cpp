// qb6-render: the commands of qb6 that need Qt, a program of its own; qb6 runs it with the
// arguments of "qb6 render", or with "overview" and those of "qb6 overview" for the
// spreadsheet and the PDF of a class overview.

#include <cstdio>
#include <string_view>

#include "cli/command_runner.h"
#include "cli/overview_files.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
    // libpng, which Qt's picture reader calls, prints its errors ("libpng error: Read Error")
    // to C's stderr itself; the pages already show such a picture as left out. C's stderr is
    // sent nowhere, while std::cerr, with our German messages, keeps writing to the stream it
    // was made with (the real standard error).
    if (std::FILE* nowhere = std::fopen("/dev/null", "w")) stderr = nowhere;
    using namespace qb6::cli;
    if (argc > 1 && std::string_view(argv[1]) == "overview") {
        const Command overview{"overview", kOverviewUsage, kOverviewSummary, RunOverviewFiles};
        return RunCommand(overview, Args(argv + 2, argv + argc));
    }
    const Command render{"render", kRenderUsage, kRenderSummary, RunRender};
    return RunCommand(render, Args(argv + 1, argv + argc));
}
