#pragma once
// The rules the merge pass applies to the fields of the report table before printing: empty
// fields are filled with dashes, participation codes in grade fields are written out as words.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qb6 {

// Set once when the main window is created and not changed afterwards.
struct MergeSettings {
    bool dash_filling = true;
    std::string filler_unit = "-";
};

// A participation code of grade fields ("tg") and the word it is written out as.
struct ParticipationCode {
    std::string_view code;  // lower case
    std::string_view word;
};
std::span<const ParticipationCode> ParticipationCodes();

// The replacement text for the merge field `name` whose current text is `text` (Windows-1252,
// paragraphs joined by a line feed), or none when the field keeps its text. A replacement is
// always inserted as plain text that keeps the character format found at the field's start;
// every field that can get one ("Feld" never does) asks for that insertion option.
std::optional<std::string> MergeReplacement(std::string_view name, std::string_view text,
                                            const MergeSettings& settings = {});

}  // namespace qb6
