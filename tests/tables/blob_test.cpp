// BLOB values: chains of blocks, compression, and the errors of broken chains.

#include <gmock/gmock.h>

#include <functional>

#include "table_test_support.h"

namespace qb6::tables::testing {
namespace {

// Of each 512-byte block 494 bytes carry value data, so a value of 494 bytes fills one block and
// one of 495 bytes needs a second.
constexpr uint32_t kBlock = 512;
constexpr size_t kPayload = kBlock - 18;

// An integer key and one BLOB column. An empty password builds a plain table, which the tests use
// to run the same rows with and without encryption.
tw::TableSpec BlobSpec(uint8_t compression, const std::string& password = {}) {
    tw::TableSpec spec;
    spec.fields = {tw::IntegerField("ID"), tw::BlobField("Daten", compression)};
    spec.primary.fields = {{"ID"}};
    spec.blob_block_size = kBlock;
    spec.password = password;
    return spec;
}

// IDs count from 1 in the order given, so the primary index visits the rows in the order of the
// vector and row i can be checked against values[i].
std::vector<tw::Row> BlobRows(const std::vector<std::string>& values) {
    std::vector<tw::Row> rows;
    for (size_t i = 0; i < values.size(); ++i) {
        tw::Row row;
        row.values = {tw::Value::Int(int64_t(i + 1))};
        // An empty string leaves the row one value short, which makes Daten null instead of
        // storing a value of length 0.
        if (!values[i].empty()) row.values.push_back(tw::Value::Blob(values[i]));
        rows.push_back(row);
    }
    return rows;
}

// The period of 251 does not divide the 494-byte payload, so consecutive blocks begin at different
// places in the pattern (bytes 0, 243, 235). A block that is skipped, repeated or swapped
// therefore shows up as a mismatch.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i % 251);  // NUL bytes included
    return s;
}

// The lengths lie around the block limit: exactly full, one byte over, null, 2487 bytes (six
// blocks when uncompressed), and a single NUL that must not be taken for null.
TEST(BlobValue, ChainsOfEveryLengthAreReadWhole) {
    const std::vector<std::string> values = {Pattern(kPayload), Pattern(kPayload + 1), "",
                                             Pattern(5 * kPayload + 17), std::string(1, '\0')};
    for (const std::string password : {"", "pw"}) {
        for (const int compression : {0, 9}) {
            ScratchFolder folder;
            Session session;
            // The password is listed for the plain table as well, where it must do no harm.
            session.AddPassword("pw");
            const tw::WrittenTable written =
                tw::BuildTable(BlobSpec(uint8_t(compression), password), BlobRows(values));
            // Chain lengths follow from the value sizes only without compression; a compressed
            // stream has a length of its own.
            if (compression == 0) {
                EXPECT_EQ(written.BlobChain(0, "Daten").size(), 1u);  // B − 18 bytes
                EXPECT_EQ(written.BlobChain(1, "Daten").size(), 2u);  // B − 17 bytes
            }
            Table table = WriteAndOpen(folder, written, session);
            size_t i = 0;
            for (table.First(); !table.Eof(); table.Next(), ++i) {
                const Field field = table.FieldByName("Daten");
                // Comparing inside EXPECT_TRUE keeps thousands of binary bytes out of a failure
                // message; the streamed row, compression and password identify the case instead.
                EXPECT_TRUE(field.AsString() == values[i])
                    << "row " << i << " compression " << compression << " pw " << password;
                EXPECT_EQ(field.IsNull(), values[i].empty());
            }
            // Without this count a cursor that reached EOF too early would pass, because the loop
            // checks only the rows it visits.
            EXPECT_EQ(i, values.size());
        }
    }
}

TEST(BlobValue, EmptyReferenceNeverTouchesTheBlobFile) {
    ScratchFolder folder;
    Session session;
    tw::WrittenTable written = tw::BuildTable(BlobSpec(6), BlobRows({"", "x"}));
    Table table = WriteAndOpen(folder, written, session);
    // Damage every block after opening: the empty value is still read without an error.
    std::filesystem::resize_file(folder.Path() / "T.blb", 512);
    EXPECT_EQ(table.FieldByName("Daten").AsString(), "");
    // The counter-check: this row does have a reference, so reading it must go to the cut file and
    // fail. That shows the damage is real and that the first read succeeded only by leaving the
    // file alone.
    table.Next();
    try {
        table.FieldByName("Daten").AsString();
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.Code(), 9217u);
    }
}

// One way to damage the chain of the first row, with the error that reading the field must raise.
// The damage is applied to a copy, so no case sees the effects of another.
struct BrokenChain {
    const char* what;
    std::function<void(tw::WrittenTable&)> damage;
    uint32_t code;
    std::string message;
};

TEST(BlobValue, BrokenChainsRaiseTheirErrors) {
    // 1482 bytes fill exactly three blocks, so the chain has the entries 0, 1 and 2 and the cases
    // below can break its first or its second link.
    const std::string value = Pattern(3 * kPayload);
    const std::vector<BrokenChain> cases = {
        {"sequence number differs", [](auto& t) { tw::SetBlobBlockSequence(t, 0, "Daten", 999); },
         8963, "BLOB block buffers corrupt in the table 'T'"},
        {"first block past the end",
         [](auto& t) { tw::SetBlobReference(t, 0, "Daten", int32_t(t.BlobBlockCount() + 1)); },
         8963, "BLOB block buffers corrupt in the table 'T'"},
        {"negative first block", [](auto& t) { tw::SetBlobReference(t, 0, "Daten", -1); }, 9998,
         "Invalid BLOB offset into the table 'T' specified"},
        {"next block one past the last",
         [](auto& t) {
             // Block numbers run from 1 to BlobBlockCount(), and 0 ends a chain, so count + 1 is
             // the smallest number that points outside the file.
             tw::SetBlobNextBlock(t, t.BlobChain(0, "Daten")[0], int32_t(t.BlobBlockCount() + 1));
         },
         8963, "BLOB block buffers corrupt in the table 'T'"},
        {"chain ends early",
         [](auto& t) { tw::SetBlobNextBlock(t, t.BlobChain(0, "Daten")[1], 0); }, 8711,
         "End of BLOB field in the table 'T' reached prematurely"},
        {"stored length longer than the chain",
         [&](auto& t) { tw::SetBlobStoredLength(t, 0, "Daten", int32_t(value.size() + 400)); },
         8711, "End of BLOB field in the table 'T' reached prematurely"},
        {"block used bytes short",
         [](auto& t) {
             // The second block now claims 100 bytes instead of 494. The chain can deliver no more
             // than 494 + 100 + 494 = 1088 of the 1482 bytes that the reference promises.
             const size_t at =
                 t.BlobBlockOffset(t.BlobChain(0, "Daten")[1]) + tw::blobfile::kBlockUsed;
             t.PatchU16(tw::TableFile::Blob, at, 100);
         },
         8711, "End of BLOB field in the table 'T' reached prematurely"},
        {"chain looping on itself",
         [](auto& t) {
             const uint32_t second = t.BlobChain(0, "Daten")[1];
             tw::SetBlobNextBlock(t, second, int32_t(second));
             // The raised length is what exposes the loop. With the old 1482 bytes, the first
             // block and two rounds through the second would supply 3 * 494 bytes and satisfy the
             // reader with wrong data. Two billion still fits a signed 32-bit number.
             tw::SetBlobStoredLength(t, 0, "Daten", 2000000000);
         },
         8963, "BLOB block buffers corrupt in the table 'T'"},
    };
    // Encryption must not change which error a broken chain gives, so each case runs on a plain
    // and on an encrypted table.
    for (const bool encrypted : {false, true}) {
        const tw::WrittenTable good =
            tw::BuildTable(BlobSpec(0, encrypted ? "pw" : ""), BlobRows({value}));
        for (const BrokenChain& c : cases) {
            ScratchFolder folder;
            Session session;
            session.AddPassword("pw");
            tw::WrittenTable broken = good;
            c.damage(broken);
            // Opening stands outside the try block because it must succeed: a broken chain is
            // noticed only when its value is read.
            Table table = WriteAndOpen(folder, broken, session);
            try {
                table.FieldByName("Daten").AsString();
                // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
                // leave the whole test.
                ADD_FAILURE() << c.what;
            } catch (const EngineError& e) {
                EXPECT_EQ(e.Code(), c.code) << c.what;
                EXPECT_EQ(e.Message(), c.message) << c.what;
            }
            // The table stays usable and the cursor on its record.
            EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1) << c.what;
        }
    }
}

TEST(BlobValue, SequenceMismatchReadsTheRecordAgainOnce) {
    // The record changes on disk after opening, as another writer would change it.
    struct Case {
        const char* what;
        // Receives the file offset of the record in the data file, so that a case can patch single
        // bytes of it.
        std::function<void(tw::WrittenTable&, size_t record)> change;
        uint32_t code;  // 0: the retry finds the value
    };
    const std::vector<Case> cases = {
        {"record deleted", [](auto& t, size_t at) { t.PatchU8(tw::TableFile::Data, at, 1); }, 8708},
        {"record replaced",
         [](auto& t, size_t at) { t.PatchU32(tw::TableFile::Data, at + 5, 4711); }, 8708},
        {"reference renewed",
         [](auto& t, size_t at) {
             // The sequence number of the reference lies 5 bytes into the field. Setting it to 77
             // makes it agree with the block again, so the second attempt succeeds.
             t.PatchU32(tw::TableFile::Data, at + t.FieldOffset("Daten") + 5, 77);
         },
         0},
        {"nothing changed", [](auto&, size_t) {}, 8963},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        Session session;
        tw::WrittenTable written = tw::BuildTable(BlobSpec(0), BlobRows({"Wert"}));
        // The block now carries 77 while the reference keeps its old number. Every case therefore
        // starts with a mismatch, and what the record looks like when read again decides the
        // result.
        tw::SetBlobBlockSequence(written, 0, "Daten", 77);
        Table table = WriteAndOpen(folder, written, session);
        // The order matters: the table is opened first and holds the old record, and only then is
        // the changed one written over it. Changed before opening, the record would already be
        // current and nothing would be left for the retry to discover.
        c.change(written, written.RecordOffset(written.PhysicalRecordOfRow(0)));
        written.WriteTo(folder.Path(), "T");
        try {
            EXPECT_EQ(table.FieldByName("Daten").AsString(), "Wert") << c.what;
            // Reached only when the read succeeded, so a case that expects an error fails here
            // with its code.
            EXPECT_EQ(c.code, 0u) << c.what;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
        }
    }
}

TEST(BlobValue, CompressedValuesInflateWithinTheLimit) {
    const std::string big(300000, 'z');
    ScratchFolder folder;
    Session session;
    tw::WrittenTable written = tw::BuildTable(BlobSpec(9), BlobRows({big, "abc"}));
    {
        OpenOptions options;
        // The limit is inclusive: a value of exactly 300000 bytes is read, and the limit one byte
        // lower further down refuses the same value.
        options.max_blob_size = big.size();
        Table table = WriteAndOpen(folder, written, session, "T", options);
        EXPECT_EQ(table.FieldByName("Daten").AsString().size(), big.size());
    }
    OpenOptions small;
    small.max_blob_size = big.size() - 1;
    // Opens the files left by the block above. The limit has no effect on opening; it is the read
    // inside the try block that fails.
    Table table = Table::Open(folder.Str(), "T", session, small);
    try {
        table.FieldByName("Daten").AsString();
        FAIL();
    } catch (const EngineError& e) {
        // An oversized value and a damaged stream give the same engine message; only the reason
        // tells that the limit of 300000 - 1 bytes was the cause.
        EXPECT_STREQ(e.what(), "DBISAM Engine Error # 15002 Error uncompressing data");
        EXPECT_EQ(e.Reason(),
                  "Der Wert ist entpackt größer als 299999 Bytes, die Grenze für einen Wert.");
    }

    // A stored stream that is no zlib stream.
    const size_t at =
        written.BlobBlockOffset(written.BlobChain(1, "Daten")[0]) + tw::blobfile::kBlockPayload;
    // Only the first block of the second row is damaged, so the table still opens and the error
    // belongs to that one value.
    written.PatchU8(tw::TableFile::Blob, at, 0xFF);
    // A separate folder keeps the damaged files away from those that the table above still has
    // open.
    ScratchFolder other;
    Table broken = WriteAndOpen(other, written, session);
    broken.Next();
    try {
        broken.FieldByName("Daten").AsString();
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "DBISAM Engine Error # 15002 Error uncompressing data");
    }
}

}  // namespace
}  // namespace qb6::tables::testing
