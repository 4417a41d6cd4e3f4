#pragma once
// The viewer's command line: --help, --version and an optional report file. Parsed before any
// window exists, so --help and --version work without a display.

#include <QString>
#include <QStringList>

namespace qb6::app {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString file;    // the report file to open at start; empty: none
    QString output;  // the text to print for Help, Version and Error
};

CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace qb6::app
