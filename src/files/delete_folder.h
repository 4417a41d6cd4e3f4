#pragma once

#include <string>

namespace qb6::files {

// Deepest folder nesting DeleteFolder descends into. The unpacking writes only files straight
// into a work folder, two levels below the folder of run folders; earlier versions made members
// up to 31 folders deep in it, and their leftovers must go as well. Each level costs the remover
// 2 KB of stack, also inside a signal handler.
inline constexpr int kMaxFolderDepth = 64;

// Removes the folder and everything below it for good. Symbolic links are removed themselves,
// never followed; a path that is a link removes only the link. Returns true when the path is
// gone afterwards and existed before; a missing path, an entry that cannot be removed or nesting
// deeper than kMaxFolderDepth give false (what could be removed is removed).
bool DeleteFolder(const std::string& path);

// Removes `name` inside the open folder `parent_fd` as DeleteFolder does. Uses system calls only
// (no memory allocation, no stdio), so a signal handler may call it.
bool RemoveEntryAt(int parent_fd, const char* name);

}  // namespace qb6::files
