#include "tools/sorvex/OutFilesAhead.h"

#include "platform/core/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Files made ahead at most, and descriptors left for the rest of the run.
constexpr std::size_t kMostAhead = 8192;
constexpr rlim_t kDescriptorsKept = 256;

// How many files may be held open ahead: the soft limit of open files is raised as far as the
// hard one allows.
std::size_t RoomForFiles(std::size_t wanted) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t asked = static_cast<rlim_t>(wanted) + kDescriptorsKept;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < asked) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? asked : std::min(asked, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return wanted;
    return limit.rlim_cur > kDescriptorsKept
               ? std::min<std::size_t>(wanted, limit.rlim_cur - kDescriptorsKept)
               : 0;
}

bool WriteWhole(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
    }
    return true;
}

}  // namespace

COutFilesAhead::~COutFilesAhead() {
    stop();
    for (int& fd : made_)
        if (fd >= 0) ::close(std::exchange(fd, -1));
}

void COutFilesAhead::start(const std::vector<ListedSpectrum>& spectra) {
    stop();
    stopping_ = false;
    made_.assign(spectra.size(), -1);
    std::vector<QByteArray> folders(spectra.size());
    for (std::size_t k = 0; k < spectra.size(); ++k)
        folders[k] = QFile::encodeName(QFileInfo(spectra[k].outPath).path());
    const std::size_t room = RoomForFiles(std::min(spectra.size(), kMostAhead));
    making_ = std::thread([this, folders = std::move(folders), room] {
        QByteArray opened;
        int folder = -1;
        for (std::size_t k = 0; k < room && !stopping_.load(std::memory_order_relaxed); ++k) {
            if (folders[k] != opened) {
                if (folder >= 0) ::close(folder);
                opened = folders[k];
                folder = ::open(opened.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            if (folder < 0) continue;
            made_[k] = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            // A file system without unnamed files takes none of them.
            if (made_[k] < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) break;
        }
        if (folder >= 0) ::close(folder);
    });
}

void COutFilesAhead::stop() {
    stopping_ = true;
    if (making_.joinable()) making_.join();
}

bool COutFilesAhead::write(std::size_t k, const QString& path, const QByteArray& bytes,
                           QString* why) {
    const int fd = k < made_.size() ? std::exchange(made_[k], -1) : -1;
    if (fd >= 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        // Readable by others as any file written the ordinary way.
        const bool placed = WriteWhole(fd, bytes) && ::fchmod(fd, 0644) == 0 &&
                            ::linkat(AT_FDCWD, self, AT_FDCWD, QFile::encodeName(path).constData(),
                                     AT_SYMLINK_FOLLOW) == 0;
        ::close(fd);
        if (placed) return true;
    }
    // Also the way a file already at the name is replaced, and a failure worded.
    return WriteFileUnsynced(path, bytes, why);
}

}  // namespace zar
