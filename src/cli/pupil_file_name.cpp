#include "cli/pupil_file_name.h"

namespace qb6::cli {
namespace {

// Bytes of a name, below the 255 of common file systems, with room for " (2)" and ".pdf".
constexpr size_t kLongestStem = 200;

bool Refused(unsigned char c) {
    return c < 0x20 || c == 0x7F ||
           std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string safe;
    for (unsigned char c : name)
        safe += Refused(c) ? '_' : static_cast<char>(c);
    if (safe.size() > kLongestStem) {
        size_t end = kLongestStem;
        // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80)
            --end;
        safe.resize(end);
    }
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
    return SafeFileName(name) + ".pdf";
}

}  // namespace qb6::cli
