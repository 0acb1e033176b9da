#pragma once
// The folder a user names for the engine's own files (ZAR_COMET_WORK_DIR): relative names are
// taken from the folder the program was started in. The folders of the path that exist are
// opened one after the other through the rule for links (LinkRule.h), each of them, before
// anything is made; the folders that do not exist yet are then made one inside the other through
// the descriptor of the one before, never by the path again, and each is held with its identity.
// Folders made so are the run's own: when the run fails they are removed again, deepest first,
// each only while it is empty and still the very folder made at its name (what was put in it,
// or at its name, meanwhile is left as it is).

#include "platform/core/FileSave.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zar {

class CNamedWorkFolder {
  public:
    CNamedWorkFolder() = default;
    // Lets go of the folder; what was made stays (RemoveMade removes it).
    ~CNamedWorkFolder();
    CNamedWorkFolder(const CNamedWorkFolder&) = delete;
    CNamedWorkFolder& operator=(const CNamedWorkFolder&) = delete;

    // Opens the folder `named`, making what of it does not exist yet; false with why, and with
    // whatever it made removed again.
    bool Open(const QString& named, QString* why);
    // The folder (-1 before Open) and its path as the user knows it.
    int Descriptor() const { return fd_; }
    const QString& Path() const { return path_; }
    // The outermost folder Open made; empty when it made none.
    QString OutermostMade() const;

    // Removes the folders Open made, deepest first, each while it is empty and still the folder
    // made. True when none is left; false with why (naming what was left and why) otherwise.
    bool RemoveMade(QString* why);

  private:
    struct Made {
        int parent = -1;  // the folder it was made in, held
        QByteArray name;
        QString path;
        FileIdentity identity;
    };
    void Close();

    int fd_ = -1;
    QString path_;
    std::vector<Made> made_;  // outermost first
};

}  // namespace zar
