/*
 * Answers a session's requests for table passwords: each call adds the next entry of the given
 * list, and once that is used up, asks on the terminal. The result is true when a password was
 * added, false when stdin is no terminal or the answer is empty.
 */
#include "cli/password_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <mutex>

#include "base/cp1252.h"
#include "base/terminal_text.h"

namespace qb6::cli {

namespace {

// Turns the terminal's echo off while it lives.
class EchoOff {
  public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Remembered so that the destructor restores only settings that were really changed.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

// Files of a batch are opened on several threads; one prompt at a time.
std::mutex prompt_mutex;

bool Prompt(tables::Session& session, const std::string& table) {
    if (!isatty(STDIN_FILENO)) return false;
    std::lock_guard lock(prompt_mutex);
    // Goes to stderr, so redirected standard output holds no prompt.
    std::cerr << "Passwort für die Tabelle '" << PrintableLine(Cp1252ToUtf8(table))
              << "' (leer = abbrechen): " << std::flush;
    std::string typed;
    {
        EchoOff quiet;
        if (!std::getline(std::cin, typed)) typed.clear();
    }
    // The user's Enter was not echoed, so the line break is written here.
    std::cerr << '\n';
    if (typed.empty()) return false;
    session.AddPassword(Utf8ToCp1252(typed));
    typed.assign(typed.size(), '\0');
    return true;
}

}  // namespace

tables::Session::PasswordRequest MakePasswordRequest(std::vector<std::string> passwords) {
    // Shared pointers let copies of the returned request continue at one common position instead
    // of each starting over.
    auto given = std::make_shared<std::vector<std::string>>(std::move(passwords));
    auto next = std::make_shared<size_t>(0);
    return [given, next](tables::Session& session, const std::string& table) {
        if (*next < given->size()) {
            session.AddPassword((*given)[(*next)++]);
            return true;
        }
        return Prompt(session, table);
    };
}

}  // namespace qb6::cli
