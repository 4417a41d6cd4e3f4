/*
 * Builds one file name per pupil in two steps. ReportPdfFileName runs class, surname and first
 * name through SafeFileNamePart and joins what is left, then UniqueFileName settles clashes
 * against a set that the caller keeps for the whole batch. Nothing here touches the disk, so only
 * names recorded in that set count as taken.
 */
#include "report/report_pdf_name.h"

#include <string_view>

namespace qb6 {
namespace {

// Takes an unsigned char so that UTF-8 bytes from 128 up are not negative and do not fall under
// the test for control characters.
bool IsRefused(unsigned char c) {
    if (c < 32 || c == 127) return true;
    return std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// Length of the UTF-8 sequence starting with `lead`; 1 for a stray continuation byte.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Compares with every entry, because the set is ordered by exact bytes and a lookup would miss
// names that differ only in case.
bool IsTaken(const std::string& name, const std::set<std::string>& taken) {
    const std::string folded = AsciiLower(name);
    for (const std::string& other : taken) {
        if (AsciiLower(other) == folded) return true;
    }
    return false;
}

}  // namespace

std::string SafeFileNamePart(std::string_view text, size_t max_bytes) {
    std::string safe;
    for (char c : text) {
        const char replaced = IsRefused(static_cast<unsigned char>(c)) ? '_' : c;
        if (replaced == ' ' && (safe.empty() || safe.back() == ' ')) continue;
        safe += replaced;
    }
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.'))
        safe.pop_back();
    size_t start = 0;
    while (start < safe.size() && safe[start] == '.')
        ++start;
    safe.erase(0, start);

    // Steps over whole characters: "Müller" cut to 2 bytes gives "M", since "ü" would end at byte
    // 3.
    size_t end = 0;
    while (end < safe.size()) {
        const size_t next = end + SequenceLength(static_cast<unsigned char>(safe[end]));
        if (next > max_bytes) break;
        end = next;
    }
    // A sequence broken off at the end of the text can push `end` past the size; without the
    // minimum, resize would append zero bytes.
    safe.resize(std::min(end, safe.size()));
    // The cut can expose a new blank or dot at the end: "ab cd" cut to 3 bytes is "ab " and
    // becomes "ab".
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.'))
        safe.pop_back();
    return safe;
}

std::string ReportPdfFileName(std::string_view klasse, std::string_view name,
                              std::string_view vorname) {
    // The limits of 100, 80 and 40 bytes keep the longest result, with the fixed text, at 235
    // bytes, below the 255 that common file systems allow.
    std::string pupil = SafeFileNamePart(name, 100);
    const std::string first = SafeFileNamePart(vorname, 80);
    if (!first.empty()) pupil += pupil.empty() ? first : ", " + first;

    std::string file_name = "Zeugnis";
    const std::string safe_class = SafeFileNamePart(klasse, 40);
    if (!safe_class.empty()) file_name += " " + safe_class;
    if (!pupil.empty()) file_name += " " + pupil;
    return file_name + ".pdf";
}

std::string UniqueFileName(const std::string& file_name, std::set<std::string>& taken) {
    std::string unique = file_name;
    // Without a dot the stem is the whole name and the number goes at the end.
    const size_t dot = file_name.rfind('.');
    const std::string stem = file_name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file_name.substr(dot);
    for (int n = 2; IsTaken(unique, taken); ++n)
        unique = stem + " (" + std::to_string(n) + ")" + extension;
    taken.insert(unique);
    return unique;
}

}  // namespace qb6
