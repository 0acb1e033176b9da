/*
 * Writes a list of dta file names as UTF-16LE text behind a byte-order mark. The list goes through
 * file_, which is begun by Open, written by AddName, and then committed by Close or dropped by
 * Discard, which the destructor also calls. The free functions list the .dta regular files of a
 * folder, sorted, and read a written list back as lines.
 */
#include "search/DtaListFile.h"

#include "platform/core/TextFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Low byte then high byte of each UTF-16 unit, so surrogate pairs pass through as two units.
QByteArray Utf16LE(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Case-insensitive; a name of exactly ".dta" is excluded by the length test.
bool EndsWithDta(const char* name) {
    const size_t length = std::strlen(name);
    return length > 4 && ::strcasecmp(name + length - 4, ".dta") == 0;
}

}  // namespace

CDtaListFile::CDtaListFile() = default;

CDtaListFile::~CDtaListFile() {
    Discard();
}

// Discards any list still pending and resets the count, then writes U+FEFF as the first bytes.
bool CDtaListFile::Open(int folder, const QString& folderPath, const QString& name) {
    Discard();
    count_ = 0;
    if (const Status begun = file_.Begin(folder, folderPath, name); !begun.ok()) {
        error_ = begun.text;
        return false;
    }
    error_.clear();
    file_.Write(Utf16LE(QString(QChar(0xFEFF))));
    return true;
}

bool CDtaListFile::Open(const QString& path) {
    const QFileInfo info(path);
    return Open(-1, info.path(), info.fileName());
}

// Names added while nothing is open are dropped and not counted.
void CDtaListFile::AddName(const QString& name) {
    if (!file_.IsOpen()) return;
    file_.Write(Utf16LE(name + QLatin1Char('\n')));
    ++count_;
}

// False when nothing is open; on a failed commit the reason stays in error_.
bool CDtaListFile::Close() {
    if (!file_.IsOpen()) return false;
    const Status written = file_.Commit();
    if (!written.ok()) error_ = written.text;
    return written.ok();
}

void CDtaListFile::Discard() {
    file_.Discard();
}

QStringList ExistingDtaFiles(int folder) {
    QStringList names;
    // A read of its own: a copy of the descriptor would share (and move) the folder's offset.
    const int listed = folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!EndsWithDta(entry->d_name)) continue;
        struct stat info {};
        // A file, or a link the user put there to one: never a folder or a pipe.
        if (::fstatat(folder, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        names << QFile::decodeName(entry->d_name);
    }
    ::closedir(entries);
    // readdir gives no order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ExistingDtaFiles(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    QStringList names = ExistingDtaFiles(fd);
    ::close(fd);
    return names;
}

QStringList ReadDtaList(const QString& path) {
    QStringList lines;
    // A file that cannot be read gives an empty list, and blank lines are removed.
    if (!ReadTextLines(path, lines)) return {};
    lines.removeAll(QString());
    return lines;
}

}  // namespace zar
