// Reading documents ahead on other threads, taken in the caller's order: the same documents as
// reading them in place, whatever the number of workers and however little stored text they
// may hold at once, and a clean answer for positions passed, never read or left to the caller.

#include "report/document_read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/queries.h"
#include "report/report_session.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace qb6 {
namespace {

constexpr int kReports = 7;

class DocumentReadAheadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        samplegen::SampleClass klasse = samplegen::ComprehensiveClass7b();
        klasse.pupils.resize(kReports);
        klasse.reports.resize(kReports);
        klasse.reports[1].form_type = "TIF";
        samplegen::ReportFileTables tables = samplegen::TablesOf(klasse);
        tables.reports[3].named.back().second.bytes = "{\\rtf1" + std::string(5000, '{');
        samplegen::WriteReportFile(scratch_.Path("class.qb6"), tables);
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        options.show_first_report = false;
        session_ = std::make_unique<ReportSession>(options);
        ASSERT_TRUE(session_->Open(scratch_.Path("class.qb6")).Opened());
    }

    // What each report's document reads as in place, whole: its merge-field names, or the error.
    std::vector<std::string> InPlace() {
        std::vector<std::string> read;
        for (session_->CursorFirst(); !session_->CursorEof(); session_->CursorNext()) {
            session_->ShowCurrentReport();
            read.push_back(
                Summary(ReadStoredDocument(*session_->ReportTable(), DocumentUse::kWhole),
                        DocumentUse::kWhole));
        }
        return read;
    }

    // The merge-field names of a document read with `use`, or the error.
    static std::string Summary(const ReadDocument& read, DocumentUse use) {
        if (read.error) return "Fehler: " + *read.error;
        std::string names;
        for (const auto& name : use == DocumentUse::kWhole ? doc::MergeFieldNames(read.document)
                                                           : read.merge_fields.names)
            names += name + ";";
        return names;
    }

    std::unique_ptr<DocumentReadAhead> ReadAhead(unsigned workers, size_t budget) {
        return std::make_unique<DocumentReadAhead>(
            session_->TableFolder(), "QB6_Zeugnisse.dat", session_->TableSession(),
            tables::OpenOptions{"tbImportZeugnisse"}, DocumentUse::kMergeFields, workers, budget);
    }

    testing::Scratch scratch_;
    std::unique_ptr<ReportSession> session_;
};

TEST_F(DocumentReadAheadTest, GivesWhatReadingInPlaceGives) {
    const std::vector<std::string> in_place = InPlace();
    ASSERT_EQ(in_place.size(), size_t{kReports});
    EXPECT_EQ(in_place[3].rfind("Fehler: ", 0), 0u) << in_place[3];
    EXPECT_NE(in_place[0].find("Note_Deutsch@"), std::string::npos) << in_place[0];
    struct Case {
        unsigned workers;
        size_t budget;  // 1: every document waits until the caller took the one before
    };
    for (const Case c : {Case{1, DocumentReadAhead::kStoredBudget}, Case{3, 1}, Case{4, 1},
                         Case{9, DocumentReadAhead::kStoredBudget}}) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, budget " + std::to_string(c.budget));
        const auto ahead = ReadAhead(c.workers, c.budget);
        int read_ahead = 0;
        for (int position = 1; position <= kReports; ++position) {
            // Nothing: the caller's own share, which it reads in place.
            const std::optional<ReadDocument> read = ahead->Take(position);
            if (!read) continue;
            ++read_ahead;
            // A "TIF" report carries no document, whatever its column holds.
            EXPECT_EQ(Summary(*read, DocumentUse::kMergeFields),
                      position == 2 ? "" : in_place[size_t(position - 1)])
                << position;
        }
        EXPECT_GE(read_ahead, kReports / 2);
    }
}

TEST_F(DocumentReadAheadTest, PositionsPassedOrNeverReadAreLeftToTheCaller) {
    const std::vector<std::string> in_place = InPlace();
    {
        const auto ahead = ReadAhead(2, 1);
        ASSERT_TRUE(ahead->Take(3).has_value());
        EXPECT_FALSE(ahead->Take(2).has_value());  // passed
        EXPECT_FALSE(ahead->Take(3).has_value());  // taken
        // Report 6 is the last a worker reads; report 7 begins a run, the caller's.
        const std::optional<ReadDocument> last = ahead->Take(kReports - 1);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(Summary(*last, DocumentUse::kMergeFields), in_place[kReports - 2]);
        EXPECT_FALSE(ahead->Take(kReports).has_value());
        EXPECT_FALSE(ahead->Take(kReports + 1).has_value());  // past the table's end
    }
    // A table the workers cannot open: every position is the caller's, none waits forever.
    DocumentReadAhead missing(scratch_.Path("fehlt"), "QB6_Zeugnisse.dat", session_->TableSession(),
                              {}, DocumentUse::kWhole, 2);
    for (int position = 1; position <= kReports; ++position)
        EXPECT_FALSE(missing.Take(position).has_value());
}

}  // namespace
}  // namespace qb6
