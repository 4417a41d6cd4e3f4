#pragma once
// The files the commands are given to read: only regular files, checked before anything waits
// on them or reads them whole. A FIFO would block the command forever, a device such as
// /dev/zero (also behind a symbolic link) would be read until memory runs out, and a folder
// would fail with a library's raw text.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qb6::cli {

// The largest stored report document that "qb6 doc" and "qb6 render" read from a file of its
// own: real ones are about 100 KB.
inline constexpr size_t kLargestDocumentFile = size_t{32} << 20;

// Nothing when `path` names a regular file that can be opened for reading; otherwise the
// German message that says why not (with the path).
std::optional<std::string> InputFileProblem(const std::string& path);

// The whole content of the regular file `path` of at most `limit` bytes, or nothing after
// printing why it cannot be read.
std::optional<std::string> ReadInputFile(const std::string& path, size_t limit);

// The files named on the command line, in their order, with each folder replaced by the report
// files in it (sorted); `folder_named` tells whether any of them was a folder.
struct CommandLineInputs {
    std::vector<std::string> files;
    bool folder_named = false;
};
CommandLineInputs ReportFileInputs(const std::vector<std::string>& positionals);

}  // namespace qb6::cli
