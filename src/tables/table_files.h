#pragma once
// Where the files of a table come from: a folder on disk (names matched without regard to
// case), or memory. Files are only ever read.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qb6::tables {

class RandomAccessFile {
  public:
    virtual ~RandomAccessFile() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to n bytes at `offset`; returns how many were read (fewer at the end or on error).
    virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const = 0;
};

class TableStorage {
  public:
    virtual ~TableStorage() = default;
    // Opens the file `name` for reading; on failure null, with the errno value in `os_error`.
    virtual std::unique_ptr<RandomAccessFile> OpenFile(const std::string& name,
                                                       int& os_error) const = 0;
};

// A folder on disk. A name is matched exactly first, then without regard to ASCII case, so that
// a table unpacked as QB6_Zeugnisse.DAT is found under QB6_Zeugnisse.dat.
class FolderStorage : public TableStorage {
  public:
    explicit FolderStorage(std::string folder) : folder_(std::move(folder)) {}
    std::unique_ptr<RandomAccessFile> OpenFile(const std::string& name,
                                               int& os_error) const override;

  private:
    std::string folder_;
};

// Files held in memory under exact names.
class MemoryStorage : public TableStorage {
  public:
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    std::unique_ptr<RandomAccessFile> OpenFile(const std::string& name,
                                               int& os_error) const override;

  private:
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files_;
};

}  // namespace qb6::tables
