/*
 * Wraps the merge rules as a callback, converting between the document's and the rules' encodings.
 */
#include "report/print_merge.h"

#include "base/cp1252.h"

namespace qb6 {

doc::MergeCallback PrintMergeCallback(const MergeSettings& settings) {
    // The settings are captured by copy, as a defaulted argument is gone before the callback runs.
    return
        [settings](const std::string& name, const std::string& text) -> std::optional<std::string> {
            std::optional<std::string> replacement =
                MergeReplacement(Utf8ToCp1252(name), Utf8ToCp1252(text), settings);
            if (!replacement) return std::nullopt;
            return Cp1252ToUtf8(*replacement);
        };
}

}  // namespace qb6
