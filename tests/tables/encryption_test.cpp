// Encrypted tables: the buffer cipher, the password check and the session password list.

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

#include "table_test_support.h"
#include "tables/cipher.h"

namespace qb6::tables::testing {
namespace {

TEST(Cipher, DecryptsWhatTheWriterEncryptsLeavingTheTailUntouched) {
    const PasswordEntry entry("geheim");
    // The lengths cover no whole block (0, 5, 7), whole blocks only (8, 16, 512) and a block with
    // a tail (13 = 8 + 5).
    for (const size_t n : {0, 5, 7, 8, 13, 16, 512}) {
        std::vector<uint8_t> plain(n);
        for (size_t i = 0; i < n; ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 1);
        std::vector<uint8_t> buffer = plain;
        tw::EncryptBuffer("geheim", buffer);
        // Only whole 8-byte blocks change; the n mod 8 tail stays as stored.
        EXPECT_TRUE(std::equal(buffer.begin() + long(n / 8 * 8), buffer.end(),
                               plain.begin() + long(n / 8 * 8)));
        // Below 8 bytes nothing is encrypted and the buffer equals the plain text, so a difference
        // can be demanded only from one whole block on.
        if (n >= 8) {
            EXPECT_NE(buffer, plain) << n;
        }
        // The copy is taken while the buffer is still encrypted, so the same entry can decrypt
        // identical input a second time.
        std::vector<uint8_t> twice = buffer;
        entry.DecryptBuffer(buffer.data(), n);
        EXPECT_EQ(buffer, plain) << n;
        // Every buffer starts its chain afresh: the same input decrypts the same again.
        entry.DecryptBuffer(twice.data(), n);
        EXPECT_EQ(twice, plain) << n;
    }
    // The 16-byte check value decides whether a password belongs to a table. It distinguishes
    // upper and lower case, so Geheim does not fit a table written with geheim.
    const std::array<uint8_t, 16> check = tw::PasswordCheck("geheim");
    EXPECT_TRUE(entry.Fits(check.data()));
    EXPECT_FALSE(PasswordEntry("Geheim").Fits(check.data()));
}

// The report layout with a password and with compression on its last field, the BLOB Zeugnisdaten,
// so that reading a document involves both decryption and decompression.
tw::TableSpec SecretSpec(const std::string& password) {
    tw::TableSpec spec = ReportSpec();
    spec.password = password;
    spec.fields.back().compression = 6;
    return spec;
}

TEST(EncryptedTable, ReadsRecordsBlobsAndIndexWithTheRightPassword) {
    ScratchFolder folder;
    Session session;
    session.AddPassword("K7p");
    const std::string document(3000, 'R');
    const tw::WrittenTable written = tw::BuildTable(
        SecretSpec("K7p"), {ReportRow(5, 1, document), ReportRow(2, 9, "kurz"), ReportRow(2, 3)},
        {tw::PhysicalOrder::Shuffled});
    Table table = WriteAndOpen(folder, written, session);
    EXPECT_TRUE(table.Header().encrypted);
    // A table whose index file is missing or short opens without index definitions, so three of
    // them show that the encrypted index was read as well.
    ASSERT_EQ(table.IndexDefs().size(), 3u);
    std::vector<std::string> seen;
    for (table.First(); !table.Eof(); table.Next())
        seen.push_back(table.FieldByName("ID").AsString() + "/" +
                       table.FieldByName("SchuelerID").AsString() + "/" +
                       table.FieldByName("Zeugnisdaten").AsString().substr(0, 4) + "/" +
                       table.FieldByName("Schuljahr").AsString());
    // The record without a document contributes an empty text, hence the two slashes in a row. The
    // order comes from the index, since the records are stored shuffled.
    EXPECT_THAT(
        seen, ::testing::ElementsAre("2/3//2009/2010", "2/9/kurz/2009/2010", "5/1/RRRR/2009/2010"));
    // At EOF the cursor still stands on the last record.
    EXPECT_TRUE(table.FieldByName("Zeugnisdaten").AsString() == document);
}

TEST(EncryptedTable, SessionListInItsStates) {
    const tw::WrittenTable secret = tw::BuildTable(SecretSpec("richtig"), {ReportRow(1, 1)});
    const tw::WrittenTable plain = tw::BuildTable(ReportSpec(), {ReportRow(1, 1)});
    // One state of the session list before opening, with the answers to the password requests and
    // the expected outcome. The table pointers refer to the two tables built above, which live
    // until the test ends.
    struct Case {
        const char* what;
        const tw::WrittenTable* table;
        std::vector<std::string> list;     // the session list before opening
        std::vector<std::string> answers;  // what each request adds; past the end it gives up
        uint32_t code;
        int requests;
    };
    // The listed passwords are tried first, and only if none fits is the callback asked, again
    // after each answer that does not help. Three answers, of which only the last fits, thus mean
    // three requests; one wrong answer followed by giving up means two. A plain table never asks.
    const std::vector<Case> cases = {
        {"plain table, empty list", &plain, {}, {}, 0, 0},
        {"plain table, wrong password listed", &plain, {"falsch"}, {}, 0, 0},
        {"wrong then right", &secret, {"falsch", "richtig"}, {}, 0, 0},
        {"asked once", &secret, {}, {"richtig"}, 0, 1},
        {"asked until it fits", &secret, {"x"}, {"falsch", "", "richtig"}, 0, 3},
        {"gives up", &secret, {"falsch"}, {"auch falsch"}, 10498, 2},
        {"no request and no password", &secret, {}, {}, 10498, 1},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        Session session;
        for (const auto& p : c.list)
            session.AddPassword(p);
        int requests = 0;
        session.SetPasswordRequest([&](Session& s, const std::string& table) {
            EXPECT_EQ(table, "T");
            // The comma expression counts the refused request too, so giving up at once still
            // shows as one request. Returning false ends the asking and leads to error 10498.
            if (size_t(requests) >= c.answers.size()) return ++requests, false;
            s.AddPassword(c.answers[size_t(requests++)]);
            // True means that the list may have changed and the table should try it again.
            return true;
        });
        // Stays 0 when the table opens, which is what the successful cases expect.
        uint32_t code = 0;
        try {
            WriteAndOpen(folder, *c.table, session);
        } catch (const EngineError& e) {
            code = e.Code();
            if (code == 10498) {
                EXPECT_STREQ(e.what(),
                             "DBISAM Engine Error # 10498 Insufficient rights to the table 'T', "
                             "a password is required");
            }
        }
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(requests, c.requests) << c.what;
    }
}

TEST(EncryptedTable, SecondTableWithTheSamePasswordAsksNoMore) {
    ScratchFolder folder;
    Session session;
    int requests = 0;
    // Sees only whether it is called: the first table needs it, the second must find its password
    // in the session.
    session.SetPasswordRequest([&](Session& s, const std::string&) {
        ++requests;
        s.AddPassword("");  // an empty password is never listed
        s.AddPassword("richtig");
        s.AddPassword("richtig");
        return true;
    });
    tw::BuildTable(SecretSpec("richtig"), {ReportRow(1, 1)}).WriteTo(folder.Path(), "A");
    tw::BuildTable(SecretSpec("richtig"), {ReportRow(2, 2)}).WriteTo(folder.Path(), "B");
    Table a = Table::Open(folder.Str(), "A", session);
    Table b = Table::Open(folder.Str(), "B", session);
    EXPECT_EQ(requests, 1);
    // The empty password was not listed and the repeated one was listed once.
    EXPECT_EQ(session.PasswordCount(), 1u);
    EXPECT_EQ(b.FieldByName("ID").AsInteger(), 2);
    // The opened table keeps its password when the list forgets it.
    session.RemoveAllPasswords();
    EXPECT_EQ(a.FieldByName("Schuljahr").AsString(), "2009/2010");
}

}  // namespace
}  // namespace qb6::tables::testing
