#pragma once
// Clean-up when the program is interrupted by SIGINT, SIGTERM or SIGHUP: the unpacked tables
// hold pupils' data, which must not stay on disk after Ctrl+C, a kill or a closed terminal; a
// half-written output file must not stay beside its target; and child processes get the signal
// too and are waited for. The program then ends with the signal's default action. A signal the
// program ignores (SIGHUP under nohup) or handles itself keeps its handling.

#include <sys/types.h>
#include <string>

namespace qb6::files {

// Remembers `folder` (one per process; a later call replaces it), which is removed with
// everything in it on an interrupt and at normal program end.
void RemoveFolderOnExit(const std::string& folder);

// Remembers the file at `path` (as given; relative to the current folder) for removal on an
// interrupt, until ForgetOnInterrupt with the returned slot. At most kInterruptFiles files at a
// time; -1 when all slots are taken (the file then stays after an interrupt).
inline constexpr int kInterruptFiles = 16;
int RemoveFileOnInterrupt(const std::string& path);

// Remembers child process `pid`, to which an interrupt is passed on and which is then waited
// for, until ForgetOnInterrupt with the returned slot. -1 when all slots are taken.
inline constexpr int kInterruptChildren = 256;
int ForwardInterruptTo(pid_t pid);

// Ends what RemoveFileOnInterrupt or ForwardInterruptTo remembered; -1 is ignored.
void ForgetFileOnInterrupt(int slot);
void ForgetChildOnInterrupt(int slot);

}  // namespace qb6::files
