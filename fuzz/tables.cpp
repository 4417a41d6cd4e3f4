// Opens a table from three in-memory files and reads every row, field and BLOB value.
// Input: u32 length + data file, u32 length + index file, then the BLOB file to the end.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/little_endian.h"
#include "tables/table.h"

namespace {

// Takes a length-prefixed part from the front of the input; short input gives what is there.
std::vector<uint8_t> TakePart(const uint8_t*& data, size_t& size) {
    if (size < 4) {
        data += size;
        size = 0;
        return {};
    }
    size_t length = qb6::DecodeFixed32(data);
    data += 4;
    size -= 4;
    if (length > size) length = size;
    std::vector<uint8_t> part(data, data + length);
    data += length;
    size -= length;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb6::tables;
    MemoryStorage storage;
    storage.Add("F.dat", TakePart(data, size));
    storage.Add("F.idx", TakePart(data, size));
    storage.Add("F.blb", std::vector<uint8_t>(data, data + size));

    Session session;
    session.AddPassword("pw");
    OpenOptions options;
    options.max_blob_size = 1 << 20;
    try {
        Table table = Table::Open(storage, "F", session, options);
        for (table.First(); !table.Eof(); table.Next()) {
            for (const FieldDef* def : table.Fields()) {
                const Field field = table.FieldByName(def->name);
                for (int accessor = 0; accessor < 3; ++accessor) {
                    try {
                        if (accessor == 0) field.AsString();
                        if (accessor == 1) field.AsInteger();
                        if (accessor == 2) field.AsDateTime();
                    } catch (const std::exception&) {
                    }
                }
            }
        }
        table.Prior();
        if (!table.Fields().empty()) {
            try {
                table.Locate(table.Fields()[0]->name, {int64_t{1}});
            } catch (const std::exception&) {
            }
        }
    } catch (const EngineError&) {
    }
    return 0;
}
