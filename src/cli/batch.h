#pragma once
// Work over many files on all cores: a pool of worker threads takes the files in order. What a
// file's work writes through Out() and PrintError is gathered and written in the order of the
// files, each file's output in one piece, and a progress line on stderr says how far the run
// is when stderr is a terminal.

#include <functional>
#include <string>
#include <vector>

namespace qb6::cli {

// Calls `work(i)` once for each i in [0, names.size()) on up to `workers` threads (0: one per
// processor core) and returns the largest exit code they gave. `names` label the progress line
// and the message of an exception thrown by work(i), which counts as exit code 1.
int RunBatch(const std::vector<std::string>& names, const std::function<int(size_t)>& work,
             unsigned workers = 0);

}  // namespace qb6::cli
