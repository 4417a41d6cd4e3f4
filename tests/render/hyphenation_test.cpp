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
        // Report-card words and compounds: the breaks the system's hyphenation library gave
        // for them, one-letter parts of its compound pass ("So|zi|a|l") included.
        "Ar|beits|ver|hal|ten",
        "So|zi|a|l|ver|hal|ten",
        "Ver|set|zungs|ver|merk",
        "Er|zie|hungs|be|rech|tig|te",
        "Klas|sen|lei|tung",
        "Schul|lei|tung",
        "Ler|nent|wick|lung",
        "För|der|emp|feh|lun|gen",
        "Haus|auf|ga|ben|be|treu|ung",
        "Recht|schrei|bung",
        "Zei|chen|set|zung",
        "No|mi|na|li|sie|run|gen",
        "Ver|kehrs|si|cher|heits|be|ra|tung",
        "Um|welt|schutz|or|ga|ni|sa|ti|on",
        "Pro|zent|rech|nung",
        "Lö|sungs|pla|nung",
        "Na|tur|wis|sen|schaf|ten",
        "Hilfs|be|reit|schaft",
        "Mit|schü|le|rin|nen",
        "Klas|sen|ge|mein|schaft",
        "Grup|pen|ar|beits|pha|sen",
        "Ver|ant|wor|tung",
        "Er|geb|nis|si|che|rung",
        "Be|ra|tungs|ge|spräch",
        "Un|ter|richts|vor|ha|ben",
        "Pro|jekt|wo|che",
        "Was|ser|ver|sor|gung",
        "be|mer|kens|wer|te",
        "Auf|ga|ben|stel|lun|gen",
        "selbst|stän|dig",
        "zu|ver|läs|sig",
        "Ge|sell|schafts|leh|re",
        "Re|li|gi|ons|leh|re",
        "Pe|gel|an|zei|ge",
        "Grenz|re|gi|on",
        "Han|dels|mis|si|on",
        "Le|der|na|cken",
        "Zi|o|nis|ten",
        "Re|gi|o|nal|re|gie|rung",
        "Schif|fahrt",
        "Do|nau|dampf|schiff|fahrts|ge|sell|schaft",
        "Bil|dungs|gang|kon|fe|renz",
        "Zeug|nis|kon|fe|renz",
        "aus|rei|chend",
        "be|frie|di|gend",
        "man|gel|haft",
        "un|ge|nü|gend",
        "Er|wei|te|rungs|kurs",
        "Grund|kurs",
        "Fehl|stun|den",
        "Ver|spä|tun|gen",
        "un|ent|schul|digt",
        "Halb|jahr",
        "Schul|jah|res",
        // A compound part that splits again keeps the compound minimum at its joint.
        "Ver|bre|chens|op|fer",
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
