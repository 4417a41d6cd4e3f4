// The page view: field markers, the field under a point, the print merge pass, the watermark
// on screen and on paper, and PDF output.

#include <gtest/gtest.h>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "render/document_pages.h"
#include "render/page_output.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

// "Note: " followed by the merge field "Note_D@zeugnis" holding "gut".
doc::Document GradeDocument() {
    // The shared number 7 pairs the field's start with its end; the text between them is what the
    // field holds.
    return DocumentOf({Block(Para({Text("Note: "), FieldStart("Note_D@zeugnis", 7), Text("gut"),
                                   FieldEnd(7), Text(" Ende")}))});
}

QString BodyText(const DocumentPages& view) {
    return view.Layout().BodyText();
}

// The centre of the first occurrence of `text` on page 0, in device units at `dpi`.
QPointF CentreOf(const DocumentPages& view, const QString& text, double dpi) {
    // There are 1440 twips to an inch, so at 96 dpi a centre 2880 twips from the left becomes
    // pixel 192. Text that is not found only records a failure here, because ASSERT cannot be used
    // in a function returning a value; the point is then (0, 0).
    const Found found = FindText(view.Layout(), text);
    EXPECT_EQ(found.page, 0) << text.toStdString();
    return found.rect.center() * (dpi / 1440.0);
}

TEST(PageViewMarkers, ShownAroundFieldsAndRemovedAgain) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    EXPECT_EQ(BodyText(view), "Note: gut Ende");
    view.SetMarkersShown(true);
    EXPECT_EQ(BodyText(view), "Note: [gut] Ende");
    // The markers are red.
    const Page& page = view.Layout().PageAt(0);
    ASSERT_EQ(page.lines.size(), 1u);
    const ParagraphText& text = page.lines[0].paragraph->text;
    int markers = 0;
    // A marker counts only if it has a format range of its own. If a bracket shared a range with
    // its neighbours, the count below would miss 2.
    for (const auto& range : text.formats) {
        const QString shown = text.text.mid(range.start, range.length);
        if (shown == "[" || shown == "]") {
            EXPECT_EQ(range.format.foreground().color(), QColor(Qt::red));
            ++markers;
        }
    }
    EXPECT_EQ(markers, 2);
    view.SetMarkersShown(false);
    EXPECT_EQ(BodyText(view), "Note: gut Ende");
}

// Here the markers are switched on before there is a document, the reverse of the order in the
// test above.
TEST(PageViewMarkers, SettingSurvivesANewDocument) {
    DocumentPages view;
    view.SetMarkersShown(true);
    view.SetDocument(GradeDocument());
    EXPECT_EQ(BodyText(view), "Note: [gut] Ende");
}

TEST(PageViewFieldAt, FindsTheFieldUnderThePointOnly) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    // The same spot has different device coordinates at each resolution, so a lookup that ignored
    // its dpi argument would fail for one of the two.
    for (double dpi : {96.0, 144.0}) {
        EXPECT_EQ(view.FieldAt(0, CentreOf(view, "gut", dpi), dpi), "Note_D@zeugnis") << dpi;
        EXPECT_EQ(view.FieldAt(0, CentreOf(view, "Note", dpi), dpi), std::nullopt) << dpi;
        EXPECT_EQ(view.FieldAt(0, CentreOf(view, "Ende", dpi), dpi), std::nullopt) << dpi;
    }
    // At 96 dpi, 5 pixels are 75 twips, which is well inside the page margin.
    EXPECT_EQ(view.FieldAt(0, QPointF(5, 5), 96), std::nullopt);              // the page's corner
    EXPECT_EQ(view.FieldAt(3, CentreOf(view, "gut", 96), 96), std::nullopt);  // no such page
    view.SetMarkersShown(true);
    EXPECT_EQ(view.FieldAt(0, CentreOf(view, "gut", 96), 96), "Note_D@zeugnis");
    // The brackets are part of the field's clickable extent, not just the text between them.
    EXPECT_EQ(view.FieldAt(0, CentreOf(view, "[", 96), 96), "Note_D@zeugnis");
}

TEST(PageViewMergePass, ReplacesTextsHidesMarkersAndKeepsTheField) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    view.SetMarkersShown(true);
    // Counts the callback's runs: the document has one field, so the callback must run once, with
    // the field's name and its current text.
    int calls = 0;
    view.RunMergePass([&](const std::string& name, const std::string& text) {
        ++calls;
        EXPECT_EQ(name, "Note_D@zeugnis");
        EXPECT_EQ(text, "gut");
        return std::optional<std::string>("befriedigend");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(view.MarkersShown());
    EXPECT_EQ(BodyText(view), "Note: befriedigend Ende");
    // The replacement is longer than the old text, so its centre lies elsewhere; the lookup must
    // follow the new layout and still give the field's name.
    EXPECT_EQ(view.FieldAt(0, CentreOf(view, "befriedigend", 96), 96), "Note_D@zeugnis");
}

// A small page with the variables of a watermark, painted into an image at `dpi`.
QImage PaintedPage(const doc::Document& document, double dpi) {
    // Overloads the fixture's PaintedPage: this one goes through DocumentPages, so the watermark
    // is painted too, and it takes a resolution instead of twips per pixel.
    DocumentPages view;
    view.SetDocument(document);
    const QSize size = view.PageSize(dpi).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.Paint(painter, 0, dpi, dpi);
    painter.end();
    return image;
}

doc::Document FramedDocument(const char* name, const char* value) {
    // Without blocks the page has no text, so dark pixels can come only from the watermark
    // variable.
    doc::Document document = DocumentOf({});
    document.page.paper_width = 2880;  // 2 × 2 inches keeps the 600-dpi image small
    document.page.paper_height = 2880;
    document.page.margin_left = document.page.margin_right = 720;
    document.page.margin_top = document.page.margin_bottom = 720;
    document.variables.push_back({name, value, doc::VariableKind::kText, {}});
    return document;
}

// The dark run along the middle row of `image` that starts nearest to its left edge.
std::pair<int, int> LeftDarkRun(const QImage& image) {
    // Only the left half is scanned, which keeps the frame's right side out of the result. With no
    // dark pixel the start is -1; a run that reaches the middle without ending gives a width of 0.
    const int y = image.height() / 2;
    int start = -1;
    for (int x = 0; x < image.width() / 2; ++x) {
        const bool dark = qGray(image.pixel(x, y)) < 128;
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) return {start, x - start};
    }
    return {start, 0};
}

TEST(PageViewWatermark, FrameOfOneMarginOnScreenAndOnPaper) {
    const doc::Document document = FramedDocument("rm", "100");  // names ignore case
    struct Case {
        double dpi;
        int inset;  // 1 cm as converted
        int pen;
    };
    // 1 cm is 96 / 2.54 = 37.8 pixels on screen and 600 / 2.54 = 236.2 on paper, rounded to 38 and
    // 236.
    for (const Case c : {Case{96, 38, 1}, Case{600, 236, 10}}) {
        const QImage image = PaintedPage(document, c.dpi);
        const auto [start, width] = LeftDarkRun(image);
        // The pen is centred on the frame's edge.
        EXPECT_NEAR(start + width / 2.0, c.inset, 1) << c.dpi;
        // The pen grows with the resolution: 1 pixel at 96 dpi, but 10 at 600 dpi, so that the
        // line does not become a hair on paper.
        EXPECT_NEAR(width, c.pen, 1) << c.dpi;
        // Nothing outside the frame.
        EXPECT_EQ(DarkPixels(image, QRect(0, 0, c.inset - c.pen, image.height())), 0) << c.dpi;
    }
}

// The page is 2880 twips or 192 pixels square at 96 dpi. The frame must be visible in the
// outermost row or column on all four sides, and pixel (100, 100) near the middle must stay white.
TEST(PageViewWatermark, FourZeroMarginsRunAlongThePageEdges) {
    const QImage image = PaintedPage(FramedDocument("RM4", "0;0;0;0"), 96);
    EXPECT_EQ(qGray(image.pixel(0, 100)), 0);
    EXPECT_EQ(qGray(image.pixel(100, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(image.width() - 1, 100)), 0);
    EXPECT_EQ(qGray(image.pixel(100, image.height() - 1)), 0);
    EXPECT_EQ(qGray(image.pixel(100, 100)), 255);
}

// A placeable Windows metafile of a 10 × 10 box filled black.
QByteArray BlackBoxMetafile() {
    // Placeable header (box 0,0–10,10), header with one object, a black solid brush selected,
    // a rectangle over the box, the end record.
    return QByteArray::fromHex(
        "d7cdc69a0000000000000a000a00a005000000000000"
        "010009000003000000000100000000000000"
        "07000000fc0200000000000000000400"
        "00002d010000070000001b040a000a0000000000"
        "030000000000");
}

TEST(PageViewWatermark, BackgroundPictureFromThePictureFolderOnly) {
    struct Case {
        const char* file;
        const char* variable;  // x 0.5 cm, y 0.5 cm, 1 cm × 1 cm: pixels 19 to 57 at 96 dpi
    };
    // The files are named in another case than the variables ask for, so the lookup has to ignore
    // case even where the file system does not.
    for (const Case c :
         {Case{"Logo.BMP", "logo.bmp;50;50;100;100"}, Case{"Logo.WMF", "logo.wmf;50;50;100;100"}}) {
        SCOPED_TRACE(c.file);
        QTemporaryDir folder;
        if (QString(c.file).endsWith("BMP")) {
            QImage picture(4, 4, QImage::Format_RGB32);
            // Four by four pixels are enough: the variable's size, not the bitmap's, decides how
            // large the picture is shown.
            picture.fill(Qt::black);
            ASSERT_TRUE(picture.save(folder.filePath(c.file), "BMP"));
        } else {
            QFile file(folder.filePath(c.file));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file is closed at the end of this block, which flushes the bytes to disk before
            // a view reads them.
            file.write(BlackBoxMetafile());
        }
        doc::Document document = FramedDocument("HG", c.variable);
        // Without a picture folder the same variable must paint nothing, although the file exists.
        for (const bool with_folder : {true, false}) {
            DocumentPages view;
            if (with_folder) view.SetPictureFolder(folder.path().toStdString());
            view.SetDocument(document);
            QImage image(view.PageSize(96).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            view.Paint(painter, 0, 96, 96);
            painter.end();
            // Pixels 25 to 44 lie well within the picture's 19 to 57, so all 20 × 20 = 400 must be
            // dark. The square starting at 60 lies just past it and must stay white.
            const int inside = DarkPixels(image, QRect(25, 25, 20, 20));
            EXPECT_EQ(inside, with_folder ? 400 : 0);
            EXPECT_EQ(DarkPixels(image, QRect(60, 60, 20, 20)), 0);
        }
    }
}

TEST(PageOutput, PdfHoldsEveryPageOfEveryDocument) {
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    std::vector<doc::Block> long_text;
    for (int i = 0; i < 60; ++i)
        long_text.push_back(Block(Para({Text("Zeile " + std::to_string(i + 1))})));
    DocumentPages two_pages;
    two_pages.SetDocument(DocumentOf(long_text));
    ASSERT_EQ(two_pages.PageCount(), 2);
    DocumentPages one_page;
    one_page.SetDocument(GradeDocument());

    QTemporaryDir folder;
    const QString path = folder.filePath("zeugnisse.pdf");
    // The first document is passed twice, so the file must hold 2 + 1 + 2 = 5 pages; writing must
    // leave a document usable for another round.
    ASSERT_TRUE(WritePdf({&two_pages, &one_page, &two_pages}, path));
    QProcess process;
    process.start(pdfinfo, {path});
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+5\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Zeugnis\\n"))) << info.toStdString();
    // A4 in points is about 595.3 × 841.9; the pattern accepts the height rounded or cut off.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
        << info.toStdString();

    // Each page's text holds only that page's lines: none of the next page clipped in.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // This tool is optional: without it the checks of the page texts are left out, but the test
    // still runs on.
    if (!pdftotext.isEmpty()) {
        const auto page_text = [&](int page) {
            QProcess text;
            const QString number = QString::number(page);
            text.start(pdftotext, {"-f", number, "-l", number, path, "-"});
            EXPECT_TRUE(text.waitForFinished(20000));
            return QString::fromUtf8(text.readAllStandardOutput());
        };
        // Taken from the layout rather than fixed, since the break depends on the font's line
        // height. "Zeile 1" is also found in "Zeile 10", but FindText returns the earlier line, so
        // the page is right.
        int split = 0;  // the last line on the first page
        for (int i = 1; i <= 60; ++i) {
            if (FindText(two_pages.Layout(), QString("Zeile %1").arg(i)).page == 0) split = i;
        }
        ASSERT_GT(split, 0);
        const QString first = page_text(1);
        const QString second = page_text(2);
        // The line break in the pattern ends the number, so that "Zeile 5" does not match "Zeile
        // 50".
        EXPECT_TRUE(first.contains(QString("Zeile %1\n").arg(split)));
        EXPECT_FALSE(first.contains(QString("Zeile %1\n").arg(split + 1)));
        EXPECT_TRUE(second.startsWith(QString("Zeile %1\n").arg(split + 1)));
        EXPECT_FALSE(second.contains(QString("Zeile %1\n").arg(split)));
    }

    // The folder "fehlt" does not exist, so the file cannot be opened and WritePdf has to report
    // this by returning false.
    EXPECT_FALSE(WritePdf({&one_page}, folder.filePath("fehlt/zeugnis.pdf")));
}

}  // namespace
}  // namespace qb6::render
