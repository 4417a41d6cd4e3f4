#pragma once
// File names of the per-pupil PDF files of a class: "Zeugnis <Klasse> <Nachname>, <Vorname>.pdf",
// made safe for the file systems the files end up on (Linux, Windows shares, USB sticks).

#include <set>
#include <string>
#include <string_view>

namespace qb6 {

// `text` (UTF-8) as part of a file name: characters that Windows or Linux refuse in a name
// (/ \ : * ? " < > | and control characters) become "_", runs of blanks one blank, blanks and
// dots at both ends are dropped (Windows drops trailing ones itself), and the result is cut to
// at most `max_bytes` bytes at a character boundary.
std::string SafeFileNamePart(std::string_view text, size_t max_bytes = 200);

// "Zeugnis 7b Müller, Anna.pdf" from the class, the pupil's surname and first name (UTF-8).
// Missing pieces are left out with their separators: "Zeugnis 7b.pdf" when there is no pupil.
std::string ReportPdfFileName(std::string_view klasse, std::string_view name,
                              std::string_view vorname);

// `file_name` itself when no name in `taken` equals it without regard to ASCII case (the way
// Windows and macOS compare names), else the first free "<stem> (2).pdf", "<stem> (3).pdf", …
// The returned name is added to `taken`.
std::string UniqueFileName(const std::string& file_name, std::set<std::string>& taken);

}  // namespace qb6
