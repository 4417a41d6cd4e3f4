#pragma once
// A fresh folder below the temporary folder for one test, removed afterwards, and a way to run
// the real Info-ZIP zip program in it.

#include <optional>
#include <string>
#include <vector>

namespace qb6::testing {

class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    // Every entry below `relative` (links listed, not followed), relative to it, sorted.
    std::vector<std::string> List(const std::string& relative = "") const;

  private:
    std::string root_;
};

// Gives an environment variable a value until the end of the scope, then restores the value it
// had (or removes it again when it had none).
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Runs `zip -q -X [-P password] -z archive names...` inside `folder`, the comment on stdin.
void RunZip(const std::string& folder, const std::string& archive, const std::string& comment,
            const std::string& password, const std::vector<std::string>& names);

}  // namespace qb6::testing
