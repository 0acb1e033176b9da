#pragma once
// The program's temporary files: made owner-only (0600) in the user's own temporary folder, or
// beside a file they are about to replace, and noted in this process's list of them, so that a
// program killed before it could remove them has them removed at the next start. The list is
// held under a lock that only a running process holds: a start removes only the files of
// processes that are gone, and only in places of this user.

#include <QString>

namespace zar {

// The user's own temporary folder: "zarvik-<uid>" in the system's temporary folder ($TMPDIR,
// else /tmp), made for the user alone (mode 0700, owned by the user, no link). Empty when it
// cannot be had, with the reason in *why.
QString PrivateTempFolder(QString* why = nullptr);

// Notes a temporary file this process has made (0600, anywhere the user may write), before
// anything is written to it; forgotten once it is removed or has taken its final name.
void NoteTemporaryFile(const QString& path);
void ForgetTemporaryFile(const QString& path);

// Removes what processes of this user that ended without removing their temporary files have
// left: the files their lists name (those still the user's own), and the export copies
// ("~ZVB*.txt") in the user's temporary folder that no running process has noted. Returns the
// number of files removed. Run at start-up.
int RemoveLeftTemporaryFiles();

// Why a file could not be written in `folder`, from the error the write failed with (0 when it
// is not known): "there is no room left on the disk" where the disk is full, whatever the
// library in between made of it; else the system's words.
QString WriteFailureReason(int error, const QString& folder);

}  // namespace zar
