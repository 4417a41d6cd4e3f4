// Reads arbitrary bytes as a cache of compiled hyphenation patterns. What the reader accepts is
// then used as libhyphen uses it, on a few words: a damaged cache must be refused, never crash
// or hang the hyphenation.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/hyphen_marks.h"
#include "render/hyphen_patterns_cache.h"

// libhyphen keeps buffers of its compound-word pass without freeing them: the same leak in a
// system library that cmake/lsan-suppressions.txt names for the tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhyphen.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HyphenDict* patterns = qb6::render::DeserializePatterns(bytes, "k");
    if (!patterns) return 0;
    for (const char* word : {"zeugnis", "schulbank", "abasch", "a", ""})
        qb6::render::MarkHyphens(*patterns, word, 2, 2);
    hnj_hyphen_free(patterns);
    return 0;
}
