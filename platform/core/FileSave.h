#pragma once
// Saving a file whole and never over a file it did not mean to replace, nor through a link
// another user put at its name. The file is written through the descriptor that made it, in the
// folder of the file it is for, without a name of its own where the file system allows (else
// under a short temporary name), and put in place from that descriptor only once whole:
// - a name the program chose is claimed as the file goes in place (a link made from the
//   descriptor, which refuses to replace anything): when another program or instance took the
//   name meanwhile, the next name the program offers is taken instead, and the name really
//   written is told;
// - a file already there is replaced only when the user agreed to replace that very file (its
//   identity is kept from the moment he agreed), or when it is the program's own file at a name
//   it writes again (a list, a parameter file); the file at the name is checked as it is replaced;
// - a name that is a symbolic link the link rule follows (LinkRule.h: the user's or root's, where
//   no one else could have put it) is written through: the file it points at gets the contents,
//   the link stays. Any other link is refused by name and nothing is written through it; the
//   same holds for every folder of the path;
// - a library that insists on opening the file it writes by its name writes a scratch file in
//   the user's private temporary folder, whose bytes go into the file made here.

#include "platform/core/LinkRule.h"
#include "platform/core/Status.h"

#include <QString>

#include <functional>

namespace zar {

// Which file stands at a name: its device, inode and birth where the file system tells it (an
// inode number is reused as soon as its file is gone); none when nothing.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long bornSeconds = -1;  // -1: not known
    unsigned bornNanoseconds = 0;
    bool exists() const { return inode != 0; }
    bool operator==(const FileIdentity& other) const = default;
};
// Followed through links.
FileIdentity IdentityOf(const QString& path);
// The open file `fd`.
FileIdentity IdentityOfDescriptor(int fd);

// The name `path` with "_n" before its extension ("a.pdf", 2 → "a_2.pdf").
QString NumberedName(const QString& path, int n);

// Where a save goes and what it may replace.
struct SaveTarget {
    // The name asked for: a path, or with `folder` a single name in that folder.
    QString path;
    // The file at the name that the user agreed to replace (none: nothing is replaced).
    FileIdentity agreed;
    // The names to take when `path` was taken meanwhile, n from 1; empty names end the
    // search. Without it, NumberedName is used.
    std::function<QString(int n)> nextName;
    // The name is the program's own file, written again (a list, a parameter file, a summary):
    // whatever regular file stands there is replaced, and the name is never changed.
    bool replacesOwnFile = false;
    // The file reaches the disk before it takes its name (fsync), so that a crash leaves the old
    // file or the whole new one; off for the many small files of a data set that can be made
    // again.
    bool sync = true;
    // A folder the program holds open (a descriptor, not taken): `path` is then a single name in
    // it (no '/'), reached through the descriptor and never by a path, and so are the names
    // `nextName` gives. Messages name the folder by `folderPath`, the path the program opened it
    // at. The same promises as a save to a path.
    int folder = -1;
    QString folderPath{};
};

// A file being saved: made at Begin beside its target, written through Descriptor() (or by a
// library into its scratch file), put in place at Place, removed at Drop or when it goes
// unplaced.
class CFileSave {
  public:
    CFileSave() = default;
    ~CFileSave();
    CFileSave(const CFileSave&) = delete;
    CFileSave& operator=(const CFileSave&) = delete;

    // Makes the empty file beside the file `target` writes. Failed, naming the folder and why,
    // when none can be made there; naming the link when the target is a link of another user;
    // naming what stands there when the program's own name or the name the user agreed to
    // replace holds a folder, a pipe or a device.
    Status Begin(const SaveTarget& target);
    // The file being saved, open for reading and writing (-1 before Begin).
    int Descriptor() const { return fd_; }
    // A file for a library that opens the file it writes by its name: made empty in the user's
    // private temporary folder, where no one else can put anything in its place. At Place its
    // bytes become the saved file's. Failed, naming the folder, when none can be made.
    Status MakeScratch(QString* path);
    // The file the save is for: the target followed through its links.
    QString Destination() const { return place_.Path(); }

    // Puts the written file in place, with the mode of the file it replaces or of a new file of
    // the user; *placed is the name it took (the destination, or the next free name when that
    // was taken meanwhile; for a save in a held folder, the name in that folder). Failed, with
    // nothing left behind, naming the file and why, otherwise.
    Status Place(QString* placed);
    // Gives the file up: nothing of it is left.
    void Drop();
    // The file Place put in place (none before): what a later removal of it checks.
    FileIdentity PlacedIdentity() const { return placedAs_; }

  private:
    enum class Over { Placed, Gone, Other, Swapped, Failed };
    Status TakeScratch();
    bool EnsureName(QString* why);
    Over PutOver(int folder, const QByteArray& name, const FileIdentity& old);
    Status PlaceAtFreeName(QString* placed, int from);
    Status Placed(const QString& name, QString* placed);
    Status Refused();
    void DropName();
    QString Joined(const QString& name) const;

    SaveTarget target_;
    CWrittenPlace place_;
    int fd_ = -1;
    FileIdentity made_;
    FileIdentity placedAs_;
    // The temporary name beside the target while the file has one.
    QString named_;
    QString scratch_;
};

// Removes the file at `path` only while it is the file that was saved there (`saved`, its
// identity); a link or any other file at the name is left. True when it is gone (or nothing is
// there); false with the reason otherwise.
bool RemoveSavedFile(const QString& path, const FileIdentity& saved, QString* why = nullptr);

// What the disk of every save is taken to keep. All of it, but for checks, which make the saves
// act as on a disk without (a FAT or exFAT memory stick, some network disks): no file made
// unnamed (O_TMPFILE), no hard link (linkat), no rename that refuses to replace or swaps
// (renameat2's flags), each failing as it fails there.
struct SaveDisk {
    bool unnamedFiles = true;
    bool hardLinks = true;
    bool renameFlags = true;
};
// Sets what the disk of every save of this process is taken to keep; returns what it was.
SaveDisk SetSaveDiskForChecks(const SaveDisk& disk);
const SaveDisk& SaveDiskForChecks();

// For checks: called with the temporary name a save gives its file beside the target, the moment
// the name is made (another user may put something else there then). Returns the previous hook;
// an empty one removes it.
using FileSaveNameHook = std::function<void(const QString& temporaryName)>;
FileSaveNameHook SetFileSaveNameHook(FileSaveNameHook hook);

}  // namespace zar
