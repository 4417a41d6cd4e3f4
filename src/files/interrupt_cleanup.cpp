/*
 * Cleans up when the process is interrupted or exits. The registering functions fill static slots
 * and install the handlers once; OnInterrupt later reads those slots without locks or allocation.
 * It works in a fixed order: pass the signal to the children, wait for them, unlink the armed
 * files, remove the folder, then end by the same signal. Normal program end takes the short path,
 * where atexit removes only the folder.
 */
#include "files/interrupt_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "files/delete_folder.h"

namespace qb6::files {
namespace {

// Everything the handler needs lies in static buffers: a signal handler may not allocate.
// Lock-free atomics tell it which entries are complete.
char g_parent[PATH_MAX];
char g_name[NAME_MAX + 1];
volatile sig_atomic_t g_armed = 0;
// A forked child that ends through exit() must not take its parent's folder along.
pid_t g_owner = 0;

// kFilling marks a slot that is claimed while its path is still being copied; the handler unlinks
// only kArmed ones, so it never uses half a path.
enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };

struct FileSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
FileSlot g_files[kInterruptFiles];
std::atomic<pid_t> g_children[kInterruptChildren];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs both from the handler and from atexit. errno is put back, since interrupted code may be
// about to read it.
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
    // All children are signalled before the first wait, so they shut down side by side.
    for (auto& child : g_children) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(pid, signal_number);
    }
    for (auto& child : g_children) {
        const pid_t pid = child.load();
        if (pid <= 0) continue;
        // Only EINTR repeats the wait; another error, such as ECHILD for a child already reaped,
        // ends it.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Files and folder come after the waits, when the remembered children can no longer write to
    // them.
    for (FileSlot& file : g_files)
        if (file.state.load() == kArmed) ::unlink(file.path);
    RemoveRememberedFolder();
    g_armed = 0;
    // With the default action back, the raised signal ends the process as the handler returns, so
    // the parent sees a death by signal and not an exit code.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal_number : kSignals) {
            struct sigaction current {};
            if (::sigaction(signal_number, nullptr, &current) != 0) continue;
            if (current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = OnInterrupt;
            ::sigemptyset(&action.sa_mask);
            // Blocks all three signals during the handler, so a second Ctrl+C cannot cut the
            // clean-up short.
            for (int other : kSignals)
                ::sigaddset(&action.sa_mask, other);
            ::sigaction(signal_number, &action, nullptr);
        }
        std::atexit(RemoveRememberedFolder);
    });
}

}  // namespace

void RemoveFolderOnExit(const std::string& folder) {
    const size_t cut = folder.find_last_of('/');
    // A path without a slash, directly below the root or too long for the buffers is not
    // remembered, and an earlier folder stays armed.
    if (cut == std::string::npos || cut == 0 || cut >= sizeof g_parent ||
        folder.size() - cut - 1 > NAME_MAX)
        return;
    // Disarmed while the buffers change: an interrupt in between must not see a new parent with an
    // old name. "/tmp/x" is split at 4 into "/tmp" and "x".
    g_armed = 0;
    std::memcpy(g_parent, folder.data(), cut);
    g_parent[cut] = '\0';
    std::memcpy(g_name, folder.data() + cut + 1, folder.size() - cut - 1);
    g_name[folder.size() - cut - 1] = '\0';
    g_owner = ::getpid();
    g_armed = 1;
    InstallHandlers();
}

int RemoveFileOnInterrupt(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return -1;
    InstallHandlers();
    for (int slot = 0; slot < kInterruptFiles; ++slot) {
        int expected = kFree;
        // The exchange succeeds for one thread only, so two callers cannot get the same slot.
        if (!g_files[slot].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_files[slot].path, path.c_str(), path.size() + 1);
        g_files[slot].state.store(kArmed);
        return slot;
    }
    return -1;
}

int ForwardInterruptTo(pid_t pid) {
    InstallHandlers();
    for (int slot = 0; slot < kInterruptChildren; ++slot) {
        // 0 marks a free entry, which is why the handler skips values that are not positive.
        pid_t expected = 0;
        if (g_children[slot].compare_exchange_strong(expected, pid)) return slot;
    }
    return -1;
}

void ForgetFileOnInterrupt(int slot) {
    if (slot >= 0 && slot < kInterruptFiles) g_files[slot].state.store(kFree);
}

void ForgetChildOnInterrupt(int slot) {
    if (slot >= 0 && slot < kInterruptChildren) g_children[slot].store(0);
}

}  // namespace qb6::files
