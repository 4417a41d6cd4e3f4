#pragma once
// Splits RTF text into groups, control words, control symbols and runs of plain text.

#include <cstdint>
#include <string_view>

namespace qb6::doc {

enum class RtfToken : uint8_t {
    kEnd,
    kGroupStart,
    kGroupEnd,
    kControlWord,    // word, has_param, param
    kControlSymbol,  // symbol (the character after the backslash, not a letter)
    kHexByte,        // \'hh: byte
    kText,           // text: bytes other than \ { } CR LF TAB and NUL
    kTab,            // a TAB character in the text
};

class RtfLexer {
  public:
    explicit RtfLexer(std::string_view input) : input_(input) {}

    RtfToken Next();

    std::string_view word() const { return word_; }
    bool has_param() const { return has_param_; }
    int32_t param() const { return param_; }
    char symbol() const { return symbol_; }
    uint8_t byte() const { return byte_; }
    std::string_view text() const { return text_; }

    // The next `count` bytes as they are (the data of \binN). Throws DocumentError when fewer
    // remain.
    std::string_view TakeBinary(int64_t count);

    // Skips the rest of the current group up to and including its closing brace (or to the
    // end of the input), honouring escapes and \binN data. `depth` is the nesting depth of the
    // group being skipped, checked against `max_depth` like any other group.
    void SkipGroup(int depth, int max_depth);

    size_t position() const { return pos_; }

  private:
    RtfToken ReadControl();

    std::string_view input_;
    size_t pos_ = 0;
    std::string_view word_;
    bool has_param_ = false;
    int32_t param_ = 0;
    char symbol_ = 0;
    uint8_t byte_ = 0;
    std::string_view text_;
};

}  // namespace qb6::doc
