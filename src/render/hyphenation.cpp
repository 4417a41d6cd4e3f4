#include "render/hyphenation.h"

#include <QString>
#include <utility>

#include "render/hyphen_table_file.h"

namespace qb6::render {

namespace {

constexpr char kGermanPatterns[] = "/usr/share/hyphen/hyph_de_DE.dic";

// The word in the dictionary's encoding; false when a letter has no code there.
bool Encode(const QString& lower, bool utf8, std::string& out) {
    if (utf8) {
        out = lower.toStdString();
        return true;
    }
    for (const QChar c : lower) {
        if (c.unicode() > 0xFF) return false;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return true;
}

// Only words of Latin letters in one case mapping: every letter stays one UTF-16 unit, so the
// break indices of the lower-case word are those of the word.
bool Hyphenatable(QStringView word) {
    if (word.size() < Hyphenator::kShortestLeft + Hyphenator::kShortestRight ||
        word.size() > Hyphenator::kLongestWord) {
        return false;
    }
    for (const QChar c : word) {
        if (c.isSurrogate() || !c.isLetter() || c.script() != QChar::Script_Latin) return false;
    }
    return true;
}

}  // namespace

Hyphenator::Hyphenator(std::unique_ptr<HyphenTableFile> table) : table_(std::move(table)) {}

Hyphenator::~Hyphenator() = default;

std::unique_ptr<Hyphenator> Hyphenator::Load(const std::string& path) {
    auto table = HyphenTableFile::Load(path);
    if (!table) return nullptr;
    return std::unique_ptr<Hyphenator>(new Hyphenator(std::move(table)));
}

const Hyphenator* Hyphenator::German() {
    // Initialised once; concurrent first callers wait for it.
    static const std::unique_ptr<Hyphenator> german = Load(kGermanPatterns);
    return german.get();
}

std::vector<int> Hyphenator::Points(QStringView word) const {
    std::vector<int> points;
    if (!Hyphenatable(word)) return points;
    const QString lower = word.toString().toLower();
    if (lower.size() != word.size()) return points;
    const HyphenTable& table = table_->Table();
    std::string encoded;
    if (!Encode(lower, table.Utf8(), encoded)) return points;

    // The marks come per letter, also in UTF-8, and every letter here is one UTF-16 unit.
    const HyphenMarks marks = table.Mark(encoded, kShortestLeft, kShortestRight);
    if (marks.marks.empty()) return points;
    for (int i = kShortestLeft - 1; i < word.size() - kShortestRight; ++i) {
        const auto at = static_cast<size_t>(i);
        if ((marks.marks[at] & 1) && !marks.replaced[at]) points.push_back(i + 1);
    }
    return points;
}

}  // namespace qb6::render
