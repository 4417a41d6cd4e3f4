#include "files/work_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "scratch.h"

namespace qb6::files {
namespace {

namespace fs = std::filesystem;
using qb6::testing::Scratch;

// The id of a process that has just ended.
pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(WorkFolderTest, OpenCreatesPrivateFolderAndNarrowsAnExistingOne) {
    Scratch scratch;
    WorkFolder work(scratch.Path("a/b/QBViewer-1"));
    EXPECT_TRUE(work.Open().Valid());
    EXPECT_EQ(fs::status(work.Path()).permissions(), fs::perms::owner_all);

    fs::permissions(work.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(work.Open().Valid());
    EXPECT_EQ(fs::status(work.Path()).permissions(), fs::perms::owner_all);
}

TEST(WorkFolderTest, LinkOrFileInItsPlaceIsRefused) {
    Scratch scratch;
    fs::create_directory(scratch.Path("fremd"));
    fs::create_directory_symlink(scratch.Path("fremd"), scratch.Path("QBViewer-1"));
    scratch.Write("QBViewer-2", "eine Datei");
    scratch.Write("fremd/datei.txt", "bleibt");
    for (const char* name : {"QBViewer-1", "QBViewer-2"}) {
        WorkFolder work(scratch.Path(name));
        EXPECT_THROW(work.Open(), WorkFolderError) << name;
    }
    EXPECT_EQ(scratch.List(), (std::vector<std::string>{"fremd", "fremd/datei.txt"}));
}

TEST(WorkFolderTest, GoesWhenItsOwnerGoes) {
    Scratch scratch;
    {
        WorkFolder work(scratch.Path("QBViewer-1"));
        work.Open();
        scratch.Write("QBViewer-1/QB6_Zeugnisse.dat", "x");
        WorkFolder moved = std::move(work);
        EXPECT_TRUE(fs::exists(scratch.Path("QBViewer-1/QB6_Zeugnisse.dat")));
    }
    EXPECT_TRUE(scratch.List().empty());
}

TEST(WorkFolderTest, StaleFoldersOfEndedProgramsAreRemoved) {
    Scratch scratch;
    std::string dead = std::to_string(EndedProcess());
    std::string other_dead = std::to_string(EndedProcess());
    scratch.Write("QBViewer-" + dead + "/QB6_Zeugnisse.dat", "alt");
    scratch.Write("QBViewer-" + std::to_string(::getpid()) + "/QB6_Zeugnisse.dat", "eigener");
    scratch.Write("QBViewer-" + std::to_string(::getppid()) + "/QB6_Zeugnisse.dat", "läuft");
    scratch.Write("aussen/datei.txt", "bleibt");
    fs::create_directory_symlink(scratch.Path("aussen"), scratch.Path("QBViewer-" + other_dead));
    scratch.Write("QBViewer-abc/x", "");
    scratch.Write("QBViewer-12x/x", "");

    RemoveStaleWorkFolders(scratch.Root());

    std::vector<std::string> kept;
    for (const auto& entry : scratch.List()) {
        if (entry.find('/') == std::string::npos) kept.push_back(entry);
    }
    std::vector<std::string> expected = {"QBViewer-" + std::to_string(::getpid()),
                                         "QBViewer-" + std::to_string(::getppid()),
                                         "QBViewer-" + other_dead,
                                         "QBViewer-12x",
                                         "QBViewer-abc",
                                         "aussen"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(scratch.Read("aussen/datei.txt"), "bleibt");
}

TEST(WorkFolderTest, ForThisProcessLivesBelowTheTempFolder) {
    Scratch scratch;
    std::string dead = std::to_string(EndedProcess());
    scratch.Write("QBViewer-" + dead + "/x", "");
    qb6::testing::ScopedEnvironment environment("TMPDIR", scratch.Root());
    WorkFolder work = WorkFolder::ForThisProcess();
    EXPECT_EQ(work.Path(), scratch.Path("QBViewer-" + std::to_string(::getpid())));
    EXPECT_FALSE(fs::exists(scratch.Path("QBViewer-" + dead)));
}

}  // namespace
}  // namespace qb6::files
