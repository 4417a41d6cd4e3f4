#include "report/document_read_ahead.h"

#include <exception>

#include "document/load.h"

namespace qb6 {

ReadDocument ReadStoredDocument(const tables::Table& reports) {
    ReadDocument read;
    try {
        read.document = doc::LoadDocument(reports.FieldByName("Zeugnisdaten").AsString());
    } catch (const std::exception& error) {
        read.document = doc::Document{};
        read.error = error.what();
    }
    return read;
}

DocumentReadAhead::DocumentReadAhead(const std::string& folder, const std::string& table_name,
                                     const tables::Session& passwords,
                                     const tables::OpenOptions& options, unsigned workers)
    : folder_(folder),
      table_name_(table_name),
      options_(options),
      workers_(workers),
      worker_done_(workers, false) {
    passwords_.AddPasswordsOf(passwords);
    threads_.reserve(workers);
    for (unsigned worker = 0; worker < workers; ++worker)
        threads_.emplace_back([this, worker] { Work(worker); });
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

bool DocumentReadAhead::MayRead(int position) const {
    // Two reports per worker ahead of the caller keep every worker busy.
    return stopping_ || position <= taken_ + 2 * static_cast<int>(workers_);
}

void DocumentReadAhead::Work(unsigned worker) {
    try {
        tables::Session session;
        session.AddPasswordsOf(passwords_);
        tables::Table reports = tables::Table::Open(folder_, table_name_, session, options_);
        for (reports.First(); !reports.Eof(); reports.Next()) {
            const int position = reports.RecNo();
            if (static_cast<unsigned>(position - 1) % workers_ != worker) continue;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return MayRead(position); });
                if (stopping_) break;
                if (position < taken_) continue;
            }
            ReadDocument read;
            if (reports.FieldByName("Formulartyp").AsString() == "QBZ")
                read = ReadStoredDocument(reports);
            {
                std::lock_guard lock(mutex_);
                ready_.emplace(position, std::move(read));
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
    ready_.erase(ready_.begin(), ready_.lower_bound(position));
    changed_.notify_all();
    const unsigned owner = static_cast<unsigned>(position - 1) % workers_;
    changed_.wait(lock, [&] { return ready_.count(position) != 0 || worker_done_[owner]; });
    auto found = ready_.find(position);
    if (found == ready_.end()) return std::nullopt;
    ReadDocument read = std::move(found->second);
    ready_.erase(found);
    return read;
}

}  // namespace qb6
