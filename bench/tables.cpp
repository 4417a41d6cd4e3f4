// Reading the report documents of an encrypted class file: every BLOB of 30 compressed
// documents of about 100 KB, against the floor of decrypting the same blocks with nettle and
// inflating the same streams with zlib. Also a 10,000-row table opened and visited in key order.

#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tables/table.h"
#include "tablewriter/table_writer.h"

namespace {

namespace tw = qb6::tablewriter;
using qb6::tables::Session;
using qb6::tables::Table;

// Writes tables with the table writer into temporary folders, then times the table reader on them.
// The BLOB fixture also keeps the raw encrypted blocks and compressed streams of the table it
// wrote, so the floor benchmark handles the same data without the reader. Both report uncompressed
// document bytes, which makes their throughputs comparable. Fixtures are function-local statics:
// they are built once, outside the timed loops, and reused when the library calls a benchmark
// again with more iterations.
constexpr int kDocuments = 30;
constexpr char kPassword[] = "Klasse5a";

// RTF-like report text: control words, groups and German words, about `size` bytes.
std::string ReportDocument(size_t size, uint32_t seed) {
    // The `pick % 20` below relies on exactly 20 entries here; change both together.
    static const char* const kWords[] = {"Mathematik",
                                         "Deutsch",
                                         "Englisch",
                                         "gut",
                                         "befriedigend",
                                         "sehr",
                                         "Sch\\'fclerin",
                                         "Leistungen",
                                         "Arbeitsverhalten",
                                         "Sozialverhalten",
                                         "zeigt",
                                         "Interesse",
                                         "und",
                                         "der",
                                         "die",
                                         "im",
                                         "Unterricht",
                                         "beteiligt",
                                         "sich",
                                         "regelm\\'e4\\'dfig"};
    std::string text =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
        "\\paperw11906\\paperh16838\\margl1417\\margr1417\r\n";
    uint32_t state = seed;
    while (text.size() < size) {
        // A linear congruential step, wrapping modulo 2^32, so a seed gives the same text on each
        // run. The low bits of such a generator repeat after short periods, hence the shift that
        // drops eight of them.
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = state >> 8;
        // The first match wins: a pick of 493 = 17 * 29 starts a paragraph, not a bold group.
        if (pick % 17 == 0)
            text += "\\par\r\n\\pard\\plain\\f0\\fs22 ";
        else if (pick % 29 == 0)
            text += "{\\b " + std::string(kWords[pick % 20]) + "}";
        else if (pick % 41 == 0)
            text += "{\\field{\\*\\fldinst MERGEFIELD FTG@note}{\\fldrslt 2}}";
        else
            text += std::string(kWords[pick % 20]) + ' ';
    }
    // Closes the \rtf1 group. The loop stops only after passing or reaching `size`, so the result
    // is always at least one byte longer than asked; callers that need the exact length must take
    // it from the string.
    return text + "}";
}

// The three vectors run in parallel: index i is document i in each, in the order the rows were
// written.
struct BlobFixture {
    std::filesystem::path folder;
    // The floor's input: each document's encrypted blocks and its stored zlib stream.
    std::vector<std::string> encrypted_blocks;
    std::vector<std::string> streams;
    std::vector<size_t> sizes;
    uint32_t block_size = 0;

    BlobFixture() {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/qb6-bench-tables-XXXXXX";
        folder = mkdtemp(pattern);
        tw::TableSpec spec;
        spec.fields = {tw::AutoIncField("ID"), tw::IntegerField("SchuelerID"),
                       tw::BlobField("Zeugnisdaten", 6)};
        spec.primary.fields = {{"ID"}, {"SchuelerID"}};
        spec.password = kPassword;
        std::vector<tw::Row> rows;
        for (int i = 0; i < kDocuments; ++i) {
            tw::Row row;
            const std::string document = ReportDocument(100 * 1024, uint32_t(i + 1));
            sizes.push_back(document.size());
            row.values = {tw::Value::Int(i + 1), tw::Value::Int(i + 100),
                          tw::Value::Blob(document)};
            rows.push_back(row);
        }
        const tw::WrittenTable table = tw::BuildTable(spec, rows);
        table.WriteTo(folder, "QB6_Zeugnisse");
        block_size = table.BlobBlockSize();
        // Two views of the same BLOB file: the stored bytes feed the decryption floor, the plain
        // ones give the block headers and the compressed data. Offsets are the same in both.
        const std::string& stored = table.Bytes(tw::TableFile::Blob);
        const std::string plain = table.Plain(tw::TableFile::Blob);
        for (int i = 0; i < kDocuments; ++i) {
            std::string blocks, stream;
            for (const uint32_t block : table.BlobChain(size_t(i), "Zeugnisdaten")) {
                const size_t at = table.BlobBlockOffset(block);
                // Takes the whole block, header included, so the length of `blocks` stays a
                // multiple of `block_size`, as the floor's loop needs.
                blocks += stored.substr(at, block_size);
                // The number of payload bytes in this block, low byte first: 0x34 0x02 gives 0x34
                // + 0x200 = 564. The casts keep bytes above 0x7F from turning negative where char
                // is signed.
                const size_t used = uint8_t(plain[at + 8]) | (uint8_t(plain[at + 9]) << 8);
                stream += plain.substr(at + tw::kBlobBlockHeaderSize, used);
            }
            encrypted_blocks.push_back(blocks);
            streams.push_back(stream);
        }
    }
    ~BlobFixture() { std::filesystem::remove_all(folder); }
};

BlobFixture& Blobs() {
    static BlobFixture fixture;
    return fixture;
}

void BM_ReadAllBlobs(benchmark::State& state) {
    BlobFixture& f = Blobs();
    Session session;
    // The password must be in the session before the encrypted table is opened with it.
    session.AddPassword(kPassword);
    Table table = Table::Open(f.folder.string(), "QB6_Zeugnisse", session);
    // Grows over all iterations, so the total below is not multiplied by the iteration count.
    size_t bytes = 0;
    for (auto _ : state) {
        for (table.First(); !table.Eof(); table.Next()) {
            const std::string value = table.FieldByName("Zeugnisdaten").AsString();
            bytes += value.size();
            benchmark::DoNotOptimize(value.data());
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_ReadAllBlobs)->Unit(benchmark::kMillisecond);

// The floor: nettle Blowfish-CBC over the same blocks (one chain per block) and zlib inflate of
// the same streams into buffers of the known size.
void BM_FloorDecryptAndInflate(benchmark::State& state) {
    BlobFixture& f = Blobs();
    uint8_t key[MD5_DIGEST_SIZE];
    md5_ctx md5;
    md5_init(&md5);
    // The key is the MD5 digest of the password without its terminating zero, hence the - 1. Key
    // setup happens once, before the timed loop.
    md5_update(&md5, sizeof kPassword - 1, reinterpret_cast<const uint8_t*>(kPassword));
    md5_digest(&md5, sizeof key, key);
    blowfish_ctx cipher;
    blowfish_set_key(&cipher, sizeof key, key);
    std::vector<uint8_t> plain;
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDocuments; ++i) {
            const std::string& blocks = f.encrypted_blocks[size_t(i)];
            plain.resize(blocks.size());
            const auto* src = reinterpret_cast<const uint8_t*>(blocks.data());
            for (size_t at = 0; at < blocks.size(); at += f.block_size) {
                // cbc_decrypt overwrites the IV with the last ciphertext block, so each block
                // needs a fresh one to start its own chain.
                uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
                // CBC takes whole 8-byte cipher blocks only, so the length is rounded down: 4100
                // would give 4096 and leave the last 4 bytes undecrypted.
                cbc_decrypt(&cipher, reinterpret_cast<nettle_cipher_func*>(blowfish_decrypt),
                            BLOWFISH_BLOCK_SIZE, iv, f.block_size / 8 * 8, plain.data() + at,
                            src + at);
            }
            benchmark::DoNotOptimize(plain.data());
            out.resize(f.sizes[size_t(i)]);
            // In: the room in `out`; out: the bytes inflated. The input is the stream saved by the
            // fixture, not the `plain` just decrypted, so the two steps do not depend on each
            // other.
            uLongf length = out.size();
            uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(f.streams[size_t(i)].data()),
                       f.streams[size_t(i)].size());
            bytes += length;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_FloorDecryptAndInflate)->Unit(benchmark::kMillisecond);

struct RowsFixture {
    std::filesystem::path folder;
    static constexpr int kRows = 10000;

    RowsFixture() {
        char pattern[] = "/tmp/qb6-bench-rows-XXXXXX";
        folder = mkdtemp(pattern);
        tw::TableSpec spec;
        spec.fields = {tw::AutoIncField("ID"),          tw::IntegerField("SchuelerID"),
                       tw::StringField("Schuljahr", 9), tw::IntegerField("Halbjahr"),
                       tw::StringField("Klasse", 8),    tw::DateField("Ausstellungsdatum")};
        spec.primary.fields = {{"ID"}, {"SchuelerID"}};
        std::vector<tw::Row> rows;
        for (int i = 0; i < kRows; ++i) {
            tw::Row row;
            // Values follow the order of `spec.fields`. IDs are unique, while pupil numbers repeat
            // after 300 rows, half-years alternate between 1 and 2, and dates repeat after 365
            // rows.
            row.values = {tw::Value::Int(i + 1),        tw::Value::Int(i % 300),
                          tw::Value::Text("2009/2010"), tw::Value::Int(1 + i % 2),
                          tw::Value::Text("5a"),        tw::Value::Date(733408 + i % 365)};
            rows.push_back(row);
        }
        // Rows are generated with rising IDs but stored shuffled, so a visit in key order does not
        // simply follow the order in the file.
        tw::WriteTable(folder, "QB6_Schueler", spec, rows, {tw::PhysicalOrder::Shuffled, 11});
    }
    ~RowsFixture() { std::filesystem::remove_all(folder); }
};

void BM_OpenAndVisit10000Rows(benchmark::State& state) {
    static RowsFixture f;
    Session session;
    for (auto _ : state) {
        // Opened inside the loop, so each iteration pays for opening as well as for the visit.
        Table table = Table::Open(f.folder.string(), "QB6_Schueler", session);
        // Looked up once per opening; the same two field objects then read whichever row the table
        // stands on, which keeps name lookups out of the row loop.
        const qb6::tables::Field id = table.FieldByName("ID");
        const qb6::tables::Field year = table.FieldByName("Schuljahr");
        // Using both fields keeps the reads from being optimized away. A full visit gives
        // 50,005,000 for the IDs 1 to 10000 plus 9 characters per row, 50,095,000 in all.
        int64_t sum = 0;
        for (table.First(); !table.Eof(); table.Next())
            sum += id.AsInteger() + int64_t(year.AsString().size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RowsFixture::kRows);
}
BENCHMARK(BM_OpenAndVisit10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
