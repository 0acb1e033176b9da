#include "resultviews/views/SpectraNote.h"

#include "document/SearchResults.h"
#include "resultviews/views/NoteLine.h"

#include <QDir>
#include <QStringList>

namespace zar {

QString SpectraMissingText(const CSearchResults& set) {
    QStringList missing;
    for (const CSearchResults::FolderFiles& f : set.FilesByFolder()) {
        if (f.withoutDta == 0) continue;
        missing << QStringLiteral("%1 of the %2 results in %3 (the first: %4)")
                       .arg(f.withoutDta)
                       .arg(f.listed)
                       .arg(QDir::toNativeSeparators(f.folder), f.firstWithoutDta);
    }
    if (missing.isEmpty()) return QString();
    return QStringLiteral(
               "No spectrum: %1 have no .dta file beside them; their Ions cell cannot show "
               "their spectrum.")
        .arg(missing.join(QStringLiteral("; ")));
}

CSpectraNote::CSpectraNote(QWidget* parent) : QLabel(parent) {
    SetUpNoteLine(*this, QStringLiteral("SpectraNote"));
}

void CSpectraNote::Show(const CSearchResults* set) {
    const QString text = set ? SpectraMissingText(*set) : QString();
    setText(text);
    setVisible(!text.isEmpty());
}

}  // namespace zar
