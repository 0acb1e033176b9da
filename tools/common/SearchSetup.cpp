/*
 * Prepares a search run and builds its output pieces. PrepareSearch takes the handed-down folder
 * lock, reads the parameter file, and checks the database and the FASTA file it leads to. It then
 * calls settingsRead and loads the spectra, returning a distinct tool code for each stage that
 * fails. The SearchSetup it fills carries the folder, parameters, FASTA path, spectra and notes
 * into the run. SearchFailure and WithUnsearchedSpectra build results, and SearchOutHeader and
 * SearchModificationsLine turn the parameters into a .out header and modifications line.
 */
#include "tools/common/SearchSetup.h"

#include "tools/common/DatabaseTally.h"
#include "tools/common/SearchInputs.h"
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

#include <algorithm>

namespace zar {

namespace {

// The name the window gives the program's list in the folder it searches.
QString DefaultListName(ParamFileType program) {
    return QString::fromLatin1(program == ParamFileType::Massmap ? "MassmapList" : "SorvexList");
}

// The names of the list the options name; false with why (kToolNoSpectra).
bool ReadListNames(const SearchRunOptions& options, ParamFileType program, const QString& folder,
                   QStringList& names, QString& error) {
    // A refusal is reported by its reason alone. Any other fault names the list, with "it does not
    // exist" for Missing.
    const SearchInputRead read = ReadSearchInput(options.listPath, DefaultListName(program), 'R',
                                                 folder, kMostSpectrumListBytes);
    if (read.fault == SearchInputRead::Fault::Refused) {
        error = QStringLiteral("The list file is refused: %1").arg(read.why);
        return false;
    }
    if (read.fault != SearchInputRead::Fault::None) {
        error = QStringLiteral("Cannot read the list file %1: %2")
                    .arg(read.shown, read.fault == SearchInputRead::Fault::Missing
                                         ? QStringLiteral("it does not exist")
                                         : read.why);
        return false;
    }
    names = SpectrumListNames(read.bytes);
    return true;
}

}  // namespace

int PrepareSearch(const SearchRunOptions& options, ParamFileType program, CFolderLock& lock,
                  SearchSetup& setup, QString& error, const std::function<void()>& settingsRead) {
    // An empty folder option means the current folder as Qt reports it, and PortablePath is not
    // applied to it.
    setup.folder = options.folder.isEmpty() ? QDir::currentPath() : PortablePath(options.folder);
    // The lock is taken before any file is read. On failure, TakeHandedDown fills error and the
    // code is kToolFailed.
    if (!lock.TakeHandedDown(setup.folder, &error)) return kToolFailed;
    // The program's own file in the folder it works in, unless another is named.
    const SearchInputRead params =
        ReadSearchInput(options.paramsPath, QString::fromLatin1(InfoOf(program).fileName), 'P',
                        setup.folder, kMostSearchParamsBytes);
    // A read fault and a parse failure both give kToolNoParams.
    if (!SearchParamsReadable(params, error) ||
        !ReadSearchParams(params.bytes, params.shown, program, setup.params, error))
        return kToolNoParams;

    QString database = setup.params.database;
    // A relative database path is resolved against the search folder, not the process's current
    // folder.
    if (QFileInfo(database).isRelative()) database = JoinPath(setup.folder, database);
    // A database is refused with its path and why, as the sheets refuse it, before any work:
    // a FASTA file of headers alone would give every spectrum an empty hit.
    if (const QString why = DatabaseFault(database); !why.isEmpty()) {
        error = InvalidDatabaseText(database, why);
        return kToolNoDatabase;
    }
    // DatabaseFastaPath finds the FASTA file behind the database, and its error is wrapped with
    // the database path. The FASTA file is then checked in its own right.
    if (!DatabaseFastaPath(database, setup.fasta, error)) {
        error = InvalidDatabaseText(database, error);
        return kToolNoDatabase;
    }
    if (const QString why = DatabaseFault(setup.fasta); !why.isEmpty()) {
        error = InvalidDatabaseText(setup.fasta, why);
        return kToolNoDatabase;
    }

    // settingsRead runs only once the parameters and database have passed, and before any spectrum
    // is read.
    if (settingsRead) settingsRead();
    // Without -R no list is read, and LoadListedSpectra gets null in place of names.
    const bool listed = !options.listPath.isEmpty();
    QStringList names;
    if (listed && !ReadListNames(options, program, setup.folder, names, error))
        return kToolNoSpectra;
    if (!LoadListedSpectra(setup.folder, listed ? &names : nullptr, setup.spectra, setup.notes,
                           error))
        return kToolNoSpectra;
    // named counts the loaded spectra plus the notes: 10 spectra and 2 notes give 12.
    setup.named = static_cast<int>(setup.spectra.size()) + static_cast<int>(setup.notes.size());
    if (setup.spectra.empty()) {
        // The message tells an empty folder apart from a list none of whose files could be used.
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

// Any note turns the result into kToolFailed, even after a successful run. The total shown is
// never below the note count: named 0 with 3 notes reads "3 of the 3".
SearchRunResult WithUnsearchedSpectra(SearchRunResult result, int named) {
    if (!result.notes.isEmpty()) {
        result.exitCode = kToolFailed;
        result.message = QStringLiteral(
                             "%1 of the %2 .dta files named were not searched (each is named "
                             "with why); %3 .out files were written")
                             .arg(result.notes.size())
                             .arg(std::max(named, static_cast<int>(result.notes.size())))
                             .arg(result.outFiles);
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
    // The header shows the cutoff times 100, so 0.05 appears as 5.
    header.ionPercent = p.ionCutoff * 100.0;
    // header.enzyme is set only when the enzyme row has a name.
    if (!p.enzyme.name.isEmpty()) header.enzyme = p.enzyme.name;
    return header;
}

QString SearchDateText() {
    // The C locale keeps the AM/PM marker and the digits independent of the system's locale.
    return QLocale::c().toString(QDateTime::currentDateTime(),
                                 QStringLiteral("MM/dd/yyyy, hh:mm AP"));
}

QString SearchModificationsLine(const SearchParamsFile& p, bool withDifferential) {
    OutModifications m;
    if (withDifferential)
        for (const SearchDifferentialMod& d : p.differential)
            m.differential.push_back({d.residues, d.symbol, d.mass});
    // Each static residue is shown as its table mass for the parent mass type plus the addition.
    // Letters with an addition of 0 are left out.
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

// Sums the peak intensities, giving 0 for a spectrum with no peaks.
double TotalIntensity(const CDtaSpectrum& spectrum) {
    double total = 0.0;
    for (const DtaPeak& peak : spectrum.peaks()) total += peak.intensity;
    return total;
}

}  // namespace zar
