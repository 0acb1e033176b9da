#pragma once
// The program's temporary files: made owner-only (0600) in the user's own temporary folder, or
// beside a file they are about to replace, and noted in this instance's list, so that an instance
// killed before it could remove them has them removed by the next one. Removing is the most
// dangerous thing done here, so it is done on proof only: a file is removed by the instance that
// made it, or once that instance is gone (the kernel lock it held on its list is free), and only
// while it is still the very file made (the same device, inode and birth, a regular file of this
// user, at the exact name made). Nothing is ever removed for its name or pattern alone.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class QFile;

namespace zar {

// The user's own temporary folder, owner-only (0700), which no other user can have made nor
// entered, and which the program made: "zarvik" in $XDG_RUNTIME_DIR when that is set and the
// user's alone (owned by the user, mode 0700) and the program made "zarvik" there, else a folder
// of a random name it made there; else a folder of a random name made in the system's temporary
// folder ($TMPDIR, else /tmp), found again by the next instances through the user's state folder
// ($XDG_STATE_HOME/Korvath, else ~/.local/state/Korvath), or by looking for it where no record
// can be kept. A folder the program made holds a mark naming it; a folder of the user's without
// one is never used nor changed. Empty when none can be had, with the reason in *why.
QString PrivateTempFolder(QString* why = nullptr);

// Makes a new empty file for this instance, owner-only, never over an existing file nor through
// a link: `pattern` with its last "XXXXXX" turned into random letters (a pattern without one is
// the name itself). It is noted in the instance's list before it is made, and its identity once
// made. On success `file` is open on it for writing (its name set); false, with the system's
// reason in *why, otherwise.
bool MakeTemporaryFile(QFile& file, const QString& pattern, QString* why = nullptr);

// The same in the opened folder `dirFd` (an O_PATH descriptor will do) whose path is `folder`,
// `pattern` being the last name: a read-write descriptor of the file made, with its name in
// *path; -1, with the system's reason in *why, otherwise.
int MakeTemporaryFileAt(int dirFd, const QString& folder, const QString& pattern, QString* path,
                        QString* why = nullptr);

// Gives the open file `fd` (one made without a name) a temporary name of this instance in the
// folder `dirFd` whose path is `folder`: `pattern` with its "XXXXXX" turned into random letters,
// noted in the instance's list as MakeTemporaryFile notes the files it makes. The name in *path;
// false, with the system's reason, otherwise (where /proc is not there to name the file by).
bool LinkTemporaryFileAt(int fd, int dirFd, const QString& folder, const QString& pattern,
                         QString* path, QString* why = nullptr);

// The file `path` made by MakeTemporaryFile took its final name (or is given up): nothing here
// removes it from now on.
void ForgetTemporaryFile(const QString& path);

// Removes the file `path` made by MakeTemporaryFile while it is still the file made, and forgets
// it. False, the file left as it is, when it is not this instance's or no longer the file made.
bool RemoveTemporaryFile(const QString& path);

// Removes what instances of this user that are gone left: the files their lists name that are
// still the files they made and that no running instance has noted since. Each file removed, and
// each named file left for want of proof, is written to the log. Returns the number removed.
// Runs off the window's thread (it may wait on the disk).
int RemoveLeftTemporaryFiles();

// The permissions a file made to take the place of `target` gets: those of the regular file it
// replaces, else what the user's file-creation mask leaves of 0666.
mode_t FinalFileMode(const QString& target);
// The same for the name `name` of the open folder `folder` (a link there is not followed).
mode_t FinalFileModeAt(int folder, const QByteArray& name);

// Why a file could not be written in `folder`, from the error the write failed with (0 when it
// is not known): "there is no room left on the disk" where the disk is full, whatever the
// library in between made of it; else the system's words.
QString WriteFailureReason(int error, const QString& folder);

}  // namespace zar
