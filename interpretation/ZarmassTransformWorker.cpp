/*
 * Runs a parent-ion transform on a CWindowWorker thread and turns its progress into messages
 * posted to owner_. The destructor cancels and then waits, so the thread has ended before owner_
 * and worker_ go away.
 */
#include "interpretation/ZarmassTransformWorker.h"

#include "platform/messages/Messages.h"

#include <utility>

namespace zar {

CZarmassTransformWorker::CZarmassTransformWorker(QObject* owner) : owner_(owner) {}

CZarmassTransformWorker::~CZarmassTransformWorker() {
    Cancel();
    Wait();
}

bool CZarmassTransformWorker::Start(ZarmassTransformJob job) {
    // The job is moved into the lambda and lives as long as the task. The lambda also captures
    // this, which is why the destructor waits.
    return worker_.Start([this, job = std::move(job)](WorkerTask& task) { Run(job, task); });
}

void CZarmassTransformWorker::Cancel() {
    worker_.Cancel();
}

void CZarmassTransformWorker::Wait() {
    worker_.Wait();
}

void CZarmassTransformWorker::Run(const ZarmassTransformJob& job, WorkerTask& task) {
    ZarmassTransformResult result = RunZarmassTransform(
        job, &task.CancelFlag(),
        [this](int percent) { PostMessage(owner_, kMsgZarmassProgress, 1, percent); });
    // (1, 100) is posted only after a run that was not cancelled. (0, 0) follows either way and
    // ends the progress display.
    if (!result.cancelled) PostMessage(owner_, kMsgZarmassProgress, 1, 100);
    PostMessage(owner_, kMsgZarmassProgress, 0, 0);
    const unsigned done = job.kind == ZarmassTransformKind::Selected ? kMsgZarmassSelectedDone
                                                                     : kMsgZarmassTransformDone;
    // Not running any more by the time the owner reads the result, so it may start the next.
    task.Done();
    PostMessage(owner_, done, 0, 0, std::move(result));
}

}  // namespace zar
