#pragma once
// German hyphenation points of single words, from the hyphenation patterns of the system
// (hyphen-de) as a table mapped from the user's cache (hyphen_table_file.h). Without the
// patterns nothing is hyphenated.

#include <QStringView>
#include <memory>
#include <string>
#include <vector>

namespace qb6::render {

class HyphenTableFile;

class Hyphenator {
  public:
    // Longer words are not hyphenated: they are no dictionary words, and the work stays bounded.
    static constexpr int kLongestWord = 64;
    // The shortest fragment before and after a break, in letters.
    static constexpr int kShortestLeft = 2;
    static constexpr int kShortestRight = 2;

    // The patterns of /usr/share/hyphen/hyph_de_DE.dic, mapped on the first call (from any
    // thread); null when they are missing or unreadable.
    static const Hyphenator* German();
    // The patterns of the dictionary file at `path`, built into a table once per user and then
    // mapped from the cache; null when they cannot be loaded.
    static std::unique_ptr<Hyphenator> Load(const std::string& path);

    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    // The places where `word` may break, ascending: index i (in UTF-16 units) means the
    // fragment word[0..i) and a hyphen end the line. Empty for words that are too short or
    // too long, hold anything but Latin letters (digits, punctuation, soft hyphens, other
    // scripts) or letters the patterns do not know.
    std::vector<int> Points(QStringView word) const;

  private:
    explicit Hyphenator(std::unique_ptr<HyphenTableFile> table);

    std::unique_ptr<HyphenTableFile> table_;
};

}  // namespace qb6::render
