#pragma once
// Reading the stored documents of a report table on other threads while the caller walks the
// table in order, as the grade-file export does: reading a document takes most of the time of
// a report, and each can be read without the others. Every worker opens the table files again
// with a cursor of its own and reads its share of the documents, never more than a few
// reports ahead of the caller (a few dozen when only merge fields are kept) and never more
// stored text at once than a fixed budget, so memory stays bounded however large the class and
// its documents are.

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/model.h"
#include "document/queries.h"
#include "tables/session.h"
#include "tables/table.h"

namespace qb6 {

// What is kept of each stored document: the whole model, or only its merge fields (all that
// the grade-file export needs, read at a fraction of the cost).
enum class DocumentUse : uint8_t { kWhole, kMergeFields };

// One report's document as reading it ended: the model (kWhole) or its merge fields
// (kMergeFields), or the reader's error text.
struct ReadDocument {
    doc::Document document;
    doc::MergeFields merge_fields;
    std::optional<std::string> error;
};

// Whether a report of `form_type` carries a stored document: only "QBZ" does; every other form
// type, "TIF" included, shows an empty page.
inline bool CarriesDocument(std::string_view form_type) {
    return form_type == "QBZ";
}

// Reads the document stored in the report table's current row.
ReadDocument ReadStoredDocument(const tables::Table& reports, DocumentUse use);

class DocumentReadAhead {
  public:
    // More workers hardly shorten a class's walk but multiply what is held at once.
    static constexpr unsigned kMostWorkers = 4;
    // Stored text of the documents read ahead and not yet taken. Real documents take about
    // 100 KB, so this never holds back a real class; one larger document is still read, alone.
    static constexpr size_t kStoredBudget = size_t{16} << 20;
    // Reports a worker may read ahead of the caller when only merge fields are kept.
    static constexpr int kMergeFieldsAhead = 64;

    // Starts `workers` threads (1 … kMostWorkers) on the table `table_name` of `folder`, opened
    // with `options` and the passwords `passwords` holds (no prompt: a table they do not open
    // reads nothing ahead). Only reports that carry a document (CarriesDocument) are read.
    DocumentReadAhead(const std::string& folder, const std::string& table_name,
                      const tables::Session& passwords, const tables::OpenOptions& options,
                      DocumentUse use, unsigned workers, size_t stored_budget = kStoredBudget);
    ~DocumentReadAhead();
    DocumentReadAhead(const DocumentReadAhead&) = delete;
    DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

    // The document of the report at `position` (1-based, in table order), waiting for it.
    // Positions are taken in increasing order. Nothing for the caller's own share of the
    // reports, for a position passed already or whose worker could not read the table: the
    // caller then reads that document itself.
    std::optional<ReadDocument> Take(int position);

  private:
    struct Ready {
        ReadDocument read;
        size_t stored_size = 0;
    };

    // The worker that reads the report at `position`; none for the caller's share.
    std::optional<unsigned> WorkerOf(int position) const;
    void Work(unsigned worker);
    // Whether the worker may read the report at `position` now, and then its stored text of
    // `stored_size` bytes (both called with mutex_ held).
    bool MayRead(int position) const;
    bool MayLoad(int position, size_t stored_size) const;
    // Drops what the caller passed without taking it (called with mutex_ held).
    void DropBefore(int position);

    const std::string folder_;
    const std::string table_name_;
    tables::Session passwords_;
    const tables::OpenOptions options_;
    const DocumentUse use_;
    const unsigned workers_;
    const size_t stored_budget_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Ready> ready_;
    std::vector<bool> worker_done_;  // ended: at the table's end, stopped or failed
    int taken_ = 0;                  // the last position taken
    size_t stored_in_flight_ = 0;    // stored text of the documents being read or in ready_
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace qb6
