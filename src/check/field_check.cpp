/*
 * Judges a merge field by the text it prints with, and reads grades as numbers. CheckMergeField
 * finds the kind of field by its prefix, asks the merge rules for the printed text and tests in
 * turn for an empty field, a bad absence and an unknown grade; the first that applies becomes the
 * finding. ReadGrade decides what counts as a grade here and gives its scale and value to callers
 * that compute with it.
 */
#include "check/field_check.h"

#include <array>

#include "base/cp1252.h"
#include "base/text_token.h"
#include "report/merge_rules.h"

namespace qb6::check {
namespace {

// The place gives the grade: index 0 is a 1, index 5 a 6. The words must be in lower case, because
// they are compared with the result of AsciiLower.
constexpr std::array<std::string_view, 6> kGradeWords = {
    "sehr gut", "gut", "befriedigend", "ausreichend", "mangelhaft", "ungenügend"};

// The kinds of report field the check knows, by the start of the field part of the name.
struct FieldKind {
    std::string_view prefix;
    std::string_view label;  // what the field is, in the finding's text
    bool keep_prefix;        // absence fields are named by their whole field part
};
constexpr std::array<FieldKind, 6> kFieldKinds = {{
    {"Note_", "Note", false},
    {"Fach_", "Fach", false},
    {"Kurs_", "Kurs", false},
    {"Text_", "Text", false},
    {"FTG", "Fehlzeit", true},
    {"FST", "Fehlzeit", true},
}};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsParticipationCode(std::string_view text) {
    const std::string lower = AsciiLower(text);
    for (const ParticipationCode& code : ParticipationCodes()) {
        if (lower == code.code) return true;
    }
    return false;
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

}  // namespace

bool IsParticipationWord(std::string_view text) {
    for (const ParticipationCode& code : ParticipationCodes()) {
        if (text == code.word) return true;
    }
    return false;
}

std::optional<GradeValue> ReadGrade(std::string_view text) {
    using Scale = GradeValue::Scale;
    text = Trimmed(text);
    if (text.size() == 1 || text.size() == 2) {
        // Out of range for a character that is no digit; the tests below turn that away before the
        // number is used.
        const int digit = text[0] - '0';
        // A sign counts only after 1 to 6: "2+" gives 1.7 and "2-" 2.3, while "0+" and "7-" are no
        // grades.
        if (digit >= 1 && digit <= 6 && text.size() == 2 && (text[1] == '+' || text[1] == '-'))
            return GradeValue{Scale::kGrade, digit, digit + (text[1] == '+' ? -0.3 : 0.3)};
        if (IsDigit(text[0]) && (text.size() == 1 || IsDigit(text[1]))) {
            // "5" alone is kEither, "05" is 5 points, "0" and "12" are points, and "16" is
            // refused.
            const int points = text.size() == 1 ? digit : digit * 10 + text[1] - '0';
            if (points > 15) return std::nullopt;
            const bool either = text.size() == 1 && points >= 1 && points <= 6;
            return GradeValue{either ? Scale::kEither : Scale::kPoints, points,
                              static_cast<double>(points)};
        }
    }
    // "Ü" has no ASCII lower case; the only word with an umlaut starts with "u".
    const std::string lower = AsciiLower(text);
    for (size_t i = 0; i < kGradeWords.size(); ++i) {
        if (lower == kGradeWords[i]) {
            const int grade = static_cast<int>(i) + 1;
            return GradeValue{Scale::kGrade, grade, static_cast<double>(grade)};
        }
    }
    return std::nullopt;
}

std::optional<FieldFinding> CheckMergeField(std::string_view name, std::string_view text) {
    const std::string name_bytes = Utf8ToCp1252(name);
    if (TextToken(name_bytes, '@', 2) != "zeugnis") return std::nullopt;
    const std::string field = Cp1252ToUtf8(TextToken(name_bytes, '@', 1));
    const FieldKind* kind = nullptr;
    for (const FieldKind& known : kFieldKinds) {
        if (field.starts_with(known.prefix)) {
            kind = &known;
            break;
        }
    }
    if (!kind) return std::nullopt;

    const std::string shown = kind->keep_prefix ? field : field.substr(kind->prefix.size());
    const std::string subject = std::string(kind->label) + " " + Quoted(shown);
    const std::optional<std::string> replacement = MergeReplacement(name_bytes, Utf8ToCp1252(text));
    const bool blank = Trimmed(text).empty();
    // True for an empty replacement as well, since it holds no other character. Dashes are the
    // same bytes in CP1252 and UTF-8, so the messages below can quote the replacement without
    // converting it.
    const bool dashes = replacement && replacement->find_first_not_of('-') == std::string::npos;

    if (dashes && blank) {
        return FieldFinding{
            Severity::kWarning, FindingKind::kEmptyField,
            subject + " ist leer und wird als " + Quoted(*replacement) + " gedruckt."};
    }
    // Blank text has returned above, so an absence field that gets here has something stored, yet
    // prints as dashes.
    if (kind->keep_prefix && dashes) {
        return FieldFinding{Severity::kError, FindingKind::kBadAbsence,
                            subject + " ist keine ganze Zahl ab 0 (" + Quoted(text) +
                                ") und wird als " + Quoted(*replacement) + " gedruckt."};
    }
    // From here on only grades are judged: a subject, course or text field that holds something
    // gives no finding.
    if (kind->prefix != "Note_" || blank) return std::nullopt;

    const std::string printed = replacement ? Cp1252ToUtf8(*replacement) : std::string(text);
    if (IsKnownGrade(printed) || IsParticipationWord(printed)) return std::nullopt;
    std::string message =
        subject + " ist weder eine Note noch ein Teilnahmevermerk: " + Quoted(text) + ".";
    // With blanks around it the code was not turned into its word, so the message adds the reason.
    if (IsParticipationCode(Trimmed(text)))
        message +=
            " Ein Teilnahmevermerk wird nur ohne Leerzeichen davor oder danach "
            "ausgeschrieben.";
    return FieldFinding{Severity::kError, FindingKind::kUnknownGrade, std::move(message)};
}

}  // namespace qb6::check
