/*
 * Runs a database look-up on a background worker and reports it to user-interface objects by
 * posted messages, alongside helpers that turn a hit or a protein into a request and a setup.
 * `start` fills in the database folder and hands copies of the setup and request to the worker
 * task. `run` drives a `CDatabaseSearch` whose progress callbacks post status and percent to the
 * status dialog. It then posts the outcome to the results window, ending with
 * `kMsgDatabaseSearchEnded`. `LookupSetupFor`, the request builders and `FindLookupDatabase`
 * prepare the arguments that `start` takes.
 */
#include "databases/DatabaseLookupWorker.h"

#include "databases/SearchInfoReader.h"

#include "document/ProteinRecord.h"
#include "document/SearchHitRecord.h"
#include "document/SearchResults.h"
#include "document/Settings.h"

#include "platform/core/Paths.h"

#include <QFileInfo>

namespace zar {

CDatabaseLookupWorker::CDatabaseLookupWorker(Targets targets) : targets_(targets) {}

// Cancels and joins any running look-up, so the task does not outlive the object whose `targets_`
// it reads.
CDatabaseLookupWorker::~CDatabaseLookupWorker() {
    cancel();
    wait();
}

// Returns false while a look-up is running. The lambda owns moved copies of `setup` and `request`,
// so the caller's values may go away once this returns.
bool CDatabaseLookupWorker::start(Kind kind, Setup setup, DatabaseLookupRequest request) {
    if (isBusy()) return false;
    // Settings are read here, on the caller's thread.
    if (setup.databaseDirectory.isNull()) setup.databaseDirectory = GetDatabaseDirectory();
    return worker_.Start([this, kind, setup = std::move(setup), request = std::move(request)](
                             WorkerTask& task) { run(kind, setup, request, task.CancelFlag()); });
}

void CDatabaseLookupWorker::run(Kind kind, const Setup& setup, const DatabaseLookupRequest& request,
                                const std::atomic<bool>& cancel) {
    // The targets live on the user-interface thread; the worker only posts to them, and their
    // owner joins the worker before they go away.
    QObject* const results = targets_.resultsWindow;
    QObject* const status = targets_.statusDialog;
    const WPARAM owner = targets_.owner;

    // `progress` is declared before `search`, which keeps a pointer to it from `SetProgress`, so
    // it outlives the search.
    WorkProgress progress;
    progress.cancelFlag = &cancel;
    progress.onStatus = [status](const QString& text) {
        PostMessage(status, dbmsg::StatusTextMessage(), 0, 0, text);
    };
    progress.onPercent = [status](int percent) {
        PostMessage(status, dbmsg::ProgressMessage(), WPARAM(percent));
    };

    CDatabaseSearch search(setup.databaseDirectory, setup.resultsDirectory);
    search.SetDatabaseKind(setup.databaseKind);
    search.SetReadingFrame(setup.readingFrame);
    search.SetProgress(&progress);
    const WPARAM databaseKind = WPARAM(setup.databaseKind);
    // What the user is to be told goes to the status dialog, ahead of the end of the look-up.
    const auto tell = [status](const std::vector<Status>& messages) {
        for (const Status& message : messages)
            PostMessage(status, dbmsg::TellUserMessage(), 0, 0, message);
    };

    switch (kind) {
        case Kind::BySequence: {
            SequenceLookupResult result = search.FindSequence(request);
            tell(result.messages);
            // The reading frame is enabled on `Found` or `NotFound`, not on any other status.
            if (result.status == LookupStatus::Found || result.status == LookupStatus::NotFound)
                PostMessage(results, kMsgReadingFrameEnable, databaseKind);
            // The end message is posted last, after the other posts, with the result moved into
            // it.
            PostMessage(results, kMsgDatabaseSearchEnded, owner, 0, std::move(result));
            break;
        }
        case Kind::BySequencePosition: {
            ProteinLookupResult result = search.FindSequencePosition(request);
            tell(result.messages);
            // Only a found protein sends its row count, record and peptide, in that order.
            if (result.status == LookupStatus::Found) {
                PostMessage(results, kMsgReadingFrameEnable, databaseKind);
                PostMessage(results, kMsgRowCount, WPARAM(result.record.rows));
                PostMessage(results, kMsgSequenceRecord, 0, 0, result.record);
                PostMessage(results, kMsgSequencePeptide, 0, 0, result.record);
            }
            PostMessage(results, kMsgDatabaseSearchEnded, owner, 0, std::move(result));
            break;
        }
        case Kind::ByReference: {
            ProteinLookupResult result = search.FindReference(request);
            tell(result.messages);
            if (result.status == LookupStatus::Found) {
                PostMessage(results, kMsgReadingFrameEnable, databaseKind);
                PostMessage(results, kMsgRowCount, WPARAM(result.record.rows));
                PostMessage(results, kMsgSequenceRecord, 0, 0, result.record);
                PostMessage(results, kMsgSequenceCoverage, 0, 0, result);
            }
            // The coverage update goes out on `Found` or `NotFound`, independently of the record
            // messages above.
            if (result.status == LookupStatus::Found || result.status == LookupStatus::NotFound)
                PostMessage(results, kMsgCoverageUpdate, owner);
            PostMessage(results, kMsgDatabaseSearchEnded, owner, 0, std::move(result));
            break;
        }
    }
}

DatabaseLookupRequest LookupRequestForHit(const SearchHitRecord& hit) {
    DatabaseLookupRequest request;
    request.peptide = hit.peptide;
    request.reference = hit.reference;
    // Any nonzero `monoisotopicPrecursor` counts as monoisotopic.
    request.monoisotopic = hit.monoisotopicPrecursor != 0;
    request.databaseFile = hit.databaseFile;
    request.indexedDatabase = hit.secondDatabase;
    request.entryNumber = hit.proteinNumber;
    return request;
}

// Returns null for an index outside the protein array or an empty slot there.
const SearchHitRecord* ProteinLookupHit(const CSearchResults& results, int proteinIndex) {
    const ProteinArray& proteins = results.GetProteins();
    if (proteinIndex < 0 || proteinIndex >= static_cast<int>(proteins.size()) ||
        !proteins[std::size_t(proteinIndex)])
        return nullptr;
    const CProteinRecord& protein = *proteins[std::size_t(proteinIndex)];
    std::array<std::vector<HitNumber>, kProteinHitLists> lists;
    // Copies at most `kProteinHitLists` rank lists. Ranks the protein lacks stay empty.
    for (std::size_t r = 0; r < lists.size() && r < protein.hitNumbersByRank.size(); ++r)
        lists[r] = protein.hitNumbersByRank[r];
    // The choice only accepts hits that exist in `results` and have `shown` equal to 1.
    const HitNumber chosen = ChooseProteinHit(lists, [&results](HitNumber number) {
        const SearchHitRecord* hit = results.FindHit(number);
        return hit && hit->shown == 1;
    });
    return results.FindHit(chosen);
}

std::optional<DatabaseLookupRequest> LookupRequestForProtein(const CSearchResults& results,
                                                             int proteinIndex) {
    const SearchHitRecord* hit = ProteinLookupHit(results, proteinIndex);
    if (!hit) return std::nullopt;
    const CProteinRecord& protein = *results.GetProteins()[std::size_t(proteinIndex)];
    DatabaseLookupRequest request = LookupRequestForHit(*hit);
    // The protein's reference, peptides and first protein number replace the hit's.
    request.reference = protein.reference;
    request.peptides.assign(protein.peptides.begin(), protein.peptides.end());
    // A protein with no numbers gives entry 0.
    request.entryNumber = protein.proteinNumbers.empty() ? 0 : protein.proteinNumbers.front();
    return request;
}

CDatabaseLookupWorker::Setup LookupSetupFor(const CSearchResults& results,
                                            const SearchHitRecord& hit, int readingFrame) {
    CDatabaseLookupWorker::Setup setup;
    // The hit's own folder, with a trailing slash, is preferred; an empty folder falls back to the
    // results' directory.
    const QString own = FolderOf(hit.path);
    setup.resultsDirectory = own.isEmpty() ? results.GetDirectory() : own + QLatin1Char('/');
    setup.databaseKind = results.Parameters().nucleotide;
    setup.readingFrame = readingFrame;
    return setup;
}

void FindLookupDatabase(CDatabaseLookupWorker::Setup& setup, const DatabaseLookupRequest& request,
                        const CSearchResults& results, const SearchHitRecord& hit) {
    if (setup.databaseDirectory.isNull()) setup.databaseDirectory = GetDatabaseDirectory();
    const CDatabaseSearch probe(setup.databaseDirectory, setup.resultsDirectory);
    // Nothing changes when the request names no database file or its FASTA already exists in the
    // directory.
    if (request.databaseFile.isEmpty() ||
        QFileInfo(probe.FastaPathFor(request.databaseFile)).isFile())
        return;
    // The names are taken where the hit's search wrote them: its own results folder.
    QStringList names;
    // Names from the hit's `.out` file come first. The parameters' database name is appended, so
    // it is tried last.
    if (!hit.path.isEmpty()) names = ReadOutDatabaseNames(hit.path + QStringLiteral(".out"));
    names << results.Parameters().databaseName;
    for (const QString& name : names) {
        // Only names with the same file name as the request's database are tried; folders may
        // differ.
        if (name.isEmpty() || FileNameOf(name) != FileNameOf(request.databaseFile)) continue;
        const QString found =
            CSearchResults::ResolveDatabasePathIn(PortablePath(setup.resultsDirectory), name);
        // The first candidate that exists as a file sets the folder. If none does, `setup` is left
        // as it was.
        if (QFileInfo(found).isFile()) {
            setup.databaseDirectory = FolderOf(found);
            return;
        }
    }
}

}  // namespace zar
