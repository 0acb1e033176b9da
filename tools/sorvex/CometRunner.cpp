#include "tools/sorvex/CometRunner.h"

#include "tools/common/StopSignal.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

namespace zar {

namespace {

// Lines of Comet's output kept for a failure message.
constexpr int kFailureLines = 6;
// How often a running search looks for output and for a stop request.
constexpr int kPollMilliseconds = 100;
constexpr int kStopGraceMilliseconds = 3000;
// The exit status of a Comet that could not enter its folder, as a shell's for a command it
// cannot run.
constexpr int kCannotEnterFolder = 126;

void DieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Comet works in the open folder: it is entered through its descriptor, so that Comet's files
// go where sorvex27 made the folder, whatever took its name meanwhile, and the names it is
// given are relative to it.
void WorkIn(QProcess& process, int folder) {
    process.setChildProcessModifier([folder] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::fchdir(folder) != 0) ::_exit(kCannotEnterFolder);
    });
}

QString LastLines(const QByteArray& output) {
    QStringList lines;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty()) lines << text;
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - kFailureLines)).join(QLatin1Char(' '));
}

}  // namespace

bool CCometRunner::locate(QString& error) {
    program_ = QStandardPaths::findExecutable(QString::fromLatin1(kCometProgram));
    version_.clear();
    if (program_.isEmpty()) {
        error = QStringLiteral(
                    "The search engine %1 was not found on the PATH (Debian package comet-ms)")
                    .arg(QString::fromLatin1(kCometProgram));
        return false;
    }
    return true;
}

bool CCometRunner::readVersionFromUsage(QString& error) {
    // Without arguments Comet prints its usage, which names its version.
    QProcess process;
    DieWithParent(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("The search engine %1 does not answer").arg(program_);
        return false;
    }
    const QRegularExpression pattern(QStringLiteral("Comet version \"?([^\"\\n]+)\"?"));
    const QRegularExpressionMatch match =
        pattern.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
    if (!match.hasMatch()) {
        error = QStringLiteral("%1 does not tell its version; is it Comet?").arg(program_);
        return false;
    }
    version_ = match.captured(1).trimmed();
    return true;
}

bool CCometRunner::templateText(int folder, const QString& reach, QString& text, QString& error) {
    QProcess process;
    WorkIn(process, folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, {QStringLiteral("-p")});
    const bool finished = process.waitForFinished(30000);
    if (!finished) process.kill();
    QFile file(reach + QStringLiteral("/comet.params.new"));
    if (!finished || !file.open(QIODevice::ReadOnly)) {
        process.waitForFinished();
        // A program that is no Comet is named as such first.
        if (!readVersionFromUsage(error)) return false;
        error = QStringLiteral("%1 -p wrote no parameter template: %2")
                    .arg(program_, LastLines(process.readAll()));
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    // The template's first line names the version ("# comet_version 2019.01 rev. 5"), which
    // saves starting Comet once more for its usage.
    static const QLatin1String kVersionLine("# comet_version ");
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.startsWith(kVersionLine)) version_ = first.mid(kVersionLine.size()).trimmed();
    return !version_.isEmpty() || readVersionFromUsage(error);
}

bool CCometRunner::search(int folder, const QString& paramsPath, const QString& database,
                          const QString& spectraPath, const QString& outputBase,
                          const std::function<void(const QByteArray&)>& output,
                          QString& error) const {
    QProcess process;
    WorkIn(process, folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments{QStringLiteral("-P") + paramsPath, QStringLiteral("-D") + database,
                                QStringLiteral("-N") + outputBase, spectraPath};
    // Into a pipe Comet's output is buffered until it ends, progress and all; unbuffered it
    // tells how far it has gone while it searches.
    const QString unbuffered = QStandardPaths::findExecutable(QStringLiteral("stdbuf"));
    if (unbuffered.isEmpty())
        process.start(program_, arguments);
    else
        process.start(unbuffered, QStringList{QStringLiteral("-o0"), program_} + arguments);
    if (!process.waitForStarted()) {
        error = QStringLiteral("Cannot start %1: %2").arg(program_, process.errorString());
        return false;
    }
    QByteArray all;
    const auto take = [&](const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        all += bytes;
        if (output) output(bytes);
    };
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(kPollMilliseconds);
        take(process.readAll());
        if (StopRequested()) {
            // Comet is asked first, as we were; it has nothing of ours to clean up.
            process.terminate();
            if (!process.waitForFinished(kStopGraceMilliseconds)) {
                process.kill();
                process.waitForFinished();
            }
            error = QStringLiteral("stopped");
            return false;
        }
    }
    process.waitForFinished();
    take(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("Comet failed (exit code %1): %2")
                    .arg(process.exitCode())
                    .arg(LastLines(all));
        return false;
    }
    return true;
}

}  // namespace zar
