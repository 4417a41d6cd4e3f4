/*
 * Turns the text of an object description into its fields. A cursor moves over the entries; for
 * each one the key up to ":" is cut out, then a value that is quoted, in double brackets or bare,
 * and the key decides which field receives it. Numbers go through ParseTagNumber, and bracketed
 * texts through UnbreakBrackets. Malformed input raises no error: what cannot be read leaves a
 * default, a 0 or a shortened result.
 */
#include "document/object_description.h"

#include <cstdint>

#include "document/markup_scanner.h"

namespace qb6::doc {

// On failure `value` stays untouched, so callers must test the result. An empty text or a lone
// sign fails.
bool ParseTagNumber(std::string_view text, int32_t& value) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) return false;
    int64_t number = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return false;
        number = number * 10 + (text[pos] - '0');
        // Checked after each digit, so `number` cannot overflow however long the text is. The
        // limit is one above INT32_MAX to let "-2147483648" through; without the minus sign, the
        // test after the loop rejects 2147483648.
        if (number > INT32_MAX + int64_t{1}) return false;
    }
    if (negative) number = -number;
    if (number > INT32_MAX) return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Tests look at the end of `out`, not at the previous input character, so a dropped blank does not
// hide the bracket before it: "[ [a] ] " becomes "[[a]]".
std::string UnbreakBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '[' && (out.empty() || out.back() == '[')) continue;
            if (next == ']' && !out.empty() && out.back() == ']') continue;
        }
        if (c == ' ' && i + 1 == text.size() && !out.empty() && out.back() == ']') continue;
        out += c;
    }
    return out;
}

ObjectDescription ParseObjectDescription(std::string_view text) {
    ObjectDescription description;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';'))
            ++pos;
        const size_t colon = text.find(':', pos);
        // Without a further ":" there is no entry left, and the remaining text is ignored.
        if (colon == std::string_view::npos) break;
        const std::string_view key = text.substr(pos, colon - pos);
        pos = colon + 1;

        std::string_view value;
        bool bracketed = false;
        if (text.substr(pos).starts_with('"')) {
            // A ";" or ":" inside the quotes belongs to the value. Without a closing quote the
            // value runs to the end of the text.
            size_t close = text.find('"', pos + 1);
            if (close == std::string_view::npos) close = text.size();
            value = text.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        } else if (text.substr(pos).starts_with("[[")) {
            // The first "]]" closes the value, which works because the writer breaks up such
            // pairs: "a]" is stored as "[[a] ]]", cut out as "a] " and restored to "a]".
            size_t close = text.find("]]", pos + 2);
            if (close == std::string_view::npos) close = text.size();
            value = text.substr(pos + 2, close - pos - 2);
            bracketed = true;
            pos = close + 2;
        } else {
            size_t end = text.find(';', pos);
            if (end == std::string_view::npos) end = text.size();
            value = text.substr(pos, end - pos);
            pos = end;
        }
        // Skip what stands between the value and its ";".
        const size_t end = text.find(';', pos < text.size() ? pos : text.size());
        pos = end == std::string_view::npos ? text.size() : end + 1;

        auto number = [&](int32_t& target) {
            int32_t parsed = 0;
            // An unreadable number overwrites the default, so "Type:x" gives 0 while a missing
            // Type stays at kMergeFieldObjectType. When a key repeats, the last entry wins.
            target = ParseTagNumber(value, parsed) ? parsed : 0;
        };
        auto brackets = [&](std::string& target) {
            target = bracketed ? UnbreakBrackets(value) : std::string(value);
        };
        if (EqualsIgnoringAsciiCase(key, "Type")) {
            number(description.type);
        } else if (EqualsIgnoringAsciiCase(key, "Mode")) {
            number(description.mode);
        } else if (EqualsIgnoringAsciiCase(key, "Frame")) {
            number(description.frame);
        } else if (EqualsIgnoringAsciiCase(key, "Name")) {
            description.name = std::string(value);
        } else if (EqualsIgnoringAsciiCase(key, "Source")) {
            brackets(description.source);
        } else if (EqualsIgnoringAsciiCase(key, "Extra")) {
            brackets(description.extra);
        } else if (EqualsIgnoringAsciiCase(key, "Params")) {
            brackets(description.params);
        } else if (EqualsIgnoringAsciiCase(key, "IParam")) {
            number(description.iparam);
        } else if (EqualsIgnoringAsciiCase(key, "CParam")) {
            number(description.cparam);
        }
    }
    return description;
}

}  // namespace qb6::doc
