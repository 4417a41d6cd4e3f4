/*
 * Keeps a list of password entries and finds the one that fits a table's check value; the entries
 * are immutable and shared, so a table can go on using its entry after the list drops it.
 */
#include "tables/session.h"

#include <algorithm>

#include "tables/cipher.h"

namespace qb6::tables {

Session::Session() = default;
Session::~Session() = default;

void Session::AddPassword(std::string_view password) {
    if (password.empty()) return;
    for (const auto& entry : entries_)
        if (entry->Matches(password)) return;
    entries_.push_back(std::make_shared<const PasswordEntry>(password));
}

void Session::AddPasswordsOf(const Session& other) {
    for (const auto& entry : other.entries_) {
        if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
            entries_.push_back(entry);
    }
}

void Session::RemovePassword(std::string_view password) {
    std::erase_if(entries_, [&](const auto& entry) { return entry->Matches(password); });
}

void Session::RemoveAllPasswords() {
    entries_.clear();
}

std::shared_ptr<const PasswordEntry> Session::FindPassword(const uint8_t* password_check,
                                                           const std::string& table) {
    // After a true answer the scan restarts at the first entry, because the request may have
    // changed the list. The loop ends only with a fitting entry, a false answer or no request set.
    for (;;) {
        for (const auto& entry : entries_)
            if (entry->Fits(password_check)) return entry;
        if (!request_ || !request_(*this, table)) return nullptr;
    }
}

}  // namespace qb6::tables
