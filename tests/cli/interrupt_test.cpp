// qb6 render interrupted as a user or the system would: by Ctrl+C, a kill, a closed terminal.
// Nothing of the pupils' data and no half-written PDF file may stay behind, and no qb6-render
// started for a batch may go on running.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
namespace sg = qb6::samplegen;
using qb6::testing::Scratch;

// Starts qb6 with `arguments` in `folder`, stdout and stderr to /dev/null, its run folder below
// folder/tmp (no runtime folder).
pid_t StartQb6(const std::string& folder, const std::vector<std::string>& arguments) {
    fs::create_directories(folder + "/tmp");
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::setpgid(0, 0);  // the signal reaches only what the test sends it to
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(QB6_TOOL)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(QB6_TOOL, argv.data());
    ::_exit(127);
}

// Waits up to a minute for `ready`; false when it never was.
bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Names in `folder` that begin with `prefix`.
std::vector<std::string> EntriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().filename().string());
    return found;
}

// The ids of the processes `pid` started.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; in >> child;)
        children.push_back(child);
    return children;
}

void WriteLargeClass(const std::string& path) {
    sg::WriteReportFile(path, sg::TablesOf(sg::LargeClass(60)));
}

int SignalOf(int status) {
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(InterruptedRender, LeavesNoTablesAndNoPartialPdf) {
    Scratch scratch;
    WriteLargeClass(scratch.Path("klasse.qb6"));
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        const pid_t qb6 = StartQb6(scratch.Root(), {"render", "klasse.qb6", "-o", "aus.pdf"});
        ASSERT_TRUE(
            WaitFor([&] { return !EntriesStartingWith(scratch.Root(), ".aus.pdf.").empty(); }));
        ::kill(qb6, signal_number);
        int status = 0;
        ASSERT_EQ(::waitpid(qb6, &status, 0), qb6);
        EXPECT_EQ(SignalOf(status), signal_number);
        EXPECT_TRUE(EntriesStartingWith(scratch.Root(), ".aus.pdf").empty());
        EXPECT_FALSE(fs::exists(scratch.Path("aus.pdf")));
        EXPECT_TRUE(scratch.List("tmp").empty()) << "run folder left behind";
    }
}

// After a kill nothing can clean up; the next run removes what the killed one left.
TEST(InterruptedRender, TheNextRunSweepsWhatAKillLeft) {
    Scratch scratch;
    WriteLargeClass(scratch.Path("klasse.qb6"));
    const pid_t qb6 = StartQb6(scratch.Root(), {"render", "klasse.qb6", "-o", "aus.pdf"});
    ASSERT_TRUE(WaitFor([&] { return !EntriesStartingWith(scratch.Root(), ".aus.pdf.").empty(); }));
    ::kill(qb6, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(qb6, &status, 0), qb6);
    EXPECT_FALSE(scratch.List("tmp").empty());

    const pid_t next = StartQb6(scratch.Root(), {"info", "klasse.qb6"});
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(scratch.List("tmp").empty()) << "leftovers of the killed run not swept";
}

TEST(InterruptedRender, ABatchPassesTheSignalToItsChildren) {
    Scratch scratch;
    WriteLargeClass(scratch.Path("a.qb6"));
    fs::copy_file(scratch.Path("a.qb6"), scratch.Path("b.qb6"));
    const pid_t qb6 = StartQb6(scratch.Root(), {"render", "a.qb6", "b.qb6", "-o", "ausgabe"});
    std::vector<pid_t> children;
    ASSERT_TRUE(WaitFor([&] {
        children = ChildrenOf(qb6);
        return !children.empty() && fs::exists(scratch.Path("ausgabe")) &&
               !EntriesStartingWith(scratch.Path("ausgabe"), ".").empty();
    }));
    ::kill(qb6, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(qb6, &status, 0), qb6);
    EXPECT_EQ(SignalOf(status), SIGTERM);
    for (const pid_t child : children)
        EXPECT_NE(::kill(child, 0), 0) << "qb6-render " << child << " still runs";
    EXPECT_TRUE(scratch.List("ausgabe").empty());
    EXPECT_TRUE(scratch.List("tmp").empty()) << "run folder left behind";
}

}  // namespace
