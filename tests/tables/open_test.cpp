// Opening a table: file names, header and field definitions, and every check that refuses a
// broken table with its engine error.

#include <gmock/gmock.h>

#include <fstream>
#include <functional>

#include "table_test_support.h"
#include "tables/table_impl.h"

namespace qb6::tables::testing {
namespace {

using ::testing::ElementsAre;

// Checks the report layout on a table without rows, where the definitions can be read but the
// cursor has no record to stand on.
TEST(TableOpen, ReportTableHasTheDocumentedLayout) {
    ScratchFolder folder;
    Session session;
    const Table table = WriteAndOpen(folder, tw::BuildTable(ReportSpec(), {}), session);

    // Each offset is the previous one plus the bytes of the field before it. The integer ID takes
    // 25 to 29, so GUID starts at 30; the BLOB at 141 takes 11 bytes and ends at the record size
    // of 152.
    const std::vector<std::pair<const char*, int>> offsets = {
        {"ID", 25},          {"GUID", 30},         {"SchuelerID", 70},
        {"M", 75},           {"MDruck", 78},       {"MChecked", 81},
        {"Schuljahr", 84},   {"Halbjahr", 95},     {"Ausstellungsdatum", 100},
        {"Bundesland", 105}, {"Schulform", 111},   {"Stufe", 121},
        {"Klasse", 126},     {"Formulartyp", 136}, {"Zeugnisdaten", 141}};
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ(table.FieldDefByName(name).offset, offset) << name;
    EXPECT_EQ(table.Header().record_size, 152);
    // The lookup ignores the case of the name.
    EXPECT_EQ(table.FieldDefByName("zeugnisDATEN").Type(), FieldType::kBlob);
    EXPECT_EQ(table.FieldDefByName("ID").Type(), FieldType::kAutoInc);
    EXPECT_EQ(table.FieldDefByName("GUID").Type(), FieldType::kGuid);

    // An empty table: exactly header and definitions, no rows.
    EXPECT_EQ(table.Header().PhysicalRecordCount(), 0u);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 0);

    // The primary index comes first and the secondary indexes follow it.
    ASSERT_EQ(table.IndexDefs().size(), 3u);
    EXPECT_TRUE(table.IndexDefs()[0].primary);
    EXPECT_TRUE(table.IndexDefs()[0].unique);
    EXPECT_EQ(table.IndexDefs()[2].name, "ixHalbjahr");
    EXPECT_EQ(table.IndexDefs()[2].fields.size(), 3u);

    // An unknown name raises an EngineError here, while FieldByName raises a DatasetError for a
    // field it does not offer.
    try {
        table.FieldDefByName("Fehlt");
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.Code(), 9985u);
        EXPECT_STREQ(e.what(),
                     "DBISAM Engine Error # 9985 Invalid field number or name 'Fehlt' specified "
                     "for the table 'T'");
    }
}

// Pure name handling without any file: the folder is dropped, a .dat ending is removed whatever
// its case, and the three file names are derived from the rest.
TEST(TableOpen, FileNamesFollowTheTableName) {
    struct Case {
        std::string given, table, data, index, blob;
    };
    // Ten characters over the limit of 60, so the table name and the file names must be cut.
    const std::string seventy(70, 'x');
    // In the case x.dat.dat one ending is removed for the table name, giving x.dat, yet its files
    // are x.dat, x.idx and x.blb: an ending that is still there is replaced, not extended. The dot
    // in a.b is kept because it does not introduce .dat.
    const std::vector<Case> cases = {
        {"QB6_Schueler.dat", "QB6_Schueler", "QB6_Schueler.dat", "QB6_Schueler.idx",
         "QB6_Schueler.blb"},
        {"QB6_Schueler.DAT", "QB6_Schueler", "QB6_Schueler.dat", "QB6_Schueler.idx",
         "QB6_Schueler.blb"},
        {"QB6_Schueler", "QB6_Schueler", "QB6_Schueler.dat", "QB6_Schueler.idx",
         "QB6_Schueler.blb"},
        {"C:\\work\\a.b.Dat", "a.b", "a.b.dat", "a.b.idx", "a.b.blb"},
        {"x.dat.dat", "x.dat", "x.dat", "x.idx", "x.blb"},
        {seventy, seventy.substr(0, 60), seventy.substr(0, 60) + ".dat",
         seventy.substr(0, 60) + ".idx", seventy.substr(0, 60) + ".blb"},
    };
    for (const Case& c : cases) {
        const TableFileNames names = FileNamesOf(c.given);
        EXPECT_EQ(names.table, c.table) << c.given;
        EXPECT_EQ(names.data, c.data) << c.given;
        EXPECT_EQ(names.index, c.index) << c.given;
        EXPECT_EQ(names.blob, c.blob) << c.given;
    }
}

TEST(TableOpen, FindsFilesWhateverTheCaseOfTheirNames) {
    ScratchFolder folder;
    Session session;
    tw::WriteTable(folder.Path(), "QB6_Zeugnisse", ReportSpec(), {ReportRow(1, 7, "Text")}, {},
                   tw::ExtensionCase::Upper);
    // Renames only the data file, so its case now differs from that of the index and BLOB files.
    // Each of the three has to be found on its own.
    std::filesystem::rename(folder.Path() / "QB6_Zeugnisse.DAT",
                            folder.Path() / "qb6_zeugnisse.DAT");
    for (const char* name : {"QB6_Zeugnisse.DAT", "QB6_ZEUGNISSE", "qb6_zeugnisse.dat"}) {
        Table table = Table::Open(folder.Str(), name, session);
        EXPECT_EQ(table.RecordCount(), 1) << name;
        // The index count and the BLOB text show that the two companion files were found. A
        // missing index file would not raise an error but leave the list empty.
        EXPECT_EQ(table.IndexDefs().size(), 3u) << name;
        EXPECT_EQ(table.FieldByName("Zeugnisdaten").AsString(), "Text") << name;
    }
}

// The records lie in the file as 3, 2, 1 while their key order is 1, 2, 3, so the sequence of IDs
// reveals which of the two the cursor follows.
TEST(TableOpen, MissingOrShortIndexFileGivesPhysicalOrderWithoutWriting) {
    // Rows written in the reverse of their key order.
    const tw::WrittenTable written =
        tw::BuildTable(ReportSpec(), {ReportRow(1, 1), ReportRow(2, 2), ReportRow(3, 3)},
                       {tw::PhysicalOrder::Reversed});
    // The two ways to lose the index: no file at all, and one cut to 600 bytes. Neither is an
    // error for opening.
    for (const bool remove : {true, false}) {
        ScratchFolder folder;
        Session session;
        written.WriteTo(folder.Path(), "T");
        if (remove)
            std::filesystem::remove(folder.Path() / "T.idx");
        else
            std::filesystem::resize_file(folder.Path() / "T.idx", 600);
        Table table = Table::Open(folder.Str(), "T", session);
        EXPECT_TRUE(table.IndexDefs().empty());
        std::vector<int> ids;
        for (table.First(); !table.Eof(); table.Next())
            ids.push_back(table.FieldByName("ID").AsInteger());
        EXPECT_THAT(ids, ElementsAre(3, 2, 1));
        // The table must not repair anything: a missing file stays missing, and a short one keeps
        // its 600 bytes.
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "T.idx"), !remove);
        if (!remove) {
            EXPECT_EQ(std::filesystem::file_size(folder.Path() / "T.idx"), 600u);
        }
    }
}

TEST(TableOpen, FieldDefinitionsAreReadAsStored) {
    ScratchFolder folder;
    Session session;
    tw::TableSpec spec;
    // Sixty characters are the longest stored name, so a length byte of 61 is the first value that
    // reaches beyond it.
    const std::string long_name(60, 'N');
    spec.fields = {tw::IntegerField(long_name), tw::StringField("Intern", 5),
                   tw::IntegerField("Zahl")};
    spec.fields[1].hidden = true;
    spec.fields[2].default_value = "-12";
    // The smallest 32-bit integer is still accepted as a limit; the broken cases further down
    // refuse 2147483648, one above the largest.
    spec.fields[2].min_value = "-2147483648";
    spec.primary.fields = {{"Zahl"}};
    tw::WrittenTable written = tw::BuildTable(spec, {});
    // A stored name whose length byte says 61 is cut to its 60 characters.
    written.PatchU8(tw::TableFile::Data, written.FieldDefinitionOffset(1) + 2, 61);
    const Table table = WriteAndOpen(folder, written, session);
    EXPECT_EQ(table.FieldDefByNumber(1).name, long_name);
    // Definition numbers count from 1 and include the hidden field, so Zahl is number 3 here but
    // index 1 in the list of offered fields.
    EXPECT_EQ(table.FieldDefByNumber(3).default_value, "-12");
    ASSERT_EQ(table.Fields().size(), 2u);  // the hidden field is not offered
    EXPECT_EQ(table.Fields()[1]->name, "Zahl");
    EXPECT_THROW(table.FieldByName("Intern"), DatasetError);
}

// Broken variants of a good table, each with the error that opening must raise and, for 8961,
// the reason that names the check.
struct BrokenCase {
    const char* what;
    // Works on a copy of the good table before that copy is written to disk.
    std::function<void(tw::WrittenTable&)> damage;
    uint32_t code;
    // Left empty, it still gets compared: opening must then raise an error without a reason.
    std::string reason = {};
};

// The broken cases rely on these numbers: fields 1 to 4 are ID, Name, Text and Zahl, index 0 is
// the primary index, 1 is ixName, and slot 31 holds the full-text index. Adding or reordering a
// field changes the expected reasons.
tw::TableSpec SmallSpec() {
    tw::TableSpec spec;
    spec.fields = {tw::IntegerField("ID"), tw::StringField("Name", 9), tw::MemoField("Text"),
                   tw::IntegerField("Zahl")};
    spec.primary.fields = {{"ID"}};
    spec.secondary = {{"ixName", {{"Name"}}}};
    spec.full_text_fields = {"Name"};
    return spec;
}

// Three records with a memo of 700 bytes each. Every memo needs two blocks, which gives the six
// BLOB blocks that one of the reasons mentions.
std::vector<tw::Row> SmallRows() {
    std::vector<tw::Row> rows;
    for (int i = 1; i <= 3; ++i) {
        tw::Row row;
        row.values = {tw::Value::Int(i), tw::Value::Text("N" + std::to_string(i)),
                      tw::Value::Blob(std::string(700, char('a' + i)))};
        rows.push_back(row);
    }
    return rows;
}

// Overwrites one number in a field definition, given by its field number and the offset within the
// definition. The flag wide must match the stored size: writing two bytes into a one-byte entry
// would also change its neighbour.
void PatchDef(tw::WrittenTable& t, uint16_t field, size_t offset, uint16_t value, bool wide) {
    const size_t at = t.FieldDefinitionOffset(field) + offset;
    if (wide)
        t.PatchU16(tw::TableFile::Data, at, value);
    else
        t.PatchU8(tw::TableFile::Data, at, static_cast<uint8_t>(value));
}

// Stores a text as a length byte followed by its characters, so 9N becomes 02 39 4E and an empty
// text a single 0. Characters of a longer old text stay behind the new end, where the length byte
// excludes them.
void PatchText(tw::WrittenTable& t, tw::TableFile file, size_t at, const std::string& text) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    t.Patch(file, at, bytes);
}

// The list is built once and shared. Each entry damages one thing in an otherwise good table, so
// the reason shows which check refused it.
const std::vector<BrokenCase>& BrokenCases() {
    using tw::TableFile;
    namespace h = tw::header;
    namespace fd = tw::fielddef;
    namespace ix = tw::indexfile;
    // The numbers in the reasons follow from the small table. Three records of 56 bytes make 168,
    // so one extra byte gives 169; the next physical record after three is 4; the BLOB file has 6
    // blocks and the index file 3 pages, so the first numbers outside are 7 and 4.
    static const std::vector<BrokenCase> cases = {
        {"data file one byte too long", [](auto& t) { t.Bytes(TableFile::Data) += '\0'; }, 8961,
         "Datenteil 169 Bytes, kein Vielfaches der Satzlänge 56"},
        {"data file cut in the header", [](auto& t) { t.Truncate(TableFile::Data, 300); }, 9217},
        {"data file cut in the definitions",
         [](auto& t) { t.Truncate(TableFile::Data, 512 + 768 * 2); }, 9217},
        {"format version 5", [](auto& t) { tw::SetFormatVersion(t, TableFile::Data, 5); }, 12035},
        {"format version 7", [](auto& t) { tw::SetFormatVersion(t, TableFile::Data, 7); }, 12036},
        {"signature", [](auto& t) { tw::BreakSignature(t, TableFile::Data); }, 12036},
        {"field count over 1024",
         [](auto& t) { t.PatchU16(TableFile::Data, h::kFieldCount, 1025); }, 8961,
         "Feldanzahl 1025, höchstens 1024"},
        {"name starting with a digit",
         [](auto& t) {
             // A name has to start with something other than a digit; the rest of the definition
             // is still valid.
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(2) + fd::kName, "9N");
         },
         8961, "Feld 2: ungültiger Name"},
        {"empty name",
         [](auto& t) { PatchText(t, TableFile::Data, t.FieldDefinitionOffset(2) + fd::kName, ""); },
         8961, "Feld 2: ungültiger Name"},
        {"names differing only in case",
         [](auto& t) {
             // Field 1 is named ID, so id on field 4 is a duplicate once case is ignored. The
             // later of the two is reported.
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(4) + fd::kName, "id");
         },
         8961, "Feld 4: Name doppelt"},
        {"field number out of place", [](auto& t) { PatchDef(t, 2, fd::kFieldNo, 7, true); }, 8961,
         "Feld 2: Feldnummer 7, erwartet 2"},
        {"duplicate field number", [](auto& t) { PatchDef(t, 2, fd::kFieldNo, 1, true); }, 8961,
         "Feld 2: Feldnummer 1 doppelt"},
        {"type 0", [](auto& t) { PatchDef(t, 4, fd::kDataType, 0, false); }, 8961,
         "Feld 4: Datentyp 0"},
        {"size of an integer", [](auto& t) { PatchDef(t, 4, fd::kSize, 4, true); }, 8961,
         "Feld 4: Größe 4, höchstens 0"},
        {"string size over 512", [](auto& t) { PatchDef(t, 2, fd::kSize, 513, true); }, 8961,
         "Feld 2: Größe 513, höchstens 512"},
        {"decimals of an integer", [](auto& t) { PatchDef(t, 4, fd::kDecimals, 2, false); }, 8961,
         "Feld 4: 2 Nachkommastellen bei Datentyp 6"},
        {"offset", [](auto& t) { PatchDef(t, 4, fd::kOffset, 60, true); }, 8961,
         "Feld 4: Offset 60, erwartet 50"},
        {"default of an integer not a number",
         [](auto& t) {
             // A decimal fraction is no integer, so the default is refused when the table is
             // opened and not when it is first used.
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(4) + fd::kDefaultValue, "1,5");
         },
         8961, "Feld 4: ungültiger Vorgabewert"},
        {"maximum of an integer out of range",
         [](auto& t) {
             // One more than the largest 32-bit integer: the text is a number but does not fit the
             // field.
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(4) + fd::kMaxValue,
                       "2147483648");
         },
         8961, "Feld 4: ungültiger Höchstwert"},
        {"minimum of an integer not a number",
         [](auto& t) {
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(4) + fd::kMinValue, "x");
         },
         8961, "Feld 4: ungültiger Mindestwert"},
        {"default of a BLOB",
         [](auto& t) {
             // A BLOB takes no default at all, so even a single character is refused.
             PatchText(t, TableFile::Data, t.FieldDefinitionOffset(3) + fd::kDefaultValue, "x");
         },
         8961, "Feld 3: ungültiger Vorgabewert"},
        {"record size", [](auto& t) { t.PatchU16(TableFile::Data, h::kRecordSize, 64); }, 8961,
         "Satzlänge 64, erwartet 56"},
        {"next physical record",
         [](auto& t) { t.PatchU32(TableFile::Data, h::kNextPhysicalRecord, 3); }, 8961,
         "NextPhysicalRecord 3, erwartet 4"},
        {"first free record past the end",
         [](auto& t) { t.PatchU32(TableFile::Data, h::kFirstFreeRecord, 4); }, 8961,
         "FirstFreeRecord 4 nach Satz 3"},
        {"BLOB file missing", [](auto& t) { t.Bytes(TableFile::Blob).clear(); }, 11010},
        {"BLOB file header short", [](auto& t) { t.Truncate(TableFile::Blob, 100); }, 9217},
        {"BLOB format version 5", [](auto& t) { tw::SetFormatVersion(t, TableFile::Blob, 5); },
         12035},
        {"BLOB signature", [](auto& t) { tw::BreakSignature(t, TableFile::Blob); }, 12036},
        {"BLOB free block past the end",
         [](auto& t) {
             // Count + 1 is the first number past the end; the last block itself would still be a
             // valid entry.
             t.PatchU32(TableFile::Blob, tw::blobfile::kFirstFreeBlock, t.BlobBlockCount() + 1);
         },
         8961, "BLOB: erster freier Block 7, höchstens 6"},
        {"index format version 5", [](auto& t) { tw::SetFormatVersion(t, TableFile::Index, 5); },
         12035},
        {"index signature", [](auto& t) { tw::BreakSignature(t, TableFile::Index); }, 12036},
        {"31 secondary indexes",
         [](auto& t) { t.PatchU8(TableFile::Index, ix::kSecondaryCount, 31); }, 8961,
         "31 Zweitindizes, höchstens 30"},
        {"index free page past the end",
         [](auto& t) { t.PatchU32(TableFile::Index, ix::kFirstFreePage, t.IndexPageCount() + 1); },
         8961, "Index: erste freie Seite 4, höchstens 3"},
        {"primary index not unique",
         [](auto& t) { t.PatchU8(TableFile::Index, t.IndexSlotOffset(0) + ix::kSlotUnique, 0); },
         8961, "Index 0: Primärindex nicht eindeutig"},
        {"primary index with a name",
         [](auto& t) { PatchText(t, TableFile::Index, t.IndexSlotOffset(0), "P"); }, 8961,
         "Index 0: Primärindex mit Namen"},
        {"key field count 0",
         [](auto& t) {
             // Slot 1 belongs to ixName, which normally has the one key field Name. An index
             // without a key field could not order anything.
             t.PatchU8(TableFile::Index, t.IndexSlotOffset(1) + ix::kSlotKeyFieldCount, 0);
         },
         8961, "Index 1: 0 Schlüsselfelder"},
        {"key field on the BLOB",
         [](auto& t) {
             // Field 3 is the memo Text. It exists, so this fails for its type, unlike the next
             // case.
             t.PatchU16(TableFile::Index, t.IndexSlotOffset(1) + ix::kSlotFieldNumbers, 3);
         },
         8961, "Index 1: Schlüsselfeld 3 ist ein BLOB"},
        {"key field unknown",
         [](auto& t) {
             // The table has only four fields, so 9 refers to none of them.
             t.PatchU16(TableFile::Index, t.IndexSlotOffset(1) + ix::kSlotFieldNumbers, 9);
         },
         8961, "Index 1: unbekanntes Schlüsselfeld 9"},
        {"key field after the end of the list",
         [](auto& t) {
             // The field numbers take two bytes each, so + 4 addresses the third entry. The first
             // holds Name and the second is the 0 that ends the list, which leaves the 1 behind
             // the end.
             t.PatchU16(TableFile::Index, t.IndexSlotOffset(1) + ix::kSlotFieldNumbers + 4, 1);
         },
         8961, "Index 1: Schlüsselfeld nach dem Listenende"},
        {"secondary index name starting with a digit",
         [](auto& t) { PatchText(t, TableFile::Index, t.IndexSlotOffset(1), "1x"); }, 8961,
         "Index 1: ungültiger Name"},
        {"root page past the end",
         [](auto& t) { t.PatchU32(TableFile::Index, ix::kRootPages + 4, t.IndexPageCount() + 1); },
         8961, "Index 1: Wurzelseite 4, höchstens 3"},
        {"second page past the end",
         [](auto& t) {
             // The page numbers take four bytes for each index, so + 4 selects the entry of index
             // 1.
             t.PatchU32(TableFile::Index, ix::kSecondPages + 4, t.IndexPageCount() + 1);
         },
         8961, "Index 1: Seite 4, höchstens 3"},
        {"key longer than a third of a page",
         [](auto& t) { t.PatchU32(TableFile::Data, h::kIndexPageSize, 40); }, 8961,
         "Index 1: Schlüssellänge 11, höchstens 9"},
        {"full-text slot name",
         [](auto& t) { PatchText(t, TableFile::Index, t.IndexSlotOffset(31), "Sys Txt"); }, 8961,
         "Volltextindex: falscher Name"},
        {"full-text slot on an integer",
         [](auto& t) {
             // Field 1 is the integer ID, and a full-text index accepts only text and memo fields.
             t.PatchU16(TableFile::Index, t.IndexSlotOffset(31) + ix::kSlotFieldNumbers, 1);
         },
         8961, "Volltextindex: Feld 1 ist weder Text noch Memo"},
    };
    return cases;
}

TEST(TableOpen, BrokenFilesRaiseTheirEngineErrors) {
    const tw::WrittenTable good = tw::BuildTable(SmallSpec(), SmallRows());
    {
        ScratchFolder folder;
        Session session;
        // The undamaged table has to open first. Otherwise an error below could come from the
        // table itself and not from the damage, so the test stops here.
        ASSERT_EQ(OpenErrorCode(folder, good, session), 0u);
    }
    for (const BrokenCase& c : BrokenCases()) {
        ScratchFolder folder;
        Session session;
        tw::WrittenTable broken = good;
        c.damage(broken);
        // An emptied BLOB image stands for a missing file. The file is removed after writing,
        // because a file that exists but is too short is a different case with error 9217 instead
        // of 11010.
        const bool no_blob_file = broken.Bytes(tw::TableFile::Blob).empty();
        broken.WriteTo(folder.Path(), "T");
        if (no_blob_file) std::filesystem::remove(folder.Path() / "T.blb");
        // Remains 0 if the damaged table opens, which then fails against the expected code.
        uint32_t code = 0;
        std::string reason;
        try {
            Table::Open(folder.Str(), "T", session);
        } catch (const EngineError& e) {
            code = e.Code();
            reason = e.Reason();
        }
        EXPECT_EQ(code, c.code) << c.what;
        // Compared for every case, since several checks share the code 8961 and only the reason
        // tells them apart.
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

TEST(TableOpen, MissingDataFileAndTheMessageText) {
    ScratchFolder folder;
    Session session;
    try {
        Table::Open(folder.Str(), "QB6_Schueler.dat", session);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.Code(), 11010u);
        // The message names the table without the .dat that was passed in.
        EXPECT_STREQ(e.what(),
                     "DBISAM Engine Error # 11010 Table or backup file 'QB6_Schueler' does not "
                     "exist");
    }
    // A folder in the data file's place is refused as inaccessible.
    std::filesystem::create_directory(folder.Path() / "D.dat");
    try {
        Table::Open(folder.Str(), "D", session);
        FAIL();
    } catch (const EngineError& e) {
        // The entry D.dat exists but is no file that can be opened, hence 11013 and not the 11010
        // of a missing table.
        EXPECT_EQ(e.Code(), 11013u);
    }
}

TEST(TableOpen, TableWithoutBlobFieldsNeedsNoBlobFile) {
    ScratchFolder folder;
    Session session;
    tw::TableSpec spec;
    spec.fields = {tw::IntegerField("ID")};
    spec.primary.fields = {{"ID"}};
    tw::Row row;
    row.values = {tw::Value::Int(4)};
    const Table table = WriteAndOpen(folder, tw::BuildTable(spec, {row}), session);
    // The writer created no BLOB file, and opening must neither miss it nor create one.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "T.blb"));
    EXPECT_EQ(table.FieldByName("id").AsInteger(), 4);
}

}  // namespace
}  // namespace qb6::tables::testing
