#pragma once
// Names of the files written per pupil, safe on every file system a school shares folders on.

#include <set>
#include <string>
#include <string_view>

namespace qb6 {

// `name` with what a file system refuses replaced by '_': '/', NUL and the other control
// characters, and the characters Windows refuses (\ : * ? " < > |); dots and blanks at the
// end (Windows drops them) removed; cut to a length every file system takes, at a character
// boundary. UTF-8 in, UTF-8 out: umlauts stay.
std::string SafeFileName(std::string_view name);

// "Zeugnis <Klasse> <Nachname>, <Vorname>.pdf", made safe; parts that are empty are left out,
// and a pupil without a name is "Nr. <position>".
std::string PupilPdfName(const std::string& klasse, const std::string& nachname,
                         const std::string& vorname, int position);

// `file_name` itself when no name in `taken` equals it without regard to ASCII case (the way
// Windows and macOS compare names), else the first free "<stem> (2).pdf", "<stem> (3).pdf", …
// The returned name is added to `taken`.
std::string UniqueFileName(const std::string& file_name, std::set<std::string>& taken);

}  // namespace qb6
