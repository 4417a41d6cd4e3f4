// The RTF reader on small documents, one feature group at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/document_error.h"
#include "document/list_numbering.h"
#include "document/queries.h"
#include "document_test_text.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ParagraphAt;
using testing::ReadSnippet;
using testing::Show;
using testing::TableAt;

// Part 0 is the body, and `at` throws if the reader returned no parts. The reference points into
// the document passed in. With a temporary from ReadRtf it may be used only within the same
// statement; keeping it longer needs a named Document.
const Paragraph& FirstParagraph(const Document& document) {
    return ParagraphAt(document.parts.at(0).blocks, 0);
}

// Finds a run by its whole text, so blanks count: "plain " and "plain" are different runs. Only
// paragraphs directly in the body are searched, not table cells, and the first match wins. Test
// snippets therefore give each run they ask about its own text. The result refers into `document`.
const Inline& FirstRunWith(const Document& document, std::string_view text) {
    for (const Block& block : document.parts.at(0).blocks)
        if (const auto* paragraph = std::get_if<Paragraph>(&block.content))
            for (const Inline& item : paragraph->inlines)
                if (item.kind == InlineKind::kText && item.text == text) return item;
    // There is no run to refer to here. The exception fails the test and names the text that was
    // looked for, which also shows when a run was split or decoded differently.
    throw std::runtime_error("no run " + std::string(text));
}

TEST(RtfReader, DecodesCodePagesAndUnicode) {
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1\ansi S\'fc\'df \'80\par})", "Süß €"},
        {R"({\rtf1\ansi\ansicpg1250 \'9a\'e8\par})", "šč"},
        {R"({\rtf1\mac \'8a\'9f\par})", "äü"},
        {R"({\rtf1\ansi\uc1 \u8364?\u-3913?x\par})", "€\uF0B7x"},
        {R"({\rtf1\ansi\uc2 \u228\'e4\'e4y\par})", "äy"},
        {R"({\rtf1\ansi\uc0 \u228 z\par})", "äz"},
        {R"({\rtf1\ansi {\uc1\u252 ?}\u246 ?\par})", "üö"},
        {R"({\rtf1\ansi \u-10179?\u-8694?\par})", "\U0001F60A"},
        {R"({\rtf1\ansi a\~b\-c\_d\emdash\endash\lquote\rdblquote\bullet\par})",
         "a\u00A0b\u00ADc\u2011d\u2014\u2013\u2018\u201D\u2022"},
        {R"({\rtf1\ansi \\ \{ \}\par})", "\\ { }"},
        {R"({\rtf1\ansi{\fonttbl{\f3\fnil\fcharset2 Symbol;}}\f3\'b7\u-3913?\f0 a\par})", "••a"},
        {"{\\rtf1\\ansi li\r\nne\\\r\nnext}", "line"},
        // Cyrillic, Greek and Hebrew text through its font's character set or \ansicpg
        {R"({\rtf1\ansi{\fonttbl{\f1\froman\fcharset204 Times New Roman CYR;}}\f1\'cf\'f0\par})",
         "Пр"},
        {R"({\rtf1\ansi{\fonttbl{\f1\fcharset161 Arial Greek;}}\f1\'e1\f0\'e1\par})", "αá"},
        {R"({\rtf1\ansi\ansicpg1255 \'e0\par})", "\u05D0"},
        {R"({\rtf1\ansi\ansicpg37 \'e4\par})", "ä"},  // EBCDIC is no text page: 1252 stays
        // Double-byte pages: a lead byte as \'hh with its trail as \'hh or as plain text
        {R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83A\'b1x\par})", "あアｱx"},
        {"{\\rtf1\\ansi\\ansicpg936 \xC4\xE3\xBA\xC3\\par}", "你好"},
        {R"({\rtf1\ansi\ansicpg950 \'a4\'40\par})", "一"},
        {R"({\rtf1\ansi\ansicpg949 \'b0\'a1\par})", "가"},
        {R"({\rtf1\ansi{\fonttbl{\f1\fnil\fcharset134 SimSun;}}\f1\'c4\'e3\f0\'e4\par})", "你ä"},
        {R"({\rtf1\ansi\ansicpg932\uc2 \u12354\'82\'a0z\par})", "あz"},
        {R"({\rtf1\ansi\ansicpg932 \'82\b b\par})", "b"},  // a lead byte without its trail
    };
    // The document is a temporary that lives until the end of the statement, long enough for Show
    // to read the paragraph. EXPECT_EQ lets the remaining cases run after a failure, and the
    // printed source tells which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(Show(FirstParagraph(ReadRtf(c.rtf))), c.text) << c.rtf;
}

// Each font is used by a run of one letter, so the table is checked through the format that
// reaches the text. The last name is written in bytes of the font's own character set and has to
// be decoded with that set, not with the \ansi page of the document.
TEST(RtfReader, FontTableNamesAndFamilies) {
    Document document =
        ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fbidi \froman\fcharset0 Times New Roman;})"
                R"({\f1\fswiss\fbidi Calibri;}{\f2\fnil{\*\panose 020b0604020202020204}Pan Sans;})"
                R"({\f3\fnil{\*\panose 02020603050405020304}Pan Serif;})"
                R"({\f4\fnil{\*\panose 02070309020205020404}Pan Mono;}{\f5\fnil\fprq1 Fixed;})"
                R"({\f6\froman\fcharset2 Symbol;}{\f7\fscript Hand;}{\f8\fnil Plain;})"
                R"({\f9\fnil\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}})"
                R"({\f0 a}{\f1 b}{\f2 c}{\f3 d}{\f4 e}{\f5 f}{\f6 g}{\f7 h}{\f8 i}{\f9 j}\par})");
    // Where \fnil leaves the family open, \panose or the fixed pitch of \fprq1 decides it, and
    // with neither it stays unknown. Character set 2 outweighs the stated family: Symbol is
    // \froman but comes out as technical. \fbidi changes nothing, whether it stands before or
    // after the family word.
    const struct {
        const char* run;
        const char* font;
        FontFamily family;
    } cases[] = {
        {"a", "Times New Roman", FontFamily::kRoman}, {"b", "Calibri", FontFamily::kSwiss},
        {"c", "Pan Sans", FontFamily::kSwiss},        {"d", "Pan Serif", FontFamily::kRoman},
        {"e", "Pan Mono", FontFamily::kModern},       {"f", "Fixed", FontFamily::kModern},
        {"g", "Symbol", FontFamily::kTechnical},      {"h", "Hand", FontFamily::kScript},
        {"i", "Plain", FontFamily::kUnknown},         {"j", "ＭＳ 明朝", FontFamily::kUnknown},
    };
    // Looking a run up by its letter also proves that the table's names and semicolons did not
    // leak into the text, since a run such as "Hand;a" would not match "a".
    for (const auto& c : cases) {
        const CharFormat& format = FirstRunWith(document, c.run).format;
        EXPECT_EQ(format.font, c.font) << c.run;
        EXPECT_EQ(format.font_family, c.family) << c.run;
    }
}

// Word names a font per class of characters: \loch (and a plain \f) for the letters of the
// text, \hich for the upper half of the code page, \dbch for double-byte characters, \rtlch for
// right-to-left text. Only the first two are the font the text is shown in.
TEST(RtfReader, AssociatedFontsOfOtherCharactersLeaveTheTextsFont) {
    // The same \f or \af means something else after each class word. In "word97", \f13 follows
    // \dbch, so Arial from \loch\af1 stays. In "lochaf", \af2 follows \loch and replaces the
    // earlier \f1. In "rtlch", \af2 belongs to right-to-left text, and \f1 after \ltrch counts.
    // \plain drops what came before it, so the run "plain" falls back to \deff0 although \dbch\f13
    // follows.
    Document document = ReadRtf(
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;})"
        R"({\f2\fmodern Courier New;}{\f13\fnil\fcharset134 SimSun;}})"
        R"({\loch\af1\hich\af1\dbch\f13 word97}\par{\f1\loch\af2\hich\af2\dbch\af13 lochaf}\par)"
        R"({\rtlch\fcs1 \af2 \ltrch\fcs0 \f1 rtlch}\par{\f1\hich\af2\dbch\af13\loch\f2 loch}\par)"
        R"({\f1\dbch\af13\rtlch\af2\ltrch\f2 ltrch}\par{\f2\dbch\f13 \'c4\'e3 dbch}\par)"
        R"({\f1\hich\f2 \'e4hich\loch\f1 x}\par{\plain\dbch\f13 plain}\par})");
    // In the run "你 dbch" the two bytes are decoded through the character set of \f13, yet the run
    // reports the font of \f2. Decoding and the displayed font thus follow different fonts in the
    // same run.
    const struct {
        const char* run;
        const char* font;
    } cases[] = {
        {"word97", "Arial"},      {"lochaf", "Courier New"},
        {"rtlch", "Arial"},       {"loch", "Courier New"},
        {"ltrch", "Courier New"}, {"你 dbch", "Courier New"},  // bytes in the double-byte page
        {"ähich", "Courier New"}, {"plain", "Times New Roman"},
    };
    // The lookup by text checks the decoding as well: if the bytes were read in another page,
    // FirstRunWith would throw before the font is compared.
    for (const auto& c : cases)
        EXPECT_EQ(FirstRunWith(document, c.run).format.font, c.font) << c.run;
}

TEST(RtfReader, CharacterFormats) {
    // The snippet uses \f0, \f1, \cf1, \highlight3 and \chcbpat2 without defining them, so it
    // depends on the font and colour tables that ReadSnippet puts around it. Each format sits in
    // its own group and must end there, which keeps the runs apart.
    Document document = ReadSnippet(
        R"(\pard\plain\f0\fs22 plain {\b\i bi}{\ul u}{\uldb d}{\ulw w}{\ulwave v}{\strike s})"
        R"({\striked1 ds}{\f1\fs31 times}{\cf1 red}{\highlight3 hl}{\chcbpat2 bg}{\super sup})"
        R"({\sub sub}{\up6 up}{\v hid}{\caps cap}{\scaps sc}{\b\i\ul\plain reset} after\par)");
    // The blank is part of the run: it stands before the group that starts bold, and still has the
    // outer format.
    EXPECT_EQ(FirstRunWith(document, "plain ").format.font, "Arial");
    // \fs counts half points, so 22 means 11 point. The odd 31 further down is 15.5 point and
    // would be lost if sizes were kept in whole points.
    EXPECT_EQ(FirstRunWith(document, "plain ").format.size_half_points, 22);
    EXPECT_TRUE(FirstRunWith(document, "bi").format.bold);
    EXPECT_TRUE(FirstRunWith(document, "bi").format.italic);
    EXPECT_EQ(FirstRunWith(document, "u").format.underline, Underline::kSingle);
    EXPECT_EQ(FirstRunWith(document, "d").format.underline, Underline::kDouble);
    EXPECT_EQ(FirstRunWith(document, "w").format.underline, Underline::kWords);
    EXPECT_EQ(FirstRunWith(document, "v").format.underline, Underline::kWave);
    EXPECT_TRUE(FirstRunWith(document, "s").format.strike);
    EXPECT_TRUE(FirstRunWith(document, "ds").format.double_strike);
    EXPECT_EQ(FirstRunWith(document, "times").format.font, "Times New Roman");
    EXPECT_EQ(FirstRunWith(document, "times").format.size_half_points, 31);
    EXPECT_EQ(FirstRunWith(document, "red").format.color, (Color{255, 0, 0}));
    EXPECT_EQ(FirstRunWith(document, "hl").format.highlight, (Color{255, 255, 0}));
    // The character background \chcbpat lands in the same field as \highlight, so a format holds
    // one background colour whichever word set it.
    EXPECT_EQ(FirstRunWith(document, "bg").format.highlight, (Color{0, 0, 255}));
    EXPECT_EQ(FirstRunWith(document, "sup").format.vertical, VerticalPosition::kSuperscript);
    EXPECT_EQ(FirstRunWith(document, "sub").format.vertical, VerticalPosition::kSubscript);
    EXPECT_EQ(FirstRunWith(document, "up").format.vertical, VerticalPosition::kSuperscript);
    EXPECT_TRUE(FirstRunWith(document, "hid").format.hidden);
    EXPECT_TRUE(FirstRunWith(document, "cap").format.caps);
    EXPECT_TRUE(FirstRunWith(document, "sc").format.small_caps);
    // \plain resets to the default font and size, not to the format before the group.
    const CharFormat& reset = FirstRunWith(document, "reset").format;
    // The group turns bold, italic and underline on before \plain, so these checks would fail if
    // \plain reset only the font and size.
    EXPECT_FALSE(reset.bold || reset.italic);
    EXPECT_EQ(reset.underline, Underline::kNone);
    // The default is 24 half points, 12 point. Had \plain gone back to the surrounding text, this
    // would be 22.
    EXPECT_EQ(reset.size_half_points, 24);
    // Closing a group brings back the whole format from before it, including after a \plain
    // inside. Comparing complete formats catches a leftover of any of the groups in between, not
    // just of the last one.
    EXPECT_EQ(FirstRunWith(document, " after").format, FirstRunWith(document, "plain ").format);
    EXPECT_EQ(document.default_format.font, "Arial");
}

TEST(RtfReader, StyleSheetEntriesApplyWithTheirBase) {
    // The styles form a chain: \s2 is based on \s1, which is based on the Normal entry, number 0.
    // \cs10 is a character style marked \additive, applied inside a heading to show that it adds
    // its font to the running text.
    Document document =
        ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
                R"({\stylesheet{\ql\fs20 Normal;}{\s1\sbasedon0\qc\b\fs32 Heading;})"
                R"({\s2\sbasedon1\i Sub;}{\*\cs10\additive\f1 Code;}{\*\ts11\tsrowd\b Table;}})"
                R"(\pard\plain\s2 Sub\par\pard\plain\s1 Head {\cs10 code}\par})");
    // "Sub" gets italic from its own style and bold from the base.
    const Inline& sub = FirstRunWith(document, "Sub");
    EXPECT_TRUE(sub.format.bold && sub.format.italic);
    // The nearest style in the chain wins: \s1 sets 32, which hides the 20 of Normal below it.
    EXPECT_EQ(sub.format.size_half_points, 32);
    // Paragraph properties are inherited along with the character ones: \qc stands only in \s1,
    // while this paragraph names \s2.
    EXPECT_EQ(ParagraphAt(document.parts[0].blocks, 0).format.alignment, Alignment::kCenter);
    // The italic of \s2 must neither flow back into its base \s1 nor survive the \pard\plain
    // between the two paragraphs.
    EXPECT_FALSE(FirstRunWith(document, "Head ").format.italic);
    EXPECT_EQ(FirstRunWith(document, "code").format.font, "Courier New");
}

TEST(RtfReader, ParagraphFormats) {
    // Tab and border words work by position: \tqr and \tldot describe the next \tx, and the \brdr
    // words after \brdrt go to the top edge until \brdrb names another. \shading5000 is in
    // hundredths of a percent, so half of \cfpat2 is mixed into \cbpat3. Each channel is halfway
    // between 0 and 255, and 127.5 is kept as 127.
    Document document =
        ReadSnippet(R"(\pard\qc\li720\ri360\fi-240\sb120\sa240\sl360\slmult1\keep\keepn\pagebb)"
                    R"(\tqr\tldot\tx4000\tqc\tx2000\tqdec\tlhyph\tx6000\tb7000\tx1000)"
                    R"(\brdrt\brdrs\brdrw15\brdrcf1\brsp40\brdrb\brdrsh\brdrdb\brdrw30)"
                    R"(\cbpat3\cfpat2\shading5000 first\par )"
                    R"(second\par)"
                    R"(\pard\qj\sl-300 exact\par\pard\sl280 least\par\pard\box\brdrdot plain\par)");
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // A reference into the document, not a copy. It is compared with the second paragraph below,
    // so `document` has to stay unchanged until then.
    const ParagraphFormat& f = ParagraphAt(blocks, 0).format;
    EXPECT_EQ(f.alignment, Alignment::kCenter);
    EXPECT_EQ(f.left_indent, 720);
    EXPECT_EQ(f.right_indent, 360);
    EXPECT_EQ(f.first_line_indent, -240);
    EXPECT_EQ(f.space_before, 120);
    EXPECT_EQ(f.space_after, 240);
    // With \slmult1 the value is a multiple in 240ths of a line: 360 is one and a half lines.
    EXPECT_EQ(f.line_spacing, (LineSpacing{LineSpacingRule::kMultiple, 360}));
    EXPECT_TRUE(f.keep_together && f.keep_with_next && f.page_break_before);
    // The stops come out sorted by position although the source gives 4000, 2000, 6000, 7000,
    // 1000. Kind and leader hold for one stop: the dots of 4000 do not carry over to 2000, and
    // 1000 is a plain left tab after a decimal one.
    EXPECT_THAT(f.tabs, ElementsAre(TabStop{1000, TabKind::kLeft, TabLeader::kNone},
                                    TabStop{2000, TabKind::kCenter, TabLeader::kNone},
                                    TabStop{4000, TabKind::kRight, TabLeader::kDots},
                                    TabStop{6000, TabKind::kDecimal, TabLeader::kHyphens},
                                    TabStop{7000, TabKind::kBar, TabLeader::kNone}));
    // The numbers are the width from \brdrw and the distance to the text from \brsp.
    EXPECT_EQ(f.borders.top, (Border{BorderStyle::kSingle, 15, 40, Color{255, 0, 0}, false}));
    // \brdrsh sets the shadow flag beside the style, so the \brdrdb after it does not cancel it.
    // Without \brdrcf the colour stays empty, and neither the red nor the distance of the top edge
    // is taken over.
    EXPECT_EQ(f.borders.bottom, (Border{BorderStyle::kDouble, 30, 0, std::nullopt, true}));
    EXPECT_FALSE(f.borders.left.Present());
    // Half blue over yellow.
    EXPECT_EQ(f.shading, (Color{127, 127, 127}));
    // Paragraph properties last until \pard.
    EXPECT_EQ(ParagraphAt(blocks, 1).format, f);
    // The sign of \sl picks the rule: -300 without \slmult means exactly 300, and the positive 280
    // in the next paragraph means at least 280.
    EXPECT_EQ(ParagraphAt(blocks, 2).format.line_spacing,
              (LineSpacing{LineSpacingRule::kExactly, 300}));
    EXPECT_EQ(ParagraphAt(blocks, 2).format.alignment, Alignment::kJustify);
    EXPECT_TRUE(ParagraphAt(blocks, 2).format.tabs.empty());
    EXPECT_EQ(ParagraphAt(blocks, 3).format.line_spacing,
              (LineSpacing{LineSpacingRule::kAtLeast, 280}));
    // \box selects the four edges at once, so the single \brdrdot after it has to reach each of
    // them.
    const Borders& box = ParagraphAt(blocks, 4).format.borders;
    EXPECT_TRUE(box.top.style == BorderStyle::kDotted && box.left.style == BorderStyle::kDotted &&
                box.bottom.style == BorderStyle::kDotted &&
                box.right.style == BorderStyle::kDotted);

    // Word's default paragraph properties do not reach a paragraph after \pard.
    Document word = ReadSnippet(R"({\*\defpap\sa200\sl276\slmult1}\pard\plain x\par)");
    EXPECT_EQ(FirstParagraph(word).format, ParagraphFormat{});
}

TEST(RtfReader, ListLabelsBelongToTheirParagraph) {
    // These paragraphs carry no \ls, so the list table is present but not consulted. The label
    // comes from the \listtext or \pntext group written before the text. The \pard\plain\f2 inside
    // that group must not disturb the paragraph around it.
    Document document =
        ReadSnippet(R"({\*\listtable{\list\listid1{\listlevel\levelnfc23{\leveltext\'01\'b7;}}}})"
                    R"(\pard\li720\fi-360{\listtext\pard\plain\f2\'b7\tab}Eins\par)"
                    R"({\pntext\f0 2.\tab}Zwei\par\pard Ohne\par)");
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // Byte B7 is written in the Symbol font and becomes a bullet, with the \tab kept as part of
    // the label.
    EXPECT_EQ(ParagraphAt(blocks, 0).format.list_text, "\u2022\t");
    EXPECT_EQ(ParagraphAt(blocks, 0).format.list_format.font, "Symbol");
    // The label is stored in the paragraph's format and must not show up a second time in its
    // text.
    EXPECT_EQ(Show(ParagraphAt(blocks, 0)), "Eins");
    EXPECT_EQ(ParagraphAt(blocks, 1).format.list_text, "2.\t");
    // A paragraph without a label group has an empty label; the "2." before it is not carried on.
    EXPECT_EQ(ParagraphAt(blocks, 2).format.list_text, "");
}

// Lists as Word writes them: three lists, one of them used through a second list number that
// restarts it at 5, and one item of a list number that names no list.
constexpr const char* kListTables =
    R"({\*\listtable)"
    R"({\list\listtemplateid7\listhybrid)"
    R"({\listlevel\levelnfc0\levelnfcn0\leveljc0\leveljcn0\levelfollow0\levelstartat1)"
    R"({\leveltext\leveltemplateid1\'02\'00.;}{\levelnumbers\'01;}\b\fs20\fi-360\li720})"
    R"({\listlevel\levelnfc4\leveljc2\leveljcn2\levelfollow1\levelstartat1)"
    R"({\leveltext\'03\'00.\'01;}{\levelnumbers\'01\'03;}\i})"
    R"({\listlevel\levelnfc2\levelfollow2\levelstartat3{\leveltext\'02\'02);}})"
    R"({\listname ;}\listid10})"
    R"({\list{\listlevel\levelnfc23\levelfollow0{\leveltext\'01\u-3913 ?;}\f2}\listid20})"
    R"({\list{\listlevel\levelnfc1{\leveltext\'02\'00.;}})"
    R"({\listlevel\levelnfc3\levelnorestart1\levellegal0{\leveltext\'02\'01.;}}\listid30}})"
    R"({\*\listoverridetable{\listoverride\listid10\listoverridecount0\ls1})"
    R"({\listoverride\listid20\listoverridecount0\ls2})"
    R"({\listoverride\listid10\listoverridecount1{\lfolevel\listoverridestartat\levelstartat5}\ls3})"
    R"({\listoverride\listid30\listoverridecount0\ls4}{\listoverride\listid99\ls5}})";

// A \leveltext starts with its length, and a byte such as \'00 or \'01 in it stands for the
// current number of that level. So \'03\'00.\'01 on the second level gives "1.a". \levelfollow
// then adds a tab for 0, a blank for 1 and nothing for 2, which is why "iii)" ends without either.
TEST(RtfReader, ListLabelsAreCountedFromTheListTables) {
    // The first item carries a written label of " 9." that disagrees with the list table, to show
    // that counting wins whenever the list is known. The second list number 4 item gives no \ilvl
    // and so is on the top level.
    const std::string items =
        R"(\pard\ls1\ilvl0{\listtext\pard\plain  9.\tab}Eins\par)"
        R"(\pard\ls1\ilvl1 Eins a\par\pard\ls1\ilvl1 Eins b\par)"
        R"(\pard\ls1\ilvl2 tief\par)"
        R"(\pard\ls1\ilvl0\fs28 Zwei\par)"
        R"(\pard\ls1\ilvl1 Zwei a\par)"
        R"(\pard\ls2\f1 Punkt\par)"
        R"(\pard\ls3 Neu\par\pard\ls3 Neu 2\par)"
        R"(\pard\ls4\ilvl1 B1\par\pard\ls4 I\par\pard\ls4\ilvl1 B2\par\pard\ls4\ilvl0 II\par)"
        R"(\pard\ls5{\listtext\pard\plain\f2  \'b7\tab}Ohne Liste\par)"
        R"(\pard\ls1\ilvl9 zu tief\par)";
    // The tables go in front of the items, since the items refer to them by the numbers after \ls.
    const Document document = ReadSnippet(kListTables + items);
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // "Zwei a" is 2.a because a new top-level item restarts the level below. List 30 has
    // \levelnorestart1 on its second level, so B1 and B2 are A and B although "I" lies between
    // them. The last item asks for level 9 of a list with three levels and gets the third. That
    // level starts at 3 and was restarted by "Zwei", so it shows iii again and not iv.
    const struct {
        const char* text;
        const char* label;  // with what follows it
    } cases[] = {
        {"Eins", "1.\t"},
        {"Eins a", "1.a "},
        {"Eins b", "1.b "},
        {"tief", "iii)"},
        {"Zwei", "2.\t"},
        {"Zwei a", "2.a "},  // restarted by its parent
        {"Punkt", "\u2022\t"},
        {"Neu", "5.\t"},  // its own list number counts anew
        {"Neu 2", "6.\t"},
        {"B1", "A.\t"},
        {"I", "I.\t"},
        {"B2", "B.\t"},  // not restarted by its parent
        {"II", "II.\t"},
        {"Ohne Liste", "\u2022\t"},  // its \listtext, without the blank before it
        {"zu tief", "iii)"},         // the deepest level
    };
    // An assertion that stops the test, because the loop and the fixed indexes below would read
    // past the end if a paragraph were missing.
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Show(ParagraphAt(blocks, i)), cases[i].text);
        // The trailing tab or blank is compared too, so this checks \levelfollow as well as the
        // number.
        EXPECT_EQ(ParagraphAt(blocks, i).format.list_text, cases[i].label) << cases[i].text;
    }

    // The label takes the paragraph mark's format with its level's character format over it.
    const CharFormat& first = ParagraphAt(blocks, 0).format.list_format;
    // Bold comes from the \b of the first level in the list table; the text of the item itself is
    // not bold.
    EXPECT_TRUE(first.bold);
    EXPECT_EQ(first.size_half_points, 20);
    // The level names no font, so the one of the paragraph mark remains.
    EXPECT_EQ(first.font, "Arial");
    // Block 5 is "Zwei a" on the second level. It has that level's italic without the bold of the
    // first, as levels do not inherit from one another.
    const CharFormat& second = ParagraphAt(blocks, 5).format.list_format;
    EXPECT_TRUE(second.italic);
    EXPECT_FALSE(second.bold);
    // Block 4 is "Zwei", written with \fs28. The level's \fs20 lies over the paragraph mark's
    // size, so the label stays at 20.
    EXPECT_EQ(ParagraphAt(blocks, 4).format.list_format.size_half_points, 20);
    // Block 6 is set in \f1, but the bullet level brings its own \f2, without which the bullet
    // would be in the font of the text.
    EXPECT_EQ(ParagraphAt(blocks, 6).format.list_format.font, "Symbol");
    // Block 13 has no list to take a format from, so its font is the one set inside its \listtext
    // group.
    EXPECT_EQ(ParagraphAt(blocks, 13).format.list_format.font, "Symbol");
}

// Letters repeat after Z: for 28, (28 - 1) % 26 = 1 picks "b" and (28 - 1) / 26 + 1 = 2 writes it
// twice. 780 gives thirty times Z, and 781, which would need 31 letters, falls back to digits.
// Digits also stand in for Roman 4000 and for zero and negative numbers. kNone gives an empty
// text.
TEST(RtfReader, ListNumberFormats) {
    const struct {
        int32_t number;
        NumberFormat format;
        std::string text;
    } cases[] = {
        {7, NumberFormat::kDecimal, "7"},
        {7, NumberFormat::kDecimalZero, "07"},
        {12, NumberFormat::kDecimalZero, "12"},
        {1994, NumberFormat::kUpperRoman, "MCMXCIV"},
        {49, NumberFormat::kLowerRoman, "xlix"},
        {4000, NumberFormat::kUpperRoman, "4000"},
        {1, NumberFormat::kUpperLetter, "A"},
        {28, NumberFormat::kLowerLetter, "bb"},
        {780, NumberFormat::kUpperLetter, std::string(30, 'Z')},
        {781, NumberFormat::kUpperLetter, "781"},
        {0, NumberFormat::kLowerRoman, "0"},
        {-3, NumberFormat::kUpperLetter, "-3"},
        {5, NumberFormat::kNone, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatListNumber(c.number, c.format), c.text) << c.number;
}

// Widths are in twips, 1440 to the inch. Document-wide words such as \margl set the base, and
// section words such as \marglsxn override it for one section. \sectd goes back to that base, not
// to the section before.
TEST(RtfReader, PageSetupAndSections) {
    Document defaults = ReadRtf(R"({\rtf1\ansi x})");
    // Without any page words the paper is 8.5 inches wide, with a margin of one inch.
    EXPECT_EQ(defaults.page.paper_width, 12240);
    EXPECT_EQ(defaults.page.margin_left, 1440);

    // The three sections differ on purpose: the first overrides several settings, the second only
    // its left margin, and the third only how it starts.
    Document document =
        ReadRtf(R"({\rtf1\ansi\paperw16838\paperh11906\margl1000\margr1100\margt1200\margb1300)"
                R"(\landscape\sectd\lndscpsxn\marglsxn1417\headery500\footery600\titlepg)"
                R"(\pard Eins\sect\sectd\marglsxn9999\pard Zwei\sect\sectd\sbknone Drei\par})");
    const PageSetup& page = document.page;
    EXPECT_EQ(page.paper_width, 16838);
    EXPECT_EQ(page.paper_height, 11906);
    EXPECT_EQ(page.margin_left, 1417);  // the first section's own margin wins
    EXPECT_EQ(page.margin_right, 1100);
    EXPECT_EQ(page.margin_top, 1200);
    EXPECT_EQ(page.margin_bottom, 1300);
    EXPECT_EQ(page.header_distance, 500);
    EXPECT_EQ(page.footer_distance, 600);
    EXPECT_TRUE(page.landscape && page.title_page);
    // Each \sect ends its paragraph and its section; the layout does the breaking.
    const std::vector<Block>& blocks = document.parts[0].blocks;
    ASSERT_EQ(blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(ParagraphAt(blocks, i).format.page_break_before) << i;
        // The last paragraph ends with \par and the end of the document, not with \sect, so it is
        // not marked as ending a section.
        EXPECT_EQ(ParagraphAt(blocks, i).ends_section, i < 2) << i;
    }
    ASSERT_EQ(document.sections.size(), 3u);
    // The page setup of the document is that of its first section, overrides included, for callers
    // that do not look at sections.
    EXPECT_EQ(document.sections[0].page, page);
    EXPECT_EQ(document.sections[1].page.margin_left, 9999);
    // The second section sets no right margin and gets the 1100 of \margr.
    EXPECT_EQ(document.sections[1].page.margin_right, 1100);
    EXPECT_FALSE(document.sections[1].page.title_page);  // \sectd drops the section's own
    // \headery500 belonged to the first section, so the distance is back at its default of 720
    // here.
    EXPECT_EQ(document.sections[1].page.header_distance, 720);
    EXPECT_EQ(document.sections[1].start, SectionStart::kNewPage);
    // Neither the 1417 nor the 9999 of the earlier sections remains: after \sectd the left margin
    // is the document's \margl1000.
    EXPECT_EQ(document.sections[2].page.margin_left, 1000);
    EXPECT_EQ(document.sections[2].start, SectionStart::kContinuous);
}

// Which pages a header covers depends on the word and on the settings together. Without \facingp
// the right-hand variant serves every page and the left-hand one none. The first-page variant
// needs \titlepg, and with it the general footer gives up the first page.
TEST(RtfReader, HeaderAndFooterRanges) {
    const struct {
        const char* settings;
        const char* word;
        PageRange range;
    } cases[] = {
        {"", "header", PageRange::kAllPages},
        {"", "headerr", PageRange::kAllPages},
        {"", "footerl", PageRange::kNone},
        {"", "headerf", PageRange::kNone},
        {"\\titlepg", "headerf", PageRange::kFirstPage},
        {"\\titlepg", "footer", PageRange::kNotFirstPage},
        {"\\facingp", "headerl", PageRange::kEvenPages},
        {"\\facingp", "footerr", PageRange::kOddPages},
    };
    for (const auto& c : cases) {
        // The setting stands before the header group, so it is already known when the group is
        // read.
        Document document = ReadRtf(std::string("{\\rtf1\\ansi") + c.settings + "{\\" + c.word +
                                    "\\pard Kopf\\par}\\pard Rumpf\\par}");
        // A header that applies to no page is still kept as a part, so the count is two in each
        // case. The assertion guards the index 1 below.
        ASSERT_EQ(document.parts.size(), 2u) << c.word;
        EXPECT_EQ(document.parts[1].kind, c.word[0] == 'h' ? PartKind::kHeader : PartKind::kFooter);
        EXPECT_EQ(document.parts[1].range, c.range) << c.settings << " " << c.word;
        EXPECT_THAT(Show(document.parts[1]), ElementsAre("Kopf"));
        // The body is part 0 even though the header comes first in the source, and the header's
        // text must not appear in it.
        EXPECT_THAT(Show(document.parts[0]), ElementsAre("Rumpf"));
    }
}

TEST(RtfReader, TableRowsAndCells) {
    // Cell properties collect until \cellx, which closes the definition of one cell; the next cell
    // starts afresh. The text follows separately, and each \cell moves on to the next definition.
    // The third cell is empty and must still exist.
    Document document =
        ReadSnippet(R"(\pard Vorher\par)"
                    R"(\trowd\trgaph108\trleft-108\trrh-400\trqc\trhdr)"
                    R"(\clbrdrt\brdrs\brdrw10\clbrdrb\brdrdb\clcbpat3\clvertalc\cellx2000)"
                    R"(\clmgf\cltxbtlr\cellx4000\clmrg\clvmgf\cltxtbrl\cellx6000)"
                    R"(\pard\intbl A\cell B\par B2\cell \cell\row)"
                    R"(\trowd\trgaph108\cellx3000\clvmrg\cellx6000)"
                    R"(\pard\intbl C\cell D\cell\row\pard Nachher\par)");
    const Part& body = document.parts[0];
    // Two paragraphs with one table between them: rows that follow each other directly join into a
    // single table.
    ASSERT_EQ(body.blocks.size(), 3u);
    // "B" and "B2" are two paragraphs of one cell, as \cell ends the last paragraph of its cell
    // without a \par. The empty cell still holds one empty paragraph.
    EXPECT_THAT(Show(body), ElementsAre("Vorher", "<td>", "A", "</td>", "<td>", "B", "B2", "</td>",
                                        "<td>", "", "</td>", "</tr>", "<td>", "C", "</td>", "<td>",
                                        "D", "</td>", "</tr>", "Nachher"));
    const Table& table = TableAt(body, 1);
    ASSERT_EQ(table.rows.size(), 2u);
    const RowFormat& row = table.rows[0].format;
    EXPECT_EQ(row.gap, 108);
    EXPECT_EQ(row.left, -108);
    // \trrh-400 uses its sign to mean an exact height. The stored height is positive and the flag
    // beside it carries the rule.
    EXPECT_EQ(row.height, 400);
    EXPECT_TRUE(row.height_exact);
    EXPECT_EQ(row.alignment, Alignment::kCenter);
    EXPECT_TRUE(row.header);
    const std::vector<Cell>& cells = table.rows[0].cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].format.right_boundary, 2000);
    EXPECT_EQ(cells[0].format.borders.top,
              (Border{BorderStyle::kSingle, 10, 0, std::nullopt, false}));
    EXPECT_EQ(cells[0].format.borders.bottom.style, BorderStyle::kDouble);
    EXPECT_EQ(cells[0].format.shading, (Color{255, 255, 0}));
    EXPECT_EQ(cells[0].format.vertical_alignment, CellVerticalAlignment::kCenter);
    EXPECT_EQ(cells[0].format.text_flow, CellTextFlow::kHorizontal);
    EXPECT_EQ(cells[1].format.text_flow, CellTextFlow::kBottomToTop);
    EXPECT_EQ(cells[2].format.text_flow, CellTextFlow::kTopToBottom);
    // The second row starts with its own \trowd, so no text direction is left over from the row
    // above.
    EXPECT_EQ(table.rows[1].cells[0].format.text_flow, CellTextFlow::kHorizontal);
    EXPECT_EQ(cells[1].format.horizontal_merge, CellMerge::kFirst);
    // The yellow of \clcbpat3 was used up by the \cellx2000 of the first cell.
    EXPECT_FALSE(cells[1].format.shading.has_value());
    EXPECT_EQ(cells[2].format.horizontal_merge, CellMerge::kContinue);
    EXPECT_EQ(cells[2].format.vertical_merge, CellMerge::kFirst);
    EXPECT_EQ(cells[2].format.right_boundary, 6000);
    // The continued cell has index 1 here and index 2 in the row above; what they share is the
    // right boundary at 6000. Code that pairs merged cells by index would miss this.
    EXPECT_EQ(table.rows[1].cells[1].format.vertical_merge, CellMerge::kContinue);
    // \trhdr holds for the row whose \trowd it follows, not for the whole table.
    EXPECT_FALSE(table.rows[1].format.header);
}

TEST(RtfReader, CellsBeyondTheRowDefinitionGetBoundariesInRange) {
    // One boundary is defined for three cells, and it is already the largest 32-bit value. The two
    // extra cells need boundaries made up for them, and adding any width to the last one would
    // overflow a signed integer. The result has to stop at INT32_MAX.
    Document document =
        ReadSnippet(R"(\trowd\cellx2147483647\pard\intbl a\cell b\cell c\cell\row)");
    const std::vector<Cell>& cells = TableAt(document.parts[0], 0).rows.at(0).cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1].format.right_boundary, INT32_MAX);
    EXPECT_EQ(cells[2].format.right_boundary, INT32_MAX);
}

TEST(RtfReader, NestedTablesAsWordWritesThem) {
    // The definition of the inner row comes after its cells, in \nesttableprops, so the cells have
    // to be held until \nestrow. \nonesttables is meant for readers without nested tables, and its
    // \par must not add a paragraph. The outer row is likewise defined again after its text, just
    // before \row.
    Document document = ReadSnippet(
        R"(\trowd\cellx3000\cellx6000\pard\intbl Au\'dfen\par)"
        R"(\pard\intbl\itap2 I1\nestcell I2\nestcell)"
        R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par})"
        R"(\pard\intbl danach\cell Rechts\cell{\trowd\cellx3000\cellx6000\row}\pard Ende\par)");
    const Part& body = document.parts[0];
    EXPECT_THAT(Show(body),
                ElementsAre("<td>", "Außen", "<td>", "I1", "</td>", "<td>", "I2", "</td>", "</tr>",
                            "danach", "</td>", "<td>", "Rechts", "</td>", "</tr>", "Ende"));
    // The blocks of the outer cell are the paragraph "Außen", the inner table and the paragraph
    // "danach", so the table is at index 1. std::get throws if something else is there.
    const Cell& outer = TableAt(body, 0).rows.at(0).cells.at(0);
    const Table& inner = std::get<Table>(outer.blocks.at(1).content);
    EXPECT_EQ(inner.rows.at(0).cells.at(1).format.right_boundary, 2000);
    // The outer boundaries are still 3000 and 6000; the \cellx words of the inner row must not
    // replace them.
    EXPECT_EQ(TableAt(body, 0).rows.at(0).cells.at(1).format.right_boundary, 6000);
}

TEST(RtfReader, Pictures) {
    // The first picture is in hex, with a blank between the digits and a \blipuid group that is
    // not part of the data. The second is raw: \bin4 takes the next four bytes as they are, so the
    // brace among them closes no group. The \nonshppict copy is skipped.
    Document document = ReadSnippet(
        R"(\pard A{\pict\pngblip\picw2\pich3\picwgoal1440\pichgoal720\picscalex50\picscaley75)"
        R"(\piccropl10{\*\blipuid 0123}89504e47 0d0a1a0a}B)"
        R"({\*\shppict{\pict\jpegblip\bin4 )"
        "\xFF\xD8}\xFF"
        R"(}}{\nonshppict{\pict\wmetafile8 0100}}{\pict\emfblip 01000000}\par)");
    const Paragraph& paragraph = FirstParagraph(document);
    // Text, PNG, text, JPEG and EMF make five; the metafile in \nonshppict would be a sixth. The
    // indexes below rely on this count.
    ASSERT_EQ(paragraph.inlines.size(), 5u);
    const Picture& png = *paragraph.inlines[1].picture;
    EXPECT_EQ(png.format, PictureFormat::kPng);
    EXPECT_EQ(png.bytes, "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.source_width, 2);
    EXPECT_EQ(png.source_height, 3);
    EXPECT_EQ(png.goal_width, 1440);
    EXPECT_EQ(png.goal_height, 720);
    EXPECT_EQ(png.scale_x, 50);
    EXPECT_EQ(png.scale_y, 75);
    EXPECT_EQ(png.crop_left, 10);
    // Show writes a question mark for each picture, which checks that they keep their places in
    // the text.
    EXPECT_EQ(Show(paragraph), "A?B??");
    const Picture& jpeg = *paragraph.inlines[3].picture;
    EXPECT_EQ(jpeg.format, PictureFormat::kJpeg);
    EXPECT_EQ(jpeg.bytes, "\xFF\xD8}\xFF");
    EXPECT_EQ(paragraph.inlines[4].picture->format, PictureFormat::kEmf);
}

TEST(RtfReader, MergeFieldsAndOtherFields) {
    // The first instruction is quoted and spread over literals, and its name contains a blank. The
    // result of the second field contains a \par, so that field opens in one paragraph and closes
    // in the next. The third has no result at all, and its field word is in lower case. Of the
    // hyperlink only the result is kept.
    Document document = ReadSnippet(
        R"(\pard\wpiparam3\wpframeparam0 {\field{\*\fldinst{\b  MERGEFIELD  "Name mit )"
        R"(Blank"  \\* MERGEFORMAT}}{\*\wpfldparam{p\{1\}}}{\fldrslt{\i J\'f6rg}}})"
        R"( {\formfield{\*\fldinst{MERGEFIELD Kurz}}{\fldrslt{a\par b}}})"
        R"( {\field{\*\fldinst mergefield Leer}})"
        R"( {\field{\*\fldinst{HYPERLINK "http://x"}}{\fldrslt{Link}}})"
        R"( {\field{\*\fldinst PAGE}{\fldrslt 7}}/{\field{\*\fldinst NUMPAGES}{\fldrslt 9}}\par)");
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // Show writes a merge field as its name, a bar and the result in braces. Page fields appear as
    // question marks.
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("{Name mit Blank|Jörg} {Kurz|a", "b} {Leer|} Link ?/?"));
    const std::vector<Inline>& first = ParagraphAt(blocks, 0).inlines;
    const FieldMarker& named = first[0].field;
    // In the source a backslash is doubled; the stored switch has it once. The field name and its
    // quotes are not part of the command.
    EXPECT_EQ(named.command, "\\* MERGEFORMAT");
    EXPECT_EQ(named.parameter, "p{1}");
    EXPECT_FALSE(named.form_field);
    // The markers at both ends of a field share a pairing number. Item 0 opens the field, item 1
    // is its result and item 2 closes it.
    EXPECT_EQ(first[2].field.pairing, named.pairing);
    EXPECT_TRUE(first[4].field.form_field);
    EXPECT_NE(first[4].field.pairing, named.pairing);
    const std::vector<Inline>& second = ParagraphAt(blocks, 1).inlines;
    // The closing marker is in another paragraph than its opening one, so the number is what
    // connects them.
    EXPECT_EQ(second[1].field.pairing, first[4].field.pairing);
    EXPECT_EQ(second[6].kind, InlineKind::kPageNumber);
    // The page number saved in the file is kept as the text of the item, although the item stands
    // for a number worked out at layout.
    EXPECT_EQ(second[6].text, "7");
    EXPECT_EQ(second[8].kind, InlineKind::kPageCount);
    EXPECT_EQ(second[8].text, "9");
}

// An ignorable destination in the middle of a field's group skips the rest of that group, and
// the field ends there. Its instruction or parameter cannot be named after it has ended.
TEST(RtfReader, FieldEndsWithItsGroupWhenTheRestOfTheGroupIsSkipped) {
    const Document document = ReadSnippet(
        R"({\field{\*\fldinst MERGEFIELD Name}{\fldrslt Text}\*\unbekannt mehr} danach\par)");
    EXPECT_THAT(Show(document.parts[0]), ElementsAre("{Name|Text} danach"));
    // The query finds the result by name, which works only if the field was closed properly.
    EXPECT_EQ(MergeFieldText(document, "Name"), "Text");
    // The field's group closes before any instruction was read. \wpfldparam or \fldinst then comes
    // with no field open, and must neither touch the ended one nor let the "w" through as text.
    for (const char* rtf :
         {R"({\rtf1 a{\field\*\d}\wpfldparam{}w})", R"({\rtf1 a{\field\*\d}\fldinst{}w})"})
        EXPECT_THAT(Show(ReadRtf(rtf).parts[0]), ElementsAre("a")) << rtf;
}

TEST(RtfReader, UserPropertiesAndInformationGroup) {
    Document document = ReadRtf(testing::ReadFixture("rtf/report_fields.rtf"));
    // Copied into tuples so that names, values and types can be compared in one step, with order
    // and number checked too. The kind is the same for each and is tested in the loop.
    std::vector<std::tuple<std::string, std::string, VariableType>> variables;
    for (const Variable& v : document.variables) {
        EXPECT_EQ(v.kind, VariableKind::kText);
        variables.emplace_back(v.name, v.value, v.type);
    }
    EXPECT_THAT(variables, ElementsAre(std::tuple("hg", "ersetzt.bmp", VariableType::kText),
                                       std::tuple("rm4", "100;100;100;100", VariableType::kText),
                                       std::tuple("zahl", "42", VariableType::kInteger),
                                       std::tuple("ja", "1", VariableType::kYesNo),
                                       std::tuple("datum", "2026-01-30", VariableType::kDate),
                                       std::tuple("escapes", "a\\b{c}\r\nd", VariableType::kText)));

    // The creation date is a group of numbers, not a text, and makes no entry, so three remain.
    // \*\company is read despite its star, as the star lets a reader skip only words it does not
    // know.
    Document info =
        ReadRtf(R"({\rtf1\ansi{\info{\title Zeugnis}{\author Frau M\'fcller}{\*\company Schule})"
                R"({\creatim\yr2026\mo1\dy30}}\pard x\par})");
    ASSERT_EQ(info.info.size(), 3u);
    EXPECT_EQ(info.info[1].name, "author");
    EXPECT_EQ(info.info[1].value, "Frau Müller");
    EXPECT_EQ(info.info[2].name, "company");
    // The lookup ignores case: the entry is stored as "author".
    EXPECT_EQ(VariableText(info, "AUTHOR"), "Frau Müller");
    // Nothing of the information group may appear in the body.
    EXPECT_THAT(Show(info.parts[0]), ElementsAre("x"));
}

TEST(RtfReader, SkipsWhatIsNotShown) {
    Document document =
        ReadSnippet(R"({\*\unknown {nested} text}{\*\generator Writer;})"
                    R"({\*\bkmkstart b}{\*\pgdsctbl{\pgdsc0{\header\pard Falsch\par}}})"
                    R"({\*\ud{\*\custom \bin3 }}}}}{\xe Index}{\upr{Sichtbar }{\*\ud Unsichtbar}})"
                    R"(\pard Text\par})");
    EXPECT_THAT(Show(document.parts[0]), ElementsAre("Sichtbar Text"));
    // The \header inside the skipped \pgdsctbl must not create a part.
    EXPECT_EQ(document.parts.size(), 1u);

    // A skipped destination may close the document itself; what follows it is not read.
    EXPECT_THAT(Show(ReadRtf(R"({\rtf1 a{\*\x} b\*\y c} \*\z d)").parts[0]), ElementsAre("a b"));
}

// The cases cover a wrong or absent signature, nesting that is too deep, and \bin lengths that are
// negative or run past the end of the input. Depth and length are checked in skipped groups as
// well as in those that are read.
TEST(RtfReader, RefusesWhatItCannotRead) {
    const struct {
        std::string rtf;
        const char* message;
    } cases[] = {
        {"Hallo", "{\\rtf"},
        {"{\\rtx1 a}", "{\\rtf"},
        {"{\\rtf1 " + std::string(600, '{') + "x", "verschachtelt"},
        {"{\\rtf1 {\\*\\skipped " + std::string(600, '{') + "}", "verschachtelt"},
        {"{\\rtf1 {\\pict\\pngblip\\bin999 abc}}", "\\bin"},
        {"{\\rtf1 {\\*\\skipped \\bin100 x}}", "\\bin"},
        {"{\\rtf1 \\bin-5 x}", "\\bin"},
    };
    for (const auto& c : cases) {
        // Written out rather than with EXPECT_THROW because the message is compared too. An
        // exception of another type is not caught here and fails the test.
        try {
            ReadRtf(c.rtf);
            ADD_FAILURE() << "read: " << c.rtf.substr(0, 40);
        } catch (const DocumentError& e) {
            // Forty characters are enough to recognise the case; some inputs contain 600 braces.
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.rtf.substr(0, 40);
        }
    }
    // Deep but allowed nesting, and a text cut short, still read.
    std::string deep = "{\\rtf1 " + std::string(400, '{') + "tief" + std::string(400, '}') + "}";
    EXPECT_THAT(Show(ReadRtf(deep).parts[0]), ElementsAre("tief"));
    // The input ends with two groups open and no final \par. The text read so far still becomes a
    // last paragraph.
    EXPECT_THAT(Show(ReadRtf("{\\rtf1 {\\b halb\\par {\\i ab").parts[0]),
                ElementsAre("halb", "ab"));
}

}  // namespace
}  // namespace qb6::doc
