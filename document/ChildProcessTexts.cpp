// What the runner of child processes tells: how a program is named, why it cannot start, and how
// it ended.

#include "document/ChildProcess.h"

#include "document/ReaperChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zar {

namespace {

// The number the "CreateProcess error" lead carries when the program's file exists and its folder
// is fine but it is not executable (StartFailureText).
constexpr int kAccessDenied = 5;
// How many of a child's last lines a message shows.
constexpr qsizetype kToldLines = 20;

// A system error in words, as a clause ("no such file or directory").
QString ErrorWords(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    // strerror's text begins with a capital; lowering it lets the words sit inside a sentence, so
    // "No such file or directory" becomes "no such file or directory".
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// The interpreter a script names on its first line ("#!/bin/sh -e" gives "/bin/sh"); empty for
// what is no script.
QByteArray ScriptInterpreter(const QByteArray& path) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer. Any failure
    // to open counts as "no script", and the caller goes on to the exec error.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    char head[256];
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Only the first 256 bytes are looked at. A file shorter than two bytes, or one not starting
    // with "#!", is no script.
    if (n < 2 || head[0] != '#' || head[1] != '!') return {};
    QByteArray line(head + 2, static_cast<qsizetype>(n - 2));
    // Trimming lets a blank follow "#!": "#! /bin/sh -e\n" gives the line "/bin/sh -e", and the
    // first word, "/bin/sh", is the interpreter.
    line = line.left(line.indexOf('\n')).trimmed();
    const qsizetype blank = line.indexOf(' ');
    return blank < 0 ? line : line.left(blank);
}

// What a text (a line of the program's own) shows of a path.
QString Shown(const QString& path) {
    // The path goes out to the file system's byte encoding and back, so the text shows the name as
    // the disk's bytes decode.
    return QFile::decodeName(QFile::encodeName(path));
}

// "program (path: reason)" parts of a start's failure.
QString WithReason(const QString& lead, const QString& subject, const QString& reason) {
    // WithReason("bad path", "/x/p", "") gives just "bad path"; with the reason "no such file" it
    // gives "bad path (/x/p: no such file)".
    return reason.isEmpty() ? lead : QStringLiteral("%1 (%2: %3)").arg(lead, subject, reason);
}

// What a child wrote, as text a message can show: a byte that is no text (a NUL, a control
// character, a stray escape) shows as U+FFFD, lines and tabs stay.
QString ShownText(const QByteArray& bytes) {
    QString text = QString::fromLocal8Bit(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // Controls below U+0020 other than newline and tab, and DEL, become U+FFFD. A colour
        // escape, ESC followed by "[31m", shows as U+FFFD then "[31m".
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7F)
            c = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

}  // namespace

QString CommandText(const QString& program, const QStringList& arguments) {
    QStringList parts{program};
    parts += arguments;
    // Joined with single blanks and no quoting, so an argument holding a blank reads the same as
    // two arguments.
    return parts.join(QLatin1Char(' '));
}

QStringList SplitOptionText(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Any run of white space separates, so an empty or all-blank text gives an empty list.
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString RunProcessesText(const std::vector<RunProcess>& processes) {
    QStringList parts;
    for (const RunProcess& process : processes)
        parts << (process.command.isEmpty()
                      ? QStringLiteral("process %1").arg(process.pid)
                      : QStringLiteral("process %1 (%2)").arg(process.pid).arg(process.command));
    // Each process reads as "process 12 (its command)", or "process 12" when no command was seen,
    // and they are joined by ", ".
    return parts.join(QStringLiteral(", "));
}

QString SignalText(int signal) {
    // sigabbrev_np gives the name without "SIG", or null for a number it does not know; signal 9
    // reads "killed by signal 9 (SIGKILL)".
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation
               ? QStringLiteral("killed by signal %1 (SIG%2)").arg(signal).arg(abbreviation)
               : QStringLiteral("killed by signal %1").arg(signal);
}

// The checks go from the path itself to its folder, its kind, its rights, its disk and its
// interpreter, and the first cause found wins. `error`, the exec's errno, is consulted only when
// nothing on disk explains the failure.
QString WhyNotRunnable(const QString& program, int error) {
    const QByteArray path = QFile::encodeName(program);
    struct stat link {};
    // lstat rather than stat, so a link whose target is gone is told apart from a name that is not
    // there at all.
    if (::lstat(path.constData(), &link) != 0) {
        // Saved before the folder's stat, which overwrites errno.
        const int missing = errno;
        const QString folder = QFileInfo(program).absolutePath();
        struct stat above {};
        if (::stat(QFile::encodeName(folder).constData(), &above) != 0)
            return errno == ENOENT
                       ? QStringLiteral("its folder %1 does not exist").arg(Shown(folder))
                       : QStringLiteral("its folder %1 cannot be reached: %2")
                             .arg(Shown(folder), ErrorWords(errno));
        if (!S_ISDIR(above.st_mode)) return QStringLiteral("%1 is not a folder").arg(Shown(folder));
        // The folder exists and is a folder, so the lstat's own error is the reason.
        return missing == ENOENT ? QStringLiteral("no such file") : ErrorWords(missing);
    }
    struct stat file {};
    // lstat found the name but stat cannot follow it: the path is a link to nothing.
    if (::stat(path.constData(), &file) != 0)
        return QStringLiteral("a link to %1, which does not exist")
            .arg(QFile::symLinkTarget(program));
    if (S_ISDIR(file.st_mode)) return QStringLiteral("a folder, not a program");
    if (!S_ISREG(file.st_mode)) return QStringLiteral("not a regular file");
    if (::access(path.constData(), X_OK) != 0)
        return QStringLiteral("permission denied: not executable");
    struct statvfs disk {};
    // A statvfs that fails is passed over rather than reported.
    if (::statvfs(path.constData(), &disk) == 0 && (disk.f_flag & ST_NOEXEC))
        return QStringLiteral("permission denied: its disk lets no program run (noexec)");
    const QByteArray interpreter = ScriptInterpreter(path);
    if (!interpreter.isEmpty() && ::access(interpreter.constData(), X_OK) != 0)
        return QStringLiteral("its interpreter %1 %2")
            .arg(QFile::decodeName(interpreter),
                 errno == ENOENT ? QStringLiteral("does not exist")
                                 : QStringLiteral("cannot be run: %1").arg(ErrorWords(errno)));
    switch (error) {
        case 0:
            return QString();
        // By here the file is there and executable, so ENOENT from exec points to something else
        // it needs.
        case ENOENT:
            return QStringLiteral("a loader or library it needs does not exist");
        case ENOEXEC:
            return QStringLiteral("not a program this system can run (exec format error)");
        case ETXTBSY:
            return QStringLiteral("it is open for writing (text file busy)");
        default:
            return ErrorWords(error);
    }
}

// Checks made before a start, in order: the program's folder, the file, the starting folder, then
// the execute right. The reason lambda runs only on the failures that show it. An empty text means
// none of the checks failed.
QString StartFailureText(const ProgramStart& start) {
    const QFileInfo program(start.program);
    const auto reason = [&start] { return WhyNotRunnable(start.program); };
    if (!QFileInfo(program.absolutePath()).isDir())
        return WithReason(QStringLiteral("bad path"), start.program, reason());
    if (!program.isFile())
        return WithReason(QStringLiteral("program or batch file not found: %1")
                              .arg(CommandText(start.program, start.arguments)),
                          start.program, reason());
    // A held folder descriptor wins over the name: the child starts in the folder held, even if
    // the name now leads elsewhere.
    if (start.workingFolder >= 0) {
        // The folder held is the child's, whatever its name leads to now.
        struct stat folder {};
        // The name is used only to say which folder failed; the reason stays "no folder is held".
        if (::fstat(start.workingFolder, &folder) != 0 || !S_ISDIR(folder.st_mode))
            return WithReason(QStringLiteral("bad starting directory"),
                              start.workingDirectory.isEmpty()
                                  ? QStringLiteral("the folder held for it")
                                  : start.workingDirectory,
                              QStringLiteral("no folder is held"));
    } else if (!start.workingDirectory.isEmpty() && !QFileInfo(start.workingDirectory).isDir()) {
        return WithReason(QStringLiteral("bad starting directory"), start.workingDirectory,
                          QFileInfo::exists(start.workingDirectory)
                              ? QStringLiteral("not a folder")
                              : QStringLiteral("no such folder"));
    }
    if (!program.isExecutable())
        return WithReason(QStringLiteral("CreateProcess error %1").arg(kAccessDenied),
                          start.program, reason());
    return QString();
}

QString CChildProcess::StartErrorText(const QProcess& process) {
    // The system's words after the step that failed ("execve: No such file or directory").
    const QString told = process.errorString();
    const qsizetype colon = told.indexOf(QStringLiteral(": "));
    const QString step = colon > 0 ? told.left(colon) : QString();
    const QString words = colon > 0 ? told.mid(colon + 2) : told;
    int error = 0;
    // The errno number is recovered by matching the words against the system's texts for 1 to 133,
    // and the first match wins. If none matches, error stays 0.
    for (int e = 1; e < 134 && error == 0; ++e)
        if (words == QString::fromLocal8Bit(std::strerror(e))) error = e;
    const QString lead = QStringLiteral("CreateProcess error %1")
                             .arg(error ? error : static_cast<int>(process.error()));
    // A chdir failure is about the starting folder, so the program is not examined.
    if (step == QLatin1String("chdir"))
        return WithReason(lead, QStringLiteral("its starting folder"),
                          error ? ErrorWords(error) : words);
    QString reason = WhyNotRunnable(process.program(), error);
    // WhyNotRunnable is empty when error is 0 or the switch gave nothing, so the system's words
    // are the fallback.
    if (reason.isEmpty()) reason = error ? ErrorWords(error) : words;
    return WithReason(lead, process.program(), reason);
}

QString CChildProcess::UnstartedText(int error, const QString& step) const {
    const QString lead = QStringLiteral("CreateProcess error %1").arg(error);
    // No step means the program's own exec failed; a step names what the keeper process failed at.
    if (step.isEmpty()) {
        const QString reason = WhyNotRunnable(programPath_, error);
        return WithReason(lead, programPath_, reason.isEmpty() ? ErrorWords(error) : reason);
    }
    const std::string key = step.toStdString();
    // Step names other than the three known ones read as "prepare its start".
    const QString what = key == reaper::kStepSubreaper ? QStringLiteral("keep the run's processes")
                         : key == reaper::kStepSignals ? QStringLiteral("watch for their ends")
                         : key == reaper::kStepFork    ? QStringLiteral("start it")
                                                       : QStringLiteral("prepare its start");
    return QStringLiteral("%1 (the keeper %2 could not %3: %4)")
        .arg(lead, keeperProgram_, what, ErrorWords(error));
}

QString CChildProcess::Output() const {
    return ShownText(output_);
}

QString CChildProcess::Errors() const {
    return ShownText(errors_);
}

QString CChildProcess::EndText(const QString& name) const {
    // A start error replaces the whole story: there is no output or exit code to tell.
    if (!startError_.isEmpty())
        return QStringLiteral("%1 could not be started: %2").arg(name, startError_);
    QStringList lines = Output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList more = Errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The end of each: a flood on one never hides the other's last words.
    const qsizetype each = more.isEmpty() || lines.isEmpty() ? kToldLines : kToldLines / 2;
    if (lines.size() > each) lines = lines.mid(lines.size() - each);
    if (more.size() > each) more = more.mid(more.size() - each);
    lines += more;
    QString how = crashed_ ? QStringLiteral("%1 stopped abnormally.").arg(name)
                           : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(exitCode_);
    // A signal is added only when one was recorded (greater than 0).
    if (signal_ > 0) how += QStringLiteral(" It was %1.").arg(SignalText(signal_));
    if (keeperLost_) {
        how += QStringLiteral(" The process that kept it (%1) %2: the program was ended with it")
                   .arg(QFileInfo(keeperProgram_).fileName(),
                        keeperCrashed_
                            ? QStringLiteral("was killed")
                            : QStringLiteral("ended with exit code %1").arg(keeperExitCode_));
        how +=
            leftovers_.empty()
                ? QStringLiteral(", and its keeper's last look found nothing else of it running.")
                : QStringLiteral(
                      ". Still running, and no longer followed (as its keeper last saw them): "
                      "%1.")
                      .arg(RunProcessesText(leftovers_));
    }
    // A blank line separates the story from the child's lines; with none, only the story is
    // returned.
    return lines.isEmpty() ? how : how + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace zar
