// German hyphenation points: the system's patterns on real words, the words left whole, and
// the byte-to-letter mapping of a UTF-8 dictionary.

#include "render/hyphenation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qb6::render {
namespace {

// "Zeug|nis" → the break points {4} of "Zeugnis".
std::vector<int> PointsOf(const QString& hyphenated) {
    std::vector<int> points;
    int letters = 0;
    for (const QChar c : hyphenated) {
        if (c == u'|')
            points.push_back(letters);
        else
            ++letters;
    }
    return points;
}

const Hyphenator& German() {
    return *Hyphenator::German();
}

TEST(Hyphenation, GermanWordsBreakAtTheirSyllables) {
    if (!Hyphenator::German()) GTEST_SKIP() << "hyphen-de is not installed";
    // '|' marks the expected breaks.
    const char* const cases[] = {
        "Zeug|nis",
        "Schul|jahr",
        "Ver|set|zung",
        "Leis|tungs|be|ur|tei|lung",
        "Ar|beits|ge|mein|schaft",
        "Mäd|chen",
        "Über|gän|ge",
        "Stra|ßen|bahn",
        "Fuß|ball",
        "SCHUL|JAHR",
        "GRO|ẞE",
        "Wahl|pflicht|fach",
        // No fragment of one letter at either end.
        "Abend",
        "Ofen",
        "Treue",
    };
    for (const char* text : cases) {
        const QString hyphenated = QString::fromUtf8(text);
        QString word = hyphenated;
        word.remove(u'|');
        EXPECT_EQ(German().Points(word), PointsOf(hyphenated)) << text;
    }
}

TEST(Hyphenation, WordsOutsideThePatternsStayWhole) {
    if (!Hyphenator::German()) GTEST_SKIP() << "hyphen-de is not installed";
    const QString longest = QStringLiteral("Schuljahr").repeated(7);  // 63 letters
    ASSERT_LE(longest.size(), Hyphenator::kLongestWord);
    EXPECT_FALSE(German().Points(longest).empty());

    const QString cases[] = {
        longest + QStringLiteral("Zeugnis"),  // over the limit
        QString::fromUtf8("Zeugnis2"),
        QString::fromUtf8("7b"),
        QString::fromUtf8("Klassen-Konferenz"),  // breaks at its own hyphen only
        QString::fromUtf8("Zeug\u00ADnis"),      // soft hyphen: the writer chose the break
        QString::fromUtf8("Zeugnisα"),
        QString::fromUtf8("Δελτίο"),
        QString::fromUtf8("Zeug\U0001D400nis"),  // letter outside the BMP
        QString::fromUtf8("ab"),
        QString(),
    };
    for (const QString& word : cases)
        EXPECT_TRUE(German().Points(word).empty()) << word.toStdString();
}

TEST(Hyphenation, MissingPatternsLoadNothing) {
    EXPECT_EQ(Hyphenator::Load("/nonexistent/hyph_de_DE.dic"), nullptr);
}

TEST(Hyphenation, Utf8PatternsBreakBetweenLettersNotBytes) {
    QTemporaryDir folder;
    const QString path = folder.filePath("hyph_test.dic");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Break after "ü" and before "ß".
    file.write("UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\nü1\n1ß\n");
    file.close();
    const auto hyphenator = Hyphenator::Load(path.toStdString());
    ASSERT_NE(hyphenator, nullptr);
    EXPECT_EQ(hyphenator->Points(QString::fromUtf8("Müller")), (std::vector<int>{2}));
    EXPECT_EQ(hyphenator->Points(QString::fromUtf8("Süßes")), (std::vector<int>{2}));
    EXPECT_EQ(hyphenator->Points(QString::fromUtf8("Grüße")), (std::vector<int>{3}));
    EXPECT_TRUE(hyphenator->Points(QString::fromUtf8("Tür")).empty());
}

}  // namespace
}  // namespace qb6::render
