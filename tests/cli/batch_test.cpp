// The batch pool: every file once, output in the files' order whatever the timing, the worst
// exit code, an exception as that file's message, and files really worked on side by side.

#include "cli/batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cli/cli_support.h"

namespace {

using qb6::cli::Out;
using qb6::cli::PrintError;
using qb6::cli::RunBatch;

// Catches what the pool writes to stdout and stderr.
class StandardStreams {
  public:
    StandardStreams()
        : out_(std::cout.rdbuf(out_text_.rdbuf())), err_(std::cerr.rdbuf(err_text_.rdbuf())) {}
    ~StandardStreams() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    std::string Out() const { return out_text_.str(); }
    std::string Err() const { return err_text_.str(); }

  private:
    std::ostringstream out_text_;
    std::ostringstream err_text_;
    std::streambuf* out_;
    std::streambuf* err_;
};

TEST(Batch, WritesEachFilesOutputInOrderAndGivesTheWorstExitCode) {
    const std::vector<std::string> names = {"a.qb6", "b.qb6", "c.qb6", "d.qb6", "e.qb6"};
    std::vector<std::atomic<int>> runs(names.size());
    StandardStreams streams;
    const int code = RunBatch(
        names,
        [&](size_t i) {
            ++runs[i];
            // Later files finish first.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * (names.size() - i)));
            Out() << "Ausgabe " << i << "\n";
            PrintError("Hinweis " + std::to_string(i));
            if (i == 2) throw std::runtime_error("kaputt");
            return i == 3 ? 1 : 0;
        },
        3);
    EXPECT_EQ(code, 1);
    for (const auto& count : runs)
        EXPECT_EQ(count, 1);
    EXPECT_EQ(streams.Out(), "Ausgabe 0\nAusgabe 1\nAusgabe 2\nAusgabe 3\nAusgabe 4\n");
    EXPECT_EQ(streams.Err(),
              "qb6: Hinweis 0\nqb6: Hinweis 1\nqb6: Hinweis 2\nqb6: c.qb6: kaputt\n"
              "qb6: Hinweis 3\nqb6: Hinweis 4\n");
}

TEST(Batch, WorksOnFilesSideBySide) {
    // The first file waits for the second to start: one worker at a time would never get there.
    std::atomic<bool> second_started = false;
    std::atomic<bool> waited_in_vain = false;
    StandardStreams streams;
    RunBatch(
        {"a", "b"},
        [&](size_t i) {
            if (i == 1) {
                second_started = true;
                return 0;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!second_started && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited_in_vain = !second_started;
            return 0;
        },
        2);
    EXPECT_FALSE(waited_in_vain);
}

TEST(Batch, NoFilesNoWork) {
    EXPECT_EQ(RunBatch({}, [](size_t) -> int { throw std::logic_error("nie"); }), 0);
}

}  // namespace
