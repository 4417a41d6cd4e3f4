#include "report/document_read_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "document/load.h"
#include "tables/engine_error.h"

namespace qb6 {
namespace {

// The stored text of the report table's current row, or why it cannot be read.
std::optional<std::string> ReadStoredText(const tables::Table& reports, std::string& stored) {
    try {
        stored = reports.FieldByName("Zeugnisdaten").AsString();
    } catch (const std::exception& error) {
        // The reason says what a bare engine error leaves open, such as a size limit.
        const std::string reason = tables::ReasonOf(error);
        return reason.empty() ? std::string(error.what()) : error.what() + (": " + reason);
    }
    return std::nullopt;
}

ReadDocument LoadStoredDocument(std::string_view stored, DocumentUse use) {
    ReadDocument read;
    try {
        if (use == DocumentUse::kMergeFields)
            read.merge_fields = doc::LoadMergeFields(stored);
        else
            read.document = doc::LoadDocument(stored);
    } catch (const std::exception& error) {
        read = ReadDocument{};
        read.error = error.what();
    }
    return read;
}

}  // namespace

ReadDocument ReadStoredDocument(const tables::Table& reports, DocumentUse use) {
    std::string stored;
    if (auto error = ReadStoredText(reports, stored)) return {{}, {}, std::move(error)};
    return LoadStoredDocument(stored, use);
}

DocumentReadAhead::DocumentReadAhead(const std::string& folder, const std::string& table_name,
                                     const tables::Session& passwords,
                                     const tables::OpenOptions& options, DocumentUse use,
                                     unsigned workers, size_t stored_budget)
    : folder_(folder),
      table_name_(table_name),
      options_(options),
      use_(use),
      workers_(std::clamp(workers, 1u, kMostWorkers)),
      stored_budget_(stored_budget),
      worker_done_(workers_, false) {
    passwords_.AddPasswordsOf(passwords);
    threads_.reserve(workers_);
    for (unsigned worker = 0; worker < workers_; ++worker) {
        try {
            threads_.emplace_back([this, worker] { Work(worker); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the caller reads the missing workers' reports itself.
            std::lock_guard lock(mutex_);
            std::fill(worker_done_.begin() + worker, worker_done_.end(), true);
            break;
        }
    }
}

DocumentReadAhead::~DocumentReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::optional<unsigned> DocumentReadAhead::WorkerOf(int position) const {
    // In each run of 2n + 1 reports the caller reads the first itself, between the reports it
    // walks, and the n workers two each: so all cores stay busy without one more thread. The
    // runs begin at report 2: the caller has read report 1 on opening, and reads report 2
    // while the workers open the table.
    if (position < 2) return std::nullopt;
    const unsigned run = 2 * workers_ + 1;
    const unsigned slot = static_cast<unsigned>(position - 2) % run;
    if (slot == 0) return std::nullopt;
    return (slot - 1) % workers_;
}

bool DocumentReadAhead::MayRead(int position) const {
    // One run of reports ahead of the caller keeps every worker busy. Merge fields take little
    // memory, so a worker may read further ahead (the stored budget still holds): then it seldom
    // stops to wait for the caller, and a worker woken by the caller tends to be put on the
    // caller's processor, where the two take turns.
    const int ahead =
        use_ == DocumentUse::kMergeFields ? kMergeFieldsAhead : 2 * static_cast<int>(workers_) + 1;
    return stopping_ || position <= taken_ + ahead;
}

bool DocumentReadAhead::MayLoad(int position, size_t stored_size) const {
    // The report the caller waits for is always read, whatever else is held.
    return stopping_ || position <= taken_ || stored_in_flight_ == 0 ||
           stored_size <= stored_budget_ - std::min(stored_in_flight_, stored_budget_);
}

void DocumentReadAhead::DropBefore(int position) {
    const auto passed = ready_.lower_bound(position);
    for (auto it = ready_.begin(); it != passed; ++it)
        stored_in_flight_ -= it->second.stored_size;
    ready_.erase(ready_.begin(), passed);
}

void DocumentReadAhead::Work(unsigned worker) {
    try {
        tables::Session session;
        session.AddPasswordsOf(passwords_);
        tables::Table reports = tables::Table::Open(folder_, table_name_, session, options_);
        for (reports.First(); !reports.Eof(); reports.Next()) {
            const int position = reports.RecNo();
            if (WorkerOf(position) != worker) continue;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return MayRead(position); });
                if (stopping_) break;
                if (position < taken_) continue;
            }
            Ready ready;
            std::string stored;
            if (!CarriesDocument(reports.FieldByName("Formulartyp").AsString())) {
                // No document: the caller shows an empty one.
            } else if (auto error = ReadStoredText(reports, stored)) {
                ready.read.error = std::move(error);
            } else {
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return MayLoad(position, stored.size()); });
                    if (stopping_) break;
                    if (position < taken_) continue;
                    ready.stored_size = stored.size();
                    stored_in_flight_ += ready.stored_size;
                }
                ready.read = LoadStoredDocument(stored, use_);
            }
            {
                std::lock_guard lock(mutex_);
                ready_.emplace(position, std::move(ready));
            }
            changed_.notify_all();
        }
    } catch (...) {
        // The caller reads what this worker could not.
    }
    {
        std::lock_guard lock(mutex_);
        worker_done_[worker] = true;
    }
    changed_.notify_all();
}

std::optional<ReadDocument> DocumentReadAhead::Take(int position) {
    std::unique_lock lock(mutex_);
    if (position < 1 || position <= taken_) return std::nullopt;
    taken_ = position;
    DropBefore(position);
    changed_.notify_all();
    const std::optional<unsigned> owner = WorkerOf(position);
    if (!owner) return std::nullopt;
    changed_.wait(lock, [&] { return ready_.count(position) != 0 || worker_done_[*owner]; });
    auto found = ready_.find(position);
    if (found == ready_.end()) return std::nullopt;
    ReadDocument read = std::move(found->second.read);
    stored_in_flight_ -= found->second.stored_size;
    ready_.erase(found);
    lock.unlock();
    changed_.notify_all();
    return read;
}

}  // namespace qb6
