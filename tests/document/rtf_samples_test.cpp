// Real documents written by Word, WordPad, TextEdit and others: each reads without error and
// the body holds the text that LibreOffice exports from it (white space aside).

#include <gtest/gtest.h>

#include <sstream>

#include "document/queries.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using testing::ReadFixture;

// The words of a text; the Unicode spaces U+2000 to U+200A and U+00A0 separate words too.
std::vector<std::string> Words(std::string text) {
    // Each round stops at a byte that can lead one of these spaces: C2 for U+00A0, E2 for U+2000
    // to U+200A. The step after each round moves past either the blank just put in or a lead byte
    // that began some other character, so a C2 or E2 left in the text cannot hold the loop in
    // place.
    for (size_t at = 0; (at = text.find_first_of("\xC2\xE2", at)) != std::string::npos; ++at) {
        if (text.compare(at, 2, "\xC2\xA0") == 0) {
            // Both bytes go at once; leaving the second behind would put a stray continuation byte
            // at the start of the next word.
            text.replace(at, 2, " ");
        } else if (text.compare(at, 2, "\xE2\x80") == 0 && at + 2 < text.size() &&
                   static_cast<unsigned char>(text[at + 2]) <= 0x8A) {
            // E2 80 80 to E2 80 8A encode U+2000 to U+200A. The cast in the condition matters
            // where char is signed: 0x8A and above would be negative there, so a dash such as E2
            // 80 94 would pass the test and be cut out as a blank. The length check keeps a text
            // that ends after E2 80 from being read past its end.
            text.replace(at, 3, " ");
        }
    }
    // Stream extraction skips runs of blanks, tabs and line ends, so different line breaking or
    // padding in the two texts leaves the same list of words.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The parameter is a bare sample name. The test derives two fixture paths from it, the RTF file
// and its text under reference, and both must exist because ReadFixture throws on a file it cannot
// open.
class RtfSample : public ::testing::TestWithParam<const char*> {};

TEST_P(RtfSample, BodyTextMatchesTheReference) {
    std::string name = GetParam();
    Document document = ReadRtf(ReadFixture("rtf-samples/" + name + ".rtf"));
    std::string reference = ReadFixture("rtf-samples/reference/" + name + ".txt");
    // A byte order mark would otherwise stick to the first word and make it differ from the word
    // in the body.
    if (reference.starts_with("\xEF\xBB\xBF")) reference.erase(0, 3);
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(FindBody(document), nullptr);
    // The lists are compared in order, so a missing, doubled or misplaced word fails as well as a
    // misread one.
    EXPECT_EQ(Words(PartText(*FindBody(document))), Words(reference));
}

INSTANTIATE_TEST_SUITE_P(Samples, RtfSample,
                         ::testing::Values("02-word-mergefields-tables-ch", "07-word-speiseplan-de",
                                           "09-word-nested-table-ch", "14-textedit-table-de",
                                           "16-word2003-sample-table-list",
                                           "17-wordpad-wmf-picture", "19-wordmac-headers-footers",
                                           "20-word-tabs", "24-word-tables-merged-lists",
                                           "30-phprtflite-images-header", "31-word-border-types",
                                           "33-userprops-proptypes"));

// Collects the inlines of one kind from a part, including those in nested tables, with a stack of
// block lists instead of recursion. Cells are taken from the back of the stack, so across cells
// the result is not in document order. The pointers lead into the part, which must outlive them
// and stay unchanged. Floating objects of a paragraph are not searched.
std::vector<const Inline*> InlinesOfKind(const Part& part, InlineKind kind) {
    std::vector<const Inline*> found;
    std::vector<const std::vector<Block>*> pending{&part.blocks};
    while (!pending.empty()) {
        const std::vector<Block>* blocks = pending.back();
        pending.pop_back();
        for (const Block& block : *blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block.content)) {
                for (const Inline& item : paragraph->inlines)
                    if (item.kind == kind) found.push_back(&item);
            } else {
                // A block that is not a paragraph must be a table; std::get throws for anything
                // else.
                for (const Row& row : std::get<Table>(block.content).rows)
                    for (const Cell& cell : row.cells)
                        pending.push_back(&cell.blocks);
            }
        }
    }
    return found;
}

TEST(RtfSamples, WordMergeFieldsAreFieldsWithTheirResults) {
    Document document = ReadRtf(ReadFixture("rtf-samples/02-word-mergefields-tables-ch.rtf"));
    std::vector<std::string> names = MergeFieldNames(document);
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(names.front(), "Col1");
    // The guillemets belong to the field's stored result, the placeholder that stands there until
    // a merge replaces it.
    EXPECT_EQ(MergeFieldTextUtf8(document, "col5_FMTdd.MM.yyyy HH:mm"),
              "\u00ABCol5_FMTdd.MM.yyyy HH:mm\u00BB");
}

TEST(RtfSamples, HeadersAndFootersBecomeTheirOwnParts) {
    Document speiseplan = ReadRtf(ReadFixture("rtf-samples/07-word-speiseplan-de.rtf"));
    // ASSERT, because the lines below index three parts. The order is checked too: body first,
    // then header, then footer.
    ASSERT_EQ(speiseplan.parts.size(), 3u);
    EXPECT_EQ(speiseplan.parts[0].kind, PartKind::kBody);
    EXPECT_EQ(speiseplan.parts[1].kind, PartKind::kHeader);
    EXPECT_EQ(speiseplan.parts[1].range, PageRange::kAllPages);
    EXPECT_EQ(speiseplan.parts[2].kind, PartKind::kFooter);

    Document mac = ReadRtf(ReadFixture("rtf-samples/19-wordmac-headers-footers.rtf"));
    std::vector<std::pair<std::string, PageRange>> parts;
    // Name and range are paired because the check below needs both on the same part: a headerf
    // with the wrong range must not pass.
    for (const Part& part : mac.parts)
        if (part.kind != PartKind::kBody) parts.emplace_back(part.name, part.range);
    // In RTF a first-page header takes effect through the title page setting, so the flag and the
    // headerf part are checked together.
    EXPECT_TRUE(mac.page.title_page);
    EXPECT_NE(std::find(parts.begin(), parts.end(),
                        std::pair<std::string, PageRange>("headerf", PageRange::kFirstPage)),
              parts.end());
}

TEST(RtfSamples, NestedTableSitsInsideACell) {
    Document document = ReadRtf(ReadFixture("rtf-samples/09-word-nested-table-ch.rtf"));
    // Set once some cell of a top-level table directly holds another table; deeper levels are not
    // looked at.
    bool nested = false;
    for (const Block& block : document.parts[0].blocks)
        if (const auto* table = std::get_if<Table>(&block.content))
            for (const Row& row : table->rows)
                for (const Cell& cell : row.cells)
                    for (const Block& inner : cell.blocks)
                        nested = nested || std::holds_alternative<Table>(inner.content);
    EXPECT_TRUE(nested);
}

TEST(RtfSamples, PicturesKeepTheirBytesAndSizes) {
    Document wordpad = ReadRtf(ReadFixture("rtf-samples/17-wordpad-wmf-picture.rtf"));
    std::vector<const Inline*> pictures = InlinesOfKind(wordpad.parts[0], InlineKind::kPicture);
    ASSERT_EQ(pictures.size(), 3u);
    for (const Inline* item : pictures) {
        EXPECT_EQ(item->picture->format, PictureFormat::kWmf);
        EXPECT_GT(item->picture->goal_width, 0);
        // A placeable-less WMF starts with its header: type 1 or 2, header size 9 words.
        ASSERT_GE(item->picture->bytes.size(), 18u);
        // The header is nine 16-bit words, hence the 18 bytes asked for above. Bytes 0 and 1 are
        // the type; bytes 2 and 3 are the header size with the low byte first, so byte 2 is 9.
        EXPECT_EQ(item->picture->bytes[2], 9);
    }

    Document php = ReadRtf(ReadFixture("rtf-samples/30-phprtflite-images-header.rtf"));
    int png = 0;
    int jpeg = 0;
    // Goes through every part rather than the body alone, so pictures in headers are counted too.
    for (const Part& part : php.parts) {
        for (const Inline* item : InlinesOfKind(part, InlineKind::kPicture)) {
            // Pictures of another format are passed over here; the totals after the loop reveal
            // one whose format was misjudged.
            if (item->picture->format == PictureFormat::kPng) {
                ++png;
                EXPECT_TRUE(item->picture->bytes.starts_with("\x89PNG"));
            } else if (item->picture->format == PictureFormat::kJpeg) {
                ++jpeg;
                EXPECT_TRUE(item->picture->bytes.starts_with("\xFF\xD8"));
            }
        }
    }
    EXPECT_EQ(png, 2);
    EXPECT_EQ(jpeg, 10);
}

TEST(RtfSamples, MergedCellsAndTabStops) {
    Document tables = ReadRtf(ReadFixture("rtf-samples/24-word-tables-merged-lists.rtf"));
    int horizontal = 0;
    int vertical = 0;
    for (const Block& block : tables.parts[0].blocks)
        if (const auto* table = std::get_if<Table>(&block.content))
            for (const Row& row : table->rows)
                for (const Cell& cell : row.cells) {
                    // The comparison adds 0 or 1. Counted are the cells that continue a merge, not
                    // the ones that start it.
                    horizontal += cell.format.horizontal_merge == CellMerge::kContinue;
                    vertical += cell.format.vertical_merge == CellMerge::kContinue;
                }
    // The sum is tested, so merges in either direction are enough.
    EXPECT_GT(horizontal + vertical, 0);

    Document tabs = ReadRtf(ReadFixture("rtf-samples/20-word-tabs.rtf"));
    // Sets, because what counts is which kinds and leaders occur, not how often. More than one
    // leader means that at least two different values were read.
    std::set<TabKind> kinds;
    std::set<TabLeader> leaders;
    for (const Block& block : tabs.parts[0].blocks)
        if (const auto* paragraph = std::get_if<Paragraph>(&block.content))
            for (const TabStop& tab : paragraph->format.tabs) {
                kinds.insert(tab.kind);
                leaders.insert(tab.leader);
            }
    EXPECT_TRUE(kinds.count(TabKind::kRight) && kinds.count(TabKind::kCenter) &&
                kinds.count(TabKind::kDecimal));
    EXPECT_GT(leaders.size(), 1u);
}

TEST(RtfSamples, UserPropertiesWithTheirTypes) {
    Document document = ReadRtf(ReadFixture("rtf-samples/33-userprops-proptypes.rtf"));
    // The count is checked first because the map's index operator below adds a default entry for a
    // name it lacks, which would hide a missing variable.
    ASSERT_EQ(document.variables.size(), 6u);
    std::map<std::string, VariableType> types;
    for (const Variable& variable : document.variables)
        types[variable.name] = variable.type;
    EXPECT_EQ(types["n"], VariableType::kInteger);
    // The variable is stored as "n" and asked for as "N": the lookup ignores case.
    EXPECT_EQ(VariableText(document, "N"), "42");
}

}  // namespace
}  // namespace qb6::doc
