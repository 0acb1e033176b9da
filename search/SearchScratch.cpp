#include "search/SearchScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Folders within folders deeper than this are left: no search makes them.
constexpr int kDeepestFolder = 32;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Removes what the open folder holds, never following a link; false with the reason.
bool RemoveContents(int folder, int depth, QString* why) {
    const int listed = ::dup(folder);
    if (listed < 0) {
        if (why) *why = SystemText(errno);
        return false;
    }
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        if (why) *why = SystemText(errno);
        ::close(listed);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int inner =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || depth >= kDeepestFolder) {
                if (inner >= 0) ::close(inner);
                if (why) *why = QStringLiteral("%1 cannot be opened").arg(QFile::decodeName(name));
                ok = false;
                continue;
            }
            ok = RemoveContents(inner, depth + 1, why) && ok;
            ::close(inner);
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
                if (why) *why = SystemText(errno);
                ok = false;
            }
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            if (why) *why = SystemText(errno);
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

QByteArray SearchScratch::ToRecord() const {
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + '\n' +
           QFile::encodeName(path);
}

SearchScratch SearchScratch::FromRecord(const QByteArray& record) {
    SearchScratch scratch;
    const qsizetype line = record.indexOf('\n');
    if (line < 0) return scratch;
    const QList<QByteArray> numbers = record.left(line).split(' ');
    bool deviceOk = false;
    bool inodeOk = false;
    if (numbers.size() != 2) return scratch;
    scratch.device = numbers[0].toULongLong(&deviceOk);
    scratch.inode = numbers[1].toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk) return SearchScratch();
    scratch.path = QFile::decodeName(record.mid(line + 1));
    return scratch;
}

SearchScratch MakeSearchScratch(const QString& resultsFolder, QString* why) {
    QByteArray pattern =
        QFile::encodeName(QDir(resultsFolder).filePath(QStringLiteral("sorvex27-XXXXXX")));
    SearchScratch scratch;
    if (!::mkdtemp(pattern.data())) {
        if (why)
            *why = QStringLiteral("Cannot make a scratch folder in %1: %2")
                       .arg(QDir::toNativeSeparators(resultsFolder), SystemText(errno));
        return scratch;
    }
    struct stat info {};
    if (::lstat(pattern.constData(), &info) != 0) {
        if (why) *why = SystemText(errno);
        return scratch;
    }
    scratch.path = QFile::decodeName(pattern);
    scratch.device = static_cast<quint64>(info.st_dev);
    scratch.inode = static_cast<quint64>(info.st_ino);
    return scratch;
}

bool RemoveSearchScratch(const SearchScratch& scratch, QString* why) {
    if (scratch.IsNull()) return true;
    const QFileInfo where(scratch.path);
    const QByteArray parentPath = QFile::encodeName(where.path());
    const QByteArray name = QFile::encodeName(where.fileName());
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        if (errno == ENOENT) return true;
        if (why) *why = SystemText(errno);
        return false;
    }
    const auto same = [&scratch](const struct stat& info) {
        return S_ISDIR(info.st_mode) && static_cast<quint64>(info.st_dev) == scratch.device &&
               static_cast<quint64>(info.st_ino) == scratch.inode;
    };
    bool ok = true;
    const int folder =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (folder < 0) {
        // Gone already; anything else under that name is not ours.
        if (errno != ENOENT) {
            if (why)
                *why = QStringLiteral(
                           "%1 is no longer the scratch folder this search made: it "
                           "was left as it is")
                           .arg(QDir::toNativeSeparators(scratch.path));
            ok = false;
        }
    } else if (::fstat(folder, &info) != 0 || !same(info)) {
        if (why)
            *why = QStringLiteral(
                       "%1 is no longer the scratch folder this search made: it was "
                       "left as it is")
                       .arg(QDir::toNativeSeparators(scratch.path));
        ok = false;
    } else {
        ok = RemoveContents(folder, 0, why);
        // Still the same folder under that name, now empty.
        struct stat now {};
        if (ok && ::fstatat(parent, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            same(now) && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0) {
            if (why) *why = SystemText(errno);
            ok = false;
        }
    }
    if (folder >= 0) ::close(folder);
    ::close(parent);
    return ok;
}

}  // namespace zar
