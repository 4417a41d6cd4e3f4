#pragma once
// Hyphenation patterns as one flat table that is used as it lies in its file: no parsing and
// no allocation when a process starts, so a document that asks for hyphenation costs nothing
// until a word at the end of a line needs breaking.
//
// The table is built from a pattern file in the plain format of the system's hyphenation
// dictionaries (/usr/share/hyphen/hyph_*.dic): a character set line, then Liang patterns, one a
// line, with optional keywords (LEFTHYPHENMIN, RIGHTHYPHENMIN, COMPOUNDLEFTHYPHENMIN,
// COMPOUNDRIGHTHYPHENMIN, NOHYPHEN) and an optional NEXTLEVEL line after which a second set of
// patterns follows. Words are marked as those dictionaries are meant to be read: patterns are
// matched through an automaton over the pattern words (the files carry their matches already
// merged); with two levels the first one splits a word into its parts (compounds), each part
// is split again the same way and hyphenated by the second level, parts of a compound keeping
// the compound minimum letters at the joints.
//
// Layout (all numbers little-endian 32 bits, sections 4-aligned):
//   magic "QB6HYTB1", total size, source key (length, bytes), flags (bit 0: UTF-8),
//   left/right minimum, compound left/right minimum, NOHYPHEN strings (offset, length: strings
//   each ended by a zero byte), level count (1 or 2), per level: state count, offset of the
//   states (16 bytes each: first transition, transition count, match offset, match length and
//   replacement flag, fallback + 1), transition count, offset of the transition bytes, offset
//   of the transition targets, match bytes (offset, length: digit values). A state record is
//   first transition (32 bits), transition count (16), match length (15) with the replacement
//   flag above it, match offset (32) and fallback state + 1 (32; 0 for none).
// Every count and offset is checked when the table is viewed, every index when it is used: a
// damaged or crafted table gives wrong breaks at worst, never a read outside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb6::render {

struct HyphenMarks {
    // One mark per letter: odd means a break after it.
    std::string marks;
    // Whether the break after a letter comes from a pattern that changes the letters around it
    // (old spellings such as "Schiff-fahrt"): such a break cannot be drawn as a plain hyphen.
    std::vector<bool> replaced;
};

// The table of the patterns in `pattern_text`, tagged with `source_key`.
std::string BuildHyphenTable(std::string_view pattern_text, std::string_view source_key);

class HyphenTable {
  public:
    // The longest word the table marks, in bytes; longer words get no marks.
    static constexpr int kLongestWord = 256;

    // A view of `bytes` (which must outlive it) when they are a table of `source_key` with its
    // header and sections in bounds; nothing otherwise.
    static std::optional<HyphenTable> View(std::string_view bytes, std::string_view source_key);

    // Whether words are given in UTF-8; else in the dictionary's single-byte character set.
    bool Utf8() const { return utf8_; }

    // The marks of `word` (in the table's encoding), no fragment shorter than the given
    // numbers of letters at either end; empty for an empty or too long word. Reads the table
    // only: safe from several threads at once.
    HyphenMarks Mark(std::string_view word, int shortest_left, int shortest_right) const;

  private:
    struct Level {
        uint32_t states = 0;
        std::string_view state_records;
        uint32_t transitions = 0;
        const char* transition_bytes = nullptr;
        const char* transition_targets = nullptr;
        std::string_view matches;
    };

    void MarkLevel(int level, std::string_view word, std::string& marks,
                   std::vector<bool>& replaced) const;
    void MarkParts(int level, std::string_view word, bool word_start, bool word_end,
                   std::string& marks, std::vector<bool>& replaced) const;

    bool utf8_ = false;
    int left_min_ = 0;
    int right_min_ = 0;
    int compound_left_min_ = 0;
    int compound_right_min_ = 0;
    std::vector<std::string_view> no_hyphen_;
    std::vector<Level> levels_;
};

}  // namespace qb6::render
