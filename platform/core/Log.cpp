#include "platform/core/Log.h"

#include "platform/core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace zar {

QString LogDirectory() {
    const QByteArray env = qgetenv("ZAR_LOG_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QByteArray state = qgetenv("XDG_STATE_HOME");
    QString base = state.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state")
                                   : QString::fromLocal8Bit(state);
    return base + QStringLiteral("/Korvath");
}

QString LogFilePath() {
    return LogDirectory() + QStringLiteral("/ZarvikBrowser.log");
}

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

// The program named before echoed lines; empty while there is no echo. Guarded by logMutex.
QString& echoProgram() {
    static QString program;
    return program;
}

}  // namespace

void EchoLogToStandardError(const QString& program) {
    std::lock_guard lock(logMutex());
    echoProgram() = program;
}

void LogLine(const QString& line) {
    std::lock_guard lock(logMutex());
    // The terminal hears the line even when the log cannot be written.
    if (const QString& program = echoProgram(); !program.isEmpty()) {
        const QByteArray text =
            (program + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        std::fflush(stderr);
    }
    const QString dir = LogDirectory();
    if (!QDir().mkpath(dir)) return;
    QFile file(LogFilePath());
    // A FIFO in the log's place would hold every message until something reads it.
    if (!NotRegularFileReason(file.fileName()).isEmpty()) return;
    // Keep the log from growing without bound: start again past 4 MiB.
    const bool tooLarge = file.exists() && file.size() > 4 * 1024 * 1024;
    if (!file.open(QIODevice::WriteOnly | (tooLarge ? QIODevice::Truncate : QIODevice::Append)))
        return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    file.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

}  // namespace zar
