#include "resultviews/views/SpectraNote.h"

#include "document/SearchResults.h"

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
    setObjectName(QStringLiteral("SpectraNote"));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStyleSheet(QStringLiteral("QLabel { background: #fff1b8; color: #4a3300; padding: 3px; }"));
    hide();
}

void CSpectraNote::Show(const CSearchResults* set) {
    const QString text = set ? SpectraMissingText(*set) : QString();
    setText(text);
    setVisible(!text.isEmpty());
}

}  // namespace zar
