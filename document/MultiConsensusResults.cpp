/*
 * Gathers the records of several search folders into one set and scores them by consensus.
 * CalculateConsensusScores walks the results list and appends each folder's files after those
 * already read, through ReadOutFiles. It then computes the scores, sets protein masses and sorts
 * the proteins. Every reader here uses one style: no raw-file check, the hit mass taken from the
 * rows, and not the search-engine builder's form. readingFolder_ is where single files are read
 * from, and after scoring it names the first listed folder.
 */
#include "document/MultiConsensusResults.h"

#include "platform/core/Paths.h"

namespace zar {

namespace {

CSearchResults::ReaderStyle MultiStyle() {
    CSearchResults::ReaderStyle style;
    style.checkRawFile = false;
    style.rowsCarryHitMass = true;
    style.searchEngineBuilder = false;
    return style;
}

}  // namespace

CMultiConsensusResults::CMultiConsensusResults(QObject* owner) : CSearchResults(owner) {}

int CMultiConsensusResults::ReadOutFile(const QString& fileName, int recordIndex, int& searchTime) {
    return ReadSearchOutFile(readingFolder_, fileName, recordIndex, searchTime, MultiStyle());
}

void CMultiConsensusResults::ParseOutFileForDisplay(const QString& fileName) {
    ParseSearchOutFileForDisplay(fileName);
}

// Appends at hitCount_ rather than at 0, so each folder's records follow those of the folders
// before it. The result is true only when the folder was listed and the read was not stopped.
bool CMultiConsensusResults::ReadOutFiles(const QString& folder) {
    if (hits_.empty() || !proteinsAllocated_) return false;
    const ReaderStyle style = MultiStyle();
    const FolderRead read = ReadFolder(
        folder, hitCount_, false,
        [this](const QString& f, const QString& file, int index, int& searchTime) {
            return ReadSearchOutFile(f, file, index, searchTime, MultiStyle());
        },
        &style);
    // Files read before a cancel count too, so that every consensus row finds its record.
    if (read.listed) hitCount_ += read.filesRead;
    RebuildHitPositions();
    if (params_.nucleotide) params_.proteinMassesWanted = 0;
    UnmapFastaDatabase();
    return read.listed && !read.stopped;
}

bool CMultiConsensusResults::CalculateConsensusScores() {
    if (resultList_.empty()) {
        Tell(QStringLiteral("Unable to access the list of results to process"), StatusKind::Error);
        return false;
    }
    // Reset once here and not per folder, so the folders' records accumulate.
    hitCount_ = 0;
    // A folder whose read fails is passed over; only a cancel stops the walk.
    for (const ResultsListEntry& entry : resultList_) {
        if (entry.resultsDirectory.isEmpty()) continue;
        ReadOutFiles(entry.resultsDirectory);
        if (IsCancelled()) return false;
    }
    SetStatus(QStringLiteral("Calculating consensus scores..."));
    FinishConsensusScores();
    SetStatus(QStringLiteral("Finished!"));

    // Relative database names are taken in the first folder, where record 0 came from; views
    // that look proteins up later find them there too.
    for (const ResultsListEntry& entry : resultList_) {
        if (entry.resultsDirectory.isEmpty()) continue;
        readingFolder_ = JoinPath(entry.resultsDirectory, QString());
        break;
    }
    // Masses come from the index only for revision 12 files whose first hit carries a protein
    // number.
    if (params_.revision == 12 && hitCount_ > 0 && hits_[0].proteinNumber > 0) {
        SetProteinMassesFromIndex(params_.databaseName, hitCount_);
    } else if (params_.proteinMassesWanted) {
        CalculateProteinMasses(params_.databaseName, hitCount_);
    }
    UnmapFastaDatabase();
    SortProteins(proteins_, false);
    return true;
}

}  // namespace zar
