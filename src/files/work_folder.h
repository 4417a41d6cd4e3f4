#pragma once
// The work folder: where a report file's table files are unpacked and read from. Each running
// program has its own, <temporary folder>/QBViewer-<process id>, private to the user.

#include <stdexcept>
#include <string>

#include "files/unique_fd.h"

namespace qb6::files {

inline constexpr char kWorkFolderPrefix[] = "QBViewer-";

struct WorkFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WorkFolder {
  public:
    // The folder of this process below GetTempFolder(). Removes the folders that programs which
    // are no longer running left behind there.
    static WorkFolder ForThisProcess();

    explicit WorkFolder(std::string path);
    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&& other) noexcept;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();  // deletes the folder

    const std::string& Path() const { return path_; }

    // Creates the folder (with missing parents) with owner-only rights, or accepts an existing
    // one that is a real folder owned by this user (its rights are then narrowed to the owner).
    // Returns a descriptor of the folder for writing into it. Throws WorkFolderError.
    UniqueFd Open() const;

    // Deletes the folder and everything in it, without following links. Missing is fine.
    void Delete() const;

  private:
    std::string path_;
};

// Removes the work folders below `temp_folder` whose process is no longer running: only real
// folders (no links) owned by this user, never the one of this process.
void RemoveStaleWorkFolders(const std::string& temp_folder);

}  // namespace qb6::files
