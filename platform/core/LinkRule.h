#pragma once
// In a folder that others may write (a group's shared results folder, where the kernel's own
// protection of links does not apply), another user may put a symbolic link at a name the
// program is about to write, read back as its own, or remove, or move there a link of the
// user's own. Where the program writes or removes, a link is followed only where no one else
// could have put it at its name: it is the user's or root's, and the folder holding it is
// writable by no one else (or keeps each name to its owner, as a sticky folder does, and the
// link is the user's). Any other link is refused by name, and nothing is written or removed
// through it; the rule holds for every folder of the path, not only its last name. A run or a
// database the user names is read through any link; this rule is for the names the program
// writes.
//
// Paths are walked as the kernel walks them, one name at a time from an open folder: a link is
// read from the very link looked at, and what it says is walked from the folder that holds it.
// No path is joined into text to be opened again, so a relative link means what the system makes
// of it (`home/results -> ../real/proj/results`, then `out.txt -> ../common/out.txt`, leads to
// `real/proj/common/out.txt`).

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace zar {

class CLinkWalk;

// Why a name the program writes must not be written through: empty when the path can be walked
// to its last name and whatever stands there (nothing, a file or folder, or links the rule
// follows); otherwise a sentence naming the link refused and why, such as
// "/shared/run.xlsx is a symbolic link of another user (uid 1001): nothing is written through
// it". Every folder of the path is looked at, not only its last name.
QString ForeignLinkReason(const QString& path);

// The file a save to `path` writes, whatever owns the links on the way: `path` followed through
// every symbolic link as the kernel follows them, whether or not that file exists yet. For
// telling the user which file a name leads to; what is written goes by the rule.
QString WrittenThrough(const QString& path);

// Opens `path` with the open(2) `flags` (and `mode` when they create), following its links only
// under the rule. Each link is read from the very link that was checked, and the last name is
// opened without following, so that a link swapped in meanwhile is never followed. An exclusive
// create (O_EXCL) does not go through a link at the last name. -1 with the reason (the refused
// link, or the path and the system's words) otherwise; errno is ELOOP for a refused link.
int OpenByOwnLinks(const QString& path, int flags, mode_t mode = 0, QString* why = nullptr);

// The folder at `path`, opened for work through its descriptor: OpenByOwnLinks with
// O_RDONLY | O_DIRECTORY | O_CLOEXEC.
int OpenFolderByOwnLinks(const QString& path, QString* why = nullptr);

// Whether anyone but the user or root may add, rename or remove names in the open folder
// `folder` (as the rule judges a folder: its owner, a group that may write and is not the
// user's own, everyone, an access list): what stands at a name there may be another's doing.
bool OthersMayWriteFolder(int folder);

// The folder at `path` opened as OpenFolderByOwnLinks opens it, each missing folder of it made
// on the way (with `mode`, as mkdir(2) takes it), one name at a time: every folder of the path is
// reached under the rule before anything in it is made, each made folder is entered through the
// name just made and must be the user's, so that nothing is ever made through a link another
// user put on the way. -1 with the reason otherwise (errno ELOOP for a refused link).
int MakeFolderByOwnLinks(const QString& path, mode_t mode, QString* why = nullptr);

// Where a file written at a name lands: the name followed under the rule to the folder that holds
// the last name, opened, and that name. What is made is made, looked at and put in place through
// the folder's descriptor, so that no link swapped in at a folder's name afterwards leads it
// elsewhere. The last name is not followed: whatever stands there (nothing, a file, a link made
// meanwhile) is for the writer to look at, without following it.
class CWrittenPlace {
  public:
    CWrittenPlace() = default;
    ~CWrittenPlace();
    CWrittenPlace(CWrittenPlace&& other) noexcept;
    CWrittenPlace& operator=(CWrittenPlace&& other) noexcept;
    CWrittenPlace(const CWrittenPlace&) = delete;
    CWrittenPlace& operator=(const CWrittenPlace&) = delete;

    // Follows `path`; false with the reason (the refused link, the path and the system's words).
    bool Find(const QString& path, QString* why = nullptr);
    // The same for `name`, a single name (no '/') in the open folder `folder` (held by the caller,
    // shown as `folderPath`): the folder is reached through its descriptor, never by a path.
    bool Find(int folder, const QString& folderPath, const QByteArray& name,
              QString* why = nullptr);
    // The folder that holds the last name of `path`, reached under the rule; the last name is not
    // followed (a link there is what stands at the name).
    bool FindFolder(const QString& path, QString* why = nullptr);
    // The folder (an O_PATH descriptor, -1 before Find), the last name, the whole path and the
    // folder's path, as walked.
    int Folder() const { return folder_; }
    const QByteArray& Name() const { return name_; }
    const QString& Path() const { return path_; }
    const QString& FolderPath() const { return folderPath_; }

  private:
    bool Hold(CLinkWalk& walk, bool followLast, QString* why);

    int folder_ = -1;
    QByteArray name_;
    QString path_;
    QString folderPath_;
};

}  // namespace zar
