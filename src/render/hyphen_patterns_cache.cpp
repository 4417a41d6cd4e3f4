/*
 * Stores libhyphen's compiled dictionaries as a flat byte stream and rebuilds them from it.
 * LoadPatternsCached derives a key from the pattern file, tries the cache under that key, and
 * otherwise compiles the patterns and writes a new cache. The writing and reading functions go
 * through the same fields in the same order, so a change to one side needs the same change on the
 * other. Reading checks ranges field by field and then the shape of the state graph, and a failure
 * at any point simply leads to compiling.
 */
#include "render/hyphen_patterns_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/own_folder.h"

namespace qb6::render {

namespace {

// Compared before anything else is read. A change to the layout below needs a new value here, or
// caches in the old layout would be parsed as the new one.
constexpr char kMagic[8] = {'Q', 'B', '6', 'H', 'Y', 'P', 'H', '1'};

// Bounds of what a cache may hold: libhyphen has at most two levels; the German patterns have
// about 290,000 states, each with one transition into it and a digit string no longer than the
// pattern.
constexpr uint32_t kMostLevels = 4;
constexpr uint32_t kMostStates = 8'000'000;
// Bounds the source key and the nohyphen list on reading as well as a state's digit string.
constexpr uint32_t kMostStringBytes = 4096;
constexpr off_t kMostCacheBytes = off_t{256} << 20;
constexpr char kMostHyphenMin = 64;

// Values go out in the machine's own byte order and width, so a cache suits the kind of machine
// that wrote it. Callers cast int fields to int32_t to fix their size.
class Writer {
  public:
    template <class T>
    void Put(T value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // The length comes first as four bytes: "abc" takes seven bytes in all.
    void PutBytes(const char* data, size_t size) {
        Put(static_cast<uint32_t>(size));
        out_.append(data, size);
    }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

// Consumes the bytes from the front. It copies nothing, so a view from GetBytes lives no longer
// than the buffer behind it, and whatever a dictionary keeps must be copied out.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (bytes_.size() < sizeof value) return false;
        std::memcpy(&value, bytes_.data(), sizeof value);
        bytes_.remove_prefix(sizeof value);
        return true;
    }
    bool GetBytes(std::string_view& value, uint32_t most) {
        uint32_t size = 0;
        // The length is checked against what is left before the view is cut, so a false length
        // ends the reading here.
        if (!Get(size) || size > most || size > bytes_.size()) return false;
        value = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return true;
    }
    size_t Left() const { return bytes_.size(); }

  private:
    std::string_view bytes_;
};

// A malloc'd, NUL-terminated copy, as hnj_hyphen_free expects.
char* CopyString(std::string_view text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

struct DictionaryFree {
    void operator()(HyphenDict* dictionary) const { hnj_hyphen_free(dictionary); }
};
using OwnedDictionary = std::unique_ptr<HyphenDict, DictionaryFree>;

// The format has no field for replacement texts, so a single state with one keeps the whole
// dictionary out of the cache.
bool Cacheable(const HyphenDict& level) {
    for (int s = 0; s < level.num_states; ++s)
        if (level.states[s].repl) return false;  // replacing patterns are compiled each time
    return true;
}

// The order of these calls is the file format that ReadLevel and ReadState expect.
void WriteLevel(Writer& out, const HyphenDict& level) {
    out.Put(level.lhmin);
    out.Put(level.rhmin);
    out.Put(level.clhmin);
    out.Put(level.crhmin);
    out.Put(static_cast<int32_t>(level.utf8));
    // Capped at the same length ReadLevel accepts, which leaves room for the closing NUL.
    out.PutBytes(level.cset, strnlen(level.cset, MAX_NAME - 1));
    // nohyphen: nohyphenl + 1 strings, each ending in NUL.
    out.Put(static_cast<int32_t>(level.nohyphenl));
    // Serves as both the offset of the next string and the total so far: for "-" and "'"
    // (nohyphenl 1) it goes 0, 2, 4.
    size_t nohyphen_size = 0;
    if (level.nohyphen) {
        for (int i = 0; i <= level.nohyphenl; ++i)
            nohyphen_size += std::strlen(level.nohyphen + nohyphen_size) + 1;
    }
    out.PutBytes(level.nohyphen ? level.nohyphen : "", nohyphen_size);
    out.Put(static_cast<int32_t>(level.num_states));
    for (int s = 0; s < level.num_states; ++s) {
        const HyphenState& state = level.states[s];
        // The flag keeps a state without a match apart from one whose match is an empty string.
        out.Put(static_cast<uint8_t>(state.match != nullptr));
        if (state.match) out.PutBytes(state.match, std::strlen(state.match));
        out.Put(static_cast<int32_t>(state.fallback_state));
        out.Put(static_cast<int32_t>(state.num_trans));
        // Each transition takes five bytes, one for the letter and four for the target. A state
        // without match or transitions takes 1 + 4 + 4 = 9. ReadState and ReadLevel check their
        // counts against these sizes.
        for (int t = 0; t < state.num_trans; ++t) {
            out.Put(state.trans[t].ch);
            out.Put(static_cast<int32_t>(state.trans[t].new_state));
        }
    }
}

bool HyphenMinValid(char value) {
    return value >= 0 && value <= kMostHyphenMin;
}

// The nohyphen list: nohyphenl + 1 strings, each ending in NUL, nothing after the last. An empty
// string would match everywhere and send libhyphen's compound pass into endless recursion.
bool NoHyphenValid(std::string_view list, int32_t count) {
    if (list.empty()) return count == 0;
    if (count < 0 || list.back() != '\0') return false;
    int32_t ends = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '\0') continue;
        // A NUL at the start or right after another NUL would be an empty string.
        if (i == 0 || list[i - 1] == '\0') return false;
        ++ends;
    }
    // Widened to 64 bits because count + 1 would overflow for the largest int32_t.
    return int64_t{ends} == int64_t{count} + 1;
}

// The states must form a tree from state 0, one transition into each other state, so that every
// state stands for a string of known length; a digit string may be one longer than its state's
// string (one digit between each two letters and at both ends), and a fallback must lead to a
// shorter string.
bool StatesValid(const HyphenDict& level) {
    // Indexes by transition targets and fallbacks without checking them, so ReadState must have
    // put them in range first. A depth of -1 marks a state not reached yet.
    const auto states = static_cast<size_t>(level.num_states);
    std::vector<int32_t> depth(states, -1);
    if (states == 0) return true;
    depth[0] = 0;
    std::vector<int32_t> pending = {0};
    size_t reached = 1;
    while (!pending.empty()) {
        const HyphenState& state = level.states[pending.back()];
        const int32_t next_depth = depth[static_cast<size_t>(pending.back())] + 1;
        pending.pop_back();
        for (int t = 0; t < state.num_trans; ++t) {
            const auto target = static_cast<size_t>(state.trans[t].new_state);
            // Reached before: two transitions share a target, or they form a loop. State 0 starts
            // with depth 0, so a way back to the root is refused too.
            if (depth[target] != -1) return false;
            depth[target] = next_depth;
            pending.push_back(state.trans[t].new_state);
            ++reached;
        }
    }
    // A state no transition leads to would still have depth -1, which the checks below cannot use.
    if (reached != states) return false;
    for (size_t s = 0; s < states; ++s) {
        const HyphenState& state = level.states[s];
        // A state for "ab" has depth 2 and may hold three digits, such as "102"; four are refused.
        if (state.match && std::strlen(state.match) > static_cast<size_t>(depth[s]) + 1)
            return false;
        // A fallback leads to a shorter string, so that following fallbacks always ends.
        const int32_t fallback = state.fallback_state;
        // No depth is below the root's 0, so the root passes only with -1, meaning no fallback.
        if (fallback != -1 && depth[static_cast<size_t>(fallback)] >= depth[s]) return false;
    }
    return true;
}

// Expects a zeroed state. On failure, what was allocated stays in it and is freed with the
// dictionary.
bool ReadState(Reader& in, HyphenState& state, int32_t states) {
    uint8_t has_match = 0;
    if (!in.Get(has_match) || has_match > 1) return false;
    if (has_match) {
        std::string_view match;
        if (!in.GetBytes(match, kMostStringBytes)) return false;
        for (char digit : match)
            if (digit < '0' || digit > '9') return false;
        state.match = CopyString(match);
        if (!state.match) return false;
    }
    int32_t fallback = 0;
    int32_t transitions = 0;
    if (!in.Get(fallback) || fallback < -1 || fallback >= states) return false;
    // One transition per byte value gives at most 256. Comparing with the bytes left before
    // allocating keeps a false count from claiming memory the file cannot fill: 200 transitions
    // need 1000 more bytes.
    if (!in.Get(transitions) || transitions < 0 || transitions > 256 ||
        static_cast<size_t>(transitions) * 5 > in.Left()) {
        return false;
    }
    state.fallback_state = fallback;
    if (transitions == 0) return true;
    state.trans = static_cast<HyphenTrans*>(
        std::calloc(static_cast<size_t>(transitions), sizeof(HyphenTrans)));
    if (!state.trans) return false;
    state.num_trans = transitions;
    for (int32_t t = 0; t < transitions; ++t) {
        int32_t target = 0;
        // Target 0 is refused because the root is nobody's child.
        if (!in.Get(state.trans[t].ch) || !in.Get(target) || target <= 0 || target >= states)
            return false;
        state.trans[t].new_state = target;
    }
    return true;
}

// One level into `level` (zeroed); false on anything out of bounds. What was allocated stays
// linked into `level`, for hnj_hyphen_free.
bool ReadLevel(Reader& in, HyphenDict& level) {
    int32_t utf8 = 0;
    std::string_view cset;
    if (!in.Get(level.lhmin) || !in.Get(level.rhmin) || !in.Get(level.clhmin) ||
        !in.Get(level.crhmin) || !in.Get(utf8) || !in.GetBytes(cset, MAX_NAME - 1)) {
        return false;
    }
    if (!HyphenMinValid(level.lhmin) || !HyphenMinValid(level.rhmin) ||
        !HyphenMinValid(level.clhmin) || !HyphenMinValid(level.crhmin) || (utf8 != 0 && utf8 != 1))
        return false;
    level.utf8 = utf8;
    // The level is zeroed and cset is shorter than its array, so the name ends in a NUL without
    // one being written.
    std::memcpy(level.cset, cset.data(), cset.size());

    int32_t nohyphen_count = 0;
    std::string_view nohyphen;
    if (!in.Get(nohyphen_count) || !in.GetBytes(nohyphen, kMostStringBytes) ||
        !NoHyphenValid(nohyphen, nohyphen_count)) {
        return false;
    }
    level.nohyphenl = nohyphen_count;
    if (!nohyphen.empty()) {
        // No extra byte is needed, as the list brings its own final NUL.
        level.nohyphen = static_cast<char*>(std::malloc(nohyphen.size()));
        if (!level.nohyphen) return false;
        std::memcpy(level.nohyphen, nohyphen.data(), nohyphen.size());
    }

    int32_t states = 0;
    // Every state takes at least nine bytes.
    if (!in.Get(states) || states < 1 || static_cast<uint32_t>(states) > kMostStates ||
        static_cast<size_t>(states) * 9 > in.Left()) {
        return false;
    }
    // Zeroed, so that states not yet read hold null pointers when a later one fails and the level
    // is freed.
    level.states =
        static_cast<HyphenState*>(std::calloc(static_cast<size_t>(states), sizeof(HyphenState)));
    if (!level.states) return false;
    // Set once the array exists and before it is filled, because hnj_hyphen_free walks num_states
    // entries to release what they hold.
    level.num_states = states;
    for (int32_t s = 0; s < states; ++s)
        if (!ReadState(in, level.states[s], states)) return false;
    return StatesValid(level);
}

// A relative path in either variable is passed over, as it would depend on the working directory.
// An empty result turns caching off.
std::string CacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/qb6";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/qb6";
    return {};
}

// The cache file's bytes when it is a regular file of ours within the size bound.
std::string ReadCacheFile(int folder, const std::string& name) {
    // O_NONBLOCK keeps the open from hanging on a named pipe, and O_NOFOLLOW refuses a symbolic
    // link. The checks below use the open descriptor, so they apply to the very file that is read.
    const files::UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return {};
    std::string bytes;
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size <= kMostCacheBytes) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // A read that stopped early leaves a shorter string, which DeserializePatterns refuses as
        // truncated.
        bytes.resize(done);
    }
    return bytes;
}

// Written beside its place and renamed into it, so that a reader never sees half a file. The
// folder is made when missing and used only when it is this user's own (files::OpenOwnFolder);
// otherwise the patterns stay uncached.
void WriteCacheFile(const std::string& folder_path, const std::string& name,
                    const std::string& bytes) {
    // Makes at most the last two folders of the path, such as ~/.cache and then qb6. The mkdir
    // results are ignored, since an existing folder fails as well; opening it decides.
    const size_t parent_end = folder_path.rfind('/');
    if (parent_end != std::string::npos && parent_end > 0)
        ::mkdir(folder_path.substr(0, parent_end).c_str(), 0700);
    ::mkdir(folder_path.c_str(), 0700);
    const files::UniqueFd folder = files::OpenOwnFolder(folder_path);
    if (!folder.Valid()) return;
    // The process id keeps two processes from writing the same temporary file. A leftover under
    // this name is removed first, because O_EXCL would fail on it.
    const std::string temporary = name + "." + std::to_string(::getpid()) + ".neu";
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    files::UniqueFd fd(::openat(folder.Get(), temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Closing comes first in the condition so that it happens even after a short write, and an
    // error reported at closing also counts as a failed write.
    const bool written = fd.Close() == 0 && done == bytes.size();
    if (!written || ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
}

}  // namespace

// Empty when the file cannot be examined. A file of 100 bytes changed at 5 s and 7 ns gives its
// path, "100" and "5.7" on three lines.
std::string PatternSourceKey(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return path + '\n' + std::to_string(info.st_size) + '\n' + std::to_string(info.st_mtim.tv_sec) +
           '.' + std::to_string(info.st_mtim.tv_nsec);
}

// All levels or nothing: a fifth level or a replacing pattern anywhere gives an empty string,
// which the caller takes as not cacheable.
std::string SerializePatterns(const HyphenDict& patterns, std::string_view source_key) {
    std::vector<const HyphenDict*> levels;
    for (const HyphenDict* level = &patterns; level; level = level->nextlevel) {
        if (levels.size() == kMostLevels || !Cacheable(*level)) return {};
        levels.push_back(level);
    }
    Writer out;
    for (char c : kMagic)
        out.Put(c);
    out.PutBytes(source_key.data(), source_key.size());
    out.Put(static_cast<uint32_t>(levels.size()));
    for (const HyphenDict* level : levels)
        WriteLevel(out, *level);
    return out.Take();
}

HyphenDict* DeserializePatterns(std::string_view bytes, std::string_view source_key) {
    Reader in(bytes);
    char magic[sizeof kMagic] = {};
    for (char& c : magic)
        if (!in.Get(c)) return nullptr;
    std::string_view key;
    uint32_t levels = 0;
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.GetBytes(key, kMostStringBytes) ||
        key != source_key || !in.Get(levels) || levels < 1 || levels > kMostLevels) {
        return nullptr;
    }
    // Owns the whole chain through nextlevel, so each early return below frees the levels read so
    // far.
    OwnedDictionary first;
    HyphenDict** link = nullptr;
    for (uint32_t i = 0; i < levels; ++i) {
        auto* level = static_cast<HyphenDict*>(std::calloc(1, sizeof(HyphenDict)));
        if (!level) return nullptr;
        if (!first)
            first.reset(level);
        else
            *link = level;
        // The level is linked before it is read, so that a failure inside ReadLevel frees it with
        // the others.
        link = &level->nextlevel;
        if (!ReadLevel(in, *level)) return nullptr;
    }
    // Bytes after the last level mean the file is not what SerializePatterns wrote.
    if (in.Left() != 0) return nullptr;
    return first.release();
}

HyphenDict* LoadPatternsCached(const std::string& path) {
    // Taken before compiling: if the pattern file changes in between, the cache carries the old
    // key and is refused next time.
    const std::string key = PatternSourceKey(path);
    if (key.empty()) return nullptr;
    const std::string folder = CacheFolder();
    // Without a slash, rfind gives npos and npos + 1 is 0, so the whole path is the name. Pattern
    // files of the same name in different folders share one cache file; the path in the key tells
    // them apart, and the later one overwrites.
    const std::string cache_name = path.substr(path.rfind('/') + 1) + ".cache";
    if (!folder.empty()) {
        if (const files::UniqueFd own = files::OpenOwnFolder(folder); own.Valid()) {
            if (HyphenDict* cached = DeserializePatterns(ReadCacheFile(own.Get(), cache_name), key))
                return cached;
        }
    }
    HyphenDict* compiled = hnj_hyphen_load(path.c_str());
    if (compiled && !folder.empty()) {
        const std::string bytes = SerializePatterns(*compiled, key);
        // A cache that cannot be written changes nothing for the caller, who gets the compiled
        // dictionary either way.
        if (!bytes.empty()) WriteCacheFile(folder, cache_name, bytes);
    }
    return compiled;
}

}  // namespace qb6::render
