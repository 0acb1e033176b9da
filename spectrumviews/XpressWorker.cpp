/*
 * Moves XPRESS results between the worker's thread and result sets, and runs the job itself.
 * MakeRatioPassJob copies a set's hits into a job. Start runs Run on the worker's thread, where
 * the engine opens its own reader and quantifies the copies, then posts the result to the job's
 * target. The user-interface thread then writes the blocks back with ApplyXpressResult, matching
 * records by record index or by hit number. Progress and the cancel flag are shared atomics, read
 * and set across the two threads.
 */
#include "spectrumviews/XpressWorker.h"

#include "document/OutFileFormat.h"
#include "platform/core/FreedMemory.h"

#include <algorithm>
#include <unordered_map>

namespace zar {

void ApplyXpressResult(const XpressJobResult& result, std::vector<SearchHitRecord>& records) {
    // If two records share a record index, emplace keeps the first, so only that record receives
    // the block. Hits whose index is not found are skipped.
    std::unordered_map<int, size_t> byIndex;
    byIndex.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) byIndex.emplace(records[i].recordIndex, i);
    // Only the first `processed` hits carry new blocks. The min also keeps the loop inside `hits`.
    const int count = std::min(result.processed, static_cast<int>(result.hits.size()));
    for (int i = 0; i < count; ++i) {
        const SearchHitRecord& hit = result.hits[static_cast<size_t>(i)];
        const auto found = byIndex.find(hit.recordIndex);
        if (found != byIndex.end()) CopyXpressBlock(hit, records[found->second]);
    }
}

int ApplyXpressResult(const XpressJobResult& result, CSearchResults& results) {
    int written = 0;
    const int count = std::min(result.processed, static_cast<int>(result.hits.size()));
    for (int i = 0; i < count; ++i) {
        const SearchHitRecord& hit = result.hits[static_cast<size_t>(i)];
        // Records that fail the check are skipped and not counted in the returned number.
        SearchHitRecord* record = results.FindHit(hit.hitNumber());
        // Results read again while the worker ran hold other hits under the same numbers.
        if (record && record->fileInformation == hit.fileInformation &&
            record->peptide == hit.peptide) {
            CopyXpressBlock(hit, *record);
            ++written;
        }
    }
    return written;
}

// The hits are taken by value so that each record is moved into place, not copied. `order` is a
// permutation of the indices, worked out from the spectrum names.
std::vector<SearchHitRecord> InScanOrder(std::vector<SearchHitRecord> hits) {
    const std::vector<int> order = OrderByFirstScan(static_cast<int>(hits.size()), [&hits](int i) {
        return hits[static_cast<size_t>(i)].fileInformation;
    });
    std::vector<SearchHitRecord> ordered;
    ordered.reserve(hits.size());
    for (int i : order) ordered.push_back(std::move(hits[static_cast<size_t>(i)]));
    return ordered;
}

XpressJob MakeRatioPassJob(const CSearchResults& results, const XpressSettings& settings,
                           QObject* target) {
    XpressJob job;
    job.kind = XpressJobKind::kRatioPass;
    job.rawFilePath = results.GetRawFilePath();
    job.settings = settings;
    job.target = target;
    // The max with 0 keeps a negative count from turning into a huge size_t. Null hits are
    // skipped, so the job may hold fewer hits than GetHitCount.
    job.hits.reserve(static_cast<size_t>(std::max(results.GetHitCount(), 0)));
    for (int i = 0; i < results.GetHitCount(); ++i) {
        if (const SearchHitRecord* hit = results.GetHit(i)) job.hits.push_back(*hit);
    }
    return job;
}

CXpressWorker::~CXpressWorker() {
    // Cancel comes before Wait, so a ratio pass stops at its next check between hits instead of
    // running every remaining hit.
    Cancel();
    Wait();
}

bool CXpressWorker::Start(XpressJob job) {
    if (IsBusy()) return false;
    // Reset here so that Progress and ReadingRun show this job, not the last one, from the moment
    // it starts.
    progress_.store(0);
    readingRun_.store(false);
    // The lambda owns the moved job; `mutable` lets it swap the job's hits away afterwards.
    return worker_.Start([this, job = std::move(job)](WorkerTask& task) mutable {
        XpressJobResult result = Run(job, task.CancelFlag(), progress_, &readingRun_);
        // The pass read the whole run with a reader of its own and copied every hit: what it
        // freed goes back to the system, not kept by the allocator for a next pass.
        std::vector<SearchHitRecord>().swap(job.hits);
        GiveFreedMemoryBack();
        // Free before the message arrives, so that its handler may start the next job.
        task.Done();
        if (job.target)
            PostMessage(job.target, job.message, job.wParam, job.lParam, std::move(result));
    });
}

XpressJobResult CXpressWorker::Run(const XpressJob& job, const std::atomic<bool>& cancel,
                                   std::atomic<int>& progress, std::atomic<bool>* readingRun) {
    XpressJobResult result;
    result.kind = job.kind;
    // The result owns its own copies, which the engine writes into; the job stays const.
    result.hits = job.hits;

    CXpressQuant engine(job.settings.massDifference, job.settings.residue, job.settings.scanWindow);
    // Only a ratio pass reads most of the run's full-MS scans; a single hit does not need them
    // kept.
    engine.SetKeepFullScans(job.kind == XpressJobKind::kRatioPass);
    // Reading a large run takes as long as quantifying its hits: it is shown, and can be
    // cancelled, as they are.
    RawOpenOptions options;
    options.cancel = &cancel;
    options.progress = [&progress](int percent) { progress.store(percent); };
    if (readingRun) readingRun->store(true);
    const bool opened = engine.OpenRawFile(job.rawFilePath, options);
    if (readingRun) readingRun->store(false);
    // The open reported percent of the reading; the hits count again from 0.
    progress.store(0);
    if (!opened) {
        // When the cancel flag stopped the open, the status is empty and `cancelled` tells the
        // window why.
        result.cancelled = cancel.load();
        result.status = engine.OpenStatus();
        return result;
    }
    engine.SetMassTolerance(job.settings.tolerance);
    result.opened = true;
    result.firstScan = engine.GetFirstScan();
    result.lastScan = engine.GetLastScan();

    const int count = static_cast<int>(result.hits.size());
    if (job.kind != XpressJobKind::kRatioPass) {
        if (count > 0 && !cancel.load()) {
            SearchHitRecord& hit = result.hits.front();
            if (job.kind == XpressJobKind::kPeptide)
                engine.QuantifyPeptide(hit);
            else
                engine.QuantifyInRanges(hit);
            result.processed = 1;
            if (engine.GetScanCount() > 0) {
                // The traces are indexed by scan number. Copying from the first scan makes entry 0
                // the first scan; for example, a run starting at scan 1 drops index 0.
                const auto from = engine.LightTrace().begin() + engine.GetFirstScan();
                result.lightTrace.assign(from, engine.LightTrace().end());
                const auto heavyFrom = engine.HeavyTrace().begin() + engine.GetFirstScan();
                result.heavyTrace.assign(heavyFrom, engine.HeavyTrace().end());
            }
        }
        // A hit already processed counts as finished even if cancel came afterwards. With no hits,
        // the job is finished, not cancelled.
        result.cancelled = cancel.load() && result.processed == 0 && count > 0;
        result.finished = !result.cancelled;
        progress.store(100);
        return result;
    }

    // In the order of their scans: neighbours share the full-MS scans that their traces are
    // read from, which the engine then reads once.
    result.hits = InScanOrder(std::move(result.hits));
    for (int i = 0; i < count; ++i) {
        // Returns with `processed` hits done and `finished` false. Because the order changed
        // above, the result is applied by index or number, never by position.
        if (cancel.load()) {
            result.cancelled = true;
            return result;
        }
        engine.QuantifyHit(result.hits[static_cast<size_t>(i)]);
        result.processed = i + 1;
        // Uses i, not i+1, so with 200 hits the first report is 0 and the last is 99; 100 is
        // stored only after the loop. 100LL keeps the product from overflowing int.
        progress.store(static_cast<int>(100LL * i / count));
        if (job.onHit) job.onHit(i + 1, count);
    }
    result.finished = true;
    progress.store(100);
    return result;
}

}  // namespace zar
