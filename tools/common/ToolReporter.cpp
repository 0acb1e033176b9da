/*
 * Routes a tool's output by two facts fixed at construction: whether the notification variable is
 * set, and whether the launcher reads the message pipe. Registered messages go out only when
 * connected; file names, summaries and failures take the pipe when both facts hold, and otherwise
 * go to standard output or standard error.
 */
#include "tools/common/ToolReporter.h"

#include "platform/ipc/NotifyClient.h"
#include "search/ExtractionPipe.h"

#include <cstdio>
#include <cstdlib>

namespace zar {

CToolReporter::CToolReporter(const char* program, const char* message, bool messagePipe)
    : program_(program),
      message_(message),
      pipe_(messagePipe),
      connected_(std::getenv(kNotifyVariable) != nullptr) {}

void CToolReporter::post(std::uintptr_t wParam, std::intptr_t lParam) const {
    postNamed(message_, wParam, lParam);
}

void CToolReporter::postNamed(const char* name, std::uintptr_t wParam, std::intptr_t lParam) const {
    if (connected_) PostRegisteredMessage(name, wParam, lParam);
}

void CToolReporter::fileWritten(const QString& fileName) const {
    if (connected_ && pipe_) {
        PostPipeMessage(message_, (QChar(kDtaNameMark) + fileName).toStdString());
    } else {
        // Flushed at once so that a reader of the output sees each name as it is written, even
        // when standard output is a buffered pipe.
        std::printf("%s\n", fileName.toLocal8Bit().constData());
        std::fflush(stdout);
    }
}

void CToolReporter::note(const QString& text) const {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void CToolReporter::summary(const QString& line) const {
    if (connected_ && pipe_) PostPipeMessage(message_, (QChar(kSummaryMark) + line).toStdString());
    note(line);
}

int CToolReporter::fail(int exitCode, const QString& text) const {
    const QString line = QStringLiteral("%1: %2").arg(QString::fromLatin1(program_), text);
    if (connected_ && pipe_) {
        PostPipeMessage(message_, line.toStdString());
        // Through the pipe the failure is also printed on standard output, since standard error is
        // not read in that case.
        note(line);
    } else {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    return exitCode;
}

}  // namespace zar
