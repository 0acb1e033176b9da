#pragma once
// The files a search program takes its list and its settings from ("-R<list>", "-P<parameter
// file>"), read whole, and the names a list may hold.
//
// - "/dev/fd/N" is the descriptor N the program was handed open: the window hands over the very
//   files it wrote, so that nothing put at their names meanwhile is read. It is read from its
//   start, never opened again by a name, and must be a regular file.
// - The program's own names in the folder it works in, as the window writes them
//   ("sorvex.params" when no -P is given; "SorvexList", "sorvex.params" ... given as such, without
//   a folder): in a folder others may write, such a file is taken only when no one else can have
//   put it at that name. Another user's file there is refused by name, and so is a symbolic link
//   another could have put there (any but the user's own in a sticky folder, and any of another
//   user's anywhere).
// - Any other name is the user's choice (a path with a folder, "./sorvex.params" too): the
//   regular file it names, read through any link.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zar {

// The descriptor that "/dev/fd/N" names: N; -1 for any other name.
int HandedDescriptor(const QString& name);

struct SearchInputRead {
    enum class Fault { None, Missing, NotAFile, Refused, Unreadable };
    Fault fault = Fault::None;
    // The file as the user is told of it: the name given, the default name in the folder, or for
    // a handed descriptor the name the system knows for its file ("/dev/fd/N" when none).
    QString shown;
    QString why;  // NotAFile, Refused, Unreadable: the reason, to follow the name
    QByteArray bytes;
};

// Reads the file `given` names (empty: `defaultName` in the working folder) whole, up to maxBytes.
// option: the command-line letter that names such a file ('P', 'R'), for the way out a refusal
// offers; folderShown: the working folder as the user knows it.
SearchInputRead ReadSearchInput(const QString& given, const QString& defaultName, char option,
                                const QString& folderShown, qint64 maxBytes);

// Why a name of a list is no name of a file of the working folder, shown as `folder` (a list
// names its .dta files by their names alone): empty when it is one.
QString SpectrumListNameFault(const QString& name, const QString& folder);

}  // namespace zar
