#pragma once
// The report record and the pupil record: the data of the report on screen and of its pupil.
// Every field is named after the table column that fills it; texts are Windows-1252 as the
// tables deliver them, dates are date-time numbers (0 = no date).

#include <cstdint>
#include <string>

namespace qb6 {

namespace tables {
class Table;
}

// School year of a date: "2024/2025" for August 2024 to July 2025; empty below 1.
std::string SchoolYearOf(double date);
// Half-year of a date: 2 for February to July, 1 for August to January; 0 below 1.
int32_t HalfYearOf(double date);

struct ReportRecord {
    int32_t ID = -1;
    std::string Schuljahr;
    int32_t Halbjahr = 0;
    std::string Klasse;
    std::string Bundesland;
    std::string Schulform;
    int32_t Stufe = 0;
    double Ausstellungsdatum = 0;

    // ID -1, school year and half-year of `today`, everything else empty or 0.
    void Clear(double today);
};

struct PupilRecord {
    int32_t ID = 0;
    std::string SNR;
    std::string Name;
    std::string Vorname;
    std::string Geschlecht = "M";  // at most one character
    std::string Staat;
    std::string Religion;
    double Geburtsdatum = 0;
    std::string Geburtsort;
    std::string Strasse;
    std::string PLZ;
    std::string Ort;
    std::string Telefon;
    std::string Fax;
    std::string EMail;
    std::string EB1Name;
    std::string EB1Vorname;
    std::string EB1Anrede;
    std::string EB1Kategorie;
    std::string EB2Name;
    std::string EB2Vorname;
    std::string EB2Anrede;
    std::string EB2Kategorie;
    double Einschuldatum = 0;
    double Zugangdatum = 0;
    std::string Zugangschule;
    double Abgangdatum = 0;
    std::string Abgangschule;
    std::string Abschluss;
    std::string Schulform;
    int32_t Stufe = 0;
    std::string Klasse;
    std::string Gruppe;
    std::string Muttersprache;
    std::string Fremdsprachen;
    std::string WPF;
    std::string WF;
    std::string AGS;
    std::string Versetzungsvermerk;

    // Every field empty or 0, except `Geschlecht` "M" and `Zugangdatum` today's date (the
    // date part of `today`). The guardians and enrolment fields are emptied as well, so that
    // no report ever carries the previous pupil's data.
    void Clear(double today);

    // Clears the record, locates the pupil row whose "ID" equals `pupil_id` and reads it.
    // Returns false, with the record cleared, when there is no such row or reading fails.
    bool LoadPupil(tables::Table& pupils, int32_t pupil_id, double today);
};

}  // namespace qb6
