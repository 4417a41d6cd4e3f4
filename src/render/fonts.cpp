#include "render/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace qb6::render {

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Windows names one font once per script it covers ("Arial CE", "Arial Cyr"); the fonts
// installed here cover every script under the plain name.
constexpr std::string_view kScriptSuffixes[] = {
    " CE", " CYR", " Greek", " Tur", " Baltic", " (Hebrew)", " (Arabic)", " (Vietnamese)",
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() <= suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(suffix[i])) return false;
    }
    return true;
}

// The fonts of Windows and Office that report templates name, and their metric-compatible
// stand-ins (scripts/install-deps installs them). They come before fontconfig's own choice,
// which depends on what else is installed (with the URW fonts, "Times" becomes Nimbus Roman):
// a report card breaks its lines the same way on every machine.
constexpr std::pair<std::string_view, std::string_view> kStandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Calibri", "Carlito"},
    // Office's heading font: no light stand-in is installed, the regular one keeps the widths
    // closer than an unrelated sans serif.
    {"Calibri Light", "Carlito"},
    {"Cambria", "Caladea"},
};

// The Windows core font Word puts in place of a missing font of a kind.
std::string_view CoreFontOf(doc::FontFamily family) {
    switch (family) {
        case doc::FontFamily::kRoman:
            return "Times New Roman";
        case doc::FontFamily::kSwiss:
            return "Arial";
        case doc::FontFamily::kModern:
            return "Courier New";
        default:
            return {};
    }
}

// Resolved names kept; past this the cache starts afresh (a long session of many documents).
constexpr size_t kMostResolvedNames = 65536;

class FamilyResolver {
  public:
    QString Resolve(std::string_view name, doc::FontFamily family) {
        std::lock_guard lock(mutex_);
        if (installed_.isEmpty()) Start();
        auto key = std::make_pair(std::string(name), family);
        auto found = resolved_.find(key);
        if (found != resolved_.end()) return found->second;
        QString family_name = Find(name);
        if (family_name.isEmpty()) {
            const std::string_view core = CoreFontOf(family);
            if (!core.empty()) family_name = Find(core);
        }
        if (family_name.isEmpty()) family_name = default_family_;
        if (resolved_.size() >= kMostResolvedNames) resolved_.clear();
        resolved_.emplace(std::move(key), family_name);
        return family_name;
    }

  private:
    void Start() {
        for (const QString& installed : QFontDatabase::families())
            installed_.insert(installed.toCaseFolded(), installed);
        // Names fontconfig does not know all come out as its default family.
        default_family_ = QFontInfo(QFont(QStringLiteral("qb6 no such font"))).family();
    }

    // The installed family of `name` or of the name without its script suffix; empty when
    // neither is installed nor has a stand-in.
    QString Find(std::string_view name) {
        QString family_name = Lookup(name);
        if (family_name.isEmpty()) {
            const std::string_view plain = WithoutScriptSuffix(name);
            if (plain.size() != name.size()) family_name = Lookup(plain);
        }
        return family_name;
    }

    // The installed stand-in of a Windows font; empty when it has none or it is missing.
    QString StandInOf(const QString& name) const {
        const QString folded = name.toCaseFolded();
        for (const auto& [windows, stand_in] : kStandIns) {
            if (ToQString(windows).toCaseFolded() != folded) continue;
            return installed_.value(ToQString(stand_in).toCaseFolded());
        }
        return {};
    }

    QString Lookup(std::string_view name) {
        const QString wanted = ToQString(name);
        auto installed = installed_.constFind(wanted.toCaseFolded());
        if (installed != installed_.constEnd()) return installed.value();
        const QString stand_in = StandInOf(wanted);
        if (!stand_in.isEmpty()) return stand_in;
        auto known = aliases_.find(std::string(name));
        if (known != aliases_.end()) return known->second;
        if (failed_lookups_ >= kMostFontLookups) return {};
        QString alias = QFontInfo(QFont(wanted)).family();
        if (alias == default_family_) {
            alias.clear();
            ++failed_lookups_;
        }
        aliases_.emplace(std::string(name), alias);
        return alias;
    }

    std::mutex mutex_;
    QHash<QString, QString> installed_;  // case-folded name: installed family
    QString default_family_;
    std::map<std::string, QString> aliases_;  // name: fontconfig's stand-in, empty: none
    int failed_lookups_ = 0;
    std::map<std::pair<std::string, doc::FontFamily>, QString> resolved_;
};

FamilyResolver& Resolver() {
    static FamilyResolver resolver;
    return resolver;
}

}  // namespace

std::string_view WithoutScriptSuffix(std::string_view name) {
    for (std::string_view suffix : kScriptSuffixes) {
        if (EndsWithIgnoringCase(name, suffix)) return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

QString InstalledFamily(std::string_view name, doc::FontFamily family) {
    return Resolver().Resolve(name, family);
}

QFont DocumentFont(std::string_view name, int size_half_points, std::string_view fallback,
                   doc::FontFamily family) {
    const bool named = !name.empty();
    QFont font;
    const QString shown =
        InstalledFamily(named ? name : fallback, named ? family : doc::FontFamily::kUnknown);
    if (named && family == doc::FontFamily::kTechnical) {
        // The reader maps a symbol font's characters to Unicode (Symbol's \'b7: U+2022): the
        // text font draws those it has, as a font with a symbol character map may have no
        // glyph for them; the symbol font stays for the characters left in the private-use
        // area.
        font.setFamilies({InstalledFamily(fallback, doc::FontFamily::kUnknown), shown});
    } else {
        font.setFamily(shown);
    }
    font.setPointSizeF(size_half_points > 0 ? size_half_points / 2.0 : 12.0);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(true);
    return font;
}

}  // namespace qb6::render
