#pragma once
// Program shortcuts on the user's desktop. On Linux a shortcut is a freedesktop desktop entry
// ("<name>.desktop") in the desktop folder that the XDG user dirs name.

#include <functional>
#include <string>

namespace qb6::files {

// The parts of a prepared launcher: what it starts, where, under which name and icon.
struct ShortcutLink {
    std::string target;          // full path of the program file
    std::string working_folder;  // empty: none
    std::string icon;            // icon name of the theme or icon file; empty: none
};

// What the shortcut functions ask of the user: plain messages and one Yes/No question.
struct ShortcutUi {
    std::function<void(const std::string& text)> message;
    std::function<bool(const std::string& question)> ask;
};

struct ShortcutRequest {
    std::string target;
    std::string working_folder;
    std::string link_name;  // empty: the target's file name
    std::string subfolder;  // used instead of the desktop itself when it exists there
    std::string icon;
};

// The user's desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), else ~/Desktop; empty when no home folder is known.
std::string DesktopFolder();

// The file text of the desktop entry for `link` under `name`.
std::string DesktopEntryText(const ShortcutLink& link, const std::string& name);

// Writes the entry as "<name>.desktop", else "<name> (1).desktop", else "<name> (2).desktop"
// in `folder`, replacing an existing file; true at the first that could be written.
bool SaveShortcutFile(const ShortcutLink& link, const std::string& name, const std::string& folder);

// Creates the shortcut on the desktop, or in its subfolder `request.subfolder` when that
// exists, then offers a second one on the desktop itself. Failures are told through
// `ui.message`; true when at least one shortcut file was written.
bool CreateShortcut(const ShortcutRequest& request, const ShortcutUi& ui);

}  // namespace qb6::files
