// Field values: every native type decoded, the null flag, and the accessors' German text
// forms, conversions and errors.

#include <gmock/gmock.h>

#include <optional>
#include <variant>

#include "base/datetime.h"
#include "table_test_support.h"

namespace qb6::tables::testing {
namespace {

using tw::Value;

// The spec holds one field per value type, and the names are those that Checks() refers to. Nr
// stands first, so a row given a single positional value fills Nr and leaves the other fields
// null.
tw::TableSpec AllTypesSpec() {
    tw::TableSpec spec;
    spec.fields = {
        tw::IntegerField("Nr"),     tw::StringField("Text", 9), tw::FixedCharField("Fest", 4),
        tw::DateField("Datum"),     tw::TimeField("Zeit"),      tw::DateTimeField("Stempel"),
        tw::BooleanField("Ja"),     tw::SmallIntField("Klein"), tw::WordField("Wort"),
        tw::LargeIntField("Gross"), tw::FloatField("Zahl"),     tw::CurrencyField("Betrag"),
        tw::BcdField("Dezimal", 2), tw::BytesField("Bytes", 3), tw::VarBytesField("VarBytes", 6)};
    spec.primary.fields = {{"Nr"}};
    return spec;
}

// What one field of one row must give per accessor: the value, or the error's text.
struct Check {
    // Must match a field name in AllTypesSpec(), since it is used both to write the value and to
    // read it back.
    const char* field;
    Value value;
    // The text "0" is reserved for values whose AsString raises an error, such as day 0 in Datum,
    // so a new check must not use it for a real text.
    std::string as_string;
    std::variant<int32_t, std::string> as_integer;  // the value or the error text
    std::variant<double, std::string> as_date_time;
};

// The list is built once and then handed out by reference. The position of an entry is its
// identity: the test writes it as Nr and uses Nr to find the entry again, so entries may be added
// anywhere.
const std::vector<Check>& Checks() {
    // Expected date-times count days from 30 December 1899, day number 693594: 733408 - 693594 =
    // 39814. A time is a fraction of the 86400000 ms of a day, so 45000000 gives 0.5208333.
    // Floating values become integers by rounding halves to the even neighbour: 2.5 gives 2, -3.5
    // gives -4 and -12.5 gives -12. The large integer 4294967297 is 2^32 + 1, and AsInteger keeps
    // the low 32 bits, which are 1.
    static const std::vector<Check> checks = {
        {"Text", Value::Text("2009/2010"), "2009/2010",
         std::string("'2009/2010' ist kein gültiger Integerwert"),
         std::string("'2009/2010' ist keine gültige Datums- und Uhrzeitangabe")},
        {"Text", Value::Text(" -42"), " -42", -42,
         std::string("' -42' ist keine gültige Datums- und Uhrzeitangabe")},
        {"Text", Value::Text("$1F"), "$1F", 31,
         std::string("'$1F' ist keine gültige Datums- und Uhrzeitangabe")},
        {"Text", Value::Text("1.1.2009"), "1.1.2009",
         std::string("'1.1.2009' ist kein gültiger Integerwert"), 39814.0},
        {"Text", Value::Text("12:30"), "12:30",
         std::string("'12:30' ist kein gültiger Integerwert"), 0.5208333333333334},
        // Written verbatim: present but empty, which writers never store.
        {"Text", Value::VerbatimText(""), "", std::string("'' ist kein gültiger Integerwert"),
         std::string("'' ist keine gültige Datums- und Uhrzeitangabe")},
        {"Fest", Value::Text("ab  "), "ab  ", std::string("'ab  ' ist kein gültiger Integerwert"),
         std::string("'ab  ' ist keine gültige Datums- und Uhrzeitangabe")},
        {"Datum", Value::Date(733408), "01.01.2009",
         std::string("Feld 'Datum' kann nicht als Typ Integer angesprochen werden"), 39814.0},
        {"Datum", Value::Date(1), "01.01.0001",
         std::string("Feld 'Datum' kann nicht als Typ Integer angesprochen werden"), -693593.0},
        {"Datum", Value::Date(0), "0",
         std::string("Feld 'Datum' kann nicht als Typ Integer "
                     "angesprochen werden"),
         std::string("'0.0' ist kein gültiger Zeitstempel")},
        {"Zeit", Value::Time(45000000), "12:30:00",
         std::string("Feld 'Zeit' kann nicht als Typ Integer angesprochen werden"),
         0.5208333333333334},
        {"Stempel", Value::DateTime(63366494400000.0), "01.01.2009 12:00:00",
         std::string("Feld 'Stempel' kann nicht als Typ Integer angesprochen werden"), 39814.5},
        {"Stempel", Value::DateTime(63366451200000.0), "01.01.2009",
         std::string("Feld 'Stempel' kann nicht als Typ Integer angesprochen werden"), 39814.0},
        // 29 December 1899, 12:00: before day 0 the fraction counts backwards.
        {"Stempel", Value::DateTime(693593 * 86400000.0 + 43200000.0), "29.12.1899 12:00:00",
         std::string("Feld 'Stempel' kann nicht als Typ Integer angesprochen werden"), -1.5},
        {"Stempel", Value::DateTime(5000.0), "0",
         std::string("Feld 'Stempel' kann nicht als Typ Integer angesprochen werden"),
         std::string("'0.5000' ist kein gültiger Zeitstempel")},
        {"Ja", Value::Int(2), "Wahr",
         std::string("Feld 'Ja' kann nicht als Typ Integer angesprochen werden"),
         std::string("Feld 'Ja' kann nicht als Typ DateTime angesprochen werden")},
        {"Ja", Value::Bool(false), "Falsch",
         std::string("Feld 'Ja' kann nicht als Typ Integer angesprochen werden"),
         std::string("Feld 'Ja' kann nicht als Typ DateTime angesprochen werden")},
        {"Klein", Value::Int(-32768), "-32768", -32768,
         std::string("Feld 'Klein' kann nicht als Typ DateTime angesprochen werden")},
        {"Wort", Value::Int(65535), "65535", 65535,
         std::string("Feld 'Wort' kann nicht als Typ DateTime angesprochen werden")},
        {"Gross", Value::Int(4294967297LL), "4294967297", 1,
         std::string("Feld 'Gross' kann nicht als Typ DateTime angesprochen werden")},
        {"Zahl", Value::Float(2.5), "2,5", 2,
         std::string("Feld 'Zahl' kann nicht als Typ DateTime angesprochen werden")},
        {"Zahl", Value::Float(-3.5), "-3,5", -4,
         std::string("Feld 'Zahl' kann nicht als Typ DateTime angesprochen werden")},
        {"Zahl", Value::Float(1.0 / 3.0), "0,333333333333333", 0,
         std::string("Feld 'Zahl' kann nicht als Typ DateTime angesprochen werden")},
        {"Zahl", Value::Float(1e20), "1E20", std::string("'1E20' ist kein gültiger Integerwert"),
         std::string("Feld 'Zahl' kann nicht als Typ DateTime angesprochen werden")},
        {"Zahl", Value::Float(0.00001), "1E-5", 0,
         std::string("Feld 'Zahl' kann nicht als Typ DateTime angesprochen werden")},
        {"Betrag", Value::Float(1234.56), "1234,56", 1235,
         std::string("Feld 'Betrag' kann nicht als Typ DateTime angesprochen werden")},
        {"Dezimal", Value::Bcd("-12.5"), "-12,5", -12,
         std::string("Feld 'Dezimal' kann nicht als Typ DateTime angesprochen werden")},
        {"Bytes", Value::Blob(std::string("a\0b", 3)), std::string("a\0b", 3),
         std::string("Feld 'Bytes' kann nicht als Typ Integer angesprochen werden"),
         std::string("Feld 'Bytes' kann nicht als Typ DateTime angesprochen werden")},
    };
    return checks;
}

// Writes one row per check into a single table and then calls all three accessors on the checked
// field of each row. A call may return or throw, and the expected entry decides which of the two
// is right.
TEST(FieldValues, AccessorsGiveTheGermanFormsAndErrors) {
    ScratchFolder folder;
    Session session;
    std::vector<tw::Row> rows;
    for (size_t i = 0; i < Checks().size(); ++i) {
        tw::Row row;
        // Only the key and the checked field are named, so the other fields of the row stay null
        // and cannot influence the result.
        row.named = {{"Nr", Value::Int(int64_t(i))}, {Checks()[i].field, Checks()[i].value}};
        rows.push_back(row);
    }
    Table table = WriteAndOpen(folder, tw::BuildTable(AllTypesSpec(), rows), session);
    for (table.First(); !table.Eof(); table.Next()) {
        // Looking the check up through Nr, not through a loop counter, keeps value and expectation
        // together whatever order the table visits its records in.
        const Check& c = Checks()[size_t(table.FieldByName("Nr").AsInteger())];
        const Field field = table.FieldByName(c.field);
        // The assertions run once per row, so the trace is what tells which check failed.
        SCOPED_TRACE(std::string(c.field) + " = " + c.as_string);
        try {
            EXPECT_EQ(field.AsString(), c.as_string);
        } catch (const DatasetError& e) {
            EXPECT_EQ(c.as_string, "0") << e.what();  // "0" marks a value without a text
        }
        // The variant's type is tested before std::get, which would otherwise throw
        // std::bad_variant_access. Returning a number where an error is expected, or the reverse,
        // therefore ends the test with a clear failure.
        try {
            const int32_t n = field.AsInteger();
            ASSERT_TRUE(std::holds_alternative<int32_t>(c.as_integer));
            EXPECT_EQ(n, std::get<int32_t>(c.as_integer));
        } catch (const DatasetError& e) {
            ASSERT_TRUE(std::holds_alternative<std::string>(c.as_integer)) << e.what();
            EXPECT_EQ(e.what(), std::get<std::string>(c.as_integer));
        }
        try {
            const double d = field.AsDateTime();
            ASSERT_TRUE(std::holds_alternative<double>(c.as_date_time));
            // Times such as 12:30 have no exact binary fraction, so the comparison allows the few
            // units in the last place that EXPECT_DOUBLE_EQ tolerates.
            EXPECT_DOUBLE_EQ(d, std::get<double>(c.as_date_time));
        } catch (const DatasetError& e) {
            ASSERT_TRUE(std::holds_alternative<std::string>(c.as_date_time)) << e.what();
            EXPECT_EQ(e.what(), std::get<std::string>(c.as_date_time));
        }
    }
}

// For a null field the accessors give an empty text, 0 and 0.0 without looking at the type. Datum
// shows the difference: AsInteger raises a type error for a stored date, but returns 0 here.
TEST(FieldValues, NullValuesAreEmptyWhateverTheType) {
    ScratchFolder folder;
    Session session;
    tw::Row row;
    row.values = {Value::Int(1)};
    Table table = WriteAndOpen(folder, tw::BuildTable(AllTypesSpec(), {row}), session);
    for (const FieldDef* def : table.Fields()) {
        // Nr is the one field of the row that has a value.
        if (def->name == "Nr") continue;
        const Field field = table.FieldByName(def->name);
        EXPECT_TRUE(field.IsNull()) << def->name;
        EXPECT_EQ(field.AsString(), "") << def->name;
        EXPECT_EQ(field.AsInteger(), 0) << def->name;
        EXPECT_EQ(field.AsDateTime(), 0.0) << def->name;
    }
}

TEST(FieldValues, DeletedRecordsKeepTheirSlotsButAreNeitherVisitedNorCounted) {
    ScratchFolder folder;
    Session session;
    std::vector<tw::Row> rows;
    for (int i = 1; i <= 3; ++i) {
        tw::Row row;
        row.values = {Value::Int(i)};
        // Row 2 of 3 is deleted, so the file still holds 3 physical records while RecordCount
        // gives 2 and the walk sees 1 and 3.
        row.deleted = i == 2;
        rows.push_back(row);
    }
    Table table = WriteAndOpen(folder, tw::BuildTable(AllTypesSpec(), rows), session);
    EXPECT_EQ(table.Header().PhysicalRecordCount(), 3u);
    EXPECT_EQ(table.RecordCount(), 2);
    std::vector<int> seen;
    for (table.First(); !table.Eof(); table.Next())
        seen.push_back(table.FieldByName("Nr").AsInteger());
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 3));

    for (auto& row : rows)
        row.deleted = true;
    // The second table is also written under the default name "T", so it gets a scratch folder
    // object of its own while the first table is still open.
    ScratchFolder all_deleted;
    Table empty = WriteAndOpen(all_deleted, tw::BuildTable(AllTypesSpec(), rows), session);
    EXPECT_EQ(empty.Header().PhysicalRecordCount(), 3u);
    EXPECT_EQ(empty.RecordCount(), 0);
    // Without a visible record the table is at its beginning and its end at once, and reading a
    // field gives the empty text of a null value instead of an error.
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_EQ(empty.FieldByName("Nr").AsString(), "");
}

TEST(FieldValues, UnknownFieldNameCarriesTheComponentName) {
    ScratchFolder folder;
    Session session;
    OpenOptions options;
    options.component_name = "tbImportZeugnisse";
    // The table name has to be spelled out here because the options follow it in the parameter
    // list.
    Table table = WriteAndOpen(folder, tw::BuildTable(AllTypesSpec(), {}), session, "T", options);
    try {
        table.FieldByName("Fehlt");
        // Reached only if the lookup did not throw; without it a missing error would pass
        // unnoticed.
        FAIL();
    } catch (const DatasetError& e) {
        EXPECT_STREQ(e.what(), "tbImportZeugnisse: Das Feld 'Fehlt' wurde nicht gefunden");
    }
    // The lookup ignores case, and Name() returns the spelling of the definition, not that of the
    // caller.
    EXPECT_EQ(table.FieldByName("zAHL").Name(), "Zahl");
}

}  // namespace
}  // namespace qb6::tables::testing
