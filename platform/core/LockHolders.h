#pragma once
// Who holds a kernel lock on a file: the processes that hold a lock (flock, a record lock, an
// open file description's lock) on the file a descriptor is open on, as far as the system tells
// this process. A holder is a process whose descriptor the kernel shows with the lock, so one
// that inherited a lock is named and a locker that has gone is not; a lock whose holder this
// process may not see (another user's process, one in another process namespace) is counted as
// held by a process the system does not name, never put down to a process id that only looks
// like its holder's.

#include <QString>

#include <vector>

namespace zar {

// A process that holds a lock on the file.
struct FileLockHolder {
    qint64 pid = 0;
    // Its user: the name, empty when the user has none; uid -1 when not told.
    qint64 uid = -1;
    QString user;
    // Its command line, NULs as blanks ("sorvex27 -Rlist"); empty when it cannot be read.
    QString command;
};

struct FileLockHolders {
    // One entry a process, in the order of their ids; this process too when it holds one.
    std::vector<FileLockHolder> known;
    // Locks on the file that the system lists but whose holder it does not show.
    int unknown = 0;
};

// Who holds a lock on the file that fd is open on. It looks through every process's descriptors:
// not for the window's thread.
FileLockHolders FindFileLockHolders(int fd);

// "held by user ana, process 1234 (sorvex27 -Rlist)"; several: "held by user ana, process 1234
// (…) and user ben, process 1240 (…)"; one the system does not name: "…, and by a process the
// system does not name"; none known at all: "held by a process the system does not name" (the
// lock was refused, so someone holds it).
QString FileLockHoldersText(const FileLockHolders& holders);

}  // namespace zar
