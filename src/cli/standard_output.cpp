/*
 * Flushes the C++ stream and then the C buffer, and turns a failure of either into one message.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/cli_support.h"
#include "files/safe_file.h"

namespace qb6::cli {

bool FinishStandardOutput() {
    // Cleared so that an unrelated earlier error is not named as the cause.
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
    if (!failed) return true;
    const int error = errno;
    PrintError("Die Ausgabe konnte nicht geschrieben werden" +
               (error != 0 ? ": " + FileErrorText(error) : std::string(".")));
    return false;
}

}  // namespace qb6::cli
