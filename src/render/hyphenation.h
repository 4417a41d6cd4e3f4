#pragma once
// German hyphenation points of single words, from the hyphenation patterns of the system
// (hyphen-de, read through libhyphen). Without the patterns nothing is hyphenated.

#include <QStringView>
#include <memory>
#include <string>
#include <vector>

namespace qb6::render {

class Hyphenator {
  public:
    // Longer words are not hyphenated: they are no dictionary words, and the work stays bounded.
    static constexpr int kLongestWord = 64;
    // The shortest fragment before and after a break, in letters.
    static constexpr int kShortestLeft = 2;
    static constexpr int kShortestRight = 2;

    // The patterns of /usr/share/hyphen/hyph_de_DE.dic, loaded on the first call (from any
    // thread); null when they are missing or unreadable.
    static const Hyphenator* German();
    // The patterns of the dictionary file at `path`, compiled once per machine and user and
    // then read from the cache (see hyphen_patterns_cache.h); null when they cannot be loaded.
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
    struct Dictionary;
    explicit Hyphenator(std::unique_ptr<Dictionary> dictionary);

    std::unique_ptr<Dictionary> dictionary_;
};

}  // namespace qb6::render
