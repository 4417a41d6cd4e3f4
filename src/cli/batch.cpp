/*
 * Runs one piece of work per name on several threads and still writes the results in the order of
 * the names. Each worker claims the next index, runs the work with its output captured in strings,
 * then stores the result and writes whatever has become due. One mutex guards the counters, the
 * stored results and the terminal, while the work itself runs outside it.
 */
#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/cli_support.h"

namespace qb6::cli {
namespace {

struct ItemOutput {
    bool done = false;
    int exit_code = kExitOk;
    std::string out;
    std::string err;
};

class Pool {
  public:
    // Names and work are kept by reference, so both must outlive the pool.
    Pool(const std::vector<std::string>& names, const std::function<int(size_t)>& work)
        : names_(names),
          work_(work),
          items_(names.size()),
          progress_(names.size() > 1 && isatty(STDERR_FILENO) != 0) {}

    void Worker() {
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                if (next_ == names_.size()) return;
                index = next_++;
                ShowProgress(index);
            }
            ItemOutput result = RunOne(index);
            std::lock_guard lock(mutex_);
            items_[index] = std::move(result);
            items_[index].done = true;
            ++finished_;
            WriteFinished();
        }
    }

    // Takes no lock, so it may be called only after the other workers have been joined.
    int ExitCode() const {
        int code = kExitOk;
        for (const ItemOutput& item : items_)
            code = std::max(code, item.exit_code);
        return code;
    }

  private:
    ItemOutput RunOne(size_t index) {
        std::ostringstream out;
        std::ostringstream err;
        ItemOutput result;
        {
            OutputCapture capture(out, err);
            try {
                result.exit_code = work_(index);
            } catch (const std::exception& e) {
                // Printed while the capture still lives, so the message lands in this item's own
                // error text.
                PrintError(names_[index] + ": " + e.what());
                result.exit_code = kExitRefused;
            }
        }
        result.out = std::move(out).str();
        result.err = std::move(err).str();
        return result;
    }

    // Writes the results that are complete and whose predecessors are all written.
    void WriteFinished() {
        bool wrote = false;
        // If item 3 finishes first it waits here; item 1 is written as soon as it is done, and
        // item 2 then releases both 2 and 3.
        for (; written_ < items_.size() && items_[written_].done; ++written_) {
            ItemOutput& item = items_[written_];
            if (!wrote && progress_) std::cerr << "\r\033[K";
            wrote = true;
            std::cout << item.out;
            std::cout.flush();
            std::cerr << item.err;
            item.out.clear();
            item.err.clear();
        }
        if (progress_) {
            // Once all items are claimed, next_ equals the item count while some still run; the
            // minimum keeps the index on the last name.
            if (finished_ == items_.size())
                std::cerr << "\r\033[K" << std::flush;
            else
                ShowProgress(std::min(next_, items_.size() - 1));
        }
    }

    void ShowProgress(size_t latest) {
        if (!progress_) return;
        std::cerr << "\r\033[K[" << finished_ << '/' << items_.size() << "] " << names_[latest]
                  << std::flush;
    }

    const std::vector<std::string>& names_;
    const std::function<int(size_t)>& work_;
    std::vector<ItemOutput> items_;
    const bool progress_;
    std::mutex mutex_;
    size_t next_ = 0;
    size_t finished_ = 0;
    size_t written_ = 0;
};

}  // namespace

int RunBatch(const std::vector<std::string>& names, const std::function<int(size_t)>& work,
             unsigned workers) {
    // hardware_concurrency() may return 0 when the count is unknown, hence at least 1.
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    workers = static_cast<unsigned>(std::min<size_t>(workers, names.size()));
    Pool pool(names, work);
    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread works too: 4 workers mean 3 new threads.
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back([&pool] { pool.Worker(); });
    pool.Worker();
    // Destroying a jthread joins it, so all results are in before the exit code is read.
    threads.clear();
    return pool.ExitCode();
}

}  // namespace qb6::cli
