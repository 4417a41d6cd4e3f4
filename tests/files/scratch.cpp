/*
 * Provides tests with a randomly named folder that lives as long as its Scratch object, an
 * environment variable that is put back at the end of a scope, and a runner for the zip program.
 * When the folder cannot be made or zip fails, an exception stops the test there.
 */
#include "scratch.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace qb6::testing {

Scratch::Scratch() {
    // mkdtemp replaces the six X in place, so afterwards the string holds the real name.
    std::string pattern = (fs::temp_directory_path() / "qb6-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
}

Scratch::~Scratch() {
    // With an error code, remove_all does not report a file system error by an exception, which
    // would end the program when thrown from a destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void Scratch::Write(const std::string& relative, const std::string& content) const {
    fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string Scratch::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Scratch::List(const std::string& relative) const {
    std::vector<std::string> entries;
    fs::path base = Path(relative);
    std::error_code error;
    // A base that cannot be opened gives the end iterator at once, so a missing folder lists as
    // empty.
    for (auto it = fs::recursive_directory_iterator(base, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        entries.push_back(it->path().lexically_relative(base).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
    // Copied before setenv, which may overwrite the string that getenv points to. A variable set
    // to an empty text counts as set and is restored as empty.
    if (const char* saved = std::getenv(name_.c_str())) saved_ = saved;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (saved_) {
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

void RunZip(const std::string& folder, const std::string& archive, const std::string& comment,
            const std::string& password, const std::vector<std::string>& names) {
    std::string command = "cd '" + folder + "' && zip -q -X";
    if (!password.empty()) command += " -P '" + password + "'";
    command += " -z '" + archive + "'";
    for (const auto& name : names)
        command += " '" + name + "'";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (pipe == nullptr) throw std::runtime_error("popen zip");
    std::fwrite(comment.data(), 1, comment.size(), pipe);
    // pclose first closes the pipe, which ends the comment for zip, and then waits for the exit
    // status.
    int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("zip failed: " + command);
    }
}

}  // namespace qb6::testing
