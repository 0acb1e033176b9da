/*
 * Builds the note's text from the set's per-folder counts. There is one clause per folder with
 * results lacking a ".dta" file, and one per folder with results whose last line has no line end;
 * each clause gives the count, the folder's total, the folder with native separators and the first
 * such result. CSpectraNote shows the text and hides itself when it is empty.
 */
#include "resultviews/views/SpectraNote.h"

#include "document/SearchResults.h"
#include "resultviews/views/NoteLine.h"

#include <QDir>
#include <QStringList>

namespace zar {

QString SpectraMissingText(const CSearchResults& set) {
    QStringList missing;
    for (const CSearchResults::FolderFiles& f : set.FilesByFolder()) {
        // Folders with no such results add no clause. A clause reads like "3 of the 40 results in
        // <folder> (the first: <name>)".
        if (f.withoutDta == 0) continue;
        missing << QStringLiteral("%1 of the %2 results in %3 (the first: %4)")
                       .arg(f.withoutDta)
                       .arg(f.listed)
                       .arg(QDir::toNativeSeparators(f.folder), f.firstWithoutDta);
    }
    QStringList open;
    for (const CSearchResults::FolderFiles& f : set.FilesByFolder()) {
        if (f.lastLineOpen == 0) continue;
        open << QStringLiteral("%1 of the %2 results in %3 (the first: %4)")
                    .arg(f.lastLineOpen)
                    .arg(f.listed)
                    .arg(QDir::toNativeSeparators(f.folder), f.firstLastLineOpen);
    }
    // Folder clauses are joined with "; " inside each sentence, and the two sentences with a
    // space. Either sentence is left out when no folder has that problem.
    QStringList said;
    if (!missing.isEmpty())
        said << QStringLiteral(
                    "No spectrum: %1 have no .dta file beside them; their Ions cell cannot show "
                    "their spectrum.")
                    .arg(missing.join(QStringLiteral("; ")));
    if (!open.isEmpty())
        said << QStringLiteral(
                    "No line end: %1 end without a line end after their last line; their hits "
                    "were read whole, and that last line (a protein's description) may be cut.")
                    .arg(open.join(QStringLiteral("; ")));
    return said.join(QLatin1Char(' '));
}

CSpectraNote::CSpectraNote(QWidget* parent) : QLabel(parent) {
    SetUpNoteLine(*this, QStringLiteral("SpectraNote"));
}

void CSpectraNote::Show(const CSearchResults* set) {
    const QString text = set ? SpectraMissingText(*set) : QString();
    setText(text);
    // Hidden when the text is empty, which includes a null set.
    setVisible(!text.isEmpty());
}

}  // namespace zar
