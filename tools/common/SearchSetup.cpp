#include "tools/common/SearchSetup.h"

#include "tools/common/DatabaseTally.h"
#include "tools/common/ToolReporter.h"

#include "databases/SequenceMasses.h"
#include "platform/core/Paths.h"
#include "search/DatabaseHeader.h"
#include "search/FolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

namespace zar {

int PrepareSearch(const SearchRunOptions& options, ParamFileType program, CFolderLock& lock,
                  SearchSetup& setup, QString& error, const std::function<void()>& settingsRead) {
    if (!lock.TakeHandedDown(options.folder.isEmpty() ? QDir::currentPath() : options.folder,
                             &error))
        return kToolFailed;
    setup.folder = options.folder.isEmpty() ? QDir::currentPath() : PortablePath(options.folder);
    const QString params =
        options.paramsPath.isEmpty()
            ? JoinPath(setup.folder, QString::fromLatin1(InfoOf(program).fileName))
            : PortablePath(options.paramsPath);
    if (!ReadSearchParamsFile(params, program, setup.params, error)) return kToolNoParams;

    QString database = setup.params.database;
    if (QFileInfo(database).isRelative()) database = JoinPath(setup.folder, database);
    // A database is refused with its path and why, as the sheets refuse it, before any work:
    // a FASTA file of headers alone would give every spectrum an empty hit.
    if (const QString why = DatabaseFault(database); !why.isEmpty()) {
        error = InvalidDatabaseText(database, why);
        return kToolNoDatabase;
    }
    if (!DatabaseFastaPath(database, setup.fasta, error)) {
        error = InvalidDatabaseText(database, error);
        return kToolNoDatabase;
    }
    if (const QString why = DatabaseFault(setup.fasta); !why.isEmpty()) {
        error = InvalidDatabaseText(setup.fasta, why);
        return kToolNoDatabase;
    }

    if (settingsRead) settingsRead();
    const QString& list = options.listPath;
    if (!LoadListedSpectra(setup.folder, list.isEmpty() ? QString() : PortablePath(list),
                           setup.spectra, setup.notes, error))
        return kToolNoSpectra;
    if (setup.spectra.empty()) {
        error = setup.notes.isEmpty() ? QStringLiteral("No .dta files to search in %1")
                                            .arg(QDir::toNativeSeparators(setup.folder))
                                      : QStringLiteral("None of the listed .dta files can be used");
        return kToolNoSpectra;
    }
    return kToolOk;
}

SearchRunResult SearchFailure(int code, const QString& message, const QStringList& notes) {
    SearchRunResult result;
    result.exitCode = code;
    result.message = message;
    result.notes = notes;
    return result;
}

SearchRunResult WithUnsearchedSpectra(SearchRunResult result) {
    if (!result.notes.isEmpty()) {
        result.exitCode = kToolFailed;
        result.message = QStringLiteral("%1 of the listed .dta files could not be searched")
                             .arg(result.notes.size());
    }
    return result;
}

OutFileHeader SearchOutHeader(const SearchSetup& setup, const DatabaseTally& tally) {
    const SearchParamsFile& p = setup.params;
    OutFileHeader header;
    header.date = SearchDateText();
    header.host = QSysInfo::machineHostName();
    header.precursorTolerance = p.peptideTolerance;
    header.monoPrecursor = p.monoParent;
    header.monoFragments = p.monoFragment;
    header.aminoAcids = tally.residues;
    header.proteins = tally.proteins;
    header.database = p.database;
    header.ionSeries = p.IonSeriesText();
    header.displayTop = p.outputLines;
    header.displayDescriptions = p.descriptionLines;
    header.ionPercent = p.ionCutoff * 100.0;
    if (!p.enzyme.name.isEmpty()) header.enzyme = p.enzyme.name;
    return header;
}

QString SearchDateText() {
    return QLocale::c().toString(QDateTime::currentDateTime(),
                                 QStringLiteral("MM/dd/yyyy, hh:mm AP"));
}

QString SearchModificationsLine(const SearchParamsFile& p, bool withDifferential) {
    OutModifications m;
    if (withDifferential)
        for (const SearchDifferentialMod& d : p.differential)
            m.differential.push_back({d.residues, d.symbol, d.mass});
    const SequenceMassTable table = SequenceMassTable::For(p.monoParent);
    for (int i = 0; i < 26; ++i) {
        const double add = p.staticResidue[static_cast<size_t>(i)];
        if (add == 0.0) continue;
        const char letter = static_cast<char>('A' + i);
        m.residues.push_back(
            {QLatin1Char(letter), table.residue[static_cast<unsigned char>(letter)] + add});
    }
    m.nTermPeptide = p.nTermPeptide;
    m.cTermPeptide = p.cTermPeptide;
    m.nTermProtein = p.nTermProtein;
    m.cTermProtein = p.cTermProtein;
    return OutModificationsLine(m);
}

double TotalIntensity(const CDtaSpectrum& spectrum) {
    double total = 0.0;
    for (const DtaPeak& peak : spectrum.peaks()) total += peak.intensity;
    return total;
}

}  // namespace zar
