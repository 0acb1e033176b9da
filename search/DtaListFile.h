#pragma once
// The list file of a run ("SorvexList", "MassmapList"): the names of the .dta files the search
// program is to score, one a line, without folder, as UTF-16 text with a byte-order mark. It is
// written in the folder the search holds (search/RunFolderFile.h), beside its name, and appears
// whole when closed; the search program is handed the very file written, by descriptor. A
// symbolic link at the name is followed only under the rule of the program's own names
// (platform/core/LinkRule.h). The .dta files already in a folder are listed the same way.

#include "platform/core/FileSave.h"
#include "search/RunFolderFile.h"

#include <QString>
#include <QStringList>

namespace zar {

class CDtaListFile {
  public:
    CDtaListFile();
    ~CDtaListFile();  // a list never closed is not left behind

    // Starts a new list `name` in the open folder `folder` (shown as `folderPath`); false when
    // it cannot be written there (ErrorString says why, naming the path, or the link of another
    // user that stands there).
    bool Open(int folder, const QString& folderPath, const QString& name);
    // The same at a path.
    bool Open(const QString& path);
    bool IsOpen() const { return file_.IsOpen(); }
    void AddName(const QString& name);
    int Count() const { return count_; }
    // Writes the list; false when that failed (nothing is left at the path then; ErrorString
    // says why).
    bool Close();
    // Throws an open list away.
    void Discard();
    QString ErrorString() const { return error_; }
    // The list Close wrote (none before): it is removed only while it is that file.
    FileIdentity Written() const { return file_.Written(); }
    // Reads the list Close wrote from its start (-1 before), for the search program; open until
    // the next Open or the list goes.
    int ReadDescriptor() const { return file_.ReadDescriptor(); }

  private:
    CRunFolderFile file_;
    int count_ = 0;
    QString error_;
};

// The .dta files of a folder (regular files, and links the user put there), by name: of the open
// folder `folder`, or of the folder at a path.
QStringList ExistingDtaFiles(int folder);
QStringList ExistingDtaFiles(const QString& folder);
// The names a list file holds.
QStringList ReadDtaList(const QString& path);

}  // namespace zar
