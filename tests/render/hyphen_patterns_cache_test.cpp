// The compiled hyphenation patterns kept in a cache file: read back state for state, refused
// when damaged, and used by the loader until the pattern file changes.

#include "render/hyphen_patterns_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/hyphen_marks.h"
#include "scratch.h"

namespace qb6::render {
namespace {

using qb6::testing::ScopedEnvironment;
using qb6::testing::Scratch;

struct DictionaryFree {
    void operator()(HyphenDict* dictionary) const { hnj_hyphen_free(dictionary); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryFree>;

// Two levels as libhyphen builds them: compound patterns, then syllable patterns.
constexpr char kPatterns[] =
    "ISO8859-1\n"
    "COMPOUNDLEFTHYPHENMIN 2\n"
    "COMPOUNDRIGHTHYPHENMIN 2\n"
    "schul1\n"
    "zeug1nis\n"
    "zypriotin\n"  // no digits: an empty digit string
    "NOHYPHEN -,'\n"
    "NEXTLEVEL\n"
    ".ab3a4s\n"
    "1ba\n"
    "n1n\n"
    "2ch\n"
    "u1a\n"
    "1sch\n";

// Both dictionaries alike in every field libhyphen reads.
void ExpectSameDictionary(const HyphenDict* a, const HyphenDict* b) {
    for (int level = 0; a || b; ++level, a = a->nextlevel, b = b->nextlevel) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->lhmin, b->lhmin);
        EXPECT_EQ(a->rhmin, b->rhmin);
        EXPECT_EQ(a->clhmin, b->clhmin);
        EXPECT_EQ(a->crhmin, b->crhmin);
        EXPECT_EQ(a->utf8, b->utf8);
        EXPECT_STREQ(a->cset, b->cset);
        EXPECT_EQ(a->nohyphenl, b->nohyphenl);
        ASSERT_EQ(a->nohyphen == nullptr, b->nohyphen == nullptr);
        for (int i = 0, at = 0; a->nohyphen && i <= a->nohyphenl; ++i) {
            EXPECT_STREQ(a->nohyphen + at, b->nohyphen + at);
            at += static_cast<int>(std::strlen(a->nohyphen + at)) + 1;
        }
        ASSERT_EQ(a->num_states, b->num_states);
        for (int s = 0; s < a->num_states; ++s) {
            const HyphenState& x = a->states[s];
            const HyphenState& y = b->states[s];
            ASSERT_EQ(x.match == nullptr, y.match == nullptr) << s;
            if (x.match) {
                ASSERT_STREQ(x.match, y.match) << s;
            }
            ASSERT_EQ(x.fallback_state, y.fallback_state) << s;
            ASSERT_EQ(x.num_trans, y.num_trans) << s;
            for (int t = 0; t < x.num_trans; ++t) {
                ASSERT_EQ(x.trans[t].ch, y.trans[t].ch) << s;
                ASSERT_EQ(x.trans[t].new_state, y.trans[t].new_state) << s;
            }
        }
    }
}

class HyphenPatternsCache : public ::testing::Test {
  protected:
    void SetUp() override { scratch_.Write("muster.dic", kPatterns); }
    Dictionary Compiled() {
        return Dictionary(hnj_hyphen_load(scratch_.Path("muster.dic").c_str()));
    }

    Scratch scratch_;
};

TEST_F(HyphenPatternsCache, ReadsBackEveryStateAndHyphenatesAlike) {
    const Dictionary compiled = Compiled();
    ASSERT_TRUE(compiled);
    bool empty_digits = false;
    for (int s = 0; s < compiled->num_states; ++s)
        empty_digits |= compiled->states[s].match && compiled->states[s].match[0] == '\0';
    ASSERT_TRUE(empty_digits) << "the patterns should give a state with an empty digit string";
    const Dictionary read(
        DeserializePatterns(SerializePatterns(*compiled, "schluessel"), "schluessel"));
    ASSERT_TRUE(read);
    ExpectSameDictionary(compiled.get(), read.get());
    for (const char* word : {"schulbau", "zeugnisse", "abasch", "nennung", "schularbeit"})
        EXPECT_EQ(MarkHyphens(*read, word, 2, 2).marks, MarkHyphens(*compiled, word, 2, 2).marks)
            << word;
}

TEST_F(HyphenPatternsCache, RefusesDamagedOrForeignCaches) {
    const Dictionary compiled = Compiled();
    ASSERT_TRUE(compiled);
    const std::string bytes = SerializePatterns(*compiled, "schluessel");
    EXPECT_FALSE(DeserializePatterns(bytes, "anderer schluessel"));
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DeserializePatterns(std::string_view(bytes).substr(0, size), "schluessel"))
            << size;
    EXPECT_FALSE(DeserializePatterns(bytes + '\0', "schluessel"));

    // Each damage written into a freshly compiled dictionary's syllable level, which is then
    // serialized as it stands and read back.
    const struct {
        const char* what;
        std::function<void(HyphenDict&)> damage;
    } cases[] = {
        {"transition out of range",
         [](HyphenDict& d) { d.states[0].trans[0].new_state = d.num_states; }},
        {"transition back to the root", [](HyphenDict& d) { d.states[0].trans[0].new_state = 0; }},
        {"two transitions into one state",
         [](HyphenDict& d) { d.states[0].trans[1].new_state = d.states[0].trans[0].new_state; }},
        {"fallback out of range",
         [](HyphenDict& d) { d.states[d.num_states - 1].fallback_state = d.num_states; }},
        {"fallback to itself",
         [](HyphenDict& d) { d.states[d.num_states - 1].fallback_state = d.num_states - 1; }},
        {"digits longer than the state's letters",
         [](HyphenDict& d) {
             std::free(d.states[d.states[0].trans[0].new_state].match);
             d.states[d.states[0].trans[0].new_state].match = strdup("0000000");
         }},
        {"a letter among the digits",
         [](HyphenDict& d) {
             std::free(d.states[0].match);
             d.states[0].match = strdup("x");
         }},
        {"negative hyphen minimum", [](HyphenDict& d) { d.clhmin = -3; }},
        {"not a UTF-8 flag", [](HyphenDict& d) { d.utf8 = 7; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Dictionary damaged = Compiled();
        ASSERT_GE(damaged->nextlevel->states[0].num_trans, 2);
        c.damage(*damaged->nextlevel);
        EXPECT_FALSE(DeserializePatterns(SerializePatterns(*damaged, "k"), "k"));
    }

    // An empty string among the strings that forbid a break would match everywhere.
    const Dictionary damaged = Compiled();
    ASSERT_TRUE(damaged->nohyphen);
    std::free(damaged->nohyphen);
    damaged->nohyphen = static_cast<char*>(std::malloc(3));
    std::memcpy(damaged->nohyphen, "\0-", 3);
    damaged->nohyphenl = 1;
    EXPECT_FALSE(DeserializePatterns(SerializePatterns(*damaged, "k"), "k"));

    // One level whose count of such strings is the largest 32-bit number: the count plus one
    // must not overflow.
    const std::string_view largest_count(
        "QB6HYPH1\x01\0\0\0k\x02\0\0\0\0\0\x03\x03\0\0\0\0\x09\0\0\0ISO\0"
        "\x03\0\0\0\0\xff\xff\xff\x7f\x02\0\0\0\x01\0\0",
        49);
    EXPECT_FALSE(DeserializePatterns(largest_count, "k"));
}

// The loader compiles the patterns once, then reads the cache until the pattern file changes.
TEST_F(HyphenPatternsCache, LoaderUsesTheCacheUntilThePatternsChange) {
    const ScopedEnvironment cache_home("XDG_CACHE_HOME", scratch_.Path("cache"));
    const std::string path = scratch_.Path("muster.dic");
    const Dictionary first(LoadPatternsCached(path));
    ASSERT_TRUE(first);
    ASSERT_EQ(scratch_.List("cache/qb6"), std::vector<std::string>{"muster.dic.cache"});

    // A cache of other patterns under the same key is what the loader then returns.
    scratch_.Write("andere.dic", "ISO8859-1\n1ba\n");
    const Dictionary other(hnj_hyphen_load(scratch_.Path("andere.dic").c_str()));
    scratch_.Write("cache/qb6/muster.dic.cache", SerializePatterns(*other, PatternSourceKey(path)));
    const Dictionary cached(LoadPatternsCached(path));
    ASSERT_TRUE(cached);
    ExpectSameDictionary(cached.get(), other.get());

    // A new modification time: compiled again, and the cache written again.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const Dictionary recompiled(LoadPatternsCached(path));
    ExpectSameDictionary(recompiled.get(), first.get());
    const Dictionary again(
        DeserializePatterns(scratch_.Read("cache/qb6/muster.dic.cache"), PatternSourceKey(path)));
    ExpectSameDictionary(again.get(), first.get());
}

// A cache folder that is a link or that others may write is never used; a link planted in the
// user's own folder is replaced, not written through.
TEST(HyphenPatternsCacheFolder, OnlyTheUsersOwnFolderIsWritten) {
    struct Case {
        const char* label;
        std::function<void(Scratch&)> plant;
        std::vector<std::string> in_cache;  // what cache/qb6 lists afterwards
    };
    const Case cases[] = {
        {"folder is a link",
         [](Scratch& s) {
             s.Write("cache/.keep", "");
             ASSERT_EQ(::symlink(s.Path("fremd").c_str(), s.Path("cache/qb6").c_str()), 0);
         },
         {".keep", "ziel"}},  // the linked folder, unchanged
        {"folder others may write",
         [](Scratch& s) {
             s.Write("cache/qb6/.keep", "");
             ASSERT_EQ(::chmod(s.Path("cache/qb6").c_str(), 0777), 0);
         },
         {".keep"}},
        {"cache file is a link",
         [](Scratch& s) {
             s.Write("cache/qb6/.keep", "");
             ASSERT_EQ(::chmod(s.Path("cache/qb6").c_str(), 0700), 0);
             ASSERT_EQ(::symlink(s.Path("fremd/ziel").c_str(),
                                 s.Path("cache/qb6/muster.dic.cache").c_str()),
                       0);
         },
         {".keep", "muster.dic.cache"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        scratch.Write("muster.dic", kPatterns);
        scratch.Write("fremd/.keep", "");
        scratch.Write("fremd/ziel", "bleibt");
        c.plant(scratch);
        const ScopedEnvironment cache_home("XDG_CACHE_HOME", scratch.Path("cache"));
        const Dictionary loaded(LoadPatternsCached(scratch.Path("muster.dic")));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(scratch.List("fremd"), (std::vector<std::string>{".keep", "ziel"}));
        EXPECT_EQ(scratch.Read("fremd/ziel"), "bleibt");
        EXPECT_EQ(scratch.List("cache/qb6"), c.in_cache);
        EXPECT_FALSE(std::filesystem::is_symlink(scratch.Path("cache/qb6/muster.dic.cache")));
    }
}

}  // namespace
}  // namespace qb6::render
