// The cursor: order of the primary index, BOF and EOF, record numbers, Locate.

#include <gmock/gmock.h>

#include "table_test_support.h"

namespace qb6::tables::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each pair is the ID and the SchuelerID of one report. The rows keep the given order, which need
// not be the key order.
std::vector<tw::Row> Reports(const std::vector<std::pair<int, int>>& keys) {
    std::vector<tw::Row> rows;
    for (const auto& [id, pupil] : keys)
        rows.push_back(ReportRow(id, pupil));
    return rows;
}

// What a caller can see of the cursor after a move. The defaulted comparison lets gmock match
// whole lists of positions.
struct Position {
    int rec_no;
    bool bof, eof;
    bool operator==(const Position&) const = default;
};
// Lets gmock print a position as readable numbers when a match fails, for example {3,0,1} for
// record 3 at EOF.
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "{" << p.rec_no << "," << p.bof << "," << p.eof << "}";
}

// BOF and EOF report an attempt to move past an end, not the arrival at the first or last record.
// With three records the second Next reaches record 3 with EOF still false; the third stays there
// and sets it. Opening and First set BOF directly.
TEST(Cursor, MovesAndFlagsFollowTheEngine) {
    struct Case {
        size_t records;
        std::string moves;  // F First, N Next, P Prior
        // Holds one position for each letter of moves; the position right after opening is checked
        // separately.
        std::vector<Position> after_each;
    };
    // With a single record, Next cannot move but still swaps BOF for EOF, and Prior swaps them
    // back. In an empty table both flags stay set and the record number stays 0 whatever the move.
    const std::vector<Case> cases = {
        {0, "NPF", {{0, true, true}, {0, true, true}, {0, true, true}}},
        {1, "NPPN", {{1, false, true}, {1, true, false}, {1, true, false}, {1, false, true}}},
        {3,
         "NNNPFP",
         {{2, false, false},
          {3, false, false},
          {3, false, true},
          {2, false, false},
          {1, true, false},
          {1, true, false}}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        Session session;
        std::vector<std::pair<int, int>> keys;
        // IDs ascend from 1, so the record number in key order equals the ID.
        for (size_t i = 0; i < c.records; ++i)
            keys.push_back({int(i + 1), 1});
        Table table = WriteAndOpen(folder, tw::BuildTable(ReportSpec(), Reports(keys)), session);
        // Opened: on the first record with BOF set (both flags in an empty table).
        EXPECT_EQ((Position{table.RecNo(), table.Bof(), table.Eof()}),
                  (Position{c.records ? 1 : 0, true, c.records == 0}));
        EXPECT_EQ(table.RecordCount(), int(c.records));
        std::vector<Position> seen;
        for (const char move : c.moves) {
            if (move == 'F') table.First();
            if (move == 'N') table.Next();
            if (move == 'P') table.Prior();
            seen.push_back({table.RecNo(), table.Bof(), table.Eof()});
        }
        EXPECT_THAT(seen, ElementsAreArray(c.after_each)) << c.records << " " << c.moves;
    }
}

// Walks the whole table from First to EOF and returns one comma-joined text for each record. The
// cursor is left at EOF, so a caller that needs its old position has to restore it.
std::vector<std::string> Visit(Table& table, const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::string row;
        for (const auto& f : fields)
            row += (row.empty() ? "" : ",") + table.FieldByName(f).AsString();
        rows.push_back(row);
    }
    return rows;
}

TEST(Cursor, VisitsRecordsInPrimaryKeyOrderWhateverTheirPhysicalOrder) {
    for (const auto order :
         {tw::PhysicalOrder::Given, tw::PhysicalOrder::Reversed, tw::PhysicalOrder::Shuffled}) {
        ScratchFolder folder;
        Session session;
        std::vector<tw::Row> rows = Reports({{5, 1}, {2, 9}, {4, 4}, {2, 3}});
        // The deleted record still takes part in building the table, but the walk must pass over
        // it: ID 4 is absent from the expected list.
        rows[2].deleted = true;
        Table table = WriteAndOpen(folder, tw::BuildTable(ReportSpec(), rows, {order, 7}), session);
        // The two records with ID 2 were given with SchuelerID 9 before 3 and come back as 3, 9,
        // so the second key field decides between equal IDs.
        EXPECT_THAT(Visit(table, {"ID", "SchuelerID"}), ElementsAre("2,3", "2,9", "5,1"));
    }
}

// Builds a table with the single column K for each case and reads it back through its primary
// index. The values are given out of order wherever the order matters, so the expected list shows
// the comparison rule at work.
TEST(Cursor, KeyComparisonRules) {
    struct Case {
        const char* what;
        tw::FieldSpec field;
        std::vector<tw::KeyField> key;
        bool case_insensitive;
        std::vector<tw::Value> values;  // written in this order, record IDs ascending
        std::vector<std::string> expected;
        // Cases that leave this at 0 compare strings by their bytes.
        uint32_t locale_id = 0;
    };
    using V = tw::Value;
    // The values are chosen so that a wrong comparison changes the order. Read as a signed 16-bit
    // number, 65535 would be -1 and come before 1; 1LL << 40 does not fit in 32 bits; as text,
    // 10.5 would come before 9.99. By bytes B (0x42) precedes a (0x61), and \xE4 follows all ASCII
    // letters.
    const std::vector<Case> cases = {
        {"integers, null first",
         tw::IntegerField("K"),
         {{"K"}},
         false,
         {V::Int(3), V::Null(), V::Int(-2), V::Int(10)},
         {"", "-2", "3", "10"}},
        {"descending puts null last",
         tw::IntegerField("K"),
         {{"K", true}},
         false,
         {V::Int(3), V::Null(), V::Int(-2)},
         {"3", "-2", ""}},
        {"words unsigned",
         tw::WordField("K"),
         {{"K"}},
         false,
         {V::Int(65535), V::Int(1)},
         {"1", "65535"}},
        {"large integers",
         tw::LargeIntField("K"),
         {{"K"}},
         false,
         {V::Int(1LL << 40), V::Int(-(1LL << 40))},
         {"-1099511627776", "1099511627776"}},
        {"floats",
         tw::FloatField("K"),
         {{"K"}},
         false,
         {V::Float(2.5), V::Float(-1e10)},
         {"-10000000000", "2,5"}},
        {"BCD",
         tw::BcdField("K", 2),
         {{"K"}},
         false,
         {V::Bcd("10.5"), V::Bcd("-3"), V::Bcd("9.99")},
         {"-3", "9,99", "10,5"}},
        {"dates",
         tw::DateField("K"),
         {{"K"}},
         false,
         {V::Date(733409), V::Date(733408)},
         {"01.01.2009", "02.01.2009"}},
        {"strings byte-wise, shorter first",
         tw::StringField("K", 10),
         {{"K"}},
         false,
         {V::Text("b"), V::Text("ab"), V::Text("B"), V::Text("a"), V::Text("\xE4")},
         {"B", "a", "ab", "b", "\xE4"}},
        {"strings without regard to case, ties by RecordID",
         tw::StringField("K", 10),
         {{"K"}},
         true,
         {V::Text("b"), V::Text("A"), V::Text("a"), V::Text("\xE4"), V::Text("\xC4")},
         {"A", "a", "b", "\xE4", "\xC4"}},
        {"strings with a locale",
         tw::StringField("K", 10),
         {{"K"}},
         false,
         {V::Text("b"), V::Text("Apfel"), V::Text("\xE4pfel"), V::Text("1"), V::Text("-"),
          V::Text("Zebra"), V::Text("\xC4ther")},
         {"-", "1", "\xE4pfel", "Apfel", "\xC4ther", "b", "Zebra"},
         1031},
        {"record ID as key, descending",
         tw::IntegerField("K"),
         {{"RecordID", true}},
         false,
         {V::Int(1), V::Int(2), V::Int(3)},
         {"3", "2", "1"}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        Session session;
        tw::TableSpec spec;
        spec.fields = {c.field};
        spec.primary.fields = c.key;
        spec.primary.case_insensitive = c.case_insensitive;
        // The locale moves \xE4pfel next to Apfel, where the byte order would put it behind b and
        // Zebra.
        spec.locale_id = c.locale_id;
        std::vector<tw::Row> rows;
        for (const auto& v : c.values) {
            tw::Row row;
            row.values = {v};
            rows.push_back(row);
        }
        // Shuffled storage keeps the physical order from passing for the key order. Ties still
        // follow the order of the values, because record IDs are given out in that order.
        Table table = WriteAndOpen(
            folder, tw::BuildTable(spec, rows, {tw::PhysicalOrder::Shuffled, 3}), session);
        // The expected texts are what AsString returns, with decimal commas, German dates and an
        // empty text for null.
        EXPECT_THAT(Visit(table, {"K"}), ElementsAreArray(c.expected)) << c.what;
    }
}

// In primary key order the reports are 3/9, 8/9, 17/2 and 17/4 (ID/SchuelerID), which makes them
// the records 1 to 4. The record numbers expected below refer to this order.
TEST(Cursor, LocateFindsTheFirstMatchOrStaysWhereItWas) {
    ScratchFolder folder;
    Session session;
    OpenOptions options;
    // Messages of DatasetError begin with this name, as the error cases at the end show.
    options.component_name = "tbImportSchueler";
    Table table = WriteAndOpen(
        folder, tw::BuildTable(ReportSpec(), Reports({{17, 4}, {3, 9}, {17, 2}, {8, 9}})), session,
        "T", options);
    // Leaves the opening position, so that the failed search has a position and a cleared BOF flag
    // to preserve.
    table.Next();
    ASSERT_EQ(table.RecNo(), 2);

    EXPECT_FALSE(table.Locate("ID", {int64_t{99}}));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_FALSE(table.Bof());

    // Through the primary index: the first record in its order.
    EXPECT_TRUE(table.Locate("ID", {int64_t{17}}));
    EXPECT_EQ(table.RecNo(), 3);
    // Two records have ID 17. The one with SchuelerID 2 comes first in the index although it was
    // written after the one with 4.
    EXPECT_EQ(table.FieldByName("SchuelerID").AsInteger(), 2);
    EXPECT_FALSE(table.Bof() || table.Eof());

    // Through the secondary index ixSchueler: the first of its order (SchuelerID, RecordID).
    EXPECT_TRUE(table.Locate("schuelerid", {std::string("9")}));
    // IDs 3 and 8 both have SchuelerID 9, and 3 was written earlier, so it has the lower RecordID.
    // The search also shows that field names ignore case and that the text 9 is converted to the
    // integer field's type.
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 3);

    // By scanning: no index starts with these fields.
    EXPECT_TRUE(table.Locate("Schuljahr;ID", {std::string("2009/2010"), int64_t{8}}));
    // ID 8 is record 2 in the primary order, whichever way the search found it.
    EXPECT_EQ(table.RecNo(), 2);
    // Partial key through ixHalbjahr (Schuljahr, Halbjahr, SchuelerID): SchuelerID 2 comes first.
    EXPECT_TRUE(table.Locate("Schuljahr", {std::string("2009/2")}, {false, true}));
    EXPECT_EQ(table.FieldByName("SchuelerID").AsInteger(), 2);
    EXPECT_TRUE(table.Locate("Bundesland", {std::monostate{}}));  // null searches for null
    // The same text misses and then hits: the first option makes the comparison ignore case, the
    // second one, used above, allows a partial key.
    EXPECT_FALSE(table.Locate("Formulartyp", {std::string("qbz")}));
    EXPECT_TRUE(table.Locate("Formulartyp", {std::string("qbz")}, {true, false}));

    // These field lists are refused before any record could match, so the searched value is the
    // same harmless 1 for each.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {"", "tbImportSchueler: No fields specified for locate"},
        {"Zeugnisdaten",
         "tbImportSchueler: Blob field 'Zeugnisdaten' not allowed in locate or lookup"},
        {"Fehlt", "tbImportSchueler: Das Feld 'Fehlt' wurde nicht gefunden"},
    };
    for (const auto& [fields, message] : errors) {
        try {
            table.Locate(fields, {int64_t{1}});
            ADD_FAILURE() << fields;
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    // A text that is no number cannot be converted for an integer field. That is an error, not a
    // search without a result.
    EXPECT_THROW(table.Locate("ID", {std::string("x")}), DatasetError);
}

TEST(Cursor, LocateInAnEmptyTableFindsNothing) {
    ScratchFolder folder;
    Session session;
    Table table = WriteAndOpen(folder, tw::BuildTable(ReportSpec(), {}), session);
    EXPECT_FALSE(table.Locate("ID", {int64_t{17}}));
    // The failed search leaves both flags set, as they were after opening.
    EXPECT_TRUE(table.Bof() && table.Eof());
}

}  // namespace
}  // namespace qb6::tables::testing
