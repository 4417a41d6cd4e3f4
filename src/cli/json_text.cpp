/*
 * Serialises the value first and then escapes the remaining control characters in the finished
 * text. That second pass relies on valid UTF-8, which the replace handler given to dump ensures.
 */
#include "cli/json_text.h"

#include <cstdio>

namespace qb6::cli {

namespace {

std::string EscapeControls(const std::string& dumped) {
    std::string out;
    out.reserve(dumped.size());
    // Outside strings JSON has no such bytes, so each one found stands inside a string.
    for (size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
        unsigned code = 0;
        if (c == 0x7f) {
            code = c;
        } else if (c == 0xc2 && i + 1 < dumped.size() &&
                   static_cast<unsigned char>(dumped[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(dumped[i + 1]) <= 0x9f) {
            code = static_cast<unsigned char>(dumped[++i]);
        } else {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
        out += escaped;
    }
    return out;
}

}  // namespace

std::string JsonText(const nlohmann::json& value) {
    return EscapeControls(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string JsonText(const nlohmann::ordered_json& value) {
    return EscapeControls(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace qb6::cli
