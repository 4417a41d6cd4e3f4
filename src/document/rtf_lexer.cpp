/*
 * Cuts RTF bytes into tokens, one per call to Next, which hands everything after a backslash to
 * ReadControl. A token's details stay in the member fields until a later token overwrites them.
 * The views in word_ and text_ point into the caller's input, so that buffer must outlive them.
 * TakeBinary and SkipGroup move the same pos_ as Next, so they continue exactly where the last
 * token ended.
 */
#include "document/rtf_lexer.h"

#include <algorithm>
#include <array>

#include "document/document_error.h"

namespace qb6::doc {
namespace {

// Bytes that end a run of plain text.
constexpr std::array<bool, 256> kStopBytes = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : {'\\', '{', '}', '\r', '\n', '\t', '\0'})
        stops[c] = true;
    return stops;
}();

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Longest control word and parameter we read; longer ones are cut (the rest is still consumed).
constexpr size_t kMaxWordLength = 32;
constexpr int kMaxParamDigits = 10;

}  // namespace

RtfToken RtfLexer::Next() {
    while (pos_ < input_.size()) {
        // The cast keeps bytes from 0x80 up from becoming negative table indexes where char is
        // signed.
        unsigned char c = static_cast<unsigned char>(input_[pos_]);
        if (!kStopBytes[c]) {
            size_t start = pos_++;
            while (pos_ < input_.size() && !kStopBytes[static_cast<unsigned char>(input_[pos_])])
                ++pos_;
            text_ = input_.substr(start, pos_ - start);
            return RtfToken::kText;
        }
        ++pos_;
        switch (c) {
            case '{':
                return RtfToken::kGroupStart;
            case '}':
                return RtfToken::kGroupEnd;
            case '\\':
                return ReadControl();
            case '\t':
                return RtfToken::kTab;
            default:  // CR, LF and NUL carry no meaning
                break;
        }
    }
    return RtfToken::kEnd;
}

RtfToken RtfLexer::ReadControl() {
    if (pos_ >= input_.size()) {
        // A lone backslash at the end of the input is reported like an escaped one.
        symbol_ = '\\';
        return RtfToken::kControlSymbol;
    }
    char c = input_[pos_];
    if (!IsLetter(c)) {
        ++pos_;
        if (c == '\'') {
            int high = pos_ < input_.size() ? HexValue(input_[pos_]) : -1;
            int low = pos_ + 1 < input_.size() ? HexValue(input_[pos_ + 1]) : -1;
            // \'e4 gives 14 * 16 + 4 = 228. When a digit is missing or not hex, only the
            // apostrophe is consumed and it comes back as a control symbol; what follows is then
            // read as ordinary input.
            if (high >= 0 && low >= 0) {
                pos_ += 2;
                byte_ = static_cast<uint8_t>(high * 16 + low);
                return RtfToken::kHexByte;
            }
        }
        // A backslash before CR or LF stands for a paragraph mark.
        symbol_ = c == '\r' ? '\n' : c;
        return RtfToken::kControlSymbol;
    }
    // Control words come by the thousand: walk them with a pointer rather than checked indexes.
    const char* const end = input_.data() + input_.size();
    const char* at = input_.data() + pos_;
    const char* const word = at;
    while (at < end && IsLetter(*at))
        ++at;
    word_ = std::string_view(word, std::min(static_cast<size_t>(at - word), kMaxWordLength));
    has_param_ = false;
    param_ = 0;
    bool negative = false;
    // A minus belongs to the word only when a digit follows it; otherwise it is left for the next
    // text token.
    if (end - at > 1 && *at == '-' && IsDigit(at[1])) {
        negative = true;
        ++at;
    }
    if (at < end && IsDigit(*at)) {
        int64_t value = 0;
        int digits = 0;
        for (; at < end && IsDigit(*at); ++at) {
            // Ten digits reach at most 9999999999, which int64_t holds, so the sum cannot overflow
            // before the clamp.
            if (digits++ < kMaxParamDigits) value = value * 10 + (*at - '0');
        }
        if (negative) value = -value;
        has_param_ = true;
        param_ = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }
    // One space ends the word and is swallowed; a second one is text.
    if (at < end && *at == ' ') ++at;
    pos_ = static_cast<size_t>(at - input_.data());
    return RtfToken::kControlWord;
}

std::string_view RtfLexer::TakeBinary(int64_t count) {
    // Negative counts are rejected before the cast, and pos_ never passes the input's size, so the
    // subtraction cannot wrap.
    if (count < 0 || static_cast<uint64_t>(count) > input_.size() - pos_)
        throw DocumentError("RTF: \\bin-Daten reichen über das Textende hinaus");
    std::string_view data = input_.substr(pos_, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
    return data;
}

void RtfLexer::SkipGroup(int depth, int max_depth) {
    // The group's own opening brace is already consumed, so one brace is open from the start.
    int open = 1;
    while (pos_ < input_.size()) {
        char c = input_[pos_++];
        if (c == '{') {
            // With depth 3 and max_depth 5, one nested brace passes (3 + 1) and a second inside it
            // throws (3 + 2).
            if (depth + open >= max_depth)
                throw DocumentError("RTF: Gruppen zu tief verschachtelt");
            ++open;
        } else if (c == '}') {
            if (--open == 0) return;
        } else if (c == '\\' && pos_ < input_.size()) {
            // Binary data may hold braces and backslashes that must not be counted, so the word is
            // parsed in full. A longer word such as \bing also comes here, but fails the
            // comparison with word_.
            if (input_.compare(pos_, 3, "bin") == 0) {
                if (ReadControl() == RtfToken::kControlWord && word_ == "bin" && has_param_)
                    TakeBinary(param_);
            } else {
                ++pos_;  // the escaped character, whatever it is
            }
        }
    }
}

}  // namespace qb6::doc
