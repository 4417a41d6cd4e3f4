#include "files/interrupt_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/delete_folder.h"

namespace qb6::files {
namespace {

// The folder's parent and name, kept in static buffers: a signal handler may not allocate.
char g_parent[PATH_MAX];
char g_name[NAME_MAX + 1];
volatile sig_atomic_t g_armed = 0;
// A forked child that ends through exit() must not take its parent's folder along.
pid_t g_owner = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveRememberedFolder() {
    if (!g_armed || ::getpid() != g_owner) return;
    const int saved_errno = errno;
    const int parent = ::open(g_parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        RemoveEntryAt(parent, g_name);
        ::close(parent);
    }
    errno = saved_errno;
}

void OnInterrupt(int signal_number) {
    RemoveRememberedFolder();
    g_armed = 0;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

void InstallHandlers() {
    for (int signal_number : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0) continue;
        if (current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        ::sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

void RemoveFolderOnExit(const std::string& folder) {
    const size_t cut = folder.find_last_of('/');
    if (cut == std::string::npos || cut == 0 || cut >= sizeof g_parent ||
        folder.size() - cut - 1 > NAME_MAX)
        return;
    g_armed = 0;
    std::memcpy(g_parent, folder.data(), cut);
    g_parent[cut] = '\0';
    std::memcpy(g_name, folder.data() + cut + 1, folder.size() - cut - 1);
    g_name[folder.size() - cut - 1] = '\0';
    g_owner = ::getpid();
    g_armed = 1;
    static const bool installed = [] {
        InstallHandlers();
        std::atexit(RemoveRememberedFolder);
        return true;
    }();
    (void)installed;
}

}  // namespace qb6::files
