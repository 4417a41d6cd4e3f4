#pragma once
// Removal of the run folder when the program is interrupted: the unpacked tables hold pupils'
// data, which must not stay on disk after Ctrl+C, a kill or a closed terminal.

#include <string>

namespace qb6::files {

// Remembers `folder` (one per process; a later call replaces it) and installs handlers for
// SIGINT, SIGTERM and SIGHUP that remove it with everything in it, then end the program with
// the signal's default action. A signal the program ignores (SIGHUP under nohup) or handles
// itself keeps its handling. Also removes the folder at normal program end.
void RemoveFolderOnExit(const std::string& folder);

}  // namespace qb6::files
