/*
 * Runs the index build or the selection as a task on its CWindowWorker. Each task gets a
 * WorkProgress whose callbacks post status text, percent and list lines to the target object. The
 * task then posts its result in a work-done message. Posting only, never calling the target
 * directly, keeps the task's thread off the target's objects.
 */
#include "databases/DatabaseToolWorker.h"

namespace zar {

CDatabaseToolWorker::CDatabaseToolWorker(QObject* statusTarget) : target_(statusTarget) {}

CDatabaseToolWorker::~CDatabaseToolWorker() {
    // Cancelling before waiting lets a running task stop at its next cancel check, so the join
    // does not sit through the whole job.
    cancel();
    wait();
}

WorkProgress CDatabaseToolWorker::progress(const std::atomic<bool>& cancel) const {
    WorkProgress p;
    // The callbacks capture the target pointer itself rather than this, and read the task's own
    // cancel flag.
    QObject* const target = target_;
    p.cancelFlag = &cancel;
    p.onStatus = [target](const QString& text) {
        PostMessage(target, dbmsg::StatusTextMessage(), 0, 0, text);
    };
    p.onPercent = [target](int percent) {
        PostMessage(target, dbmsg::ProgressMessage(), WPARAM(percent));
    };
    p.onListLine = [target](const QString& text) {
        PostMessage(target, dbmsg::ListLineMessage(), 0, 0, text);
    };
    return p;
}

bool CDatabaseToolWorker::startIndexBuild(const QString& fastaPath, bool nucleotide,
                                          bool monoisotopic) {
    return worker_.Start([this, fastaPath, nucleotide, monoisotopic](WorkerTask& task) {
        const WorkProgress p = progress(task.CancelFlag());
        const CFastaIndexBuilder builder(nucleotide, SequenceMassTable::For(monoisotopic));
        FastaIndexBuildResult result = builder.build(fastaPath, p);
        // A failure's text replaces the status line, as the build's own texts do.
        if (!result.status.ok()) p.status(result.status.text);
        PostMessage(target_, dbmsg::WorkDoneMessage(), 0, 0, std::move(result));
    });
}

bool CDatabaseToolWorker::startSelection(const SelectRequest& request) {
    return worker_.Start([this, request](WorkerTask& task) {
        const SelectResult result = SelectDatabaseEntries(request, progress(task.CancelFlag()));
        PostMessage(target_, dbmsg::WorkDoneMessage(), WPARAM(result), 0, result);
    });
}

}  // namespace zar
