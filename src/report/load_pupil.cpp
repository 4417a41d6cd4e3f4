/*
 * Fills a PupilRecord from the pupil table's row with a given ID. The record is reset first, then
 * the row is located and its columns are copied one by one, so after a false result it holds just
 * what Clear sets.
 */
#include <exception>

#include "report/records.h"
#include "tables/table.h"

namespace qb6 {

// False means either no such pupil or a table error; the caller cannot tell the two apart.
bool PupilRecord::LoadPupil(tables::Table& pupils, int32_t pupil_id, double today) {
    Clear(today);
    try {
        // Locate has to come first, because the two readers below take their values from the
        // table's current row.
        if (!pupils.Locate("ID", {int64_t{pupil_id}})) return false;
        auto text = [&](const char* column) { return pupils.FieldByName(column).AsString(); };
        auto date = [&](const char* column) { return pupils.FieldByName(column).AsDateTime(); };
        ID = pupils.FieldByName("ID").AsInteger();
        SNR = text("SNR");
        Name = text("Name");
        Vorname = text("Vorname");
        // Keeps the first byte at most; an empty column stays empty.
        Geschlecht = text("Geschlecht").substr(0, 1);
        Staat = text("Staat");
        Religion = text("Religion");
        Geburtsdatum = date("Geburtsdatum");
        Geburtsort = text("Geburtsort");
        Strasse = text("Strasse");
        PLZ = text("PLZ");
        Ort = text("Ort");
        Telefon = text("Telefon");
        Fax = text("Fax");
        EMail = text("EMail");
        EB1Name = text("EB1Name");
        EB1Vorname = text("EB1Vorname");
        EB1Anrede = text("EB1Anrede");
        EB1Kategorie = text("EB1Kategorie");
        EB2Name = text("EB2Name");
        EB2Vorname = text("EB2Vorname");
        EB2Anrede = text("EB2Anrede");
        EB2Kategorie = text("EB2Kategorie");
        Einschuldatum = date("Einschuldatum");
        // Replaces the date of today that Clear put here.
        Zugangdatum = date("Zugangdatum");
        Zugangschule = text("Zugangschule");
        Abgangdatum = date("Abgangdatum");
        Abgangschule = text("Abgangschule");
        Abschluss = text("Abschluss");
        Schulform = text("Schulform");
        Stufe = pupils.FieldByName("Stufe").AsInteger();
        Klasse = text("Klasse");
        Gruppe = text("Gruppe");
        Muttersprache = text("Muttersprache");
        Fremdsprachen = text("Fremdsprachen");
        WPF = text("WPF");
        WF = text("WF");
        AGS = text("AGS");
        Versetzungsvermerk = text("Versetzungsvermerk");
        return true;
    } catch (const std::exception&) {
        // Columns read before the failure are already in the record; clearing again avoids a
        // half-filled pupil.
        Clear(today);
        return false;
    }
}

}  // namespace qb6
