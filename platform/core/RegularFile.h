#pragma once
// Files named by a user or a settings file (runs, settings, parameter files, sequences,
// databases, lists, results) are opened only when they are regular files. A FIFO holds open()
// until a writer comes, which may be never; a device or socket may never end; a folder is no
// file. Every open of such a name goes through here, so that none of them can wait forever.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

namespace zar {

// Why `path` is no file to read: empty when it is a regular file (or a link to one), or when it
// cannot be looked at (missing, no permission: the open that follows says so in its own words);
// otherwise a sentence naming it and what it is, such as
// "/data/run.mzML" is a named pipe (FIFO), not a file.
// Looking never waits, whatever the path is.
QString NotRegularFileReason(const QString& path);
// The same sentence for `path`, already looked at: a file of `mode` (stat's st_mode) stands there.
QString NotRegularFileText(const QString& path, mode_t mode);

// Why `path` names no file this process can read, as a sentence that names it and says what
// stands there instead: nothing (nor at the end of a symbolic link), a link that leads round in
// a loop, a file whose name is not UTF-8 text (which a name given as text cannot reach), a folder,
// a named pipe, a socket or a device, or a file it may not read. Empty when it is a regular file
// it may read. Looking never waits, whatever the path is.
QString UnreadableFileReason(const QString& path);

// A read-only descriptor of the regular file at `path`, opened without waiting and in blocking
// mode again; -1 when the path cannot be opened or is anything but a regular file, with the
// reason in `why` to follow the path ("it is a named pipe (FIFO), not a file", or the system's
// words for a failed open).
int OpenRegularDescriptor(const QString& path, QString* why = nullptr);

// The same for a file the program wrote and reads back as its own (a parameter file of a results
// folder): a symbolic link at its name is followed only when the user or root owns it
// (LinkRule.h). A link of another user's is refused, errno ELOOP and `why` naming the link.
int OpenOwnRegularDescriptor(const QString& path, QString* why = nullptr);

// Opens the regular file that `file` names for reading (mode adds to ReadOnly); false with the
// reason in `why` otherwise. The open itself never waits.
bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                     QString* why = nullptr);

// Reads a whole regular file into `bytes` with as few reads as its size allows, reusing the
// array's storage from call to call. False (bytes empty) when the path is not a regular file,
// cannot be read or holds more than maxBytes, with the reason in `why` to follow the path.
bool ReadRegularFile(const QString& path, QByteArray& bytes, qint64 maxBytes,
                     QString* why = nullptr);

}  // namespace zar
