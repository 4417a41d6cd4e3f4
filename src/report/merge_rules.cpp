/*
 * Decides which text, if any, replaces a merge field. MergeReplacement splits the field name at
 * '@', picks a rule by the prefix of the first part and returns either a filler, the word of a
 * participation code, or none to leave the field alone.
 */
#include "report/merge_rules.h"

#include <array>
#include <cstdint>

#include "base/text_token.h"
#include "base/whole_number.h"

namespace qb6 {
namespace {

// Codes must be lower case, since they are compared with lowered text.
constexpr std::array<ParticipationCode, 6> kParticipationCodes = {{
    {"tg", "teilgenommen"},
    {"nt", "nicht teilgenommen"},
    {"me", "m. E. tg."},
    {"ne", "nicht erteilt"},
    {"sb", "s. Bemerkung"},
    {"bf", "befreit"},
}};

// Trimming removes every character of code 32 and below at both ends.
bool IsBlankAfterTrim(std::string_view text) {
    for (char c : text) {
        // Without the cast, Windows-1252 umlauts would be negative where char is signed and count
        // as blank.
        if (static_cast<unsigned char>(c) > 32) return false;
    }
    return true;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsWholeNumberNotBelowZero(std::string_view text) {
    const std::optional<std::int32_t> number = WholeNumber(text);
    return number && *number >= 0;
}

std::string Filler(const MergeSettings& settings, size_t units) {
    std::string filler;
    filler.reserve(settings.filler_unit.size() * units);
    for (size_t i = 0; i < units; ++i)
        filler += settings.filler_unit;
    return filler;
}

}  // namespace

std::span<const ParticipationCode> ParticipationCodes() {
    return kParticipationCodes;
}

std::optional<std::string> MergeReplacement(std::string_view name, std::string_view text,
                                            const MergeSettings& settings) {
    if (name == "Feld") return std::nullopt;
    const std::string field = TextToken(name, '@', 1);
    if (TextToken(name, '@', 2) != "zeugnis") return std::nullopt;

    // Both views point into `field`, which must therefore stay a named local. A shorter name
    // simply gives a shorter prefix.
    const std::string_view prefix5 = std::string_view(field).substr(0, 5);
    const std::string_view prefix3 = std::string_view(field).substr(0, 3);
    const bool dashes = settings.dash_filling;

    if (prefix5 == "Note_") {
        std::optional<std::string> replacement;
        // Codes are written out even with dash filling off. The text is not trimmed for them: "TG"
        // becomes "teilgenommen", " tg" stays.
        if (dashes && IsBlankAfterTrim(text)) replacement = Filler(settings, 3);
        const std::string code = AsciiLower(text);
        for (const ParticipationCode& known : kParticipationCodes) {
            if (code == known.code) replacement = std::string(known.word);
        }
        return replacement;
    }
    if (prefix5 == "Text_") {
        // Unlike the other rules this one wants truly empty text, so a single blank or line feed
        // keeps the field as it is.
        if (dashes && text.empty()) return Filler(settings, 12);
        return std::nullopt;
    }
    if (prefix5 == "Fach_") {
        if (dashes && IsBlankAfterTrim(text)) return Filler(settings, 6);
        return std::nullopt;
    }
    if (prefix5 == "Kurs_") {
        if (dashes && IsBlankAfterTrim(text)) return Filler(settings, 3);
        return std::nullopt;
    }
    if (prefix3 == "FTG" || prefix3 == "FST") {
        // Anything but a whole number from 0 up is replaced, not just blanks: with the default
        // unit "-3" becomes "---".
        if (dashes && !IsWholeNumberNotBelowZero(text)) return Filler(settings, 3);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace qb6
