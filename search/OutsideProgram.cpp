/*
 * Finds the outside programs a search starts and words the messages about how they ended or failed
 * to start. ResolveOutsideProgram looks for a name in a folder, and falls back to the name without
 * ".exe". The folders come from the settings' program directory, or from the path GetVeltrixPath
 * gives. The keeper path comes from a process-wide override that SetSearchReaperProgram sets and
 * an empty string clears; without one it is the file beside the running program.
 */
#include "search/OutsideProgram.h"

#include "document/Settings.h"
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace zar {

QString ResolveOutsideProgram(const QString& folder, const QString& name) {
    const QString path = JoinPath(folder, name);
    if (QFileInfo(path).isFile()) return path;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        // "dravel_msn.exe" in folder f tries f joined with "dravel_msn"; left(size - 4) drops the
        // four characters of ".exe" in whatever case they were matched.
        const QString bare = JoinPath(folder, name.left(name.size() - 4));
        if (QFileInfo(bare).isFile()) return bare;
    }
    // When neither file exists, the path with the name as given is returned.
    return path;
}

QString ExtractionProgramFolder() {
    const QString veltrix = GetVeltrixPath();
    if (veltrix.isEmpty()) return QCoreApplication::applicationDirPath();
    return PortablePath(veltrix + QStringLiteral("\\system\\programs"));
}

QString SearchProgramFolder() {
    return PortablePath(GetProgramDirectory());
}

QString ProgramEndText(const CChildProcess& child, const QString& name, bool unreported) {
    QString told = child.EndText(name);
    const QString silent = QStringLiteral("%1 ended with exit code 0.").arg(name);
    // Only a text that begins with the exact exit-code-0 sentence is reworded; whatever follows it
    // stays.
    if (unreported && told.startsWith(silent))
        told.replace(0, silent.size(),
                     QStringLiteral("%1 ended with exit code 0 without reporting the end of its "
                                    "work.")
                         .arg(name));
    return told;
}

QString StartFailureNamingProgram(const QString& failure, const ProgramStart& start) {
    // First pass: when the failure already names either program's file name, it is returned
    // unchanged.
    for (const QString& path : {start.reaper, start.program}) {
        if (path.isEmpty()) continue;
        if (failure.contains(QFileInfo(path).fileName())) return failure;
    }
    for (const QString& path : {start.reaper, start.program}) {
        if (path.isEmpty()) continue;
        // The first non-empty path that access() finds not executable gets errno's text, which
        // that call just set.
        if (::access(QFile::encodeName(path).constData(), X_OK) == 0) continue;
        return failure + QStringLiteral("\n\n%1: %2")
                             .arg(QDir::toNativeSeparators(path),
                                  QString::fromLocal8Bit(std::strerror(errno)));
    }
    // When both paths are executable, only the program's own path is added.
    if (start.program.isEmpty()) return failure;
    return failure + QStringLiteral("\n\n") + QDir::toNativeSeparators(start.program);
}

namespace {

QString& ReaperOverride() {
    // Built on first use and shared by every caller for the life of the process.
    static QString path;
    return path;
}

}  // namespace

QString ChannelFailureText(const QString& program, int error) {
    QString words = QString::fromLocal8Bit(std::strerror(error));
    // Lowercased so that the system's words read mid-sentence, as in "too many open files".
    if (!words.isEmpty()) words[0] = words[0].toLower();
    return QStringLiteral("CreateProcess error %1 (%2: its message channel cannot be opened: %3)")
        .arg(error)
        .arg(QDir::toNativeSeparators(program), words);
}

QString SearchReaperProgram() {
    if (!ReaperOverride().isEmpty()) return ReaperOverride();
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("zar-searchreaper"));
}

void SetSearchReaperProgram(const QString& path) {
    ReaperOverride() = path;
}

}  // namespace zar
