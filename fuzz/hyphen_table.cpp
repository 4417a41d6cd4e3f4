// Reads arbitrary bytes both as a pattern file and as a hyphenation table. A table built from
// any pattern text must be accepted and mark words; bytes viewed as a table must be refused
// or mark words without reading outside them or hanging.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/hyphen_table.h"

namespace {

void MarkSomeWords(const qb6::render::HyphenTable& table) {
    for (const char* word : {"zeugnis", "schulbank", "abasch", "a", "", "m\xc3\xbcller"})
        table.Mark(word, 2, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string built = qb6::render::BuildHyphenTable(bytes, "k");
    const auto from_patterns = qb6::render::HyphenTable::View(built, "k");
    if (!from_patterns) __builtin_trap();
    MarkSomeWords(*from_patterns);
    if (const auto table = qb6::render::HyphenTable::View(bytes, "k")) MarkSomeWords(*table);
    return 0;
}
