#pragma once
// A folder the program made for its own work (a search's scratch folder, the engine's folder of
// one run), reached through what was made. It is made owner-only under a random name inside a
// folder held open, opened at once without following a link, and held by that descriptor with
// its identity (device, inode, and birth where the file system gives it). What the program
// reads and writes there goes through the descriptor (Reach), so that whatever takes the
// folder's name meanwhile (a link of someone else's to a folder of the user's) never receives
// it; and it is removed the same way: what it holds through the descriptor, the folder itself
// at its name only while that name still leads to it. A folder that an instance made and left
// (its window killed) is removed from its recorded path and identity: opened without following
// a link, and only while it is that very folder. No removal here follows a link.

#include "platform/core/FileSave.h"

#include <QByteArray>
#include <QString>

namespace zar {

class CMadeFolder {
  public:
    CMadeFolder() = default;
    // Lets go of the folder; it stays where it is (Remove removes it).
    ~CMadeFolder();
    CMadeFolder(CMadeFolder&& other) noexcept;
    CMadeFolder& operator=(CMadeFolder&& other) noexcept;
    CMadeFolder(const CMadeFolder&) = delete;
    CMadeFolder& operator=(const CMadeFolder&) = delete;

    // Makes a new empty folder for this user alone in the open folder `parent` (shown as
    // `parentPath`), named `pattern` with its "XXXXXX" turned into random letters, and holds
    // it. False with the reason (the system's words, or the name at which what is opened is
    // not the folder just made: someone put another there meanwhile, and it is left as it is).
    bool Make(int parent, const QString& parentPath, const QString& pattern, QString* why);
    // The same in the folder at `parentPath`, reached under the link rule (LinkRule.h) as every
    // folder the program writes in.
    bool Make(const QString& parentPath, const QString& pattern, QString* why);

    bool IsHeld() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Where it was made ("<parent>/<name>").
    QString Path() const;
    // The folder itself whatever stands at its name now, for this process's own reads and
    // writes: "/proc/self/fd/<descriptor>". Empty when none is held.
    QString Reach() const;
    const FileIdentity& Identity() const { return identity_; }

    // Removes what the folder holds, through its descriptor (never following a link in it),
    // then the folder at its name while that name still leads to it, and lets go of it. True
    // when it is gone; false with the reason when its name now leads elsewhere (what stands
    // there is left as it is) or something in it could not be removed.
    bool Remove(QString* why);

    // Removes the folder at `path` with all it holds while it is still the folder of `identity`
    // (one that an instance made and left), opened without following a link. True when it is
    // gone or was never there; false, left as it is, with the reason otherwise.
    static bool RemoveLeft(const QString& path, const FileIdentity& identity, QString* why);
    // Whether the folder of `identity` stands at `path` itself (not reached through a link).
    static bool StandsAt(const QString& path, const FileIdentity& identity);

  private:
    void Close();

    int parent_ = -1;
    int fd_ = -1;
    QString parentPath_;
    QByteArray name_;
    FileIdentity identity_;
};

}  // namespace zar
