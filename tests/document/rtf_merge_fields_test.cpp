// The merge-field scan against the reader it stands in for: wherever the scan answers, its
// names and texts are those of the document the reader builds, and where it cannot be sure
// (or the reader refuses the text) it gives no answer.

#include "document/rtf_merge_fields.h"

#include <gtest/gtest.h>

#include "document/document_error.h"
#include "document/size_budget.h"
#include "rtf_test_support.h"
#include "samplegen/hostile_documents.h"
#include "samplegen/report_card.h"
#include "samplegen/sample_class.h"

namespace qb6::doc {
namespace {

using testing::ReadFixture;

// Only a DocumentError counts as a refusal; any other exception passes through and fails the test.
std::optional<MergeFields> ReadWhole(const std::string& rtf) {
    try {
        return MergeFieldsOf(ReadRtf(rtf));
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

// The scan's answer, after checking it against the reader's.
std::optional<MergeFields> ScanChecked(const std::string& rtf) {
    // The check works in one direction: a given answer must match the reader's, while no answer is
    // accepted as it is. Callers therefore have to test has_value() themselves, or a scan that
    // always gave up would pass.
    std::optional<MergeFields> scanned = ScanRtfMergeFields(rtf);
    if (scanned) {
        std::optional<MergeFields> whole = ReadWhole(rtf);
        EXPECT_TRUE(whole.has_value()) << "the reader refuses what the scan answered";
        // The expectation above does not stop the function, so a refused text must not be
        // dereferenced here.
        if (whole) {
            EXPECT_EQ(scanned->names, whole->names);
            EXPECT_EQ(scanned->texts, whole->texts);
        }
    }
    return scanned;
}

// Puts the body into a complete document in code page 1252, with font 0 as the default and no
// symbol font. Cases about other code pages, fonts or a truncated text write their own header
// instead.
std::string Document(const std::string& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1"
           "\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}" +
           body + "}";
}

// Instruction and result each stand in a group of their own, so character formats set in the
// result end inside the field.
std::string Field(const std::string& instruction, const std::string& result) {
    return "{\\field{\\*\\fldinst{" + instruction + "}}{\\fldrslt{" + result + "}}}";
}

// The name is printed when a case fails, and the flag says whether the scan must answer or must
// give up.
struct Case {
    const char* what;
    std::string rtf;
    bool answered;
};

TEST(RtfMergeFieldScan, AnswersAsTheReaderWhereSureAndOtherwiseNot) {
    // A simple field the scan can read. In the cases without an answer it shows that something
    // around the field is the cause and not the field itself.
    const std::string a = Field("MERGEFIELD Note_D@zeugnis", "2");
    const Case cases[] = {
        {"plain fields",
         Document("Note " + a + " und " + Field("MERGEFIELD Name", "Ann") + "\\par"), true},
        {"text over paragraphs, cells, tabs and line breaks",
         Document("\\trowd\\cellx1000\\cellx2000\\pard\\intbl " +
                  Field("MERGEFIELD Text_D@zeugnis",
                        "eins\\par zwei\\tab drei\\line vier\\cell f\\'fcnf\\row zehn") +
                  "\\par"),
         true},
        {"field ending in a cell of its own",
         Document("\\trowd\\cellx1000\\cellx2000\\intbl{\\field{\\*\\fldinst MERGEFIELD x}"
                  "{\\fldrslt a\\cell b}}\\cell\\row after\\par"),
         true},
        {"headers and footers: names from the last part, texts from the first",
         Document("{\\header " + Field("MERGEFIELD Kopf", "k1") + Field("MERGEFIELD Name", "H") +
                  "\\par}{\\footer " + Field("MERGEFIELD Fuss", "f") + "\\par}" +
                  Field("MERGEFIELD NAME", "body") + Field("MERGEFIELD kopf", "k2") + "\\par"),
         true},
        {"quoted names, commands, parameters, empty names and form fields",
         Document("{\\field{\\*\\fldinst{MERGEFIELD \"Name mit Blank\" \\\\* MERGEFORMAT}}"
                  "{\\*\\wpfldparam{p}}{\\fldrslt{x}}}" +
                  Field("MERGEFIELD", "leer") +
                  "{\\formfield{\\*\\fldinst{MERGEFIELD Form}}{\\fldrslt{ja}}}" +
                  "{\\field{\\*\\fldinst{MERGEFIELD OhneErgebnis}}}"),
         true},
        {"characters: hex, \\u with \\uc, surrogates, symbols, escapes and undefined bytes",
         Document(Field("MERGEFIELD T",
                        "\\'e4\\u8364?\\uc2\\u8211 xyz\\uc0\\u55357\\u56832 "
                        "\\~\\-\\_\\{\\}\\\\\\emdash\\lquote \\'81\\'80 "
                        "Stra\xdf"
                        "e")),
         true},
        {"skipped, ignorable and unknown destinations",
         Document("{\\*\\bkmkstart x}{\\*\\unknown " + Field("MERGEFIELD Hidden", "no") + "}" +
                  "{\\info{\\title t}}{\\*\\userprops{\\propname hg}\\proptype30{\\staticval v}}" +
                  Field("MERGEFIELD Seen", "yes") + "{\\listtext 1.\\tab}" + "\\par"),
         true},
        {"instruction and result split over groups, hidden text and page fields",
         Document("{\\field{\\*\\fldinst {MERGE}{FIELD Zwei}{\\tab teile}}{\\fldrslt {\\v ver}"
                  "{steckt}}}" +
                  Field("PAGE", "1") + Field("NUMPAGES", "3") + "\\chpgn\\par"),
         true},
        {"pictures, the shape picture and its stand-in",
         Document("{\\pict\\pngblip 89504e47}{\\*\\shppict{\\pict\\pngblip 8950}}"
                  "{\\nonshppict{\\pict\\wmetafile8 0100}}" +
                  a + "{\\pict\\bin4 \x01\x02\x03\x04}\\par"),
         true},
        {"a truncated text closes its field",
         "{\\rtf1 " + Field("MERGEFIELD Offen", "") +
             "{\\field{\\*\\fldinst MERGEFIELD Rest}"
             "{\\fldrslt bis zum Ende\\par weiter",
         true},
        {"a section break outside fields", Document(a + "\\sect " + a + "\\par"), true},
        {"a field ends with its group when the rest of the group is skipped",
         Document("{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Text}\\*\\x mehr} danach " + a +
                  "{\\field\\*\\d}\\fldinst{}w\\par"),
         true},

        {"not RTF", "{\\rtx1 " + a + "}", false},
        {"groups nested too deep", Document(std::string(600, '{') + a), false},
        {"\\bin past the end", Document(a + "{\\pict\\bin99 ab}"), false},
        {"a field inside a field",
         Document("{\\field{\\*\\fldinst MERGEFIELD Aussen}{\\fldrslt " + a + "}}"), false},
        {"a header inside a field",
         Document("{\\field{\\*\\fldinst MERGEFIELD Aussen}{\\fldrslt x{\\header y\\par}}}"),
         false},
        {"a section break inside a field",
         Document("{\\field{\\*\\fldinst MERGEFIELD S}{\\fldrslt x\\sect y}}"), false},
        {"a footnote", Document(a + "{\\footnote n}\\par"), false},
        {"a shape", Document("{\\shp{\\*\\shpinst{\\shptxt " + a + "}}}"), false},
        {"a frame", Document("\\pard\\posx100\\absw2000 " + a + "\\par"), false},
        {"a frame in a style", Document("{\\stylesheet{\\s1\\absw2000 Rahmen;}}" + a), false},
        {"another code page", "{\\rtf1\\ansi\\ansicpg1250 " + a + "}", false},
        {"a font of another character set",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial CE;}}" + a + "}", false},
        {"a symbol font in the table, its text outside fields",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\f1 "
         "\\'b7}{\\listtext\\f1 \\'b7}" +
             a + "\\par}",
         true},
        {"symbol text in a field",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}" + Field("MERGEFIELD S", "\\f1 a") + "}",
         false},
        {"a symbol font as the default font",
         "{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\plain " + a + "}", false},
        {"a symbol font as the plain font",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\*\\defchp\\f1}\\plain " + a + "}", false},
        {"a style that selects a text font",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 "
         "Symbol;}}{\\stylesheet{\\s1\\f0 "
         "Text;}}\\s1 " +
             a + "}",
         true},
        {"a style whose font becomes a symbol font after the style sheet",
         "{\\rtf1{\\stylesheet{\\s1\\f1 Sym;}}{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\s1 " + a + "}",
         false},
        {"a style that may select a symbol font",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\stylesheet{\\s1\\f1 Sym;}}\\s1 " + a + "}",
         false},
        {"a Mac text", "{\\rtf1\\mac " + a + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<MergeFields> scanned = ScanChecked(c.rtf);
        // Both directions count: giving up on a case marked true fails as much as answering one
        // marked false.
        EXPECT_EQ(scanned.has_value(), c.answered);
    }
}

TEST(RtfMergeFieldScan, NoAnswerWhereTheReaderMeetsItsLimits) {
    using namespace samplegen;
    // \itap64 opens the tables and the next \pard closes them again, so 320 rounds make 320 * 64 =
    // 20480 cells out of a short text without a single \cell.
    std::string nested_closes;  // each paragraph 64 tables deep adds 64 cells when they close
    for (int i = 0; i < 320; ++i)
        nested_closes += "\\pard\\itap64 x\\par\\pard y\\par ";
    // The generated texts go just past the reader's limits, most of them by one, so a scan that
    // counts differently from the reader shows up here.
    const std::string over[] = {
        RtfManyCells(kMostCells + 10), RtfManyParagraphs(kMostParagraphs + 1),
        RtfManyRuns(kMostInlines + 1), RtfManyPictures(kMostPictures + 1), Document(nested_closes)};
    for (const std::string& rtf : over) {
        // The reader must refuse the text as well; otherwise the missing answer of the scan would
        // say nothing about the limit.
        EXPECT_FALSE(ReadWhole(rtf).has_value());
        EXPECT_FALSE(ScanRtfMergeFields(rtf).has_value());
    }
    // The counterpart: a thousand paragraphs are within the limits, so the scan must answer and
    // agree with the reader.
    EXPECT_TRUE(ScanChecked(RtfManyParagraphs(1000)).has_value());
}

TEST(RtfMergeFieldScan, AnswersForEveryReportOfTheSampleClassesAsTheReader) {
    using namespace samplegen;
    for (const SampleClass& klasse : {ComprehensiveClass7b(), PrimaryClass3a(), LargeClass(12)}) {
        for (const SampleReport& report : klasse.reports) {
            // Points into the class's own list of pupils and is valid for this round of the outer
            // loop.
            const SamplePupil* pupil = nullptr;
            for (const SamplePupil& candidate : klasse.pupils)
                if (candidate.id == report.pupil_id) pupil = &candidate;
            // A report whose pupil is not in the class would leave the pointer null, and it is
            // dereferenced next.
            ASSERT_NE(pupil, nullptr);
            const std::string stored = ReportDocument(klasse, *pupil, report);
            // Reports stored in another form are no matter for this scan.
            if (!stored.starts_with("{\\rtf")) continue;
            std::optional<MergeFields> scanned = ScanChecked(stored);
            // Stops the test if there is no answer, because the next line dereferences it.
            ASSERT_TRUE(scanned.has_value());
            // Scan and reader would also agree on finding nothing, so at least one field is asked
            // for.
            EXPECT_FALSE(scanned->names.empty());
        }
    }
}

struct Sample {
    const char* fixture;
    bool answered;  // else the scan gives up and the reader reads the document whole
};

// Needs no set-up of its own; it only carries the parameter, so that each document runs as a
// separate test.
class RtfMergeFieldSample : public ::testing::TestWithParam<Sample> {};

// Documents of other word processors: the scan gives up on some, and never differs.
TEST_P(RtfMergeFieldSample, AnswersAsTheReaderOrNotAtAll) {
    // The flag is compared exactly. If the scan learns to answer a document marked false, this
    // fails although the answer agrees with the reader, and the flag has to be changed with it.
    EXPECT_EQ(ScanChecked(ReadFixture(GetParam().fixture)).has_value(), GetParam().answered);
}

// A new sample needs a flag that says whether the scan answers it; the comparison with the reader
// then comes without further code.
INSTANTIATE_TEST_SUITE_P(
    Samples, RtfMergeFieldSample,
    ::testing::Values(Sample{"rtf/parts_fields.rtf", true}, Sample{"rtf/report_fields.rtf", true},
                      Sample{"rtf/rtf_with_tag_mark.rtf", true},
                      Sample{"rtf-samples/02-word-mergefields-tables-ch.rtf", false},
                      Sample{"rtf-samples/07-word-speiseplan-de.rtf", false},
                      Sample{"rtf-samples/09-word-nested-table-ch.rtf", false},
                      Sample{"rtf-samples/14-textedit-table-de.rtf", true},
                      Sample{"rtf-samples/16-word2003-sample-table-list.rtf", false},
                      Sample{"rtf-samples/17-wordpad-wmf-picture.rtf", true},
                      Sample{"rtf-samples/19-wordmac-headers-footers.rtf", false},
                      Sample{"rtf-samples/20-word-tabs.rtf", false},
                      Sample{"rtf-samples/24-word-tables-merged-lists.rtf", false},
                      Sample{"rtf-samples/30-phprtflite-images-header.rtf", true},
                      Sample{"rtf-samples/31-word-border-types.rtf", false},
                      Sample{"rtf-samples/33-userprops-proptypes.rtf", true}));

}  // namespace
}  // namespace qb6::doc
