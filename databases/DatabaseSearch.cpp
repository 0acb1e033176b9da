/*
 * Carries out the database look-ups. Each of the three look-ups clears the message list, runs its
 * private counterpart, and copies the messages into its result. A look-up first passes prepare,
 * which checks the request and picks the mass table. It then reads the FASTA file in one of three
 * ways: entry by entry through a reader, in large blocks through the peptide scanner for protein
 * databases, or from the indexed database when the hit gives an entry number. beginScan and
 * endScan frame a scan with its status and with 0 and 100 percent, and reportPercent sends the
 * steps in between. Cancellation is polled from the progress object. The two protein look-ups
 * share loadProtein, which fills entry_ and the record that they then complete.
 */
#include "databases/DatabaseSearch.h"

#include "databases/FastaPeptideScanner.h"
#include "databases/FastaReader.h"
#include "databases/NucleotideTranslation.h"

#include "document/Settings.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Status.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zar {

namespace {

// Formats a 1-based span as the views show it: first 12 and last 18 give "12 - 18". A zero at
// either end marks a peptide that was not located and gives an empty text.
QString PositionText(int first, int last) {
    if (first == 0 || last == 0) return QString();
    return QCFormat("%d - %d", first, last);
}

// The mass is shown to one decimal and labelled with the hit's mass type.
QString MassLabel(bool monoisotopic, double mass) {
    return monoisotopic ? QCFormat("Monoisotopic Mass:  %.1lf", mass)
                        : QCFormat("Average Mass:  %.1lf", mass);
}

}  // namespace

QString SequenceLookupRow::massText() const {
    // %.13g keeps up to 13 significant digits and drops trailing zeros, so the mass reads in full
    // without a fixed number of decimals.
    return QCFormat("%.13g", mass);
}
QString SequenceLookupRow::positionText() const {
    return PositionText(first, last);
}
QString PeptideCoverageRow::positionText() const {
    return PositionText(first, last);
}

HitNumber ChooseProteinHit(const std::array<std::vector<HitNumber>, kProteinHitLists>& hitLists,
                           const std::function<bool(HitNumber)>& isSelected) {
    // Stays default-constructed, which is the no-hit value, when every list is empty.
    HitNumber chosen;
    // Each non-empty list overwrites the choice with its first hit. Lists {}, {7, 8}, {}, {3}, {}
    // give 3 when nothing is selected, and give 7 when 7 is selected.
    for (const std::vector<HitNumber>& list : hitLists) {
        if (list.empty()) continue;
        chosen = list.front();
        // An empty isSelected is never called, so the first hit of the last non-empty list is
        // kept.
        if (isSelected && isSelected(chosen)) break;
    }
    return chosen;
}

std::string PeptideLetters(const QString& peptide) {
    std::string letters;
    letters.reserve(static_cast<std::size_t>(peptide.size()));
    // Only ASCII letters survive, so digits, '*' and other marks are dropped. The check below 128
    // comes first because narrowing a wider character to unsigned char could turn it into a
    // letter.
    for (const QChar c : StripFlankingResidues(peptide)) {
        const char16_t u = c.unicode();
        if (u < 128 && std::isalpha(static_cast<unsigned char>(u)))
            letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(u))));
    }
    return letters;
}

CDatabaseSearch::CDatabaseSearch()
    : CDatabaseSearch(GetDatabaseDirectory(), GetSorvexResultsDirectory()) {}

CDatabaseSearch::CDatabaseSearch(const QString& databaseDirectory, const QString& resultsDirectory)
    : databaseDirectory_(databaseDirectory),
      resultsDirectory_(resultsDirectory),
      blockSize_(kFastaBlockSize) {}

CDatabaseSearch::~CDatabaseSearch() = default;

QString CDatabaseSearch::FastaPathFor(const QString& databaseFile) const {
    // An absolute path that exists is used as it is. An absolute path that no longer exists keeps
    // only its file name, looked for in the database folder: a missing "/old/yeast.fasta" becomes
    // the database folder plus "yeast.fasta". A relative name is joined onto that folder.
    const QString file = PortablePath(databaseFile);
    if (QFileInfo(file).isAbsolute() && QFileInfo::exists(file)) return file;
    return JoinPath(PortablePath(databaseDirectory_),
                    QFileInfo(file).isAbsolute() ? FileNameOf(databaseFile) : file);
}

bool CDatabaseSearch::OpenIndexedDatabase(const QString& name) {
    // Each call replaces any database opened before, so a failed open never leaves an older one
    // readable.
    indexed_ = std::make_unique<CIndexedDatabase>();
    QString path = name;
    if (!name.isEmpty() && !QFileInfo(PortablePath(name)).isAbsolute()) {
        // A relative name lies in the database folder, else beside the results.
        path = JoinPath(PortablePath(databaseDirectory_), PortablePath(name));
        const QString besideResults = JoinPath(PortablePath(resultsDirectory_), PortablePath(name));
        // The results-folder copy is taken only when the database-folder one is missing and this
        // copy exists. If neither exists, the database-folder path is tried, and its failure is
        // what gets reported.
        if (!QFileInfo::exists(path) && QFileInfo::exists(besideResults)) path = besideResults;
    }
    // An empty name goes to open unchanged rather than being joined onto a folder.
    const Status opened = indexed_->open(name.isEmpty() ? name : path);
    if (opened.ok()) return true;
    // Only a status that is meant to be told reaches the user. The index is dropped either way, so
    // ReadIndexedEntry then fails.
    if (opened.tells()) tell(opened.text);
    indexed_.reset();
    return false;
}

bool CDatabaseSearch::ReadIndexedEntry(int n, int& length) {
    // The length is 0 on every failure, including when no indexed database is open. On success
    // entry_ holds the entry for header() and sequence().
    length = 0;
    if (!indexed_ || !indexed_->readEntry(n, entry_)) return false;
    length = static_cast<int>(entry_.residues.size());
    return true;
}

void CDatabaseSearch::reportPercent(qint64 position, qint64 size, int& last) const {
    if (!progress_ || size <= 0) return;
    // The percentage is truncated, not rounded: position 95 of 1000 gives 9.
    const int percent = static_cast<int>(position * 100.0 / size);
    // Only multiples of 10 %, each once.
    if (percent % 10 == 0 && percent != last) {
        // last starts at 0 for each scan, so 0 is not sent again after beginScan. With size 1000,
        // positions 105 and 150 send 10 once and 200 sends 20. A step from 9 % straight to 23 %
        // sends nothing.
        last = percent;
        progress_->percent(percent);
    }
}

bool CDatabaseSearch::prepare(const DatabaseLookupRequest& request, bool needReference,
                              bool needPeptide, LookupStatus& status) {
    // Empty folders skip the look-up quietly, with no message, before the request is checked.
    if (databaseDirectory_.isEmpty() || resultsDirectory_.isEmpty()) {
        status = LookupStatus::Skipped;
        return false;
    }
    // A peptide with no letters left is invalid, and the user is told so.
    if (needPeptide && PeptideLetters(request.peptide).empty()) {
        tell(QStringLiteral("The sequence isn't valid"));
        status = LookupStatus::Invalid;
        return false;
    }
    if (needReference && request.reference.isEmpty()) {
        tell(QStringLiteral("The reference isn't valid"));
        status = LookupStatus::Invalid;
        return false;
    }
    // The mass table follows the hit's mass type. It is set only when the request passes, and
    // every mass computed later in the look-up uses it.
    masses_ = SequenceMassTable::For(request.monoisotopic);
    return true;
}

SequenceLookupResult CDatabaseSearch::FindSequence(const DatabaseLookupRequest& request) {
    // The messages told during the look-up travel back inside the result.
    return withMessages(&CDatabaseSearch::findSequence, request);
}

SequenceLookupResult CDatabaseSearch::findSequence(const DatabaseLookupRequest& request) {
    SequenceLookupResult result;
    result.databaseKind = databaseKind_;
    if (!prepare(request, false, true, result.status)) return result;
    const std::string peptide = PeptideLetters(request.peptide);
    // Any nonzero database kind counts as nucleotide; kind 0 goes to the block scan of protein
    // entries.
    const bool nucleotide = databaseKind_ != 0;
    if (!nucleotide) return scanProteins(request, peptide, std::move(result));

    // Only nucleotide databases reach this reader. It yields one entry at a time, so each entry
    // can be translated before it is searched.
    CFastaReader reader(blockSize_);
    const QString path = FastaPathFor(request.databaseFile);
    const bool opened = reader.open(path);
    if (!beginScan(opened, reader.fileSize(), path)) {
        result.status = LookupStatus::Failed;
        return result;
    }
    int lastPercent = 0;
    FastaEntryStart start;
    std::string residues;
    try {
        while (reader.nextEntry(start)) {
            // Polled once per entry. The rows found so far stay in the result, but the status says
            // the look-up was cancelled.
            if (cancelled()) {
                result.status = LookupStatus::Cancelled;
                return result;
            }
            // The buffer is reused across entries, so it has to be cleared before each read.
            residues.clear();
            reader.readResidues(residues);
            std::string translation;
            // Translated in the reading frame set on this object, which starts at 1.
            if (nucleotide) translation = TranslateFrame(residues, readingFrame_);
            const std::string& protein = nucleotide ? translation : residues;
            // Only the first occurrence in an entry is kept, so each matching entry gives one row.
            if (const auto at = FindPeptide(protein, peptide)) {
                SequenceLookupRow row;
                row.reference = FastaHeaderText(start.header);
                row.sequence = protein;
                row.mass =
                    nucleotide ? ResidueSum(masses_, protein) : ProtonatedMass(masses_, protein);
                row.first = at->first;
                row.last = at->last;
                result.rows.push_back(std::move(row));
            }
            // Progress follows the reader's byte position, so it advances with entry size rather
            // than entry count.
            reportPercent(reader.position(), reader.fileSize(), lastPercent);
        }
    } catch (const std::bad_alloc&) {
        // A sequence too large for memory ends the scan with what was found.
        result.status = LookupStatus::Failed;
        return result;
    }
    // A read failure overrides the rows found: the status is Failed, but the rows are still
    // returned.
    result.status = endScan(reader.readFailed(), !result.rows.empty());
    return result;
}

bool CDatabaseSearch::beginScan(bool opened, qint64 size, const QString& path) {
    if (!opened) {
        // When the file exists but will not open, only this first line is told.
        QString text = QStringLiteral("Unable to open the database\n%1").arg(path);
        if (!QFileInfo::exists(path)) {
            // Where it was looked for: the database folder, and beside the hit's results.
            const auto shown = [](const QString& stored) {
                // Folders are shown cleaned and with native separators; an empty folder stays
                // empty.
                return stored.isEmpty()
                           ? stored
                           : QDir::toNativeSeparators(QDir::cleanPath(PortablePath(stored)));
            };
            const QString folder = shown(databaseDirectory_);
            const QString results = shown(resultsDirectory_);
            text += QStringLiteral("\n\n%1 is neither in the database folder %2")
                        .arg(FileNameOf(path), folder);
            // The results folder is named only when it is set and differs from the database
            // folder; otherwise the sentence ends after the database folder.
            text += results.isEmpty() || results == folder
                        ? QStringLiteral(".")
                        : QStringLiteral("\nnor in the results folder %1.").arg(results);
        }
        tell(text);
        return false;
    }
    // A file that opens but has zero bytes is reported apart from one that cannot be opened.
    if (size == 0) {
        tell(QStringLiteral("Unable to read the database"));
        return false;
    }
    // Without a progress object the scan runs silently and cannot be cancelled.
    if (progress_) {
        progress_->status(QStringLiteral("Performing fasta database search ..."));
        progress_->percent(0);
    }
    return true;
}

LookupStatus CDatabaseSearch::endScan(bool readFailed, bool found) {
    // After a read failure the progress stays where it stopped and is not set to 100.
    if (readFailed) {
        tell(QStringLiteral("Problem reading the database"));
        return LookupStatus::Failed;
    }
    if (progress_) {
        progress_->status(QStringLiteral("Fasta database search finished"));
        progress_->percent(100);
    }
    return found ? LookupStatus::Found : LookupStatus::NotFound;
}

SequenceLookupResult CDatabaseSearch::scanProteins(const DatabaseLookupRequest& request,
                                                   const std::string& peptide,
                                                   SequenceLookupResult result) {
    CFastaPeptideScanner scanner(peptide, std::min(blockSize_, kPeptideScanBlockSize));
    const QString path = FastaPathFor(request.databaseFile);
    const bool opened = scanner.open(path);
    const qint64 size = scanner.fileSize();
    if (!beginScan(opened, size, path)) {
        result.status = LookupStatus::Failed;
        return result;
    }
    // Checked once before scanning, so a cancel made while opening stops the look-up with no rows.
    // Later cancels come through the progress callback.
    if (cancelled()) {
        result.status = LookupStatus::Cancelled;
        return result;
    }
    int lastPercent = 0;
    CFastaPeptideScanner::Status status = CFastaPeptideScanner::Status::Done;
    try {
        status = scanner.scan(
            [&](FastaPeptideHit& hit) {
                SequenceLookupRow row;
                row.reference = FastaHeaderText(hit.header);
                // The mass is taken from the residues before they are moved into the row below.
                row.mass = ProtonatedMass(masses_, hit.residues);
                // The scanner's offset is 0-based: offset 9 with a 7-letter peptide gives first 10
                // and last 16.
                row.first = static_cast<int>(hit.at) + 1;
                row.last = row.first + static_cast<int>(peptide.size()) - 1;
                row.sequence = std::move(hit.residues);
                result.rows.push_back(std::move(row));
            },
            [&](qint64 position) {
                reportPercent(position, size, lastPercent);
                // The callback returns false once the look-up is cancelled.
                return !cancelled();
            });
    } catch (const std::bad_alloc&) {
        // A sequence too large for memory ends the scan with what was found.
        result.status = LookupStatus::Failed;
        return result;
    }
    // A cancelled scan keeps its rows but skips endScan, so no finish is shown.
    if (status == CFastaPeptideScanner::Status::Cancelled) {
        result.status = LookupStatus::Cancelled;
        return result;
    }
    result.status =
        endScan(status == CFastaPeptideScanner::Status::ReadFailed, !result.rows.empty());
    return result;
}

CDatabaseSearch::EntryFound CDatabaseSearch::scanForReference(const QString& path,
                                                              const QString& reference) {
    CFastaReader reader(blockSize_);
    const bool opened = reader.open(path);
    if (!beginScan(opened, reader.fileSize(), path)) return EntryFound::Failed;
    int lastPercent = 0;
    FastaEntryStart start;
    try {
        while (reader.nextEntry(start)) {
            if (cancelled()) return EntryFound::Cancelled;
            // A header matches when it contains the reference anywhere, and the first such entry
            // wins. A reference "ABC" also matches a header "XABCY".
            const QString header = FastaHeaderText(start.header);
            if (header.contains(reference)) {
                entry_.header = header;
                entry_.residues.clear();
                // Only the matching entry's residues are read, straight into entry_, where
                // loadProtein takes them from.
                reader.readResidues(entry_.residues);
                // A read failure here returns Failed without a message of its own, and so does
                // running out of memory.
                return reader.readFailed() ? EntryFound::Failed : EntryFound::Yes;
            }
            reportPercent(reader.position(), reader.fileSize(), lastPercent);
        }
    } catch (const std::bad_alloc&) {
        return EntryFound::Failed;
    }
    if (reader.readFailed()) {
        tell(QStringLiteral("Problem reading the database"));
        return EntryFound::Failed;
    }
    // No means the whole file was read without a match; the caller tells the user.
    return EntryFound::No;
}

CDatabaseSearch::EntryFound CDatabaseSearch::findEntry(const DatabaseLookupRequest& request,
                                                       const QString& reference, int entryNumber) {
    // The index is tried only when both an entry number and an indexed-database name are given. If
    // the index cannot be opened or the entry cannot be read, the look-up scans the FASTA file for
    // the reference instead. A failed open leaves its message in the list even when that scan
    // succeeds.
    if (entryNumber > 0 && !request.indexedDatabase.isEmpty() &&
        OpenIndexedDatabase(request.indexedDatabase)) {
        int length = 0;
        if (ReadIndexedEntry(entryNumber, length)) return EntryFound::Yes;
    }
    return scanForReference(FastaPathFor(request.databaseFile), reference);
}

bool CDatabaseSearch::loadProtein(const DatabaseLookupRequest& request, const QString& reference,
                                  const std::string& peptide, ProteinLookupResult& result) {
    const EntryFound found = findEntry(request, reference, request.entryNumber);
    // Cancelled and Failed return without finishing the progress; any reason was already told
    // where it arose.
    if (found == EntryFound::Cancelled || found == EntryFound::Failed) {
        result.status =
            found == EntryFound::Cancelled ? LookupStatus::Cancelled : LookupStatus::Failed;
        return false;
    }
    // Reached for a found entry and a missing one alike, so the dialog shows the search finished
    // before a no-match is told.
    if (progress_) {
        progress_->status(QStringLiteral("Fasta database search finished"));
        progress_->percent(100);
    }
    if (found == EntryFound::Yes) {
        // Upper-cased in place in entry_, before any translation, so sequence() returns the
        // upper-cased letters afterwards.
        for (char& c : entry_.residues)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        result.record.sequence =
            databaseKind_ != 0 ? TranslateFrame(entry_.residues, readingFrame_) : entry_.residues;
    }
    // An entry with an empty sequence counts as no match, so a true return always has at least one
    // residue. The reference becomes the description that is shown.
    if (found == EntryFound::No || result.record.sequence.empty()) {
        result.description = reference;
        result.status = LookupStatus::NotFound;
        tell(QStringLiteral("No match found in the database"));
        return false;
    }

    ProteinSequenceRecord& record = result.record;
    result.databaseKind = databaseKind_;
    record.length = static_cast<int>(record.sequence.size());
    // One row per kResiduesPerSequenceRow residues plus one: length 120 gives 3 rows, and so does
    // length 100.
    record.rows = record.length / kResiduesPerSequenceRow + 1;
    result.proteinMass = ProtonatedMass(masses_, record.sequence);
    // When the peptide is absent, first and last stay 0 from the fresh record.
    if (const auto at = FindPeptide(record.sequence, peptide)) {
        record.first = at->first;
        record.last = at->last;
    }
    result.description = entry_.header;
    // The file name is shown as the request holds it, not as the path that was opened.
    result.databaseText = QStringLiteral("Database:  %1").arg(request.databaseFile);
    result.massText = MassLabel(request.monoisotopic, result.proteinMass);
    result.aminoAcidText = QCFormat("Number of Amino Acids:  %d", record.length);
    return true;
}

ProteinLookupResult CDatabaseSearch::FindReference(const DatabaseLookupRequest& request) {
    return withMessages(&CDatabaseSearch::findReference, request);
}

ProteinLookupResult CDatabaseSearch::findReference(const DatabaseLookupRequest& request) {
    ProteinLookupResult result;
    result.databaseKind = databaseKind_;
    if (!prepare(request, true, false, result.status)) return result;
    // Cut to 199 characters, then any reference over 30 characters is cut to its first 28. A
    // 45-character reference is matched by 28 characters, while one of exactly 30 keeps all 30.
    QString reference = request.reference.left(kMaxReferenceChars);
    if (reference.size() > kLongReference) reference.truncate(kReferencePrefix);
    // Only the first peptide places the record's first and last.
    const std::string firstPeptide =
        request.peptides.empty() ? std::string() : PeptideLetters(request.peptides.front());

    if (!loadProtein(request, reference, firstPeptide, result)) return result;

    ProteinSequenceRecord& record = result.record;
    // One flag per residue plus a spare, all starting uncovered.
    record.coverage.assign(static_cast<std::size_t>(record.length) + 1, 0);
    for (const QString& text : request.peptides) {
        const std::string peptide = PeptideLetters(text);
        // A peptide that StretchMass cannot place gets no row and covers nothing.
        const auto stretch = StretchMass(masses_, record.sequence, peptide);
        if (!stretch) continue;
        for (int i = stretch->first; i <= stretch->last; ++i) record.coverage[std::size_t(i)] = 1;
        PeptideCoverageRow row;
        row.peptide = text;
        row.mass = stretch->mass;
        row.percentOfMass = stretch->mass * 100.0 / result.proteinMass;
        // The stretch is 0-based and the rows are 1-based.
        row.first = stretch->first + 1;
        row.last = stretch->last + 1;
        // The share of length is based on letter count: a 7-letter peptide in a 140-residue
        // protein gives 5.0.
        row.percentOfLength = double(peptide.size()) * 100.0 / record.length;
        result.peptides.push_back(std::move(row));
    }
    // Starts from the terminal groups, two hydrogens and a hydroxyl, then adds each covered
    // residue once.
    double covered = 2.0 * masses_.h + masses_.oh;
    for (int i = 0; i < record.length; ++i) {
        if (!record.coverage[std::size_t(i)]) continue;
        covered += masses_.residue[static_cast<unsigned char>(record.sequence[std::size_t(i)])];
        // Overlaps count once: peptides covering residues 1-10 and 6-15 give 15 covered residues,
        // which is 10 % of a 150-residue protein.
        ++result.coveredResidues;
    }
    result.coveredMass = covered;
    result.coveredMassPercent = covered * 100.0 / result.proteinMass;
    // loadProtein returns true only for a non-empty sequence, so the length is at least 1 here.
    result.coveredResiduePercent = result.coveredResidues * 100.0 / record.length;
    result.status = LookupStatus::Found;
    return result;
}

ProteinLookupResult CDatabaseSearch::FindSequencePosition(const DatabaseLookupRequest& request) {
    return withMessages(&CDatabaseSearch::findSequencePosition, request);
}

ProteinLookupResult CDatabaseSearch::findSequencePosition(const DatabaseLookupRequest& request) {
    ProteinLookupResult result;
    result.databaseKind = databaseKind_;
    if (!prepare(request, false, true, result.status)) return result;
    const std::string peptide = PeptideLetters(request.peptide);
    // Cut to 199 characters, but not shortened to a 28-character prefix as FindReference does.
    const QString reference = request.reference.left(kMaxReferenceChars);

    if (!loadProtein(request, reference, peptide, result)) {
        // Only a no-match gets the bare label; a failed or cancelled look-up leaves the position
        // text empty.
        if (result.status == LookupStatus::NotFound)
            result.positionText = QStringLiteral("Position of sequence:  ");
        return result;
    }
    // A peptide not found in the protein leaves both positions at 0 and shows "0 - 0".
    result.positionText =
        QCFormat("Position of sequence:  %d - %d", result.record.first, result.record.last);
    result.status = LookupStatus::Found;
    return result;
}

bool CDatabaseSearch::loadSpectrum(const QString& dtaName, double binWidth,
                                   CDtaSpectrum& spectrum) {
    const QString path = dtaName + QStringLiteral(".dta");
    switch (spectrum.read(path)) {
        case CDtaSpectrum::ReadResult::CannotOpen: {
            // Which file, and why: a result whose .dta file was removed since its search.
            QString why = UnreadableFileReason(path);
            // The fallback text names the file when no specific reason was found.
            if (why.isEmpty()) why = QStringLiteral("\"%1\" cannot be opened.").arg(path);
            tell(QStringLiteral("Unable to open the dta file. %1").arg(why));
            return false;
        }
        case CDtaSpectrum::ReadResult::CannotRead:
            tell(QStringLiteral("Unable to read the dta file"));
            return false;
        case CDtaSpectrum::ReadResult::Ok:
            break;
    }
    // Prepared with the bin width of the mass type. A failure here is reported apart from a failed
    // read.
    if (!spectrum.prepare(binWidth)) {
        tell(QStringLiteral("Unable to process the data from the dta file"));
        return false;
    }
    return true;
}

std::optional<DtaIonResult> CDatabaseSearch::ShowDtaIons(const DtaIonRequest& request) {
    // Clears the messages itself rather than through withMessages, because the optional result
    // carries no messages.
    messages_.clear();
    // An empty results folder returns nothing, with no message.
    if (resultsDirectory_.isEmpty()) return std::nullopt;
    // The mass table is chosen before the modifications are parsed, because the parse is given it.
    masses_ = SequenceMassTable::For(request.monoisotopic);
    PeptideModifications modifications;
    ParseModifications(request.modifications, masses_, modifications);
    CDtaSpectrum spectrum;
    // dtaName is used as given; it is not joined onto the results folder.
    if (!loadSpectrum(request.dtaName, BinWidthFor(request.monoisotopic), spectrum))
        return std::nullopt;
    DtaIonResult result;
    result.precursor = spectrum.precursor();
    result.table = CalculateDtaIons(request.peptide, request.charge, request.ionSeries, masses_,
                                    modifications, spectrum);
    result.precursorText = QCFormat("Precursor mass:  %.2lf", spectrum.precursor());
    result.massTypeText =
        QStringLiteral("Mass type:  %1")
            .arg(request.monoisotopic ? QStringLiteral("Monoisotopic") : QStringLiteral("Average"));
    return result;
}

std::optional<SearchInfoResult> CDatabaseSearch::readSearchInfo(const QString& fileInformation,
                                                                bool monoisotopic,
                                                                OutHeaderLayout layout) {
    messages_.clear();
    // The file information is joined onto the results folder, and the same base names both the
    // ".out" and the ".dta".
    const QString base = JoinPath(PortablePath(resultsDirectory_), fileInformation);
    SearchInfoResult result;
    // The spectrum is read only after the header text. Either failure returns nothing, with its
    // reason in the messages.
    if (!ReadSearchInfoText(base + QStringLiteral(".out"), layout, result.text)) {
        tell(QStringLiteral("Unable to open the out file"));
        return std::nullopt;
    }
    CDtaSpectrum spectrum;
    if (!loadSpectrum(base, BinWidthFor(monoisotopic), spectrum)) return std::nullopt;
    // Only the peaks and the line count of the spectrum go into the result.
    result.spectrum = spectrum.peaks();
    result.peakLines = spectrum.lineCount();
    return result;
}

std::optional<SearchInfoResult> CDatabaseSearch::ReadSearchInfo(const QString& fileInformation,
                                                                bool monoisotopic) {
    return readSearchInfo(fileInformation, monoisotopic, OutHeaderLayout::PeptideMapping);
}

std::optional<SearchInfoResult> CDatabaseSearch::ReadSearchInfo2(const QString& fileInformation,
                                                                 bool monoisotopic) {
    // Both layouts read the same two files; they differ only in how the ".out" header is parsed.
    return readSearchInfo(fileInformation, monoisotopic, OutHeaderLayout::SearchEngine);
}

}  // namespace zar
