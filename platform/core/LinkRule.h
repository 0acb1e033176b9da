#pragma once
// In a folder that others may write (a group's shared results folder, where the kernel's own
// protection of links does not apply), another user may put a symbolic link at a name the
// program is about to write, read back as its own, or remove. Such a link is followed only when
// its owner is the user or root: a link of anyone else's is refused by name, and nothing is
// written or removed through it. A run or a database the user names is read through any link;
// this rule is for the names the program writes.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace zar {

// Why a name the program writes must not be written through: empty when nothing stands at
// `path`, or a file or folder, or a chain of symbolic links each owned by this user or root;
// otherwise a sentence naming the link and its owner, such as
// "/shared/run.xlsx is a symbolic link of another user (uid 1001): nothing is written through
// it". Only the name itself (and the links it leads to) is looked at, not the folders above it.
QString ForeignLinkReason(const QString& path);

// Opens `path` with the open(2) `flags` (and `mode` when they create), following the links at
// the name only while each is owned by this user or root. Each link is read from the very link
// that was checked, and the last name is opened without following, so that a link swapped in
// meanwhile is never followed. -1 with the reason (the refused link, or the path and the
// system's words) otherwise; errno is ELOOP for a refused link.
int OpenByOwnLinks(const QString& path, int flags, mode_t mode = 0, QString* why = nullptr);

// The folder at `path`, opened for work through its descriptor: OpenByOwnLinks with
// O_RDONLY | O_DIRECTORY | O_CLOEXEC.
int OpenFolderByOwnLinks(const QString& path, QString* why = nullptr);

// Where a file written at a name lands: the name followed through its links while each is owned
// by this user or root (as OpenByOwnLinks follows them), to the folder that holds the last name,
// opened, and that name. What is made is made, looked at and put in place through the folder's
// descriptor, so that no link swapped in at a folder's name afterwards leads it elsewhere. The
// last name is not followed: whatever stands there (nothing, a file, a link made meanwhile) is for
// the writer to look at, without following it.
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
    // The folder (an O_PATH descriptor, -1 before Find), the last name and the whole path.
    int Folder() const { return folder_; }
    const QByteArray& Name() const { return name_; }
    const QString& Path() const { return path_; }

  private:
    int folder_ = -1;
    QByteArray name_;
    QString path_;
};

}  // namespace zar
