/*
 * Builds a queue job from the daemon's texts and hands it to the queue process. MakeSorvexQueueJob
 * parses the two command texts and copies the list file and the parameter file into the job, so
 * later changes to those files do not reach it. SendToSorvexQueue connects to the queue's local
 * socket, writes one request line carrying the token and the job, and reads one reply line.
 * StartSorvexQueueProgram starts the queue program detached.
 */
#include "search/SorvexQueueClient.h"

#include "search/OutsideProgram.h"

#include "document/Settings.h"
#include "platform/core/Paths.h"
#include "platform/core/RegularFile.h"
#include "platform/ipc/TokenFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace zar {

namespace {

constexpr const char* kParamFileName = "sorvex.params";
constexpr int kReplyMilliseconds = 10000;

// The list and the parameters are the program's own files, read back: another user's link at
// their names is not followed (why says so).
bool ReadWhole(const QString& path, QByteArray& bytes, QString* why) {
    // When QFile cannot take the descriptor it is closed here; once taken, QFile closes it along
    // with the file (AutoCloseHandle).
    const int fd = OpenOwnRegularDescriptor(path, why);
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A read error, even after part of the bytes came in, fails the read, so a job never carries a
    // partial copy.
    bytes = file.readAll();
    return file.error() == QFile::NoError;
}

}  // namespace

std::optional<SorvexQueueJob> MakeSorvexQueueJob(
    const QString& rawFile, const QString& databasePath, const QString& resultsDirectory,
    const QString& callerDirectory, const QString& command, const QString& commandNoList,
    const QString& priority, QString* error) {
    SorvexQueueJob job;
    job.rawFile = rawFile;
    job.databasePath = databasePath;
    job.resultsDirectory = resultsDirectory;
    job.callerDirectory = callerDirectory;
    job.command = CommandListFromText(command);
    job.commandNoList = CommandListFromText(commandNoList);
    job.priority = priority;
    job.submitted = QDateTime::currentDateTime();
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    // Checked before any file is read: with no program the job is refused whatever the files hold.
    if (job.commandNoList.isEmpty()) return fail(QStringLiteral("no program to run"));
    QString listPath;
    // The last "-R" argument wins, e.g. "-R/tmp/a.lst" gives "/tmp/a.lst". A bare "-R" leaves an
    // empty path, which is refused below.
    for (const QString& argument : job.command)
        if (argument.startsWith(QLatin1String("-R"))) listPath = argument.mid(2);
    // Why a file could not be read, after what it is.
    const auto unread = [](const QString& what, const QString& why) {
        // With no reason from the reader, the message is just the description; otherwise it
        // becomes e.g. "cannot read the parameter file P: reason".
        return why.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, why);
    };
    QString why;
    if (listPath.isEmpty() || !ReadWhole(listPath, job.list, &why))
        return fail(
            unread(QStringLiteral("cannot read the list of .dta files %1").arg(listPath), why));
    const QString params = JoinPath(resultsDirectory, QString::fromLatin1(kParamFileName));
    if (!ReadWhole(params, job.params, &why))
        return fail(unread(QStringLiteral("cannot read the parameter file %1").arg(params), why));
    return job;
}

bool SendToSorvexQueue(const SorvexQueueJob& job, int waitMilliseconds, QString* idOrError) {
    QLocalSocket socket;
    // One deadline covers every connection attempt: each try waits up to a second, then pauses 100
    // ms before the next.
    const QDeadlineTimer deadline(waitMilliseconds);
    // The sheet starts the queue just before a job is handed over: it may not listen yet.
    for (;;) {
        socket.connectToServer(SorvexQueueSocketPath());
        if (socket.waitForConnected(1000)) break;
        if (deadline.hasExpired()) {
            if (idOrError) *idOrError = QStringLiteral("the SORVEX Queue does not answer");
            return false;
        }
        QThread::msleep(100);
    }
    // The request is queued before the reply loop; the loop below flushes it.
    socket.write(TokenRequestLine(ReadTokenFile(SorvexQueueTokenPath()), job.ToJson()));
    QByteArray reply;
    const QDeadlineTimer replyDeadline(kReplyMilliseconds);
    // Reads until the first newline or until the 10-second reply deadline. While request bytes are
    // still unsent they are flushed first instead of waiting for reply data.
    while (!reply.contains('\n') && !replyDeadline.hasExpired()) {
        if (!socket.bytesToWrite() &&
            !socket.waitForReadyRead(static_cast<int>(replyDeadline.remainingTime())))
            break;
        if (socket.bytesToWrite()) socket.waitForBytesWritten(1000);
        reply += socket.readAll();
    }
    socket.disconnectFromServer();
    // indexOf gives -1 when no newline came, and left(-1) returns the whole reply, so a partial
    // line is still examined.
    const QString text = QString::fromUtf8(reply.left(reply.indexOf('\n')));
    // "OK <id>" yields the id and "ERR <text>" the queue's reason, the two forms QueueReply
    // writes; anything else, silence included, is reported as no answer.
    if (text.startsWith(QLatin1String("OK "))) {
        if (idOrError) *idOrError = text.mid(3);
        return true;
    }
    if (idOrError)
        *idOrError = text.startsWith(QLatin1String("ERR "))
                         ? text.mid(4)
                         : QStringLiteral("the SORVEX Queue gave no answer");
    return false;
}

bool StartSorvexQueueProgram(QString* failure) {
    ProgramStart start;
    // The program named in the settings is resolved against the search programs' folder.
    start.program = ResolveOutsideProgram(SearchProgramFolder(), GetSorvexQueueProgram());
    return CChildProcess::StartDetached(start, failure);
}

}  // namespace zar
