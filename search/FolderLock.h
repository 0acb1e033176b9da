#pragma once
// The lock of a results folder while it is searched: a kernel lock (flock) on a file of the
// folder, held by the program that searches into it and by the processes of its search, and
// dropped by the kernel with the last of them, however they end. A second search into the folder
// (of this program, of another of its instances, of the queue, or run by hand) finds it taken and
// is refused with the folder's name and who holds it, before it removes or writes anything there.
//
// The folder is taken once, with its lock: opened through its links as the program's own folders
// are (platform/core/LinkRule.h) and held by its descriptor, the lock file is made in it through
// that descriptor, and the search works in that very folder from then on, whatever is put at its
// name afterwards.

#include "platform/core/LockHolders.h"

#include <QString>

namespace zar {

// The lock file, hidden in the folder; no pattern of result files takes it.
inline constexpr const char* kFolderLockName = ".zarvik-search.lock";
// Names the descriptor of the lock that the program starting a search hands to it.
inline constexpr const char* kFolderLockVariable = "ZAR_FOLDER_LOCK_FD";

class CFolderLock {
  public:
    CFolderLock() = default;
    ~CFolderLock();  // lets go of it
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the folder and its lock; false with the reason, which names the folder.
    bool Take(const QString& folder, QString* why);
    // Takes the lock that the program which started this one handed down (the descriptor that
    // kFolderLockVariable names) when it is the lock of folder; else as Take does.
    bool TakeHandedDown(const QString& folder, QString* why);
    // Lets go of this holder's descriptor: the lock goes once no process holds it any more.
    void Release();

    bool IsHeld() const { return fd_ >= 0; }
    // For a child that is to hold it too (ProgramStart::keepDescriptor).
    int Descriptor() const { return fd_; }
    // The folder as it was taken: its descriptor (O_RDONLY | O_DIRECTORY, this holder's) and the
    // path it was opened at, for messages.
    int FolderDescriptor() const { return folderFd_; }
    QString Folder() const { return folder_; }

  private:
    bool Hold(int folderFd, const QString& folder, QString* why);

    int fd_ = -1;
    int folderFd_ = -1;
    QString folder_;
};

// Who holds the lock of the lock file open at `lockFile` (a descriptor of this process, held or
// not), this process left out: what it holds itself it tells by what it does there. It looks
// through every process's descriptors.
FileLockHolders FolderLockHolders(int lockFile);

// What stands in the way of a search of the folder whose lock `lockFile` opened (taken by
// another): set by the search windows of this program, which know their own runs (a run whose
// program has ended while processes it started still live keeps its folder), so that a refusal
// names those processes and how to end them. Empty: the holders are looked up.
using FolderLockExplainer = QString (*)(int lockFile, const QString& folder);
void SetFolderLockExplainer(FolderLockExplainer explainer);

// "The folder ... is being searched by another search ...", then who holds its lock, where seen.
QString FolderBeingSearchedText(const QString& folder, const FileLockHolders& holders = {});

}  // namespace zar
