/*
 * Reads a folder of mass-map result files into the records that CSearchResults holds. Single files
 * are read or parsed for display through the mass-map readers, relative to the folder that the
 * constructor sets. ReadResults reads the whole folder, then sets protein masses and sorts the
 * hits and the proteins. It needs the hit and protein storage to be allocated first.
 */
#include "document/MassmapResults.h"

#include "document/Settings.h"
#include "platform/core/Paths.h"

#include <QFileInfo>

namespace zar {

CMassmapResults::CMassmapResults(QObject* owner) : CSearchResults(owner) {
    SetDirectory(GetPeptideResultsDirectory());
}

int CMassmapResults::ReadOutFile(const QString& fileName, int recordIndex, int& searchTime) {
    return ReadMassmapOutFile(directory_, fileName, recordIndex, searchTime);
}

// A relative name is taken within the results folder; an absolute one is used as it stands.
void CMassmapResults::ParseOutFileForDisplay(const QString& fileName) {
    ParseMassmapOutFileForDisplay(
        QFileInfo(fileName).isAbsolute() ? fileName : JoinPath(directory_, fileName));
}

// An empty argument keeps the folder already set. The result is false when no folder is set, the
// storage is not allocated, the folder cannot be listed, or the load is cancelled.
bool CMassmapResults::ReadResults(const QString& directory) {
    if (!directory.isEmpty()) SetDirectory(directory);
    if (directory_.isEmpty()) return false;
    if (hits_.empty() || !proteinsAllocated_) return false;

    hitCount_ = 0;
    // Reading starts at record 0, and hitCount_ becomes the number of files this read took.
    const FolderRead read =
        ReadFolder(directory_, 0, true,
                   [this](const QString& folder, const QString& file, int index, int& searchTime) {
                       return ReadMassmapOutFile(folder, file, index, searchTime);
                   });
    if (!read.listed) return false;
    hitCount_ = read.filesRead;
    RebuildHitPositions();
    if (IsCancelled()) return false;
    // For nucleotide searches, protein masses are switched off before the choice below.
    if (params_.nucleotide) params_.proteinMassesWanted = 0;

    // As the search-engine set: the masses in any order, the hits ordered by key, then reference.
    int tieKey = -1;
    // A protein number on the first hit takes the masses from the index. Without one, masses are
    // computed only when wanted, and ties in the sort then fall back to the reference.
    if (hitCount_ > 0 && hits_[0].proteinNumber > 0) {
        SetProteinMassesFromIndex(params_.databaseName, hitCount_);
    } else if (params_.proteinMassesWanted) {
        CalculateProteinMasses(params_.databaseName, hitCount_);
        tieKey = kSortReference;
    }
    if (!IsCancelled()) SortHitRecordsThen(sortKey_, tieKey);
    if (!IsCancelled()) SortProteins(proteins_, false);
    UnmapFastaDatabase();
    return !IsCancelled();
}

}  // namespace zar
