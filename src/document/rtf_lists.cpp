// The list tables of RTF: \listtable defines lists and their levels, \listoverridetable gives
// the numbers (\ls) that paragraphs name with their level (\ilvl). A paragraph's label is
// counted from them when it ends.

#include <algorithm>

#include "base/cp1252.h"
#include "document/code_pages.h"
#include "document/rtf_reader_state.h"

namespace qb6::doc::rtf {
namespace {

NumberFormat NumberFormatOf(int32_t rtf_format) {
    switch (rtf_format) {
        case 1:
            return NumberFormat::kUpperRoman;
        case 2:
            return NumberFormat::kLowerRoman;
        case 3:
            return NumberFormat::kUpperLetter;
        case 4:
            return NumberFormat::kLowerLetter;
        case 22:
            return NumberFormat::kDecimalZero;
        case 23:
            return NumberFormat::kBullet;
        case 255:
            return NumberFormat::kNone;
        default:  // decimal, and the spelled-out and East Asian formats shown as decimal
            return NumberFormat::kDecimal;
    }
}

// Relies on the order of the Kw enum: a word placed between these two counts as character
// formatting and is recorded for list labels.
bool IsCharacterWord(Kw kw) {
    return kw >= Kw::kPlain && kw <= Kw::kExpandQuarterPoints;
}

}  // namespace

// Redirects the current group to a list destination, adding the table entry that later words fill
// in. False means the word is out of place or a limit is reached, and then nothing has changed.
bool RtfReader::OpenListDestination(Kw kw) {
    GroupState& s = state();
    switch (kw) {
        case Kw::kListTable:
            if (s.dest != Dest::kText) return false;
            s.dest = Dest::kListTable;
            return true;
        // The destination stays kListTable, so OnListWord can still attach the list's id to
        // lists_.back().
        case Kw::kList:
            if (s.dest != Dest::kListTable || lists_.size() >= kMaxLists) return false;
            lists_.emplace_back();
            return true;
        case Kw::kListLevel:
            if (s.dest != Dest::kListTable || lists_.empty() ||
                lists_.back().levels.size() >= kListLevels)
                return false;
            lists_.back().levels.emplace_back();
            s.dest = Dest::kListLevel;
            return true;
        case Kw::kLevelText:
            if (s.dest != Dest::kListLevel) return false;
            s.dest = Dest::kLevelText;
            level_text_.clear();
            return true;
        case Kw::kListOverrideTable:
            if (s.dest != Dest::kText) return false;
            s.dest = Dest::kListOverrideTable;
            return true;
        case Kw::kListOverride:
            if (s.dest != Dest::kListOverrideTable || list_overrides_.size() >= kMaxLists)
                return false;
            list_overrides_.emplace_back();
            return true;
        case Kw::kListOverrideLevel:
            if (s.dest != Dest::kListOverrideTable || list_overrides_.empty()) return false;
            // This count is not capped here; OnListWord checks its range before using it as an
            // index.
            ++list_overrides_.back().levels_read;
            return true;
        default:
            return false;
    }
}

void RtfReader::OnListWord(Kw kw, int32_t param) {
    GroupState& s = state();
    if (kw == Kw::kListLevelNumber) {
        // Clamped because ListLabel casts the level to size_t, where a negative value would turn
        // into a huge index.
        s.para.list_level = std::clamp<int32_t>(param, 0, kListLevels - 1);
        return;
    }
    // Must come before the general kListNumber case: inside the override table the word gives an
    // entry its number, elsewhere it selects the list of a paragraph.
    if (s.dest == Dest::kListOverrideTable) {
        if (list_overrides_.empty()) return;
        RtfListOverride& entry = list_overrides_.back();
        if (kw == Kw::kListId) entry.list_id = param;
        if (kw == Kw::kListNumber) entry.number = param;
        // levels_read counts from 1, so the first override level fills start_at[0]. A start value
        // before any override level is ignored.
        if (kw == Kw::kLevelStartAt && entry.levels_read > 0 && entry.levels_read <= kListLevels)
            entry.start_at[entry.levels_read - 1] = param;
        return;
    }
    if (kw == Kw::kListNumber) {
        // Negative numbers become 0, which ListLabel takes as no list.
        s.para.list = std::max(0, param);
        return;
    }
    if (s.dest == Dest::kListTable && kw == Kw::kListId && !lists_.empty()) {
        lists_.back().id = param;
        return;
    }
    if (s.dest != Dest::kListLevel) return;
    // OpenListDestination appends a level before it sets kListLevel, so both back() calls have an
    // element.
    ListLevel& level = lists_.back().levels.back().level;
    switch (kw) {
        case Kw::kLevelFormat:
            level.format = NumberFormatOf(param);
            break;
        case Kw::kLevelFollow:
            // 1 is a space, 2 is nothing and other values are a tab. ListLabel tests for '\0' and
            // then appends nothing.
            level.follow = param == 1 ? ' ' : param == 2 ? '\0' : '\t';
            break;
        case Kw::kLevelStartAt:
            level.start_at = param;
            break;
        case Kw::kLevelNoRestart:
            level.no_restart = param != 0;
            break;
        case Kw::kLevelLegal:
            level.legal = param != 0;
            break;
        default:
            break;
    }
}

// The character format words of a level apply to its label, over the paragraph mark's format.
bool RtfReader::RecordLevelWord(const KeywordInfo& info) {
    if (!IsCharacterWord(info.kw)) return false;
    auto& words = lists_.back().levels.back().label_words;
    // Words over the limit are dropped but still reported as handled. The rest are stored with
    // their parameters, since LabelProps replays them later over a paragraph mark's format.
    if (words.size() < kMaxStyleWords)
        words.push_back({info.kw, info.value, lexer_.has_param(), lexer_.param()});
    return true;
}

void RtfReader::AppendLevelText(std::string_view utf8) {
    // The <= leaves room for one character more than kMaxLevelText, as the first one is the length
    // and not part of the text.
    for (size_t at = 0; at < utf8.size() && level_text_.size() <= kMaxLevelText;)
        level_text_ += DecodeUtf8(utf8, at);
}

// The level text starts with its length; what follows it (the closing ';') is not shown.
void RtfReader::FinishLevelText() {
    if (lists_.empty() || lists_.back().levels.empty()) return;
    std::u32string& text = lists_.back().levels.back().level.text;
    text.clear();
    if (level_text_.empty()) return;
    // For the characters 2, 0, '.', ';' the length is min(2, 3) = 2, which keeps 0 and '.' and
    // drops the ';'. A length larger than the text is cut to what is there. The early return for
    // empty text keeps size() - 1 from wrapping.
    const size_t length = std::min<size_t>(level_text_[0], level_text_.size() - 1);
    text = level_text_.substr(1, length);
}

// Replays the recorded words through OnWord, which works on the current group. The group's
// character format is therefore swapped for the mark's and put back afterwards, along with the
// code page, which a replayed word may change.
CharProps RtfReader::LabelProps(const CharProps& mark, const std::vector<RecordedWord>& words) {
    GroupState& s = state();
    const CharProps saved = s.chr;
    const int32_t saved_code_page = s.code_page;
    s.chr = mark;
    for (const RecordedWord& word : words)
        OnWord(word.kw, word.value, word.has_param, word.param);
    CharProps label = s.chr;
    s.chr = saved;
    s.code_page = saved_code_page;
    return label;
}

// Finds the override entry by the paragraph's list number, then the list by the entry's id, and
// builds the label from the two. The false returns all come before format is touched. Where
// numbers or ids repeat, the first match is used.
bool RtfReader::ListLabel(const GroupState& group, ParagraphFormat& format) {
    const ParaProps& p = group.para;
    if (p.list <= 0) return false;
    auto entry = std::find_if(list_overrides_.begin(), list_overrides_.end(),
                              [&](const RtfListOverride& o) { return o.number == p.list; });
    if (entry == list_overrides_.end()) return false;
    auto list = std::find_if(lists_.begin(), lists_.end(),
                             [&](const RtfList& l) { return l.id == entry->list_id; });
    if (list == lists_.end() || list->levels.empty()) return false;

    // Levels are copied because the start values belong to this entry, while other entries may
    // refer to the same list with different ones.
    std::vector<ListLevel> levels;
    for (size_t i = 0; i < list->levels.size(); ++i) {
        levels.push_back(list->levels[i].level);
        if (entry->start_at[i]) levels.back().start_at = *entry->start_at[i];
    }
    // A paragraph level deeper than the list defines falls back to the last one: level 4 in a list
    // with two levels gives index 1.
    const size_t index = std::min(static_cast<size_t>(p.list_level), levels.size() - 1);
    // The counter belongs to the override entry, so paragraphs with the same list number share it,
    // while two entries for one list keep separate counters.
    const std::u32string label = entry->counter.Next(levels, index);

    const CharProps props = LabelProps(group.chr, list->levels[index].label_words);
    const bool symbol = CodePageOfFont(props.font) == kSymbolCodePage;
    format.list_text.clear();
    for (char32_t c : label) {
        // Symbol font codes may come as plain bytes or shifted into U+F020 to U+F0FF, so 0xB7 and
        // U+F0B7 are both mapped. Other characters, such as U+2022, are written unchanged even in
        // a symbol font.
        const bool symbol_code = c >= 0x20 && (c <= 0xFF || (c >= 0xF020 && c <= 0xF0FF));
        AppendUtf8(format.list_text, symbol && symbol_code ? SymbolFontCharacter(c) : c);
    }
    if (levels[index].follow != '\0') format.list_text += levels[index].follow;
    format.list_format = MakeCharFormat(props);
    return true;
}

}  // namespace qb6::doc::rtf
