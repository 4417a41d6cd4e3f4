#pragma once
// libhyphen's compiled patterns kept in a file of their own. Compiling the German patterns from
// their text takes libhyphen seconds of processor time in every process that hyphenates; reading
// the compiled states back takes milliseconds. The file holds libhyphen's public dictionary
// structures field by field, so a dictionary read back hyphenates exactly as the compiled one.
//
// The cache lives in $XDG_CACHE_HOME/qb6 (else ~/.cache/qb6), one file per pattern file, and is
// made again whenever the pattern file's size or time changes. It is read like any outside file:
// every count, index and length is checked, and a damaged cache is compiled again.

#include <hyphen.h>

#include <string>
#include <string_view>

namespace qb6::render {

// What identifies the pattern file a cache was made from: its path, size and modification time.
std::string PatternSourceKey(const std::string& path);

// The dictionary (with its further levels) as bytes, tagged with `source_key`.
std::string SerializePatterns(const HyphenDict& patterns, std::string_view source_key);

// The dictionary that SerializePatterns wrote, or null when `bytes` are not such a file of
// `source_key` or are damaged in any way. Free with hnj_hyphen_free.
HyphenDict* DeserializePatterns(std::string_view bytes, std::string_view source_key);

// The patterns of the dictionary file at `path`: from the cache when it is current, else
// compiled by libhyphen and then cached (when the cache folder can be written). Null when the
// pattern file cannot be loaded. Free with hnj_hyphen_free.
HyphenDict* LoadPatternsCached(const std::string& path);

}  // namespace qb6::render
