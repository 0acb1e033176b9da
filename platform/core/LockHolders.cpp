/*
 * Finds the processes holding kernel locks on the file a descriptor is open on, and puts them into
 * a sentence. FindFileLockHolders stats the file, works out its device the way /proc/locks writes
 * it, and collects every lock listed there for that device and inode. It then goes through the
 * numbered folders of /proc in id order, reading the fdinfo of each descriptor open on the same
 * file. Processes whose descriptors show a lock become known holders. Listed locks that no shown
 * holder accounts for are counted as unknown, and FileLockHoldersText joins both into one
 * sentence.
 */
#include "platform/core/LockHolders.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zar {

namespace {

// A command line is cut here in a sentence.
constexpr qsizetype kShownCommandChars = 200;

// The bytes of a file below the folder `at` (at most limit); empty when it cannot be read.
std::string ReadBelow(int at, const char* name, std::size_t limit) {
    // The name is opened relative to `at`, so a process's files are read through the folder
    // already open for it.
    const int fd = ::openat(at, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error or end of file stops with what was read
        // so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The last read can run up to 4095 bytes past the limit, so the result is trimmed back to it.
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

// Splits on spaces and tabs into views of `line`, which must outlive the result; "a  b\t c" gives
// a, b, c.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// A lock as the kernel describes it ("FLOCK ADVISORY WRITE 1234 fe:00:10964050 0 EOF"), from a
// line of /proc/locks or a "lock:" line of a descriptor's fdinfo: its words after the number
// the listing gave it. Empty for a request that waits ("->") and for what is no lock of these
// kinds (a lease).
std::string LockDescription(std::string_view line) {
    std::vector<std::string_view> words = Words(line);
    // An fdinfo line carries "lock:" before the number, so dropping it lets both listings be
    // parsed alike.
    if (!words.empty() && words.front() == "lock:") words.erase(words.begin());
    if (words.empty() || words.front().empty() || words.front().back() != ':') return {};
    words.erase(words.begin());
    // At least kind, class, access, pid and device:inode must follow the number; a waiting request
    // reads "1: -> FLOCK …" and is skipped.
    if (words.size() < 5 || words.front() == "->") return {};
    const std::string_view kind = words.front();
    if (kind != "FLOCK" && kind != "POSIX" && kind != "OFDLCK") return {};
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// The device of the file system the descriptor's file is on, as the kernel's lock listings give
// it ("fe:00"): the mount's device, which a stat of some file systems does not give.
std::string ListedDevice(int fd, const struct stat& file) {
    // The stat device is the fallback, used when the mount cannot be found in mountinfo.
    unsigned major = ::major(file.st_dev);
    unsigned minor = ::minor(file.st_dev);
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", fd);
    const std::string info = ReadBelow(AT_FDCWD, name, 4096);
    const std::size_t at = info.find("mnt_id:");
    if (at != std::string::npos) {
        // The 7 skips "mnt_id:", and strtoll skips the blanks after it.
        const long long mount = std::strtoll(info.c_str() + at + 7, nullptr, 10);
        const std::string mounts = ReadBelow(AT_FDCWD, "/proc/self/mountinfo", 1 << 22);
        std::size_t line = 0;
        while (line < mounts.size()) {
            const std::size_t end = std::min(mounts.find('\n', line), mounts.size());
            const std::vector<std::string_view> words =
                Words(std::string_view(mounts).substr(line, end - line));
            unsigned a = 0;
            unsigned b = 0;
            // The first field of a mountinfo line is the mount id and the third is major:minor.
            if (words.size() > 2 &&
                std::strtoll(std::string(words[0]).c_str(), nullptr, 10) == mount &&
                std::sscanf(std::string(words[2]).c_str(), "%u:%u", &a, &b) == 2) {
                major = a;
                minor = b;
                break;
            }
            line = end + 1;
        }
    }
    char device[32];
    // Two hex digits at least, as the listings print them: major 254, minor 0 gives "fe:00".
    std::snprintf(device, sizeof device, "%02x:%02x", major, minor);
    return device;
}

// The locks /proc/locks lists on the file, one description each.
std::vector<std::string> ListedLocks(const std::string& device, ino_t inode) {
    // For example "fe:00:10964050", the fifth word of a lock description.
    const std::string file = device + ':' + std::to_string(static_cast<unsigned long long>(inode));
    const std::string listing = ReadBelow(AT_FDCWD, "/proc/locks", 1 << 24);
    std::vector<std::string> locks;
    std::size_t line = 0;
    while (line < listing.size()) {
        const std::size_t end = std::min(listing.find('\n', line), listing.size());
        std::string lock = LockDescription(std::string_view(listing).substr(line, end - line));
        const std::vector<std::string_view> words = Words(lock);
        if (words.size() > 4 && words[4] == file) locks.push_back(std::move(lock));
        line = end + 1;
    }
    return locks;
}

QString CommandOf(int process) {
    // Arguments are separated by NULs; trailing ones are dropped so no blank ends the line, and
    // control bytes become '?'.
    std::string line = ReadBelow(process, "cmdline", 4096);
    while (!line.empty() && line.back() == '\0') line.pop_back();
    for (char& c : line) {
        if (c == '\0')
            c = ' ';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}

// The real user of the process; -1 when not told.
qint64 UserOf(int process) {
    const std::string status = ReadBelow(process, "status", 1 << 16);
    // The leading newline keeps a match to the start of a line; the first number after "Uid:" is
    // the real uid.
    const std::size_t at = status.find("\nUid:");
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    const long long uid = std::strtoll(status.c_str() + at + 5, &end, 10);
    // If strtoll consumed no digits, the uid counts as not told.
    return end == status.c_str() + at + 5 ? -1 : uid;
}

QString UserName(qint64 uid) {
    if (uid < 0) return {};
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A failed lookup, including a name longer than the buffer allows, gives no name, and the uid
    // is shown instead.
    if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

// The locks on the file that the process's descriptors show, one description each; what it
// shows is read through the process's own folder of /proc, so all of it is of one process.
std::set<std::string> HeldLocks(int process, const struct stat& file) {
    std::set<std::string> held;
    const int fdFolder = ::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0) return held;
    DIR* fds = ::fdopendir(fdFolder);
    if (!fds) {
        ::close(fdFolder);
        return held;
    }
    while (const dirent* entry = ::readdir(fds)) {
        // This skips "." and "..", since descriptor names are all numbers.
        if (entry->d_name[0] == '.') continue;
        struct stat open {};
        // With flags 0 the descriptor's link is followed to the open file, which is matched by
        // device and inode.
        if (::fstatat(fdFolder, entry->d_name, &open, 0) != 0 || open.st_dev != file.st_dev ||
            open.st_ino != file.st_ino)
            continue;
        const std::string infoName = std::string("fdinfo/") + entry->d_name;
        const std::string info = ReadBelow(process, infoName.c_str(), 1 << 20);
        std::size_t line = 0;
        while (line < info.size()) {
            const std::size_t end = std::min(info.find('\n', line), info.size());
            const std::string_view text = std::string_view(info).substr(line, end - line);
            if (text.substr(0, 5) == "lock:") {
                std::string lock = LockDescription(text);
                // The set keeps one copy when several descriptors share one open file description
                // and so show the same lock.
                if (!lock.empty()) held.insert(std::move(lock));
            }
            line = end + 1;
        }
    }
    ::closedir(fds);
    return held;
}

QString ShownCommand(QString command) {
    if (command.size() > kShownCommandChars)
        command = command.left(kShownCommandChars) + QChar(0x2026);
    return command;
}

}  // namespace

FileLockHolders FindFileLockHolders(int fd) {
    FileLockHolders found;
    struct stat file {};
    if (::fstat(fd, &file) != 0) return found;
    const std::vector<std::string> listed = ListedLocks(ListedDevice(fd, file), file.st_ino);
    std::set<std::string> shown;
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fdopendir takes over `proc`, so closedir closes it later; it is closed here only when
    // fdopendir failed.
    DIR* processes = proc >= 0 ? ::fdopendir(proc) : nullptr;
    if (!processes && proc >= 0) ::close(proc);
    std::vector<long long> pids;
    while (processes) {
        const dirent* entry = ::readdir(processes);
        if (!entry) break;
        char* end = nullptr;
        // Only names made entirely of digits and greater than zero are process folders.
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0') pids.push_back(pid);
    }
    // Sorting puts the known holders in the order of their ids.
    std::sort(pids.begin(), pids.end());
    for (const long long pid : pids) {
        const std::string name = std::to_string(pid);
        const int process = ::openat(proc, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (process < 0) continue;
        const std::set<std::string> held = HeldLocks(process, file);
        if (!held.empty()) {
            FileLockHolder holder;
            holder.pid = pid;
            holder.uid = UserOf(process);
            holder.user = UserName(holder.uid);
            holder.command = CommandOf(process);
            // Still the process whose descriptors were read: its folder still leads to it.
            struct stat alive {};
            if (::fstatat(process, "stat", &alive, 0) == 0) {
                found.known.push_back(holder);
                // Only locks from holders confirmed as still alive are marked shown, so a lock
                // whose process has since gone is counted as unknown.
                shown.insert(held.begin(), held.end());
            }
        }
        ::close(process);
    }
    if (processes) ::closedir(processes);
    // Whole descriptions are compared, pid included: if 3 locks are listed and 2 were shown,
    // unknown is 1.
    found.unknown = static_cast<int>(std::count_if(
        listed.begin(), listed.end(), [&](const std::string& lock) { return !shown.count(lock); }));
    return found;
}

QString FileLockHoldersText(const FileLockHolders& holders) {
    QStringList parts;
    for (const FileLockHolder& holder : holders.known) {
        QString part;
        if (!holder.user.isEmpty())
            part = QStringLiteral("user %1, ").arg(holder.user);
        else if (holder.uid >= 0)
            part = QStringLiteral("user %1, ").arg(holder.uid);
        part += QStringLiteral("process %1").arg(holder.pid);
        if (!holder.command.isEmpty())
            part += QStringLiteral(" (%1)").arg(ShownCommand(holder.command));
        parts << part;
    }
    const QString unnamed = QStringLiteral("a process the system does not name");
    // With no known holder the sentence names an unnamed process even when unknown is 0.
    if (parts.isEmpty()) return QStringLiteral("held by ") + unnamed;
    QString text = QStringLiteral("held by ") + parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        text += (i + 1 == parts.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + parts[i];
    if (holders.unknown > 0) text += QStringLiteral(", and by ") + unnamed;
    return text;
}

}  // namespace zar
