#pragma once
// The work folder: where a report file's table files are unpacked and read from. Each running
// program has a private run folder, <base>/QBViewer-<process id>-<random>, made by mkdtemp in
// the user's runtime folder ($XDG_RUNTIME_DIR) or else the temporary folder; its work folders
// lie inside it, out of reach of other users. The run folder goes when the program ends, also
// on SIGINT, SIGTERM and SIGHUP.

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
    // A new work folder of this process inside its run folder, which the first call creates
    // (and then removes the run folders of ended programs). Throws WorkFolderError when no run
    // folder can be made.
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

    // Deletes the folder and everything in it, without following links. Missing is fine; a
    // folder owned by another user is left untouched (Open refuses it).
    void Delete() const;

  private:
    std::string path_;
};

// This process's run folder, made by the first call (which first removes the run folders of
// ended programs) and removed when the program ends. A program that changes the environment
// the base depends on (XDG_RUNTIME_DIR, TMPDIR) calls it before. Throws WorkFolderError when
// no run folder can be made.
const std::string& RunFolder();

// Where run folders are made: $XDG_RUNTIME_DIR when it names a folder of this user, else
// GetTempFolder(). Ends in the path separator.
std::string RunFolderBase();

// Makes a private run folder for this process below `base` with mkdtemp and checks that it is
// a real folder of this user with owner-only rights. Throws WorkFolderError.
std::string CreateRunFolder(const std::string& base);

// Removes the run folders below `base` whose process has ended: only real folders (no links)
// owned by this user, never the ones of this process or of a running one.
void RemoveStaleWorkFolders(const std::string& base);

}  // namespace qb6::files
