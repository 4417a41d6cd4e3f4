#pragma once
// The hyphenation table of a pattern file, kept per user in $XDG_CACHE_HOME/qb6 (else
// ~/.cache/qb6) as "<pattern file name>.table" and mapped into memory as it lies there. The
// table is built when it is missing, damaged or was made from another state of the pattern
// file (its path, size and modification time are its key); a folder that cannot be written
// leaves the table in memory for this process.

#include <memory>
#include <string>

#include "render/hyphen_table.h"

namespace qb6::render {

// What identifies the pattern file a table was made from: its path, size and modification time.
// Empty when the file cannot be examined.
std::string PatternSourceKey(const std::string& path);

class HyphenTableFile {
  public:
    // The table of the pattern file at `path`; null when that file cannot be read.
    static std::unique_ptr<HyphenTableFile> Load(const std::string& path);

    ~HyphenTableFile();
    HyphenTableFile(const HyphenTableFile&) = delete;
    HyphenTableFile& operator=(const HyphenTableFile&) = delete;

    const HyphenTable& Table() const { return table_; }

  private:
    HyphenTableFile(const void* mapping, size_t mapped_size, std::string built,
                    const HyphenTable& table);

    const void* mapping_ = nullptr;
    size_t mapped_size_ = 0;
    std::string built_;  // the table when it could not be kept in a file
    HyphenTable table_;
};

}  // namespace qb6::render
