#pragma once
// The list file of a run ("SorvexList", "MassmapList"): the names of the .dta files the search
// program is to score, one a line, without folder, as UTF-16 text with a byte-order mark. It is
// written beside its name and appears whole when closed; a symbolic link at the name is followed
// only when the user or root owns it (AtomicTextWriter). The .dta files already in a folder are
// listed the same way.

#include "platform/core/FileSave.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zar {

class AtomicTextWriter;

class CDtaListFile {
  public:
    CDtaListFile();
    ~CDtaListFile();  // a list never closed is not left behind

    // Starts a new list at path; false when it cannot be written there (ErrorString says why,
    // naming the path, or the link of another user that stands there).
    bool Open(const QString& path);
    bool IsOpen() const { return static_cast<bool>(file_); }
    void AddName(const QString& name);
    int Count() const { return count_; }
    // Writes the list; false when that failed (nothing is left at the path then; ErrorString
    // says why).
    bool Close();
    // Throws an open list away.
    void Discard();
    QString ErrorString() const { return error_; }
    // The list Close wrote (none before): it is removed only while it is that file.
    FileIdentity Written() const { return written_; }

  private:
    std::unique_ptr<AtomicTextWriter> file_;
    int count_ = 0;
    QString error_;
    FileIdentity written_;
};

// The .dta files of a folder, by name.
QStringList ExistingDtaFiles(const QString& folder);
// The names a list file holds.
QStringList ReadDtaList(const QString& path);

}  // namespace zar
