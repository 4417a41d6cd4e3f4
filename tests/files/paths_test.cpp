/*
 * Runs tables of inputs and expected results through the path helpers; the test of the temporary
 * folder also changes TMPDIR for each case.
 */
#include "files/paths.h"

#include <gtest/gtest.h>

#include "files/temp_folder.h"
#include "scratch.h"

namespace qb6::files {
namespace {

TEST(PathsTest, WithTrailingSlash) {
    // An empty path stays empty instead of turning into the root, and slashes already there are
    // kept, so a// gains no third one.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"a//", "a//"}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithTrailingSlash(path), expected);
}

TEST(PathsTest, JoinPath) {
    struct Case {
        std::string folder, name, joined;
    };
    // An empty name takes the trailing slash off the folder, while an empty folder leaves even a
    // leading slash of the name in place.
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
    // A TMPDIR that names no existing folder falls back to /tmp/.
    const std::pair<std::string, std::string> cases[] = {
        {"/", "/"}, {"/tmp", "/tmp/"}, {"/gibt/es/nicht", "/tmp/"}};
    for (const auto& [tmpdir, expected] : cases) {
        qb6::testing::ScopedEnvironment environment("TMPDIR", tmpdir);
        EXPECT_EQ(GetTempFolder(), expected);
    }
}

}  // namespace
}  // namespace qb6::files
