#pragma once
// Saving a file whole and never over a file it did not mean to replace. The file is written
// under a temporary name beside the file it is for, and put in place only once whole:
// - a name the program chose is claimed as the file goes in place (a rename that refuses to
//   replace, or a link): when another program or instance took the name meanwhile, the next name
//   the program offers is taken instead, and the name really written is told;
// - a file already there is replaced only when the user agreed to replace that very file (its
//   identity is kept from the moment he agreed); the file at the name is checked as it is
//   replaced;
// - a name that is a symbolic link is written through: the file it points at gets the contents,
//   the link stays;
// - the temporary name is short, so it fits beside any name the system allows.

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

// The file a save to `path` writes: `path` followed through its symbolic links (relative ones
// from the folder of the link), whether or not that file exists yet.
QString WrittenThrough(const QString& path);

// The name `path` with "_n" before its extension ("a.pdf", 2 → "a_2.pdf").
QString NumberedName(const QString& path, int n);

// Where a save goes and what it may replace.
struct SaveTarget {
    QString path;  // the name asked for
    // The file at the name that the user agreed to replace (none: nothing is replaced).
    FileIdentity agreed;
    // The names to take when `path` was taken meanwhile, n from 1; empty names end the
    // search. Without it, NumberedName is used.
    std::function<QString(int n)> nextName;
};

// A file being saved: its temporary file beside the target, made at Begin, put in place at
// Place, removed at Drop or when it goes unplaced.
class CFileSave {
  public:
    CFileSave() = default;
    ~CFileSave();
    CFileSave(const CFileSave&) = delete;
    CFileSave& operator=(const CFileSave&) = delete;

    // Makes the empty temporary file beside the file `target` writes. Failed, naming the folder
    // and why, when none can be made there.
    Status Begin(const SaveTarget& target);
    // The temporary file to write (it exists, owner-only, until Place or Drop).
    QString TemporaryPath() const { return temporary_; }
    // The file the save is for: the target followed through its links.
    QString Destination() const { return destination_; }

    // Puts the written temporary file in place, with the mode of the file it replaces or of a
    // new file of the user; *placed is the name it took (the destination, or the next free name
    // when that was taken meanwhile). Failed, with the temporary file removed, naming the file
    // and why, otherwise.
    Status Place(QString* placed);
    // Removes the temporary file.
    void Drop();

  private:
    SaveTarget target_;
    QString destination_;
    QString temporary_;
};

}  // namespace zar
