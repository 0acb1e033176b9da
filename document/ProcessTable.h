#pragma once
// What the runner of child processes reads of the process table, and the process handles
// (pidfds) through which it signals a process: a handle is the process itself, so a signal sent
// through it never reaches another process that took the same id.

#include <QByteArray>

namespace zar {

// A line of /proc/<pid>/stat.
struct ProcessStat {
    long long parent = 0;
    long long group = 0;
    // When the process started, in clock ticks after boot: with the id, the process itself.
    unsigned long long start = 0;
    // Not a zombie.
    bool living = false;
};

// The bytes of a /proc file of a process (at most `limit`); empty when it cannot be read.
QByteArray ReadProcFile(long long pid, const char* name, qsizetype limit);
// The process's stat line; false when it cannot be read (the process has gone).
bool ReadProcessStat(long long pid, ProcessStat& stat);
// The clock of ProcessStat::start, now.
unsigned long long BootTicks();

// A handle of the process (closes at exec); -1 when it has gone, or none can be had.
int OpenProcessHandle(long long pid);
// Whether the process of the handle has ended (a zombie has).
bool ProcessHandleEnded(int handle);
void SignalProcessHandle(int handle, int signal);
// A handle of the process whose id and start are these, while it runs; -1 otherwise. stat: what
// its stat line said, read while the handle held it.
int HoldProcess(long long pid, unsigned long long start, ProcessStat* stat = nullptr);

// Signals every process of the group that the handle's process started: the group that took
// that process's id as its number, never one that took the same number after it had gone.
// Returns 0, or the error: ESRCH when no process of the group is left, EINVAL when the system
// cannot (before Linux 6.9), or it is turned off (SignalGroupsByHandle), EBADF for no handle.
int SignalProcessGroupHandle(int handle, int signal);
// On by default. Off, a group is signalled as on a system that cannot, each of its processes by a
// handle of its own: for the tests of that road.
void SignalGroupsByHandle(bool on);

}  // namespace zar
