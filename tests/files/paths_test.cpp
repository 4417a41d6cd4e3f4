#include "files/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "files/temp_folder.h"

namespace qb6::files {
namespace {

TEST(PathsTest, AddTrailingBackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"a//", "a//"}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(AddTrailingBackslash(path), expected);
}

TEST(PathsTest, JoinPath) {
    struct Case {
        std::string folder, name, joined;
    };
    const Case cases[] = {
        {"", "name", "name"},
        {"", "/name", "/name"},
        {"", "", ""},
        {"/tmp", "QBViewer", "/tmp/QBViewer"},
        {"/tmp/", "QBViewer", "/tmp/QBViewer"},
        {"/tmp/", "/QBViewer", "/tmp/QBViewer"},
        {"/tmp//", "//QBViewer", "/tmp///QBViewer"},  // one separator removed from each side
        {"/tmp/", "", "/tmp"},
        {"/tmp", "", "/tmp"},
        {"/", "x", "/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

TEST(PathsTest, TempFolderEndsInSeparator) {
    const char* saved = std::getenv("TMPDIR");
    std::string saved_value = saved ? saved : "";
    ::setenv("TMPDIR", "/", 1);
    EXPECT_EQ(GetTempFolder(), "/");
    ::setenv("TMPDIR", "/tmp", 1);
    EXPECT_EQ(GetTempFolder(), "/tmp/");
    ::setenv("TMPDIR", "/gibt/es/nicht", 1);
    EXPECT_EQ(GetTempFolder(), "/tmp/");
    if (saved) {
        ::setenv("TMPDIR", saved_value.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

}  // namespace
}  // namespace qb6::files
