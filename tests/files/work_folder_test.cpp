/*
 * Tests the life of work folders on the real file system: opening and deleting a single one,
 * choosing and creating the private run folder, and clearing what ended processes left behind.
 * Folder names carry a process id, so the tests fork children, both to get ids of ended processes
 * and to see what remains after a process exits or is killed. The checks on folders of another
 * user need root; without it one test is skipped and the stale folder test leaves that case out.
 */
#include "files/work_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scratch.h"

namespace qb6::files {
namespace {

namespace fs = std::filesystem;
using qb6::testing::Scratch;

// The id of a process that has just ended.
pid_t EndedProcess() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and the stdio buffers copied from the parent, whose text would
    // otherwise be printed twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait has reaped the child; as a zombie it would still hold its id and look like an
    // existing process.
    return child;
}

TEST(WorkFolderTest, OpenCreatesPrivateFolderAndNarrowsAnExistingOne) {
    Scratch scratch;
    // Neither a nor b exists yet, so Open has to create the whole path.
    WorkFolder work(scratch.Path("a/b/QBViewer-1"));
    EXPECT_TRUE(work.Open().Valid());
    EXPECT_EQ(fs::status(work.Path()).permissions(), fs::perms::owner_all);

    // Widens the mode from 0700 to 0745, which the second Open must take back.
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
    // The link and the file that stood at the two paths are gone once their WorkFolder objects
    // are, but the folder behind the link keeps its content.
    EXPECT_EQ(scratch.List(), (std::vector<std::string>{"fremd", "fremd/datei.txt"}));
}

TEST(WorkFolderTest, GoesWhenItsOwnerGoes) {
    Scratch scratch;
    {
        WorkFolder work(scratch.Path("QBViewer-1"));
        work.Open();
        scratch.Write("QBViewer-1/QB6_Zeugnisse.dat", "x");
        // Moving must not delete the folder; it goes with the new owner at the end of the block.
        WorkFolder moved = std::move(work);
        EXPECT_TRUE(fs::exists(scratch.Path("QBViewer-1/QB6_Zeugnisse.dat")));
    }
    EXPECT_TRUE(scratch.List().empty());
}

TEST(WorkFolderTest, FolderOfAnotherUserIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    Scratch scratch;
    scratch.Write("QBViewer-1/fremd.txt", "bleibt");
    ASSERT_EQ(::chown(scratch.Path("QBViewer-1").c_str(), 4711, 4711), 0);
    {
        // The inner block ends before the file is read below, so the destructor is covered as well
        // as Delete and the refused Open.
        WorkFolder work(scratch.Path("QBViewer-1"));
        work.Delete();
        try {
            work.Open();
            ADD_FAILURE() << "opened";
        } catch (const WorkFolderError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Der Arbeitsordner " + work.Path() + " gehört einem anderen Benutzer.");
        }
    }
    EXPECT_EQ(scratch.Read("QBViewer-1/fremd.txt"), "bleibt");
}

// `depth` folders, one in the other: "d/d/…/d/".
std::string Nested(int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i)
        path += "d/";
    return path;
}

TEST(WorkFolderTest, StaleRunFoldersOfEndedProgramsAreRemoved) {
    Scratch scratch;
    const std::string dead = std::to_string(EndedProcess());
    const std::string other_dead = std::to_string(EndedProcess());
    const std::string own = std::to_string(::getpid());
    // The parent process stands for another program that is still running.
    const std::string running = std::to_string(::getppid());
    scratch.Write("QBViewer-" + dead + "-a1B2c3/QBViewer-1/QB6_Zeugnisse.dat", "alt");
    // Earlier versions unpacked members up to 31 folders deep into a work folder.
    scratch.Write("QBViewer-" + dead + "-a1B2c3/QBViewer-2/" + Nested(31) + "QB6_Schueler.dat",
                  "alt");
    // A name that ends right after the id, without a suffix, counts as stale too.
    scratch.Write("QBViewer-" + dead + "/QB6_Zeugnisse.dat", "alt, frühere Version");
    scratch.Write("QBViewer-" + own + "-x/QB6_Zeugnisse.dat", "eigener");
    scratch.Write("QBViewer-" + running + "-x/QB6_Zeugnisse.dat", "läuft");
    scratch.Write("aussen/datei.txt", "bleibt");
    // The link bears the name of a stale folder with a dead id, yet it is kept and its target is
    // not touched.
    fs::create_directory_symlink(scratch.Path("aussen"),
                                 scratch.Path("QBViewer-" + other_dead + "-x"));
    // None of these three names fits the pattern: abc is no number, 12x has a letter straight
    // after the digits, and the last has nothing after its second hyphen.
    scratch.Write("QBViewer-abc/x", "");
    scratch.Write("QBViewer-12x/x", "");
    scratch.Write("QBViewer-" + dead + "-/x", "");
    std::vector<std::string> expected = {"QBViewer-" + own + "-x",
                                         "QBViewer-" + running + "-x",
                                         "QBViewer-" + other_dead + "-x",
                                         "QBViewer-" + dead + "-",
                                         "QBViewer-12x",
                                         "QBViewer-abc",
                                         "aussen"};
    if (::geteuid() == 0) {
        // Name and dead id both fit here, so the foreign owner is the one reason for keeping the
        // folder.
        scratch.Write("QBViewer-" + dead + "-fremd/x", "");
        ASSERT_EQ(::chown(scratch.Path("QBViewer-" + dead + "-fremd").c_str(), 4711, 4711), 0);
        expected.push_back("QBViewer-" + dead + "-fremd");
    }

    RemoveStaleWorkFolders(scratch.Root());

    std::vector<std::string> kept;
    // List goes into subfolders; entries without a slash are those directly below the scratch
    // folder.
    for (const auto& entry : scratch.List()) {
        if (entry.find('/') == std::string::npos) kept.push_back(entry);
    }
    // Where the process ids sort is known only at run time, and List returns its entries sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(scratch.Read("aussen/datei.txt"), "bleibt");
}

TEST(WorkFolderTest, RunFolderIsPrivateAndUnpredictable) {
    Scratch scratch;
    const std::string first = CreateRunFolder(scratch.Root());
    const std::string second = CreateRunFolder(scratch.Root());
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        EXPECT_TRUE(fs::path(folder).filename().string().starts_with(
            "QBViewer-" + std::to_string(::getpid()) + "-"))
            << folder;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    }
    // A missing base folder is not created on demand but reported by an exception.
    EXPECT_THROW(CreateRunFolder(scratch.Path("fehlt")), WorkFolderError);
}

TEST(WorkFolderTest, RunFolderBaseIsTheRuntimeFolderWhenUsable) {
    Scratch scratch;
    // The .keep files serve to make Write create the two folders, while datei stands for a plain
    // file where a folder is needed.
    scratch.Write("laufzeit/.keep", "");
    scratch.Write("temp/.keep", "");
    scratch.Write("datei", "");
    qb6::testing::ScopedEnvironment temp("TMPDIR", scratch.Path("temp"));
    struct Case {
        const char* runtime;
        std::string expected;
    };
    const Case cases[] = {
        {"laufzeit", scratch.Path("laufzeit/")},
        {"fehlt", scratch.Path("temp/")},
        {"datei", scratch.Path("temp/")},
    };
    for (const Case& c : cases) {
        qb6::testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.Path(c.runtime));
        EXPECT_EQ(RunFolderBase(), c.expected) << c.runtime;
    }
    // This value is not an absolute path, so the temporary folder is expected again.
    qb6::testing::ScopedEnvironment relative("XDG_RUNTIME_DIR", "laufzeit");
    EXPECT_EQ(RunFolderBase(), scratch.Path("temp/"));
}

// In a child process, since the run folder is made once per process: opens two work folders
// of this process below `base`, writes a table into each, then ends the way `end` says.
pid_t ChildWithWorkFolders(const std::string& base, int end) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    try {
        ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        WorkFolder first = WorkFolder::ForThisProcess();
        WorkFolder second = WorkFolder::ForThisProcess();
        // Exit code 3 tells the parent that something went wrong, since a failed gtest check in
        // the child would not count in the parent.
        if (first.Path() == second.Path()) ::_exit(3);
        for (const WorkFolder* work : {&first, &second}) {
            work->Open();
            fs::create_directories(work->Path() + "/" + Nested(31));
            std::ofstream(work->Path() + "/QB6_Zeugnisse.dat") << "Schülerdaten";
            std::ofstream(work->Path() + "/" + Nested(31) + "QB6_Schueler.dat") << "Schülerdaten";
        }
        // std::exit does not unwind the stack, so the destructors of first and second do not run,
        // and neither do they on a signal. The folders must therefore be removed by some other
        // means.
        if (end == 0) std::exit(0);
        ::raise(end);
    } catch (...) {
    }
    ::_exit(3);
}

TEST(WorkFolderTest, RunFolderGoesAtTheEndAndOnInterrupts) {
    for (const int end : {0, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(end);
        Scratch scratch;
        int status = 0;
        ASSERT_EQ(::waitpid(ChildWithWorkFolders(scratch.Root(), end), &status, 0) > 0, true);
        if (end == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            // The parent must still see a death by the signal itself, so a clean-up on a signal
            // has to let it take effect afterwards instead of exiting normally.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == end);
        }
        EXPECT_TRUE(scratch.List().empty());
    }
}

}  // namespace
}  // namespace qb6::files
