// Reads arbitrary bytes as a cache of compiled hyphenation patterns. What the reader accepts is
// then used as libhyphen uses it, on a few words: a damaged cache must be refused, never crash
// or hang the hyphenation.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    for (const std::string word : {"zeugnis", "schulbank", "abasch", "a", ""}) {
        std::string hyphens(word.size() + 5, '0');
        char** replacements = nullptr;
        int* positions = nullptr;
        int* cuts = nullptr;
        hnj_hyphen_hyphenate3(patterns, word.c_str(), static_cast<int>(word.size()), hyphens.data(),
                              nullptr, &replacements, &positions, &cuts, 2, 2, patterns->clhmin,
                              patterns->crhmin);
        if (replacements) {
            for (size_t i = 0; i < word.size(); ++i)
                std::free(replacements[i]);
        }
        std::free(replacements);
        std::free(positions);
        std::free(cuts);
    }
    hnj_hyphen_free(patterns);
    return 0;
}
