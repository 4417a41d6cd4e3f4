/*
 * Builds the name of a pupil's PDF and keeps names within one set distinct. PupilPdfName assembles
 * the parts and passes them through SafeFileName; UniqueFileName then numbers a name that is
 * already in the caller's set, and relies on that same set being passed for each file.
 */
#include "report/pupil_file_name.h"

#include "base/terminal_text.h"

namespace qb6 {
namespace {

// Bytes of a name, below the 255 of common file systems, with room for " (2)" and ".pdf".
constexpr size_t kLongestStem = 200;

// Takes an unsigned char so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
bool Refused(unsigned char c) {
    return c < 0x20 || c == 0x7F ||
           std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Umlauts are not folded, so names differing just in the case of one count as different.
bool IsTaken(const std::string& name, const std::set<std::string>& taken) {
    const std::string folded = AsciiLower(name);
    for (const std::string& other : taken) {
        if (AsciiLower(other) == folded) return true;
    }
    return false;
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string safe;
    // Control characters (C1 ones too) become "?" first, and so "_".
    for (unsigned char c : PrintableLine(name))
        safe += Refused(c) ? '_' : static_cast<char>(c);
    if (safe.size() > kLongestStem) {
        // `end` is the first byte dropped. If a two-byte letter fills bytes 199 and 200, it moves
        // back to 199 and the letter goes whole.
        size_t end = kLongestStem;
        // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80)
            --end;
        safe.resize(end);
    }
    // Must follow the cut, which can expose a new blank or dot at the end. A name of dots alone
    // ends up empty.
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    return safe;
}

std::string PupilPdfName(const std::string& klasse, const std::string& nachname,
                         const std::string& vorname, int position) {
    std::string name = "Zeugnis";
    if (!klasse.empty()) name += " " + klasse;
    if (nachname.empty() && vorname.empty())
        name += " Nr. " + std::to_string(position);
    else if (vorname.empty() || nachname.empty())
        name += " " + nachname + vorname;
    else
        name += " " + nachname + ", " + vorname;
    // The extension is added last so that the cut cannot remove it.
    return SafeFileName(name) + ".pdf";
}

std::string UniqueFileName(const std::string& file_name, std::set<std::string>& taken) {
    std::string unique = file_name;
    const size_t dot = file_name.rfind('.');
    const std::string stem = file_name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file_name.substr(dot);
    // With "A.pdf" and "a (2).pdf" taken, "a.pdf" becomes "a (3).pdf".
    for (int n = 2; IsTaken(unique, taken); ++n)
        unique = stem + " (" + std::to_string(n) + ")" + extension;
    taken.insert(unique);
    return unique;
}

}  // namespace qb6
