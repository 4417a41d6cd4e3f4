// Document fonts on the installed fonts: metric-compatible stand-ins, script suffixes, the
// font's kind where it is missing, and symbol-font characters drawn visibly.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "document/rtf_reader.h"
#include "render/char_formats.h"
#include "render/fonts.h"
#include "render/page_layout.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;
using doc::FontFamily;

TEST(Fonts, DocumentFontsGetTheirInstalledStandIns) {
    const struct {
        const char* name;
        FontFamily family;
        const char* installed;
    } cases[] = {
        {"Arial", FontFamily::kSwiss, "Liberation Sans"},
        {"Times New Roman", FontFamily::kRoman, "Liberation Serif"},
        {"Courier New", FontFamily::kModern, "Liberation Mono"},
        {"Calibri", FontFamily::kSwiss, "Carlito"},
        {"Calibri Light", FontFamily::kSwiss, "Carlito"},
        {"Cambria", FontFamily::kRoman, "Caladea"},
        {"liberation sans", FontFamily::kUnknown, "Liberation Sans"},
        // the same stand-ins whatever else fontconfig would offer (the URW fonts)
        {"Helvetica", FontFamily::kSwiss, "Liberation Sans"},
        {"Times", FontFamily::kRoman, "Liberation Serif"},
        {"TIMES", FontFamily::kUnknown, "Liberation Serif"},
        {"Courier", FontFamily::kModern, "Liberation Mono"},
        // Windows' names of one font per script
        {"Times New Roman CYR", FontFamily::kRoman, "Liberation Serif"},
        {"Times New Roman Cyr", FontFamily::kUnknown, "Liberation Serif"},
        {"Arial CE", FontFamily::kSwiss, "Liberation Sans"},
        {"Courier New Baltic", FontFamily::kModern, "Liberation Mono"},
        {"Arial Greek", FontFamily::kUnknown, "Liberation Sans"},
        {"Times New Roman Tur", FontFamily::kUnknown, "Liberation Serif"},
        {"Times New Roman (Hebrew)", FontFamily::kUnknown, "Liberation Serif"},
        // missing fonts: the core font of their kind
        {"Qbsix Schulschrift", FontFamily::kRoman, "Liberation Serif"},
        {"Qbsix Schulschrift", FontFamily::kSwiss, "Liberation Sans"},
        {"Qbsix Schulschrift", FontFamily::kModern, "Liberation Mono"},
        {"Qbsix Schulschrift CE", FontFamily::kRoman, "Liberation Serif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledFamily(c.name, c.family).toStdString(), c.installed) << c.name;

    // Without a kind, a missing font gets fontconfig's default, whatever that is here.
    const QString fallback = QFontInfo(QFont(QStringLiteral("qb6 no such font"))).family();
    EXPECT_EQ(InstalledFamily("Qbsix Schulschrift", FontFamily::kUnknown), fallback);
    EXPECT_EQ(InstalledFamily("CE", FontFamily::kUnknown), fallback);  // a suffix alone
}

// Word steps single-spaced lines by the font's Windows ascent and descent plus only the line
// gap beyond them; the stand-ins must step as the fonts they stand in for.
TEST(Fonts, SingleSpacingStepsAsInWord) {
    const struct {
        const char* font;
        int half_points;
        double word_points;
    } cases[] = {
        {"Calibri", 22, 13.43},         // Carlito
        {"Calibri", 24, 14.65},         //
        {"Times New Roman", 24, 13.8},  // Liberation Serif
        {"Arial", 24, 13.8},            // Liberation Sans
        {"Arial", 20, 11.5},            //
        {"Cambria", 22, 12.9},          // Caladea, whose own tables say 14.3
        {"Courier New", 24, 13.59},     // Liberation Mono
        {"Times", 24, 13.8},            // not the URW fonts' 14.4
        {"Helvetica", 24, 13.8},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.half_points);
        const doc::Document document =
            doc::ReadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil " + std::string(c.font) +
                         ";}}\\pard\\f0\\fs" + size + " Zeile 1\\par Zeile 2\\par Zeile 3\\par}");
        const PageLayout layout(document, false);
        const double pitch =
            FindText(layout, "Zeile 3").rect.top() - FindText(layout, "Zeile 2").rect.top();
        EXPECT_NEAR(pitch / 20, c.word_points, 0.1) << c.font << " " << c.half_points / 2.0;
    }
}

// Capitals and small capitals, measured as the height of the letters drawn: "H" then "x" as
// the document has them, shown as capitals where it asks for them.
TEST(Fonts, CapitalsAndSmallCapitalsAreDrawnAsCapitals) {
    const struct {
        const char* run;
        const char* shown;
        double second_to_first;  // ink height of the second letter to the first
    } cases[] = {
        {R"(Hx)", "Hx", 0.7},                // x-height of Liberation Serif: the control
        {R"({\caps Hx})", "HX", 1.0},        //
        {R"({\scaps Hx})", "HX", 0.8},       // the small letter a smaller capital
        {R"({\scaps\caps Hx})", "HX", 1.0},  //
        {R"({\caps h\'df})", "H\u1E9E", 1.0},
    };
    for (const auto& c : cases) {
        const doc::Document document =
            doc::ReadRtf(std::string(R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}})"
                                     R"(\pard\f0\fs96 )") +
                         c.run + R"(\par})");
        const PageLayout layout(document, false);
        const QString shown = QString::fromUtf8(c.shown);
        const Found first = FindText(layout, shown.left(1));
        const Found second = FindText(layout, shown.mid(1, 1));
        ASSERT_EQ(first.page, 0) << c.run;
        ASSERT_EQ(second.page, 0) << c.run;
        constexpr double kTwipsPerPixel = 5;
        const QImage page = PaintedPage(layout, 0, kTwipsPerPixel);
        const auto ink = [&](const QRectF& rect) {
            return InkBounds(page,
                             QRectF(rect.topLeft() / kTwipsPerPixel, rect.size() / kTwipsPerPixel)
                                 .toAlignedRect())
                .height();
        };
        ASSERT_GT(ink(first.rect), 0) << c.run;
        EXPECT_NEAR(double(ink(second.rect)) / ink(first.rect), c.second_to_first, 0.06) << c.run;
    }
}

TEST(Fonts, ScriptSuffixesAreStrippedOnlyAtTheEnd) {
    EXPECT_EQ(WithoutScriptSuffix("Arial CE"), "Arial");
    EXPECT_EQ(WithoutScriptSuffix("Arial CYR"), "Arial");
    EXPECT_EQ(WithoutScriptSuffix("Arial Central European"), "Arial Central European");
    EXPECT_EQ(WithoutScriptSuffix("Turnier"), "Turnier");
    EXPECT_EQ(WithoutScriptSuffix(" CE"), " CE");
}

// Word's bullets: Symbol's middle dot, Wingdings' square and check mark, mapped to Unicode by
// the reader and drawn with the text font where the symbol font has no glyph for them.
TEST(Fonts, SymbolFontBulletsAreVisible) {
    const doc::Document document =
        doc::ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;})"
                     R"({\f1\froman\fcharset2 Symbol;}{\f2\fnil\fcharset2 Wingdings;}})"
                     R"({\listtext\pard\plain\f1\fs24 \'b7\tab}\pard\fi-360\li720 Erster Punkt\par)"
                     R"(\pard {\f2\'a7} Quadrat {\f2\'fc} Haken\par})");
    const PageLayout layout(document, false);
    QImage page(layout.PageAt(0).size.toSize() / 15, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(1 / 15.0, 1 / 15.0);
    layout.Paint(painter, 0);
    painter.end();
    for (const char16_t character : {u'\u2022', u'\u25AA', u'\u2714'}) {
        const Found found = FindText(layout, QString(QChar(character)));
        ASSERT_EQ(found.page, 0) << int(character);
        const QRectF pixels(found.rect.topLeft() / 15, found.rect.size() / 15);
        EXPECT_GT(DarkPixels(page, pixels.toAlignedRect()), 3) << int(character);
    }

    doc::CharFormat symbol;
    symbol.font = "Symbol";
    symbol.font_family = FontFamily::kTechnical;
    doc::CharFormat text;
    text.font = "Times New Roman";
    CharFormats formats(text);
    EXPECT_EQ(formats.Of(symbol).font().families().value(0).toStdString(), "Liberation Serif");
}

}  // namespace
}  // namespace qb6::render
