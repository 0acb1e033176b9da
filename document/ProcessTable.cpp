#include "document/ProcessTable.h"

#include "document/ChildProcess.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zar {

namespace {

std::atomic<int> gWindowThreadTableReads{0};
std::atomic<bool> gGroupsByHandle{true};

// A /proc/<pid>/stat line; false when it cannot be read. The command name in parentheses may hold
// anything, ")" included.
bool ParseStatLine(const char* line, ProcessStat& stat) {
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ') return false;
    const char state = close[2];
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice threads itrealvalue starttime
    if (std::sscanf(close + 3,
                    " %lld %lld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                    "%llu",
                    &stat.parent, &stat.group, &stat.start) != 3)
        return false;
    stat.living = state != 'Z' && state != 'X' && state != 'x';
    return true;
}

}  // namespace

QByteArray ReadProcFile(long long pid, const char* name, qsizetype limit) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/%s", pid, name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray bytes;
    char buffer[8192];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

bool ReadProcessStat(long long pid, ProcessStat& stat) {
    const QByteArray line = ReadProcFile(pid, "stat", 1023);
    return ParseStatLine(line.constData(), stat);
}

unsigned long long BootTicks() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long long perSecond = ::sysconf(_SC_CLK_TCK);
    const long long tick = 1000000000LL / (perSecond > 0 ? perSecond : 100);
    return static_cast<unsigned long long>(now.tv_sec) *
               static_cast<unsigned long long>(perSecond) +
           static_cast<unsigned long long>(now.tv_nsec / tick);
}

int OpenProcessHandle(long long pid) {
    if (pid <= 0) return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
}

bool ProcessHandleEnded(int handle) {
    pollfd ready{handle, POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
}

void SignalProcessHandle(int handle, int signal) {
    if (handle >= 0) ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0U);
}

int HoldProcess(long long pid, unsigned long long start, ProcessStat* stat) {
    const int handle = OpenProcessHandle(pid);
    if (handle < 0) return -1;
    // The handle first, then the stat line: the process read is the one held when it still runs
    // after the read, its id no one else's meanwhile.
    ProcessStat now;
    if (!ReadProcessStat(pid, now) || now.start != start || !now.living ||
        ProcessHandleEnded(handle)) {
        ::close(handle);
        return -1;
    }
    if (stat) *stat = now;
    return handle;
}

int SignalProcessGroupHandle(int handle, int signal) {
    // The group of the process the handle holds (Linux 6.9).
    constexpr unsigned kSignalProcessGroup = 1U << 2;
    if (handle < 0) return EBADF;
    if (!gGroupsByHandle.load()) return EINVAL;
    return ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, kSignalProcessGroup) == 0
               ? 0
               : errno;
}

void SignalGroupsByHandle(bool on) {
    gGroupsByHandle = on;
}

int WindowThreadProcessTableReads() {
    return gWindowThreadTableReads.load();
}

std::vector<qint64> OtherProcessIds() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) ++gWindowThreadTableReads;
    std::vector<qint64> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    const qint64 self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const qint64 pid = std::strtoll(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && pid != self) pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

QString ProcessCommand(qint64 pid) {
    QByteArray line = ReadProcFile(pid, "cmdline", 4096);
    while (line.endsWith('\0')) line.chop(1);
    line.replace('\0', ' ');
    return QString::fromLocal8Bit(line);
}

bool ProcessGroupLives(qint64 group) {
    if (group <= 0) return false;
    // No process at all holds the group: gone.
    if (::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH) return false;
    // Some process holds it: a zombie left for its new parent does not count.
    const std::vector<qint64> pids = OtherProcessIds();
    if (pids.empty()) return true;
    for (const qint64 pid : pids) {
        ProcessStat stat;
        if (ReadProcessStat(pid, stat) && stat.group == group && stat.living) return true;
    }
    return false;
}

}  // namespace zar
