#include "render/hyphen_table.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace qb6::render {

namespace {

constexpr char kMagic[8] = {'Q', 'B', '6', 'H', 'Y', 'T', 'B', '1'};
constexpr uint32_t kUtf8Flag = 1;
constexpr size_t kStateBytes = 16;
constexpr uint32_t kReplacementFlag = 0x8000;
// Pattern lines of the dictionary format are short: longer lines (with their line feed) are
// skipped, as the dictionaries' own readers do; the character set name is read from the first
// 19 bytes of the first line.
constexpr size_t kLongestLine = 99;
constexpr size_t kLongestCharsetLine = 19;
// A valid automaton falls back at most once per letter of its longest pattern; a crafted one
// may loop, so the walk stops there.
constexpr int kMostFallbacks = static_cast<int>(kLongestLine) + 1;
constexpr int kLargestHyphenMin = 255;

uint32_t Load32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

uint16_t Load16(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// ------------------------------------------------------------------------------------------
// Building

struct PatternState {
    std::vector<std::pair<unsigned char, uint32_t>> next;
    std::string match;  // digit values; empty with has_match: a pattern without digits
    bool has_match = false;
    bool replacement = false;
    int32_t fallback = -1;
};

struct PatternLevel {
    std::vector<PatternState> states = std::vector<PatternState>(1);
    int left_min = 0, right_min = 0, compound_left_min = 0, compound_right_min = 0;
    std::vector<std::string> no_hyphen;

    uint32_t Child(uint32_t state, unsigned char c) const {
        for (const auto& [ch, target] : states[state].next)
            if (ch == c) return target;
        return 0;
    }

    void Add(std::string_view word, std::string match, bool replacement) {
        uint32_t state = 0;
        for (const char ch : word) {
            const auto c = static_cast<unsigned char>(ch);
            uint32_t next = Child(state, c);
            if (next == 0) {
                next = static_cast<uint32_t>(states.size());
                states[state].next.emplace_back(c, next);
                states.emplace_back();
            }
            state = next;
        }
        states[state].match = std::move(match);
        states[state].has_match = true;
        states[state].replacement = replacement;
    }

    // Each state falls back to its longest proper suffix that is a state too (the root has
    // none), found breadth first as in any string-matching automaton.
    void SetFallbacks() {
        std::deque<uint32_t> queue;
        for (const auto& [c, child] : states[0].next) {
            states[child].fallback = 0;
            queue.push_back(child);
        }
        while (!queue.empty()) {
            const uint32_t state = queue.front();
            queue.pop_front();
            for (const auto& [c, child] : states[state].next) {
                int32_t f = states[state].fallback;
                while (f >= 0 && Child(static_cast<uint32_t>(f), c) == 0)
                    f = states[static_cast<uint32_t>(f)].fallback;
                states[child].fallback =
                    f < 0 ? 0 : static_cast<int32_t>(Child(static_cast<uint32_t>(f), c));
                queue.push_back(child);
            }
        }
    }
};

// The number after a keyword, read as C's atoi reads it.
int KeywordNumber(std::string_view rest) {
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || (rest[i] >= '\t' && rest[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) negative = rest[i++] == '-';
    long value = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i)
        value = std::min<long>(value * 10 + (rest[i] - '0'), kLargestHyphenMin);
    return negative ? 0 : static_cast<int>(value);
}

bool StartsWith(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word;
}

// "NOHYPHEN -,'": the strings next to which no break stands. The line's last byte (its line
// feed) is not part of them, and a comma at the very start is a string of its own.
std::vector<std::string> NoHyphenStrings(std::string_view rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    std::vector<std::string> strings;
    if (rest.empty()) return strings;
    rest.remove_suffix(1);
    size_t start = 0;
    for (size_t i = 1; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == ',') {
            if (i > start) strings.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }
    return strings;
}

// One line of patterns or keywords into `level` (the line without its line feed's absence:
// `line` keeps it where the file had one).
void AddLine(std::string_view line, PatternLevel& level) {
    // A NUL ends the line for the keywords and patterns alike.
    line = line.substr(0, line.find('\0'));
    if (StartsWith(line, "LEFTHYPHENMIN")) {
        level.left_min = KeywordNumber(line.substr(13));
        return;
    }
    if (StartsWith(line, "RIGHTHYPHENMIN")) {
        level.right_min = KeywordNumber(line.substr(14));
        return;
    }
    if (StartsWith(line, "COMPOUNDLEFTHYPHENMIN")) {
        level.compound_left_min = KeywordNumber(line.substr(21));
        return;
    }
    if (StartsWith(line, "COMPOUNDRIGHTHYPHENMIN")) {
        level.compound_right_min = KeywordNumber(line.substr(22));
        return;
    }
    if (StartsWith(line, "NOHYPHEN")) {
        level.no_hyphen = NoHyphenStrings(line.substr(8));
        return;
    }
    // "pattern/replacement,index,cut": the replacement itself is not used here, only that the
    // pattern's breaks are not plain ones.
    const size_t slash = line.find('/');
    const bool replacement = slash != std::string_view::npos;
    if (replacement) line = line.substr(0, slash);

    std::string word;
    std::string digits(1, 0);
    for (const char ch : line) {
        if (static_cast<unsigned char>(ch) <= ' ') break;
        if (ch >= '0' && ch <= '9') {
            digits.back() = static_cast<char>(ch - '0');
        } else {
            word.push_back(ch);
            digits.push_back(0);
        }
    }
    size_t first = 0;
    if (!replacement) {
        while (first < digits.size() && digits[first] == 0)
            ++first;
    } else if (!word.empty() && word.front() == '.') {
        first = 1;
    }
    level.Add(word, digits.substr(first), replacement);
}

class TableWriter {
  public:
    void Put32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void Put16(uint16_t v) {
        out_.push_back(static_cast<char>(v & 0xFF));
        out_.push_back(static_cast<char>(v >> 8));
    }
    void PutBytes(std::string_view bytes) { out_.append(bytes); }
    void Align() {
        while (out_.size() % 4 != 0)
            out_.push_back('\0');
    }
    size_t Size() const { return out_.size(); }
    void Set32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

// The sections of one level; `header` is where its seven header numbers go.
void WriteLevel(TableWriter& out, size_t header, const PatternLevel& level) {
    // States in breadth-first order keep a word's states near each other.
    std::vector<uint32_t> order;
    std::vector<uint32_t> number(level.states.size());
    order.push_back(0);
    for (size_t i = 0; i < order.size(); ++i) {
        number[order[i]] = static_cast<uint32_t>(i);
        std::vector<std::pair<unsigned char, uint32_t>> next = level.states[order[i]].next;
        std::sort(next.begin(), next.end());
        for (const auto& edge : next)
            order.push_back(edge.second);
    }
    std::string transition_bytes, matches;
    std::vector<uint32_t> targets;
    const size_t states_at = out.Size();
    for (const uint32_t s : order) {
        const PatternState& state = level.states[s];
        std::vector<std::pair<unsigned char, uint32_t>> next = state.next;
        std::sort(next.begin(), next.end());
        out.Put32(static_cast<uint32_t>(targets.size()));
        out.Put16(static_cast<uint16_t>(next.size()));
        const auto match_length =
            static_cast<uint16_t>(std::min<size_t>(state.match.size(), 0x7FFF));
        out.Put16(static_cast<uint16_t>(match_length | (state.replacement ? kReplacementFlag : 0)));
        out.Put32(static_cast<uint32_t>(matches.size()));
        out.Put32(state.fallback < 0 ? 0 : number[static_cast<uint32_t>(state.fallback)] + 1);
        matches.append(state.match, 0, match_length);
        for (const auto& [c, target] : next) {
            transition_bytes.push_back(static_cast<char>(c));
            targets.push_back(number[target]);
        }
    }
    const size_t bytes_at = out.Size();
    out.PutBytes(transition_bytes);
    out.Align();
    const size_t targets_at = out.Size();
    for (const uint32_t target : targets)
        out.Put32(target);
    const size_t matches_at = out.Size();
    out.PutBytes(matches);
    out.Align();
    const uint32_t values[] = {
        static_cast<uint32_t>(order.size()),   static_cast<uint32_t>(states_at),
        static_cast<uint32_t>(targets.size()), static_cast<uint32_t>(bytes_at),
        static_cast<uint32_t>(targets_at),     static_cast<uint32_t>(matches_at),
        static_cast<uint32_t>(matches.size())};
    for (size_t i = 0; i < std::size(values); ++i)
        out.Set32(header + 4 * i, values[i]);
}

constexpr size_t kLevelHeaderNumbers = 7;

}  // namespace

std::string BuildHyphenTable(std::string_view text, std::string_view source_key) {
    // The character set line, then one pattern or keyword a line; NEXTLEVEL starts the second
    // and last level.
    const size_t charset_end = std::min(text.find('\n'), kLongestCharsetLine - 1);
    std::string_view charset =
        text.substr(0, charset_end == std::string_view::npos ? text.size() : charset_end + 1);
    text.remove_prefix(charset.size());
    charset = charset.substr(0, charset.find_first_of("\r\n"));
    charset = charset.substr(0, charset.find('\0'));

    std::vector<PatternLevel> levels(1);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line =
            text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (line.size() > kLongestLine || line.front() == '%') continue;
        if (StartsWith(line, "NEXTLEVEL")) {
            if (levels.size() == 2) break;
            levels.emplace_back();
            continue;
        }
        AddLine(line, levels.back());
    }
    for (PatternLevel& level : levels)
        level.SetFallbacks();

    // The first level holds the limits: of the whole word and of the parts of a compound.
    const PatternLevel& top = levels.front();
    TableWriter out;
    out.PutBytes(std::string_view(kMagic, sizeof kMagic));
    out.Put32(0);  // total size, set at the end
    out.Put32(static_cast<uint32_t>(source_key.size()));
    out.PutBytes(source_key);
    out.Align();
    out.Put32(charset == "UTF-8" ? kUtf8Flag : 0);
    out.Put32(static_cast<uint32_t>(top.left_min));
    out.Put32(static_cast<uint32_t>(top.right_min));
    out.Put32(static_cast<uint32_t>(top.compound_left_min));
    out.Put32(static_cast<uint32_t>(top.compound_right_min));
    std::string no_hyphen;
    for (const std::string& s : top.no_hyphen)
        no_hyphen += s + '\0';
    const size_t no_hyphen_header = out.Size();
    out.Put32(0);
    out.Put32(static_cast<uint32_t>(no_hyphen.size()));
    out.Put32(static_cast<uint32_t>(levels.size()));
    const size_t level_headers = out.Size();
    for (size_t i = 0; i < levels.size() * kLevelHeaderNumbers; ++i)
        out.Put32(0);
    out.Set32(no_hyphen_header, static_cast<uint32_t>(out.Size()));
    out.PutBytes(no_hyphen);
    out.Align();
    for (size_t i = 0; i < levels.size(); ++i)
        WriteLevel(out, level_headers + i * kLevelHeaderNumbers * 4, levels[i]);
    out.Set32(sizeof kMagic, static_cast<uint32_t>(out.Size()));
    return out.Take();
}

// ------------------------------------------------------------------------------------------
// Viewing

namespace {

class HeaderReader {
  public:
    explicit HeaderReader(std::string_view bytes) : bytes_(bytes) {}
    bool Get(uint32_t& v) {
        if (bytes_.size() - at_ < 4) return false;
        v = Load32(bytes_.data() + at_);
        at_ += 4;
        return true;
    }
    bool Skip(size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        at_ = std::min(bytes_.size(), (at_ + 3) / 4 * 4);
        return true;
    }
    size_t At() const { return at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

bool InBounds(std::string_view bytes, uint64_t offset, uint64_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

}  // namespace

std::optional<HyphenTable> HyphenTable::View(std::string_view bytes, std::string_view source_key) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    HeaderReader in(bytes);
    in.Skip(sizeof kMagic);
    uint32_t size = 0, key_length = 0;
    if (!in.Get(size) || size != bytes.size() || !in.Get(key_length) ||
        key_length != source_key.size() || !InBounds(bytes, in.At(), key_length) ||
        bytes.substr(in.At(), key_length) != source_key || !in.Skip(key_length)) {
        return std::nullopt;
    }
    uint32_t flags = 0, mins[4] = {}, no_hyphen_at = 0, no_hyphen_length = 0, level_count = 0;
    if (!in.Get(flags) || flags > kUtf8Flag) return std::nullopt;
    for (uint32_t& min : mins)
        if (!in.Get(min) || min > kLargestHyphenMin) return std::nullopt;
    if (!in.Get(no_hyphen_at) || !in.Get(no_hyphen_length) ||
        !InBounds(bytes, no_hyphen_at, no_hyphen_length) || !in.Get(level_count) ||
        level_count < 1 || level_count > 2) {
        return std::nullopt;
    }
    HyphenTable table;
    table.utf8_ = flags & kUtf8Flag;
    table.left_min_ = static_cast<int>(mins[0]);
    table.right_min_ = static_cast<int>(mins[1]);
    table.compound_left_min_ = static_cast<int>(mins[2]);
    table.compound_right_min_ = static_cast<int>(mins[3]);
    std::string_view no_hyphen = bytes.substr(no_hyphen_at, no_hyphen_length);
    if (!no_hyphen.empty() && no_hyphen.back() != '\0') return std::nullopt;
    while (!no_hyphen.empty()) {
        const size_t end = no_hyphen.find('\0');
        if (end > 0) table.no_hyphen_.push_back(no_hyphen.substr(0, end));
        no_hyphen.remove_prefix(end + 1);
    }
    for (uint32_t i = 0; i < level_count; ++i) {
        uint32_t v[kLevelHeaderNumbers] = {};
        for (uint32_t& value : v)
            if (!in.Get(value)) return std::nullopt;
        const auto [states, states_at, transitions, bytes_at, targets_at, matches_at,
                    matches_length] = v;
        if (states < 1 || !InBounds(bytes, states_at, uint64_t{states} * kStateBytes) ||
            !InBounds(bytes, bytes_at, transitions) ||
            !InBounds(bytes, targets_at, uint64_t{transitions} * 4) ||
            !InBounds(bytes, matches_at, matches_length)) {
            return std::nullopt;
        }
        Level level;
        level.states = states;
        level.state_records = bytes.substr(states_at, size_t{states} * kStateBytes);
        level.transitions = transitions;
        level.transition_bytes = bytes.data() + bytes_at;
        level.transition_targets = bytes.data() + targets_at;
        level.matches = bytes.substr(matches_at, matches_length);
        table.levels_.push_back(level);
    }
    return table;
}

// ------------------------------------------------------------------------------------------
// Marking

namespace {

// Clears the marks of the first `letters` - 1 letters (all bytes of a UTF-8 letter).
void ClearLeft(std::string_view word, bool utf8, int letters, std::string& marks,
               std::vector<bool>& replaced) {
    size_t j = 0;
    for (int i = 1; i < letters && j < word.size(); ++i) {
        do {
            marks[j] = 0;
            replaced[j] = false;
            ++j;
        } while (utf8 && j < word.size() && (static_cast<unsigned char>(word[j]) & 0xC0) == 0x80);
    }
}

// Clears the marks of the last `letters` letters.
void ClearRight(std::string_view word, bool utf8, int letters, std::string& marks,
                std::vector<bool>& replaced) {
    int i = 0;
    for (size_t j = word.size() - 1; i < letters && j > 0; --j) {
        marks[j] = 0;
        replaced[j] = false;
        const auto b = static_cast<unsigned char>(word[j]);
        if (!utf8 || (b & 0xC0) == 0xC0 || (b & 0x80) == 0) ++i;
    }
}

}  // namespace

// The marks of one level's patterns on `word`: the automaton walks ".word." and every state it
// reaches lays its digits over the marks, the highest digit winning; digits stand for word
// boundaries. The mark after the last letter is always clear.
void HyphenTable::MarkLevel(int level_index, std::string_view word, std::string& marks,
                            std::vector<bool>& replaced) const {
    const Level& level = levels_[static_cast<size_t>(level_index)];
    std::string text;
    text.reserve(word.size() + 2);
    text.push_back('.');
    for (const char c : word)
        text.push_back(c >= '0' && c <= '9' ? '.' : c);
    text.push_back('.');
    // values[p]: the digit after text[p].
    std::string values(text.size(), 0);
    std::vector<bool> from_replacement(text.size());

    uint32_t state = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        bool found = false;
        for (int fallbacks = 0; fallbacks < kMostFallbacks; ++fallbacks) {
            const char* record = level.state_records.data() + size_t{state} * kStateBytes;
            const uint32_t first = Load32(record);
            const uint32_t count = Load16(record + 4);
            if (first <= level.transitions && count <= level.transitions - first) {
                const char* bytes = level.transition_bytes + first;
                const void* hit = std::memchr(bytes, c, count);
                if (hit) {
                    const uint32_t target = Load32(
                        level.transition_targets +
                        4 * (first + static_cast<uint32_t>(static_cast<const char*>(hit) - bytes)));
                    if (target < level.states) {
                        state = target;
                        found = true;
                    }
                    break;
                }
            }
            const uint32_t fallback = Load32(record + 12);
            if (fallback == 0 || fallback > level.states) break;
            state = fallback - 1;
        }
        if (!found) {
            // Nothing begins with this byte: start afresh after it.
            state = 0;
            continue;
        }
        const char* record = level.state_records.data() + size_t{state} * kStateBytes;
        const uint16_t length_and_flag = Load16(record + 6);
        const size_t length = length_and_flag & ~kReplacementFlag;
        const uint32_t offset = Load32(record + 8);
        if (length == 0 || offset > level.matches.size() || length > level.matches.size() - offset)
            continue;
        const bool replacement = length_and_flag & kReplacementFlag;
        // The match's last digit stands after text[i].
        for (size_t k = 0; k < length; ++k) {
            if (i + 1 + k < length) continue;
            const size_t at = i + 1 + k - length;
            const char value = level.matches[offset + k];
            if (values[at] < value) {
                values[at] = value;
                from_replacement[at] = replacement;
            }
        }
    }
    marks.assign(word.size(), 0);
    replaced.assign(word.size(), false);
    for (size_t i = 0; i + 1 < word.size(); ++i) {
        marks[i] = values[i + 1];
        replaced[i] = from_replacement[i + 1];
    }
}

// Marks of `word` at `level`: a level followed by another splits the word at its own breaks
// and marks each part again at the same level; a word it does not split goes to the next
// level. Every part keeps the compound minimum letters at its joints with other parts, also a
// part that splits further.
void HyphenTable::MarkParts(int level, std::string_view word, bool word_start, bool word_end,
                            std::string& marks, std::vector<bool>& replaced) const {
    MarkLevel(level, word, marks, replaced);
    if (static_cast<size_t>(level) + 1 >= levels_.size()) return;
    const size_t n = word.size();
    size_t begin = 0;
    std::string part_marks;
    std::vector<bool> part_replaced;
    for (size_t i = 0; i < n; ++i) {
        const bool joint = marks[i] & 1;
        if (!joint && !(begin > 0 && i + 1 == n)) continue;
        if (i > begin) {
            MarkParts(level, word.substr(begin, i - begin + 1), begin > 0 ? false : word_start,
                      joint ? false : word_end, part_marks, part_replaced);
            for (size_t j = 0; j < i - begin; ++j) {
                marks[begin + j] = part_marks[j];
                replaced[begin + j] = part_replaced[j];
            }
        }
        begin = i + 1;
    }
    if (begin == 0) MarkParts(level + 1, word, word_start, word_end, marks, replaced);
    if (!word_start) ClearLeft(word, utf8_, compound_left_min_, marks, replaced);
    if (!word_end) ClearRight(word, utf8_, compound_right_min_, marks, replaced);
}

HyphenMarks HyphenTable::Mark(std::string_view word, int shortest_left, int shortest_right) const {
    HyphenMarks result;
    if (word.empty() || word.size() > kLongestWord) return result;
    std::string marks;
    std::vector<bool> replaced;
    MarkParts(0, word, true, true, marks, replaced);
    const int left = std::max(shortest_left, left_min_);
    const int right = std::max(shortest_right, right_min_);
    ClearLeft(word, utf8_, left > 0 ? left : 2, marks, replaced);
    ClearRight(word, utf8_, right > 0 ? right : 2, marks, replaced);
    for (const std::string_view s : no_hyphen_) {
        for (size_t at = word.find(s); at != std::string_view::npos; at = word.find(s, at + 1)) {
            marks[at + s.size() - 1] = 0;
            if (at > 0) marks[at - 1] = 0;
        }
    }
    // In UTF-8 a letter's mark is that of its last byte.
    for (size_t i = 0; i < word.size(); ++i) {
        const auto b = static_cast<unsigned char>(word[i]);
        if (utf8_ && (b & 0xC0) == 0x80) {
            result.marks.back() = static_cast<char>('0' + marks[i]);
            result.replaced.back() = replaced[i];
            continue;
        }
        result.marks.push_back(static_cast<char>('0' + marks[i]));
        result.replaced.push_back(replaced[i]);
    }
    return result;
}

}  // namespace qb6::render
