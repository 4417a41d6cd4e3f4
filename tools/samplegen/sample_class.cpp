/*
 * Builds the sample classes in memory from fixed lists of people. SecondaryClass and
 * PrimaryClass3a walk such a list, let MakePupil derive personal data from the position and a
 * seeded Dice, then draw a level that steers grades and texts. Each class has its own Dice, so one
 * draw more or less changes what follows in that class but leaves the others alone. The other
 * builders call SecondaryClass and alter the result. Reports refer to their pupil by pupil_id and
 * also share its position, except in ConferenceClass.
 */
#include "samplegen/sample_class.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qb6::samplegen {

namespace {

// A small deterministic generator, so that every run writes the same classes.
class Dice {
  public:
    // Unsigned arithmetic wraps modulo 2^32, so a large seed does no harm; the + 1 gives seed 0 a
    // state other than zero.
    explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    int Roll(int n) {
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so the lowest 8 are dropped.
        // The remaining 24 bits reach 16777215, above the largest n used here, 5000000. Results
        // run from 0 to n - 1; n must be positive, as 0 would divide by zero and a negative n
        // would become a huge unsigned number.
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
    }

  private:
    uint32_t state_;
};

// Points at string literals, so copies are cheap and stay valid. The lists below fill the members
// by position, so a new member belongs at the end or in every row. Personal compares geschlecht
// with "w" and takes everything else as male.
struct Person {
    const char* name;
    const char* vorname;
    const char* geschlecht;
    const char* staat;
    const char* religion;
    const char* muttersprache;
    const char* geburtsort;
};

// Positions count here: ComprehensiveClass7b changes the reports at 7, 8, 15 and 23,
// ConferenceClass takes the first four people, and MakePupil treats position 6 apart. Sorting the
// list or inserting a row would move these cases to other pupils.
constexpr std::array<Person, 24> kClass7b{{
    {"Albrecht", "Jonas", "m", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Bauer", "Lea", "w", "deutsch", "rk", "deutsch", "Dortmund"},
    {"Becker", "Finn", "m", "deutsch", "ev", "deutsch", "Lünen"},
    {"Çelik", "Elif", "w", "türkisch", "islam", "türkisch", "Dortmund"},
    {"Nowak", "Zofia", "w", "polnisch", "rk", "polnisch", "Krakau"},
    {"Fischer", "Paul", "m", "deutsch", "ohne", "deutsch", "Bochum"},
    {"Hoffmann", "Marie", "w", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Jäger", "Luca", "m", "deutsch", "rk", "deutsch", "Unna"},
    {"Kaya", "Emir", "m", "deutsch", "islam", "türkisch", "Dortmund"},
    {"Klein", "Sophie", "w", "deutsch", "ev", "deutsch", "Schwerte"},
    {"Krüger", "Ben", "m", "deutsch", "ohne", "deutsch", "Dortmund"},
    {"Lehmann", "Hannah", "w", "deutsch", "rk", "deutsch", "Castrop-Rauxel"},
    {"Meyer", "Noah", "m", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Neumann", "Emilia", "w", "deutsch", "ohne", "deutsch", "Herne"},
    {"Öztürk", "Deniz", "m", "türkisch", "islam", "türkisch", "Gelsenkirchen"},
    {"Petrovic", "Mila", "w", "serbisch", "orth", "serbisch", "Belgrad"},
    {"Richter", "Leon", "m", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Schmitz", "Clara", "w", "deutsch", "rk", "deutsch", "Köln"},
    {"Schulz", "Elias", "m", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Schwarz", "Lina", "w", "deutsch", "ohne", "deutsch", "Hagen"},
    {"Wagner", "Maximilian", "m", "deutsch", "rk", "deutsch", "Dortmund"},
    {"Weber", "Ida", "w", "deutsch", "ev", "deutsch", "Witten"},
    {"Wolf", "Anton", "m", "deutsch", "ohne", "deutsch", "Dortmund"},
    {"Zimmermann", "Frieda", "w", "deutsch", "ev", "deutsch", "Dortmund"},
}};

constexpr std::array<Person, 5> kClass9c{{
    {"Arslan", "Can", "m", "deutsch", "islam", "türkisch", "Dortmund"},
    {"Brandt", "Johanna", "w", "deutsch", "ev", "deutsch", "Dortmund"},
    {"Kowalski", "Jakub", "m", "polnisch", "rk", "polnisch", "Breslau"},
    {"Lange", "Greta", "w", "deutsch", "ohne", "deutsch", "Iserlohn"},
    {"Vogel", "Moritz", "m", "deutsch", "rk", "deutsch", "Dortmund"},
}};

// Position 3 gets the remark about lessons in Turkish in PrimaryClass3a, so that row has to stay
// where it is.
constexpr std::array<Person, 6> kClass3a{{
    {"Berger", "Mats", "m", "deutsch", "rk", "deutsch", "Münster"},
    {"Dietrich", "Amelie", "w", "deutsch", "ev", "deutsch", "Münster"},
    {"Haas", "Theo", "m", "deutsch", "ohne", "deutsch", "Greven"},
    {"Korkmaz", "Aylin", "w", "deutsch", "islam", "türkisch", "Münster"},
    {"Sommer", "Lotta", "w", "deutsch", "rk", "deutsch", "Telgte"},
    {"Winter", "Jannik", "m", "deutsch", "ev", "deutsch", "Münster"},
}};

// Streets, post codes and primary schools are picked by position modulo the list's length. With
// 10, 4 and 5 entries the same combination returns after 20 pupils; the house number is drawn and
// can still differ.
constexpr std::array<const char*, 10> kStreets{
    "Rosenbergstraße", "Hohe Straße",    "Kaiserstraße", "Lindemannstraße", "Märkische Straße",
    "Ruhrallee",       "Saarlandstraße", "Kreuzstraße",  "Sonnenstraße",    "Große Heimstraße"};
constexpr std::array<const char*, 4> kPostCodes{"44137", "44139", "44135", "44141"};
constexpr std::array<const char*, 5> kPrimarySchools{
    "Grundschule Am Westpark", "Eichendorff-Grundschule", "Lessing-Grundschule",
    "Kerschensteiner-Grundschule", "Libellen-Grundschule"};
// One index, taken modulo this list's length, reads both lists of guardians' first names, so the
// two must stay equally long.
constexpr std::array<const char*, 8> kGuardianFirstNamesF{"Sabine", "Katrin", "Aylin",  "Agnieszka",
                                                          "Julia",  "Nicole", "Jelena", "Stefanie"};
constexpr std::array<const char*, 8> kGuardianFirstNamesM{
    "Thomas", "Michael", "Mehmet", "Piotr", "Andreas", "Markus", "Dragan", "Christian"};

// Indexed from 0, the best grade. Grade stops at index 4, so the last word is not drawn.
constexpr std::array<const char*, 6> kGradeWords{"sehr gut",    "gut",        "befriedigend",
                                                 "ausreichend", "mangelhaft", "ungenügend"};

// Shifts the level by -1 to +2 and clamps the result. Level 0 gives the indexes 0, 0, 1, 2 for the
// rolls 0 to 3, level 3 gives 2, 3, 4, 4; a pupil's grades thus vary around one level.
std::string Grade(Dice& dice, int level) {
    int grade = std::clamp(level + dice.Roll(4) - 1, 0, 4);
    return kGradeWords[static_cast<size_t>(grade)];
}

std::string Number(int n) {
    return std::to_string(n);
}

// A pupil's overall level, 0 (best) to 3, most pupils in the middle.
int Level(Dice& dice) {
    // Of the ten rolls, 0 and 1 give level 0, 2 to 5 level 1, 6 to 8 level 2 and 9 level 3.
    const int roll = dice.Roll(10);
    return roll < 2 ? 0 : roll < 6 ? 1 : roll < 9 ? 2 : 3;
}

// Most values follow from the position by modulo, which mixes filled and empty data in a fixed
// pattern; only the house number and the telephone and fax numbers use the dice. The index is the
// position in the class, not in the list of people, so somebody repeated in a large class gets
// other data.
SamplePupil MakePupil(const Person& p, int id, int index, Dice& dice, int birth_year, Date zugang) {
    SamplePupil s;
    s.id = id;
    // Id 101 gives 20817. The largest class the command line allows ends at id 10100, which gives
    // 90810, so the number keeps five digits.
    s.snr = Number(20110 + id * 7);
    s.name = p.name;
    s.vorname = p.vorname;
    s.geschlecht = p.geschlecht;
    s.staat = p.staat;
    s.religion = p.religion;
    s.muttersprache = p.muttersprache;
    // The day stays within 1 to 28 and so exists in every month, and since 5 and 12 share no
    // factor the months run through all twelve. Position 2 gives month 11, day 23. Every third
    // pupil, beginning with the first, is born a year later.
    s.geburtsdatum = {birth_year + (index % 3 == 0 ? 1 : 0), 1 + (index * 5) % 12,
                      1 + (index * 11) % 28};
    s.geburtsort = p.geburtsort;
    s.strasse = std::string(kStreets[static_cast<size_t>(index) % kStreets.size()]) + " " +
                Number(3 + dice.Roll(120));
    s.plz = kPostCodes[static_cast<size_t>(index) % kPostCodes.size()];
    s.ort = "Dortmund";
    s.telefon = "0231 " + Number(4000000 + dice.Roll(5000000));
    // Positions 2, 9, 16 and so on get a fax number. The extra draw happens only for them and
    // shifts all later draws of the class.
    if (index % 7 == 2) s.fax = "0231 " + Number(4000000 + dice.Roll(5000000));
    // Positions 1, 4, 7 and so on have no e-mail address, so the empty case occurs too.
    if (index % 3 != 1) {
        std::string mail = p.name;
        // Spelling out the pair type in the first entry fixes the element type for the rest. Each
        // search starts again from the front and ends because no replacement contains its key.
        // "Öztürk" becomes "Oeztuerk"; a new name with a letter not listed here would need its own
        // entry.
        for (auto [from, to] : {std::pair<std::string, std::string>{"ä", "ae"},
                                {"ö", "oe"},
                                {"ü", "ue"},
                                {"Ö", "Oe"},
                                {"Ç", "C"}})
            for (size_t at = mail.find(from); at != std::string::npos; at = mail.find(from))
                mail.replace(at, from.size(), to);
        // Runs after the replacement, when the names in the lists are plain ASCII; lowering single
        // bytes of a UTF-8 letter would not work. The unsigned char parameter keeps std::tolower
        // from getting a negative value.
        std::transform(mail.begin(), mail.end(), mail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        s.email = "familie." + mail + "@example.org";
    }
    const size_t g = static_cast<size_t>(index) % kGuardianFirstNamesF.size();
    s.eb1 = {p.name, kGuardianFirstNamesF[g], "Frau", "Mutter"};
    // Every fourth pupil, from position 3 on, keeps an empty second guardian.
    if (index % 4 != 3) s.eb2 = {p.name, kGuardianFirstNamesM[g], "Herr", "Vater"};
    // Overrides the mother set above, so that one pupil, Hoffmann in the list of 7b, has parents
    // with different surnames.
    if (index == 6) s.eb1 = {"Hoffmann-Weiß", "Katrin", "Frau", "Mutter"};
    // Taken from the birth year after its shift, so school starts in the calendar year of the
    // sixth birthday, between 14 and 18 August.
    s.einschuldatum = {s.geburtsdatum.year + 6, 8, 14 + index % 5};
    s.zugangdatum = zugang;
    s.zugangschule = kPrimarySchools[static_cast<size_t>(index) % kPrimarySchools.size()];
    s.fremdsprachen = "Englisch";
    return s;
}

// Sentences of the assessment texts by level (0 best); "{V}" is the first name, "{P}" the
// pronoun, "{p}" its lower-case possessive.
constexpr std::array<const char*, 4> kWorkHabits{
    "{V} arbeitet im Unterricht stets konzentriert, ausdauernd und selbstständig. {P} erledigt "
    "alle Aufgaben zuverlässig und sehr sorgfältig.",
    "{V} beteiligt sich regelmäßig und interessiert am Unterricht. {P} arbeitet zügig und "
    "meist sorgfältig; die Hausaufgaben liegen vollständig vor.",
    "{V} arbeitet im Unterricht überwiegend mit, lässt sich aber leicht ablenken. Die "
    "Hausaufgaben sind nicht immer vollständig.",
    "{V} benötigt häufig Aufforderungen, um mit der Arbeit zu beginnen. {P} sollte "
    "{p} Arbeitsmaterial regelmäßig mitbringen und die Hausaufgaben gewissenhafter erledigen."};
constexpr std::array<const char*, 4> kSocial{
    "{V} ist in der Klassengemeinschaft sehr beliebt. {P} hilft anderen bereitwillig und hält "
    "sich zuverlässig an die vereinbarten Regeln.",
    "{V} verhält sich Mitschülerinnen, Mitschülern und Lehrkräften gegenüber freundlich und "
    "hilfsbereit.",
    "{V} kommt mit den meisten Mitschülerinnen und Mitschülern gut zurecht. In Konflikten "
    "gelingt es {p2} zunehmend, ruhig zu bleiben.",
    "{V} hält sich nicht immer an die Gesprächsregeln der Klasse. An einem respektvollen "
    "Umgang mit anderen muss {P2} weiter arbeiten."};

// Fills a sentence for one pupil. "{p2}" is the dative pronoun and "{P2}" the subject inside a
// sentence, in lower case despite its capital letter: "ihr" and "sie" for a girl, "ihm" and "er"
// for a boy. Other marks stay as they are; "{in}" is replaced by SecondaryClass afterwards.
std::string Personal(std::string text, const SamplePupil& s) {
    const bool girl = s.geschlecht == "w";
    // The search restarts at the front after each replacement, so a value must not contain its own
    // key or the loop would not end.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{V}", s.vorname},
                              {"{P}", girl ? "Sie" : "Er"},
                              {"{p}", girl ? "ihr" : "sein"},
                              {"{p2}", girl ? "ihr" : "ihm"},
                              {"{P2}", girl ? "sie" : "er"}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

// Makes one pupil and one report per person, ids counting up from 101 and 501. The people are only
// read during the call and their texts copied into strings, so a temporary list will do. A count
// of 0 gives a class with its heading data and no pupils.
SampleClass SecondaryClass(const Person* people, size_t count, int stufe, const char* klasse,
                           uint32_t seed) {
    SampleClass c;
    c.kind = "QB6";
    c.layout = Layout::kSecondary;
    c.school = "Gesamtschule Am Rosenberg";
    c.school_line = "Städtische Gesamtschule – Sekundarstufen I und II";
    c.school_address = "Rosenbergstraße 12 · 44137 Dortmund · Telefon 0231 5551230";
    c.town = "Dortmund";
    c.klasse = klasse;
    c.schulform = "GE";
    c.bundesland = "NW";
    c.schuljahr = "2024/2025";
    c.stufe = stufe;
    c.halbjahr = 2;
    c.ausstellungsdatum = {2025, 7, 11};
    c.class_teacher = stufe == 7 ? "Kerstin Albers" : "Jörg Hellwig";
    c.head_teacher = "Dr. Martina Schulte-Brömmel";
    Dice dice(seed);
    // Tied to the school year 2024/2025 set above, as is the entry date in the loop. Year 7 gives
    // 2011 as birth year, or 2012 for every third pupil, and 10 August 2022 as the entry into this
    // school.
    const int birth_year = 2024 - stufe - 6;
    for (size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        SamplePupil s = MakePupil(people[i], 101 + index, index, dice, birth_year,
                                  {2025 - stufe + 5 - 1, 8, 10});
        // Drawn once per pupil and used for all grades, courses and texts below, so that a report
        // fits together.
        const int level = Level(dice);
        SampleReport r;
        r.id = 501 + index;
        r.pupil_id = s.id;
        auto& f = r.fields;
        f.emplace_back("Vorname@schueler", s.vorname);
        f.emplace_back("Name@schueler", s.name);
        f.emplace_back("Geburtsdatum@schueler", Number(s.geburtsdatum.day) + "." +
                                                    Number(s.geburtsdatum.month) + "." +
                                                    Number(s.geburtsdatum.year));
        f.emplace_back("Klasse@zeugnis", c.klasse);
        for (const char* subject :
             {"Deutsch", "Englisch", "Mathematik", "Gesellschaftslehre", "Naturwissenschaften",
              "Arbeitslehre", "Kunst", "Musik", "Sport", "Religion"})
            f.emplace_back(std::string("Note_") + subject + "@zeugnis", Grade(dice, level));
        f.emplace_back("Kurs_Mathematik@zeugnis", level <= 1 ? "E" : "G");
        // Level 0 always gets "E" and levels 2 and 3 always "G"; at level 1 the roll decides, so
        // the course can differ from the one in Mathematik.
        f.emplace_back("Kurs_Englisch@zeugnis", level + dice.Roll(2) <= 1 ? "E" : "G");
        static constexpr std::array<const char*, 4> kElectives{
            "Französisch", "Darstellen und Gestalten", "Naturwissenschaften",
            "Arbeitslehre Technik"};
        f.emplace_back("Fach_Wahlpflicht@zeugnis", kElectives[i % kElectives.size()]);
        f.emplace_back("Note_Wahlpflicht@zeugnis", Grade(dice, level));
        // The empty entries are pupils without a club; their grade field is written too, but
        // empty. The "&" puts a character into the data that markup formats have to escape.
        static constexpr std::array<const char*, 5> kClubs{"Schach-AG", "Theater & Musical", "",
                                                           "Schulsanitätsdienst", ""};
        std::string club = kClubs[i % kClubs.size()];
        f.emplace_back("Fach_AG@zeugnis", club);
        f.emplace_back("Note_AG@zeugnis", club.empty() ? "" : "tg");
        f.emplace_back("Text_Arbeitsverhalten@zeugnis",
                       Personal(kWorkHabits[static_cast<size_t>(level)], s));
        // The roll lets the social text differ from the one on work habits. The modulo keeps the
        // index within the four texts: level 3 with a roll of 1 gives 4 and so entry 0.
        f.emplace_back("Text_Sozialverhalten@zeugnis",
                       Personal(kSocial[static_cast<size_t>((level + dice.Roll(2)) % 4)], s));
        std::string remark;
        if (i % 6 == 0)
            remark = Personal(
                "{V} hat erfolgreich am Wettbewerb „Känguru der Mathematik“ "
                "teilgenommen.",
                s);
        // This remark has two lines, so its field holds a line feed. Positions that fit neither
        // test keep an empty remark, and the field is still added.
        if (i % 6 == 3)
            remark = Personal(
                "{V} war als Klassensprecher{in} sehr engagiert.\n"
                "{P} hat am Vorlesewettbewerb der Schule teilgenommen.",
                s);
        for (size_t at = remark.find("{in}"); at != std::string::npos; at = remark.find("{in}"))
            remark.replace(at, 4, s.geschlecht == "w" ? "in" : "");
        f.emplace_back("Text_Bemerkungen@zeugnis", remark);
        const int days = dice.Roll(9);
        f.emplace_back("FTG@zeugnis", Number(days));
        // Only 7 or 8 days give a 1 here, so this value stays below the total in FTG.
        f.emplace_back("FTGUE@zeugnis", Number(days > 6 ? 1 : 0));
        f.emplace_back("FST@zeugnis", Number(dice.Roll(13)));
        f.emplace_back("FSTUE@zeugnis", Number(dice.Roll(5) == 0 ? 2 : 0));
        f.emplace_back("VSP@zeugnis", Number(dice.Roll(4)));
        f.emplace_back("VSPUE@zeugnis", "0");
        f.emplace_back("Versetzungsvermerk", std::string(s.geschlecht == "w" ? "Sie" : "Er") +
                                                 " wird in die Klasse " + Number(stufe + 1) +
                                                 " versetzt.");
        // The moves come last because the fields above still read s. Pushing both in the same
        // round keeps pupils[i] and reports[i] together, which the writing of RTF files for a
        // large class relies on.
        c.pupils.push_back(std::move(s));
        c.reports.push_back(std::move(r));
    }
    return c;
}

// Changes a field already there; a name the report does not have is passed over without an error,
// so a misspelt one would go unnoticed.
void SetField(SampleReport& report, const std::string& name, std::string value) {
    for (auto& [field, text] : report.fields)
        if (field == name) text = std::move(value);
}

}  // namespace

// Returns the first match as a reference into the report, valid only while its fields are left
// unchanged. An empty result can mean an empty field or none; HasField tells the two apart.
const std::string& FieldValue(const SampleReport& report, const std::string& name) {
    // Static, so that the reference returned for a missing field outlives the call.
    static const std::string kEmpty;
    for (const auto& [field, text] : report.fields)
        if (field == name) return text;
    return kEmpty;
}

bool HasField(const SampleReport& report, const std::string& name) {
    return std::any_of(report.fields.begin(), report.fields.end(),
                       [&name](const auto& field) { return field.first == name; });
}

// Keeps the four pupils SecondaryClass makes, the same as the first four of 7b because list, year
// and seed agree, and replaces their reports with the five below. Reports and pupils therefore do
// not match by position here; use pupil_id.
SampleClass ConferenceClass() {
    SampleClass c = SecondaryClass(kClass7b.data(), 4, 7, "7b", 7);
    // Grades of Deutsch, Englisch, Mathematik, Sport, Religion, Wahlpflicht ("-": no field),
    // the course in Mathematik, the elective's name, then FTG, FTGUE, FST, FSTUE.
    struct Entry {
        // Index into c.pupils, so 0 to 3. Pupil 0 comes up twice and gets the reports 601 and 604.
        size_t pupil;
        std::array<const char*, 6> grades;
        const char* course;
        const char* elective;
        std::array<const char*, 4> absences;
    };
    const Entry entries[] = {
        {0, {"2+", "3", "gut", "1", "tg", "5-"}, "E", "Französisch", {"3", "1", "4", "0"}},
        {1, {"11", "08", "04", "3", "nt", "-"}, "G", "-", {"", "0", "x", "0"}},
        {2, {"", "6", "4-", "bf", "-", "3+"}, "", "Technik", {"0", "0", "2", "2"}},
        {0, {"1", "1-", "sehr gut", "2", "2", "2"}, "E", "Französisch", {"1", "0", "0", "0"}},
        {3,
         {"5", "gut+", "3", "2", "ne", "4"},
         "G",
         "Darstellen und Gestalten",
         {"7", "2", "12", "3"}},
    };
    // In the order of Entry::grades, since one index reads both.
    constexpr std::array<const char*, 6> kSubjects = {"Deutsch", "Englisch", "Mathematik",
                                                      "Sport",   "Religion", "Wahlpflicht"};
    // Collected apart from c.reports, which still holds the generated ones; its size before each
    // push gives the ids 601 to 605.
    std::vector<SampleReport> reports;
    for (const Entry& entry : entries) {
        const SamplePupil& s = c.pupils[entry.pupil];
        SampleReport r;
        r.id = 601 + static_cast<int>(reports.size());
        r.pupil_id = s.id;
        auto& f = r.fields;
        f.emplace_back("Vorname@schueler", s.vorname);
        f.emplace_back("Name@schueler", s.name);
        f.emplace_back("Klasse@zeugnis", c.klasse);
        for (size_t i = 0; i < kSubjects.size(); ++i) {
            // Wrapped in a string_view because == on two char pointers would compare addresses.
            // "-" leaves the field out, while "" writes an empty one: the third report has an
            // empty Note_Deutsch but no Note_Religion. The skip also drops what hangs on the
            // subject, the elective's name or the course.
            if (std::string_view(entry.grades[i]) == "-") continue;
            const std::string subject = kSubjects[i];
            if (subject == "Wahlpflicht")
                f.emplace_back("Fach_Wahlpflicht@zeugnis", entry.elective);
            f.emplace_back("Note_" + subject + "@zeugnis", entry.grades[i]);
            if (subject == "Mathematik") f.emplace_back("Kurs_Mathematik@zeugnis", entry.course);
        }
        f.emplace_back("Text_Arbeitsverhalten@zeugnis", Personal(kWorkHabits[1], s));
        f.emplace_back("Text_Sozialverhalten@zeugnis", Personal(kSocial[1], s));
        f.emplace_back("Text_Bemerkungen@zeugnis", "Keine.");
        // The names stand in the order of Entry::absences. The texts go in unchanged, so "" and
        // "x" reach the reader as they are.
        for (size_t i = 0; i < entry.absences.size(); ++i)
            f.emplace_back(std::string(std::array{"FTG", "FTGUE", "FST", "FSTUE"}[i]) + "@zeugnis",
                           entry.absences[i]);
        f.emplace_back("VSP@zeugnis", "0");
        f.emplace_back("VSPUE@zeugnis", "0");
        f.emplace_back("Versetzungsvermerk", "Versetzt.");
        reports.push_back(std::move(r));
    }
    c.reports = std::move(reports);
    return c;
}

// The special cases are set after the class is complete and use no dice, so they leave all other
// values as drawn.
SampleClass ComprehensiveClass7b() {
    SampleClass c = SecondaryClass(kClass7b.data(), kClass7b.size(), 7, "7b", 7);
    SetField(c.reports[7], "Note_Sport@zeugnis", "bf");      // excused by a doctor's note
    SetField(c.reports[8], "Note_Religion@zeugnis", "ne");   // not taught for his religion
    SetField(c.reports[15], "Note_Religion@zeugnis", "TG");  // took part as a guest
    // Affects the last pupil's report only; the others keep the default form, RTF.
    c.reports[23].form = DocumentForm::kTagForm;
    return c;
}

SampleClass EncryptedClass9c() {
    SampleClass c = SecondaryClass(kClass9c.data(), kClass9c.size(), 9, "9c", 9);
    // The builder only stores the password with the class; an empty one would mean plain tables.
    c.table_password = "Rosenberg-9c";
    return c;
}

// Repeats the 24 people as often as needed: with 30 reports, position 24 is the first person
// again, with id 125 and another birthday and street. The special cases of ComprehensiveClass7b
// are not applied, so every report stays in RTF. A count of 0 or less gives no pupils.
SampleClass LargeClass(int reports, bool like_real) {
    std::vector<Person> people;
    for (int i = 0; i < reports; ++i)
        people.push_back(kClass7b[static_cast<size_t>(i) % kClass7b.size()]);
    SampleClass c = SecondaryClass(people.data(), people.size(), 7, "7b", 17);
    c.like_real = like_real;
    return c;
}

// Fills the reports itself instead of calling SecondaryClass, as a primary report has other
// fields: a text for each area and no courses, electives or clubs. Only MakePupil and the helpers
// for levels, grades and sentences are shared.
SampleClass PrimaryClass3a() {
    SampleClass c;
    c.kind = "QB5";
    c.layout = Layout::kPrimary;
    c.school = "Ludgeri-Grundschule Münster";
    c.school_line = "Städtische Gemeinschaftsgrundschule";
    c.school_address = "Ludgeristraße 40 · 48143 Münster · Telefon 0251 4921730";
    c.town = "Münster";
    c.klasse = "3a";
    c.schulform = "GS";
    c.bundesland = "NW";
    c.schuljahr = "2024/2025";
    c.stufe = 3;
    c.halbjahr = 1;
    c.ausstellungsdatum = {2025, 1, 31};
    c.class_teacher = "Anne Lohmann";
    c.head_teacher = "Bernd Kötter";
    Dice dice(3);
    for (size_t i = 0; i < kClass3a.size(); ++i) {
        const int index = static_cast<int>(i);
        SamplePupil s = MakePupil(kClass3a[i], 31 + index, index, dice, 2015, {2021, 8, 18});
        // MakePupil has filled in Dortmund data; these lines replace it with values for Münster.
        // The new telephone number is a further draw and has to stay before the level's draw, or
        // the levels would change.
        s.plz = "48143";
        s.ort = "Münster";
        s.telefon = "0251 " + Number(200000 + dice.Roll(700000));
        s.zugangschule = "";
        s.fremdsprachen = "Englisch";
        // Caps the level at 2, so the weakest work and social texts are not used here and Grade
        // ranges from index 0 to 4 at most.
        const int level = std::min(Level(dice), 2);
        SampleReport r;
        r.id = 71 + index;
        r.pupil_id = s.id;
        auto& f = r.fields;
        f.emplace_back("Vorname@schueler", s.vorname);
        f.emplace_back("Name@schueler", s.name);
        f.emplace_back("Text_Arbeitsverhalten@zeugnis",
                       Personal(kWorkHabits[static_cast<size_t>(level)], s));
        // Uses the level without a further roll, so both texts come from the same step, unlike in
        // SecondaryClass.
        f.emplace_back("Text_Sozialverhalten@zeugnis",
                       Personal(kSocial[static_cast<size_t>(level)], s));
        f.emplace_back("Text_Lesen@zeugnis",
                       Personal(level == 0 ? "{V} liest flüssig und sinnbetont vor und "
                                             "entnimmt Texten gezielt Informationen."
                                           : "{V} liest kurze Texte sicher; bei längeren "
                                             "Texten braucht {P2} noch Zeit.",
                                s));
        f.emplace_back("Text_Schreiben@zeugnis",
                       Personal("{V} schreibt eigene Geschichten mit Einleitung, Hauptteil und "
                                "Schluss. Die Schrift ist gut lesbar.",
                                s));
        f.emplace_back("Text_Zahlen@zeugnis",
                       Personal("{V} rechnet im Zahlenraum bis 1000 sicher und löst "
                                "Sachaufgaben mit Skizzen.",
                                s));
        f.emplace_back("Text_RaumForm@zeugnis",
                       Personal("{V} erkennt und benennt ebene Figuren und Körper.", s));
        // Only level 2 gets the sentence about needing support, whereas the reading text above
        // already changes at level 1.
        f.emplace_back("Text_Messen@zeugnis",
                       Personal(level == 2 ? "Beim Umgang mit Längen und Gewichten braucht "
                                             "{V} noch Unterstützung."
                                           : "{V} rechnet sicher mit Längen, Gewichten und "
                                             "Geldbeträgen.",
                                s));
        f.emplace_back("Text_Fremdsprachenarbeit@zeugnis",
                       Personal("{V} versteht einfache englische Arbeitsanweisungen und singt "
                                "die Lieder der Klasse mit.",
                                s));
        f.emplace_back(
            "Text_Interessen@zeugnis",
            Personal("{V} interessiert sich besonders für Tiere und den Sachunterricht.", s));
        for (const char* subject : {"Deutsch", "Mathematik", "Sachunterricht", "Englisch", "Musik",
                                    "Kunst", "Sport", "Religion"})
            f.emplace_back(std::string("Note_") + subject + "@zeugnis", Grade(dice, level));
        // Position 3 is the pupil whose first language is Turkish in the list; the others get the
        // field with an empty text.
        f.emplace_back("Text_Bemerkungen@zeugnis",
                       i == 3 ? Personal("{V} nimmt am herkunftssprachlichen Unterricht "
                                         "Türkisch teil.",
                                         s)
                              : "");
        f.emplace_back("FTG@zeugnis", Number(dice.Roll(6)));
        f.emplace_back("FTGUE@zeugnis", "0");
        c.pupils.push_back(std::move(s));
        c.reports.push_back(std::move(r));
    }
    return c;
}

}  // namespace qb6::samplegen
