/*
 * Checks on real folder trees that DeleteFolder removes a tree, treats a symbolic link as an entry
 * of its own and reports a refusal by returning false. The two link tests compare what is left
 * with Scratch::List.
 */
#include "files/delete_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch.h"

namespace qb6::files {
namespace {

namespace fs = std::filesystem;
using qb6::testing::Scratch;

TEST(DeleteFolderTest, RemovesTreeButNeverFollowsLinks) {
    Scratch scratch;
    scratch.Write("aussen/datei.txt", "bleibt");
    scratch.Write("work/a.dat", "1");
    scratch.Write("work/unter/tiefer/b.dat", "2");
    fs::create_directory_symlink(scratch.Path("aussen"), scratch.Path("work/unter/link-ordner"));
    fs::create_symlink(scratch.Path("aussen/datei.txt"), scratch.Path("work/link-datei"));

    // A trailing slash is accepted; the second call finds the folder gone and returns false.
    EXPECT_TRUE(DeleteFolder(scratch.Path("work/")));
    EXPECT_EQ(scratch.List(), (std::vector<std::string>{"aussen", "aussen/datei.txt"}));
    EXPECT_FALSE(DeleteFolder(scratch.Path("work")));
}

TEST(DeleteFolderTest, LinkToFolderRemovesOnlyTheLink) {
    Scratch scratch;
    scratch.Write("ziel/datei.txt", "bleibt");
    fs::create_directory_symlink(scratch.Path("ziel"), scratch.Path("work"));
    EXPECT_TRUE(DeleteFolder(scratch.Path("work")));
    EXPECT_EQ(scratch.List(), (std::vector<std::string>{"ziel", "ziel/datei.txt"}));
}

TEST(DeleteFolderTest, NestingIsBounded) {
    Scratch scratch;
    std::string deep = "work";
    // Five levels past the limit, so the result does not hang on whether work itself counts as a
    // level.
    for (int i = 0; i < kMaxFolderDepth + 5; ++i)
        deep += "/d";
    scratch.Write(deep + "/x", "");
    EXPECT_FALSE(DeleteFolder(scratch.Path("work")));
    for (const char* bad : {"", ".", "/"})
        EXPECT_FALSE(DeleteFolder(bad)) << bad;
}

}  // namespace
}  // namespace qb6::files
