/*
 * Builds launcher files and places them on the desktop. CreateShortcut turns the request into a
 * ShortcutLink, a name and a destination folder; SaveShortcutFile makes the text once and tries up
 * to three file names with it. The desktop's path comes from the user's XDG settings, with a fixed
 * folder below the home folder as fallback. Failures travel up as false or an empty string, and
 * only CreateShortcut talks to the user.
 */
#include "files/shortcut.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "files/paths.h"

namespace qb6::files {

namespace {

namespace fs = std::filesystem;

std::string HomeFolder() {
    // An unset or empty HOME falls back to the user database; when that has no entry either, the
    // result is empty and callers must check for it.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file: "$HOME/<path>" or an absolute path
// between double quotes, with backslash escapes. Empty when the file does not set it.
std::string DesktopFromUserDirs(const std::string& file, const std::string& home) {
    // A missing file yields no lines and so ends in the empty result.
    std::ifstream in(file);
    std::string line;
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    while (std::getline(in, line)) {
        // The key must start the line, so commented-out lines do not match.
        if (line.compare(0, kKey.size(), kKey) != 0) continue;
        std::string_view value = std::string_view(line).substr(kKey.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        constexpr std::string_view kHome = "$HOME";
        // With home "/home/a", the value "$HOME/Tisch" becomes "/home/a/Tisch".
        if (value.substr(0, kHome.size()) == kHome) {
            path = home;
            value.remove_prefix(kHome.size());
        }
        for (size_t i = 0; i < value.size(); ++i) {
            // The backslash is dropped and the character after it kept as it is; a lone backslash
            // at the end stays.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        // A relative result is passed over and the search goes on, so the first usable line wins.
        if (!path.empty() && path.front() == '/') return path;
    }
    return {};
}

// One argument of an Exec line: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped; "%" doubled as field codes demand.
std::string ExecArgument(const std::string& argument) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted too, or it would vanish from the command line. "/opt/my app"
    // gets quotes, while "/opt/a%b" becomes /opt/a%%b without them.
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        // A backslash is itself reserved, so an argument holding one is always quoted and the
        // escape applies.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

// A value of a desktop entry key: backslash, line breaks and tabs escaped.
std::string EntryValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool WriteEntry(const std::string& path, const std::string& text) {
    {
        // The inner block closes the stream before the permissions are set.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Text may still sit in the stream's buffer, so a full disk can show up only at this
        // flush.
        out.flush();
        if (!out) return false;
    }
    // File managers start only launchers that are executable.
    std::error_code error;
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    // A file that was written but could not be made executable counts as failed, and
    // SaveShortcutFile moves on to the next name.
    return !error;
}

std::string LinkName(const ShortcutRequest& request) {
    std::string name = request.link_name.empty() ? fs::path(request.target).filename().string()
                                                 : request.link_name;
    // A slash would turn the name into a path. The last extension goes afterwards: "A/B.bin" gives
    // "A-B", and the target "/opt/viewer.bin" gives "viewer".
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

std::string DesktopFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string config = std::getenv("XDG_CONFIG_HOME") != nullptr
                             ? std::string(std::getenv("XDG_CONFIG_HOME"))
                             : std::string();
    // A relative XDG_CONFIG_HOME is treated like an unset one.
    if (config.empty() || config.front() != '/') config = JoinPath(home, ".config");
    std::string desktop = DesktopFromUserDirs(JoinPath(config, "user-dirs.dirs"), home);
    return desktop.empty() ? JoinPath(home, "Desktop") : desktop;
}

std::string DesktopEntryText(const ShortcutLink& link, const std::string& name) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EntryValue(name) + "\n";
    // Two layers of escaping, in this order: ExecArgument quotes for the command line, then
    // EntryValue doubles its backslashes for the file format. A "$" thus becomes \$ and then \\$.
    // The field code %f is added last, so that its percent sign is not doubled.
    text += "Exec=" + EntryValue(ExecArgument(link.target)) + " %f\n";
    if (!link.working_folder.empty()) text += "Path=" + EntryValue(link.working_folder) + "\n";
    if (!link.icon.empty()) text += "Icon=" + EntryValue(link.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

bool SaveShortcutFile(const ShortcutLink& link, const std::string& name,
                      const std::string& folder) {
    const std::string text = DesktopEntryText(link, name);
    // The numbered names serve as a way out when a file cannot be written, for instance one
    // belonging to another user.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string file_name =
            attempt == 0 ? name + ".desktop" : name + " (" + std::to_string(attempt) + ").desktop";
        if (WriteEntry(JoinPath(folder, file_name), text)) return true;
    }
    return false;
}

bool CreateShortcut(const ShortcutRequest& request, const ShortcutUi& ui) {
    ShortcutLink link{request.target, {}, request.icon};
    std::error_code error;
    // A working folder that does not exist is left out of the entry. The error_code form keeps a
    // failed lookup from throwing.
    if (!request.working_folder.empty() && fs::is_directory(request.working_folder, error)) {
        link.working_folder = request.working_folder;
    }
    const std::string name = LinkName(request);

    const std::string desktop = DesktopFolder();
    if (desktop.empty()) {
        ui.message("Could not determine where to create new shortcut!");
        return false;
    }
    std::string destination = desktop;
    if (!request.subfolder.empty()) {
        const std::string subfolder = JoinPath(desktop, request.subfolder);
        // The subfolder is not created; when it is missing, the desktop itself stays the
        // destination.
        if (fs::is_directory(subfolder, error)) destination = subfolder;
    }

    bool written = SaveShortcutFile(link, name, destination);
    if (!written) ui.message("Could not create shortcut to " + request.target);
    // Asked only when the first shortcut went to the subfolder, as otherwise the desktop already
    // was the destination.
    if (destination != desktop && ui.ask("Möchten Sie auch ein Symbol auf dem Desktop einfügen?")) {
        if (SaveShortcutFile(link, name, desktop)) written = true;
        if (!written) ui.message("Could not create desktop shortcut to " + request.target);
    }
    return written;
}

}  // namespace qb6::files
