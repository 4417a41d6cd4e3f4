// The hyphenation table: words marked as the pattern files mean them (compound parts, their
// joint minimum, NOHYPHEN, the automaton's matches), damaged tables refused or harmless, and
// the table file built once, mapped afterwards and rebuilt when the patterns change.

#include "render/hyphen_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/hyphen_table_file.h"
#include "scratch.h"

namespace qb6::render {
namespace {

using qb6::testing::ScopedEnvironment;
using qb6::testing::Scratch;

// A compound level (parts of at least two letters before a joint, three after it; no break
// next to "sch" or "ck") and a syllable level.
constexpr char kCompoundPatterns[] =
    "ISO8859-1\n"
    "COMPOUNDLEFTHYPHENMIN 2\n"
    "COMPOUNDRIGHTHYPHENMIN 3\n"
    "schul1\n"
    "zeug1nis\n"
    "zeug1nis1heft\n"
    "NOHYPHEN sch,ck\n"
    "NEXTLEVEL\n"
    "1ba\nn1n\n2ch\nu1a\n1sch\na1b\ne1f\n1he\nu1l\n1ck\n";

// One level; "a1b" also lies inside the pattern word "xabcd", where the automaton is in the
// longer pattern's state and does not see it (the dictionaries carry such matches merged).
constexpr char kNestedPatterns[] =
    "ISO8859-1\n"
    "LEFTHYPHENMIN 3\n"
    "a1b\n"
    "xabcd\n";

// "zeug|nis" → "0001000": a mark after each letter, odd where the word breaks.
std::string ExpectedMarks(const std::string& hyphenated) {
    std::string marks;
    for (const char c : hyphenated) {
        if (c == '|')
            marks.back() = '1';
        else
            marks.push_back('0');
    }
    return marks;
}

std::string OddMarks(const HyphenMarks& marks) {
    std::string odd;
    for (const char m : marks.marks)
        odd.push_back(m & 1 ? '1' : '0');
    return odd;
}

// Expected marks as the system's hyphenation library gives them for the same pattern files.
TEST(HyphenTable, MarksWordsAsThePatternFilesMeanThem) {
    const struct {
        const char* patterns;
        const char* hyphenated;
    } cases[] = {
        // Joints of the compound level, each part then broken by the syllable level; "u1l" in
        // "schul" falls within the three letters kept before the joint.
        {kCompoundPatterns, "schul|bank"},
        {kCompoundPatterns, "schul|he|ft"},
        {kCompoundPatterns, "zeug|nis|he|ft"},
        {kCompoundPatterns, "zeug|nisse"},
        // Not a compound: the syllable level alone, word minimum only.
        {kCompoundPatterns, "nen|nung"},
        {kCompoundPatterns, "bau|bau"},
        // NOHYPHEN: "1ck" and "1sch" stand next to a forbidden string.
        {kCompoundPatterns, "zucker|bau"},
        {kCompoundPatterns, "abasch"},
        {kNestedPatterns, "zza|bzz"},
        {kNestedPatterns, "zxabzz"},
        // LEFTHYPHENMIN 3.
        {kNestedPatterns, "zabzzz"},
    };
    for (const auto& c : cases) {
        const std::string table_bytes = BuildHyphenTable(c.patterns, "k");
        const auto table = HyphenTable::View(table_bytes, "k");
        ASSERT_TRUE(table);
        std::string word = c.hyphenated;
        std::erase(word, '|');
        EXPECT_EQ(OddMarks(table->Mark(word, 2, 2)), ExpectedMarks(c.hyphenated)) << c.hyphenated;
    }
}

TEST(HyphenTable, ReplacementPatternsGiveNoPlainBreak) {
    const std::string bytes = BuildHyphenTable("ISO8859-1\nf1f/ff=f,1,2\n1ta\n", "k");
    const auto table = HyphenTable::View(bytes, "k");
    ASSERT_TRUE(table);
    const HyphenMarks marks = table->Mark("schiffahrt", 2, 2);
    ASSERT_EQ(OddMarks(marks), "0000100000");
    EXPECT_TRUE(marks.replaced[4]);
    EXPECT_FALSE(table->Mark("tata", 2, 2).replaced[1]);
}

TEST(HyphenTable, RefusesDamagedOrForeignTables) {
    const std::string bytes = BuildHyphenTable(kCompoundPatterns, "schluessel");
    ASSERT_TRUE(HyphenTable::View(bytes, "schluessel"));
    EXPECT_FALSE(HyphenTable::View(bytes, "anderer schluessel"));
    EXPECT_FALSE(HyphenTable::View(bytes + '\0', "schluessel"));
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(HyphenTable::View(std::string_view(bytes).substr(0, size), "schluessel"))
            << size;
}

// Whatever a damaged byte makes of the table, marking reads nothing outside it and ends.
TEST(HyphenTable, DamagedBytesAreHarmless) {
    const std::string bytes = BuildHyphenTable(kCompoundPatterns, "k");
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (const char value : {'\xff', '\x00', '\x01'}) {
            std::string damaged = bytes;
            damaged[at] = value;
            if (const auto table = HyphenTable::View(damaged, "k")) {
                for (const char* word : {"schulbank", "zeugnisheft", "abasch"})
                    EXPECT_EQ(table->Mark(word, 2, 2).marks.size(), std::strlen(word));
            }
        }
    }
}

class HyphenTableFileTest : public ::testing::Test {
  protected:
    void SetUp() override { scratch_.Write("muster.dic", kCompoundPatterns); }

    std::string PatternPath() const { return scratch_.Path("muster.dic"); }
    std::string TablePath() const { return scratch_.Path("cache/qb6/muster.dic.table"); }
    static std::string Marks(const HyphenTableFile& file, const char* word) {
        return OddMarks(file.Table().Mark(word, 2, 2));
    }
    static ino_t Inode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    Scratch scratch_;
};

TEST_F(HyphenTableFileTest, BuiltOnceThenMappedUntilThePatternsChange) {
    const ScopedEnvironment cache_home("XDG_CACHE_HOME", scratch_.Path("cache"));
    const auto first = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(first);
    EXPECT_EQ(Marks(*first, "schulbank"), "000010000");
    ASSERT_EQ(scratch_.List("cache/qb6"), std::vector<std::string>{"muster.dic.table"});

    // The table file as it lies is what a later load uses: one of other patterns under this
    // file's key shows it.
    scratch_.Write("cache/qb6/muster.dic.table",
                   BuildHyphenTable(kNestedPatterns, PatternSourceKey(PatternPath())));
    const ino_t foreign = Inode(TablePath());
    const auto mapped = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(Marks(*mapped, "schulbank"), "000000000");
    EXPECT_EQ(Inode(TablePath()), foreign);

    // A new modification time of the pattern file: built again.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PatternPath().c_str(), times, 0), 0);
    const auto rebuilt = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(Marks(*rebuilt, "schulbank"), "000010000");
    EXPECT_NE(Inode(TablePath()), foreign);
}

TEST_F(HyphenTableFileTest, DamagedOrForeignTableFilesAreBuiltAgain) {
    const ScopedEnvironment cache_home("XDG_CACHE_HOME", scratch_.Path("cache"));
    ASSERT_TRUE(HyphenTableFile::Load(PatternPath()));
    const std::string good = scratch_.Read("cache/qb6/muster.dic.table");

    // Cut short.
    scratch_.Write("cache/qb6/muster.dic.table", good.substr(0, good.size() / 2));
    auto loaded = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Marks(*loaded, "schulbank"), "000010000");
    EXPECT_EQ(scratch_.Read("cache/qb6/muster.dic.table"), good);

    // A symbolic link in the table's place is not followed, even to a table with this key.
    scratch_.Write("elsewhere.table",
                   BuildHyphenTable(kNestedPatterns, PatternSourceKey(PatternPath())));
    ASSERT_EQ(::unlink(TablePath().c_str()), 0);
    ASSERT_EQ(::symlink(scratch_.Path("elsewhere.table").c_str(), TablePath().c_str()), 0);
    loaded = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Marks(*loaded, "schulbank"), "000010000");
}

TEST_F(HyphenTableFileTest, WorksWithoutAWritableCacheAndRefusesMissingPatterns) {
    scratch_.Write("not-a-folder", "x");
    const ScopedEnvironment cache_home("XDG_CACHE_HOME", scratch_.Path("not-a-folder"));
    const auto loaded = HyphenTableFile::Load(PatternPath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Marks(*loaded, "zeugnisheft"), "00010010100");
    EXPECT_FALSE(HyphenTableFile::Load(scratch_.Path("missing.dic")));
}

}  // namespace
}  // namespace qb6::render
