#pragma once
// A file a search writes in the folder it holds (its list, its parameters): made beside its name
// through the folder's descriptor, written whole, and put in place over the program's own file of
// that name (a colleague's earlier one in a shared folder too) as FileSave puts a save in place;
// a link of another user's at the name is refused by name. What was written stays open for
// reading: the programs of the search are handed that very file (by descriptor), whatever is put
// at its name afterwards.

#include "platform/core/FileSave.h"
#include "platform/core/Status.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zar {

class CRunFolderFile {
  public:
    CRunFolderFile() = default;
    // A file never committed is not left behind; the descriptor to read goes too.
    ~CRunFolderFile();
    CRunFolderFile(const CRunFolderFile&) = delete;
    CRunFolderFile& operator=(const CRunFolderFile&) = delete;

    // Starts the file `name` (a single name) in the open folder `folder`, shown as `folderPath`.
    // Failed, naming the file and why, when it cannot be made there.
    Status Begin(int folder, const QString& folderPath, const QString& name);
    bool IsOpen() const { return static_cast<bool>(save_); }
    void Write(const QByteArray& bytes);
    // Puts the file in place; failed (nothing left behind, the old file where it was) naming the
    // file and why.
    Status Commit();
    // Throws an uncommitted file away.
    void Discard();

    // The file as it was written (none before Commit): what a later removal of it checks.
    FileIdentity Written() const { return written_; }
    // A descriptor that reads the written file from its start (-1 before Commit); this object
    // keeps it open until it goes or Close is called.
    int ReadDescriptor() const { return readable_; }
    void CloseRead();
    // The path the file is shown with.
    QString ShownPath() const { return shown_; }

  private:
    std::unique_ptr<CFileSave> save_;
    int folder_ = -1;
    QString name_;
    QString shown_;
    QString error_;
    bool failed_ = false;
    FileIdentity written_;
    int readable_ = -1;
};

}  // namespace zar
