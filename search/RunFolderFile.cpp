#include "search/RunFolderFile.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zar {

namespace {

// What a descriptor of a file being written reads from: a new open of that very file, read
// only, from its start, whatever name it has (or has not) meanwhile.
int ReopenForReading(int fd) {
    const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(fd);
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
}

// Writes all of bytes; false with errno set.
bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

CRunFolderFile::~CRunFolderFile() {
    Discard();
    CloseRead();
}

Status CRunFolderFile::Begin(int folder, const QString& folderPath, const QString& name) {
    Discard();
    CloseRead();
    written_ = FileIdentity();
    failed_ = false;
    error_.clear();
    shown_ = QDir::toNativeSeparators(JoinPath(folderPath, name));
    folder_ = folder;
    name_ = name;
    auto save = std::make_unique<CFileSave>();
    // The program's own file at its name: whatever regular file stands there is replaced. In the
    // folder held, reached through its descriptor, never by its path again.
    SaveTarget target;
    target.path = folder >= 0 ? name : JoinPath(folderPath, name);
    target.folder = folder;
    target.folderPath = folderPath;
    target.replacesOwnFile = true;
    if (const Status begun = save->Begin(target); !begun.ok())
        return Status::Failed(QStringLiteral("Unable to write %1: %2").arg(shown_, begun.text));
    save_ = std::move(save);
    return Status::Done();
}

void CRunFolderFile::Write(const QByteArray& bytes) {
    if (!save_ || failed_) return;
    if (!WriteAll(save_->Descriptor(), bytes.constData(), bytes.size())) {
        failed_ = true;
        error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
}

Status CRunFolderFile::Commit() {
    if (!save_) return Status::Failed(QStringLiteral("Unable to write %1").arg(shown_));
    std::unique_ptr<CFileSave> save = std::move(save_);
    if (failed_)
        return Status::Failed(QStringLiteral("Unable to write %1: %2").arg(shown_, error_));
    int readable = ReopenForReading(save->Descriptor());
    if (readable < 0)
        return Status::Failed(QStringLiteral("Unable to write %1: %2")
                                  .arg(shown_, QString::fromLocal8Bit(std::strerror(errno))));
    QString placed;
    if (const Status put = save->Place(&placed); !put.ok()) {
        ::close(readable);
        return Status::Failed(QStringLiteral("Unable to write %1").arg(put.text));
    }
    written_ = save->PlacedIdentity();
    // Read through its name once it has one, while the name holds the very file written: a
    // program that asks the system which file a descriptor reads is told that name.
    const int named = folder_ >= 0 ? ::openat(folder_, QFile::encodeName(name_).constData(),
                                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                                   : ::open(QFile::encodeName(placed).constData(),
                                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (named >= 0 && IdentityOfDescriptor(named) == written_) {
        ::close(readable);
        readable = named;
    } else if (named >= 0) {
        ::close(named);
    }
    readable_ = readable;
    return Status::Done();
}

void CRunFolderFile::Discard() {
    save_.reset();
}

void CRunFolderFile::CloseRead() {
    if (readable_ >= 0) ::close(readable_);
    readable_ = -1;
}

}  // namespace zar
