#include "document/SorvexResults.h"

#include "document/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QFileInfo>

#include <exception>
#include <system_error>
#include <thread>

namespace zar {

namespace {

CSearchResults::ReaderStyle kSorvexStyle() {
    CSearchResults::ReaderStyle style;
    style.checkRawFile = true;
    style.rowsCarryHitMass = false;
    style.searchEngineBuilder = true;
    return style;
}

}  // namespace

CSorvexResults::CSorvexResults(QObject* owner) : CSearchResults(owner) {
    SetDirectory(GetSorvexResultsDirectory());
    xpress_.autoCalculate = GetXpressAutoCalculate() != 0;
    xpress_.residue = GetXpressResidue();
    xpress_.tolerance = GetXpressTolerance();
}

int CSorvexResults::ReadOutFile(const QString& fileName, int recordIndex, int& searchTime) {
    return ReadSearchOutFile(directory_, fileName, recordIndex, searchTime, kSorvexStyle());
}

int CSorvexResults::ReadOutBytes(const QByteArray& bytes, const QString& fileName, int recordIndex,
                                 int& searchTime) {
    return ReadSearchOutBytes(bytes, directory_, fileName, recordIndex, searchTime, kSorvexStyle());
}

void CSorvexResults::ParseOutFileForDisplay(const QString& fileName) {
    ParseSearchOutFileForDisplay(QFileInfo(fileName).isAbsolute() ? fileName
                                                                  : JoinPath(directory_, fileName));
}

bool CSorvexResults::ReadResults(const QString& directory) {
    if (!directory.isEmpty()) SetDirectory(directory);
    if (directory_.isEmpty()) return false;
    if (hits_.empty() || !proteinsAllocated_) return false;

    hitCount_ = 0;
    const ReaderStyle style = kSorvexStyle();
    const FolderRead read = ReadFolder(
        directory_, 0, false,
        [this](const QString& folder, const QString& file, int index, int& searchTime) {
            return ReadSearchOutFile(folder, file, index, searchTime, kSorvexStyle());
        },
        &style);
    if (!read.listed) return false;
    hitCount_ = read.filesRead;
    return FinishResults();
}

bool CSorvexResults::FinishResults() {
    RebuildHitPositions();
    if (IsCancelled()) return false;

    if (params_.nucleotide) params_.proteinMassesWanted = 0;

    // The masses are found in any order of the hits; the hits end in the order that sorting
    // them by reference and then by the sort key leaves. Those read from the database's text
    // are found while the consensus scores are summed, on a thread of their own: the two read
    // the hits, and neither writes what the other reads (the masses go into the hits, the
    // scores into the proteins).
    const bool fromIndex = params_.revision == 12 && hitCount_ > 0 && hits_[0].proteinNumber > 0;
    const bool fromText = !fromIndex && params_.proteinMassesWanted;
    const int tieKey = fromText ? kSortReference : -1;
    std::thread masses;
    std::exception_ptr massesFailed;  // what the thread threw, thrown here as before
    if (fromText) {
        try {
            masses = std::thread([this, &massesFailed] {
                try {
                    CalculateProteinMasses(params_.databaseName, hitCount_);
                } catch (...) {
                    massesFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: they are found after the scores.
        }
    }
    SetStatus(QStringLiteral("Calculating consensus scores..."));
    try {
        FinishConsensusScores();
    } catch (...) {
        if (masses.joinable()) masses.join();
        throw;
    }
    if (masses.joinable())
        masses.join();
    else if (fromText)
        CalculateProteinMasses(params_.databaseName, hitCount_);
    if (massesFailed) std::rethrow_exception(massesFailed);
    SetStatus(QStringLiteral("Finished!"));
    if (IsCancelled()) return false;
    if (fromIndex) SetProteinMassesFromIndex(params_.databaseName, hitCount_);
    if (IsCancelled()) return false;
    SortHitRecordsThen(sortKey_, tieKey);
    if (IsCancelled()) return false;
    SortProteins(proteins_, false);

    if (xpress_.autoCalculate) CalculateXpressRatios(true);
    UnmapFastaDatabase();
    return !IsCancelled();
}

bool CSorvexResults::CalculateXpressRatios(bool showProgress) {
    if (!xpressEngine_) {
        LogLine(QStringLiteral("XPRESS ratios not calculated: no quantitation engine installed"));
        return false;
    }
    QString why;
    const XpressQuantifier quantify =
        xpressEngine_(rawFilePath_, xpress_.residue, xpress_.tolerance, &why);
    if (!quantify) {
        if (!why.isEmpty()) Tell(why);
        return false;
    }
    if (showProgress) {
        SetStatus(QStringLiteral("Calculating Xpress ratios..."));
        SetProgress(0);
    }
    // In the order of their scans: neighbours share the full-MS scans their traces are read
    // from, which the engine then reads once.
    const std::vector<int> order = OrderByFirstScan(
        hitCount_, [this](int i) { return hits_[static_cast<size_t>(i)].fileInformation; });
    for (int k = 0; k < hitCount_; ++k) {
        if (IsCancelled()) return false;
        quantify(hits_[static_cast<size_t>(order[static_cast<size_t>(k)])]);
        if (showProgress) SetProgress(static_cast<int>(100LL * k / hitCount_));
    }
    if (showProgress) {
        SetStatus(QStringLiteral("Finished!"));
        SetProgress(100);
    }
    return true;
}

}  // namespace zar
