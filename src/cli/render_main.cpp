// qb6-render: the commands of qb6 that need Qt, a program of its own; qb6 runs it with the
// arguments of "qb6 render", or with "overview" and those of "qb6 overview" for the
// spreadsheet and the PDF of a class overview.

#include <string_view>

#include "cli/command_runner.h"
#include "cli/overview_files.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
    using namespace qb6::cli;
    if (argc > 1 && std::string_view(argv[1]) == "overview") {
        const Command overview{"overview", kOverviewUsage, kOverviewSummary, RunOverviewFiles};
        return RunCommand(overview, Args(argv + 2, argv + argc));
    }
    const Command render{"render", kRenderUsage, kRenderSummary, RunRender};
    return RunCommand(render, Args(argv + 1, argv + argc));
}
