/*
 * Runs one de novo load at a time on a CWindowWorker thread. Start cancels and joins any earlier
 * run, and the task fills an engine of its own inside a DenovoResult. Only a run that was not
 * cancelled, and whose receiver still exists, posts that result as kMsgDenovoSpectraLoaded.
 */
#include "interpretation/DenovoWorker.h"

#include "platform/messages/Messages.h"

#include <QPointer>

#include <atomic>

#include <utility>

namespace zar {

CDenovoWorker::~CDenovoWorker() {
    Cancel();
    Wait();
}

void CDenovoWorker::Start(QObject* receiver, std::vector<DenovoScan> scans,
                          const DenovoParams& params, std::vector<DenovoResidue> residues,
                          long long workBudget) {
    Cancel();
    Wait();
    QPointer<QObject> target(receiver);
    worker_.Start([target, scans = std::move(scans), params, residues = std::move(residues),
                   workBudget](WorkerTask& task) {
        const std::atomic<bool>& cancel = task.CancelFlag();
        DenovoResult result;
        CDenovoEngine& engine = result.engine;
        engine.InitParameters(params);
        engine.SetCancelFlag(&cancel);
        engine.SetWorkBudget(workBudget);
        engine.LoadSpectra(scans, params, residues);
        if (!cancel.load()) result.candidateCount = engine.FormatSequenceTable();
        // The engine leaves with the message, so it must not keep pointing at this task's cancel
        // flag.
        engine.SetCancelFlag(nullptr);
        if (!cancel.load() && target)
            PostMessage(target.data(), kMsgDenovoSpectraLoaded, 0, 0, std::move(result));
    });
}

void CDenovoWorker::Cancel() {
    worker_.Cancel();
}

void CDenovoWorker::Wait() {
    worker_.Wait();
}

}  // namespace zar
