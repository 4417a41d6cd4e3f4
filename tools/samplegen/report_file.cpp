/*
 * Turns a sample class into a report file: a zip archive holding a pupil table and a report table.
 * TablesOf builds the rows of both in memory, including the finished document of each report.
 * WriteReportFile then writes the tables to a temporary folder, collects the files that came out
 * and has RunZip pack them with the external zip program. The folder is removed whether packing
 * succeeds or throws.
 */
#include "samplegen/report_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <tuple>

#include "samplegen/report_card.h"
#include "tablewriter/demo_tables.h"

// POSIX leaves this declaration to the program; zip is started with the same environment.
extern char** environ;

namespace qb6::samplegen {

namespace {

using tablewriter::Value;

Value T(std::string_view utf8) {
    return Value::Utf8Text(utf8);
}

// Year 0 stands for an absent date and is stored as null.
Value D(const Date& d) {
    return d.year == 0 ? Value::Null()
                       : Value::Date(tablewriter::DayNumber(d.year, d.month, d.day));
}

std::filesystem::path FreshFolder() {
    std::random_device random;
    for (;;) {
        auto path =
            std::filesystem::temp_directory_path() / ("qb6-samplegen-" + std::to_string(random()));
        // create_directory returns false when the folder already exists, so another number is
        // drawn; other errors throw and end the loop. The caller has to delete the folder.
        if (std::filesystem::create_directory(path)) return path;
    }
}

}  // namespace

tablewriter::Row PupilRow(const SamplePupil& s, const SampleClass& c) {
    tablewriter::Row row;
    row.named = {{"ID", Value::Int(s.id)},
                 {"SNR", T(s.snr)},
                 {"Name", T(s.name)},
                 {"Vorname", T(s.vorname)},
                 {"Geschlecht", T(s.geschlecht)},
                 {"Staat", T(s.staat)},
                 {"Religion", T(s.religion)},
                 {"Geburtsdatum", D(s.geburtsdatum)},
                 {"Geburtsort", T(s.geburtsort)},
                 {"Strasse", T(s.strasse)},
                 {"PLZ", T(s.plz)},
                 {"Ort", T(s.ort)},
                 {"Telefon", T(s.telefon)},
                 {"Fax", T(s.fax)},
                 {"EMail", T(s.email)},
                 {"EB1Name", T(s.eb1.name)},
                 {"EB1Vorname", T(s.eb1.vorname)},
                 {"EB1Anrede", T(s.eb1.anrede)},
                 {"EB1Kategorie", T(s.eb1.kategorie)},
                 {"EB2Name", T(s.eb2.name)},
                 {"EB2Vorname", T(s.eb2.vorname)},
                 {"EB2Anrede", T(s.eb2.anrede)},
                 {"EB2Kategorie", T(s.eb2.kategorie)},
                 {"Einschuldatum", D(s.einschuldatum)},
                 {"Zugangdatum", D(s.zugangdatum)},
                 {"Zugangschule", T(s.zugangschule)},
                 {"Schulform", T(c.schulform)},
                 {"Stufe", Value::Int(c.stufe)},
                 {"Klasse", T(c.klasse)},
                 {"Muttersprache", T(s.muttersprache)},
                 {"Fremdsprachen", T(s.fremdsprachen)},
                 {"WPF", T(s.wpf)},
                 {"AGS", T(s.ags)}};
    return row;
}

tablewriter::Row ReportRow(const SampleReport& r, const SampleClass& c,
                           std::string stored_document) {
    char guid[40];
    // The id fills the last four hexadecimal digits, so id 10 ends in 000A. Ids up to 65535 keep
    // the usual 38 characters.
    std::snprintf(guid, sizeof guid, "{6B29FC40-CA47-1067-B31D-00DD0106%04X}", r.id);
    tablewriter::Row row;
    row.named = {{"ID", Value::Int(r.id)},
                 {"GUID", T(guid)},
                 {"SchuelerID", Value::Int(r.pupil_id)},
                 {"M", Value::Bool(false)},
                 {"MDruck", Value::Bool(true)},
                 {"MChecked", Value::Bool(true)},
                 {"Schuljahr", T(c.schuljahr)},
                 {"Halbjahr", Value::Int(c.halbjahr)},
                 {"Ausstellungsdatum", D(c.ausstellungsdatum)},
                 {"Bundesland", T(c.bundesland)},
                 {"Schulform", T(c.schulform)},
                 {"Stufe", Value::Int(c.stufe)},
                 {"Klasse", T(c.klasse)},
                 {"Formulartyp", T(r.form_type)},
                 {"Zeugnisdaten", Value::Blob(std::move(stored_document))}};
    return row;
}

ReportFileTables TablesOf(const SampleClass& c) {
    ReportFileTables t;
    t.kind = c.kind;
    t.pupil_spec = tablewriter::PupilTableSpec();
    t.report_spec = tablewriter::ReportTableSpec();
    t.pupil_spec.password = c.table_password;
    t.report_spec.password = c.table_password;
    for (auto& field : t.report_spec.fields)
        if (field.name == "Zeugnisdaten") field.compression = 6;
    for (const SamplePupil& pupil : c.pupils)
        t.pupils.push_back(PupilRow(pupil, c));
    for (const SampleReport& report : c.reports) {
        // A report whose pupil is not in the class is still written, with a blank pupil for the
        // document and its own pupil id in the row. Being static, the blank one outlives the
        // pointer to it.
        static const SamplePupil kNoPupil;
        const SamplePupil* pupil = &kNoPupil;
        for (const SamplePupil& p : c.pupils)
            if (p.id == report.pupil_id) pupil = &p;
        t.reports.push_back(ReportRow(report, c, ReportDocument(c, *pupil, report)));
    }
    return t;
}

void RunZip(const std::filesystem::path& target, const std::vector<std::filesystem::path>& members,
            std::string_view comment, std::string_view password) {
    // Given an existing archive, zip would add to it and keep old members.
    std::filesystem::remove(target);
    const std::filesystem::path comment_file = target.string() + ".comment";
    // The temporary stream closes at the end of this statement, so the comment is on disk before
    // zip reads it.
    std::ofstream(comment_file, std::ios::binary) << comment;

    // -j stores the files without their folder path, -X leaves out extra file attributes, and -z
    // reads the archive comment from standard input.
    std::vector<std::string> args = {"zip", "-q", "-j", "-X"};
    if (!password.empty()) {
        args.push_back("-P");
        args.emplace_back(password);
    }
    args.push_back("-z");
    args.push_back(target.string());
    for (const auto& member : members)
        args.push_back(member.string());
    // These pointers lead into the strings of `args`, which must not change until the program has
    // been started.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the comment file the child's standard input.
    posix_spawn_file_actions_addopen(&actions, 0, comment_file.c_str(), O_RDONLY, 0);
    pid_t pid = 0;
    int status = 0;
    int spawned = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) waitpid(pid, &status, 0);
    // Removed before the result is checked, so a failed run leaves no comment file either.
    std::filesystem::remove(comment_file);
    // The spawn result has to be tested as well: if zip never started, `status` is still 0 and
    // would look like success.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("zip failed for " + target.string());
}

void WriteReportFile(const std::filesystem::path& target, const ReportFileTables& t,
                     std::string_view archive_password) {
    const std::filesystem::path folder = FreshFolder();
    try {
        std::vector<std::filesystem::path> members;
        // The tuples hold pointers, so the rows are not copied into the list.
        for (const auto& [name, spec, rows] :
             {std::tuple{t.kind + "_Schueler", &t.pupil_spec, &t.pupils},
              std::tuple{t.kind + "_Zeugnisse", &t.report_spec, &t.reports}}) {
            tablewriter::WrittenTable written = tablewriter::BuildTable(*spec, *rows);
            written.WriteTo(folder, name);
            for (const char* extension : {".dat", ".idx", ".blb"}) {
                auto file = folder / (name + extension);
                // Takes just the files the table writer has produced, as zip would be given a
                // missing name otherwise.
                if (std::filesystem::exists(file)) members.push_back(file);
            }
        }
        RunZip(target, members, t.kind + "_Zeugnisse", archive_password);
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace qb6::samplegen
