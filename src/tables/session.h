#pragma once
// The session password list: the passwords tried, in the order they were added, on every
// encrypted table opened in this session. The caller owns one Session per program session and
// passes it to every Table::Open.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb6::tables {

class PasswordEntry;

class Session {
  public:
    // Asked when no password of the list fits an encrypted table. It may add passwords (for
    // example typed by the user) and answers true to search again, false to give up.
    using PasswordRequest = std::function<bool(Session& session, const std::string& table)>;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // An empty text or one already in the list changes nothing.
    void AddPassword(std::string_view password);
    void RemovePassword(std::string_view password);
    void RemoveAllPasswords();
    // Adds the passwords of `other` that this list lacks, in their order: a second session on
    // the same report file needs no prompt for what the user has already typed.
    void AddPasswordsOf(const Session& other);
    size_t PasswordCount() const { return entries_.size(); }

    void SetPasswordRequest(PasswordRequest request) { request_ = std::move(request); }

    // The first entry whose check value fits `password_check` (16 bytes), asking for more
    // passwords while none fits; null when the request gives up or there is none.
    std::shared_ptr<const PasswordEntry> FindPassword(const uint8_t* password_check,
                                                      const std::string& table);

  private:
    std::vector<std::shared_ptr<const PasswordEntry>> entries_;
    PasswordRequest request_;
};

}  // namespace qb6::tables
