#pragma once
// Standard output as a checked output: a full disk, a closed pipe or /dev/full behind it is an
// error of the command, not a silent loss.

namespace qb6::cli {

// Flushes standard output and reports (on stderr, in German) when anything written to it since
// the start could not be written. Returns false then.
bool FinishStandardOutput();

}  // namespace qb6::cli
