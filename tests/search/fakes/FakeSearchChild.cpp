// Plays dravel_msn / dravel_ms (extraction), sorvex27 / massmap (search) or dbtally by the name
// it is started under. ZAR_FAKE_MODE changes how it behaves:
//   hang       stops after the first file and waits to be ended
//   overlong   first sends a pipe message longer than the reader's buffer
//   flood      first writes 1 MB of text to its standard error, as a chatty library would
//   floodfail  as flood, then fails as fail does
//   zero       after its first file writes a line holding a zero byte to its standard error
//   junk       after its first file writes 2 MB of random bytes to its standard error
//   junkfail   as junk, then writes a last line there and fails as fail does
//   drain      first writes bytes it announces with a length of -1, then waits a moment
//   nul        names its files with a NUL and rubbish behind the name
//   unstartable says what a loader says of a missing library and exits with 127, unreported
//   silentfail says why it fails on its output and exits with 3 without reporting its end
//   silent     writes its files and exits with 0 without reporting its end
// Its pipe messages go to the message pipe that ZV_MESSAGE_FD names, as the real program's do.
//   fail       says why it fails on its output, reports its end and exits with 6
// ZAR_FAKE_SUMMARY holds lines, "|" between them, that the extraction sends at its end as its
// summary ("#" and the line).
// ZAR_FAKE_SEARCH_MODE changes how the search behaves:
//   hang       stops after the first file and waits to be ended
//   scratch    as hang, with a scratch folder: the one ZAR_COMET_WORK_DIR names (kept, as the
//              real search keeps it), else "sorvex27-XXXXXX" in its working folder that it
//              removes when asked to stop (SIGTERM); leaves with code 7
//   stubborn   as scratch, but SIGTERM is ignored: only SIGKILL ends it
//   family     as stubborn, and it leaves a process of its own (that takes no SIGTERM either)
//              writing on into "late.out" of its working folder and into the scratch folder;
//              "<role>.family" in the log folder gets both process ids, and that process marks
//              "scratch-gone-while-running" there if the scratch folder goes while it lives
//   leaver     as stubborn, and it leaves a process that leaves the process group (setsid),
//              takes no SIGTERM and writes on into "late.out" of its working folder;
//              "<role>.family" gets both process ids
//   hidden     as leaver, but that process also drops its environment (it runs /bin/sh with
//              none) and keeps only the descriptors it inherited that are no standard stream
//   fail       searches the first file, says why it fails, reports its end and exits with 3
//   refuse     says why it refuses to start, reports its end and exits with 3
//   crash      aborts after the first file, without reporting its end
//   unstartable, silentfail, silent  as the extraction's modes of these names
//   server     before it reports its end, leaves a server that leaves the group, closes its
//              descriptors and takes no SIGTERM; "server.pid" in the log folder gets its id. Once
//              "open-window" appears in the log folder, the server starts a process of its own
//              (the user's, in a window of the server) whose id goes to "window.pid"; the
//              search ends once that process runs
//   writer     as server, and the server writes on into "late.out" of its working folder (it
//              asks for no window)
//   matched    says "massmap: <spectra> of <spectra> spectra matched a protein" at the end;
//   unmatched  says that none of them did
// ZAR_FAKE_NOTES holds lines, "|" between them, that the search prints on its output as its
// notes for the user ("<role> note: <line>"), before it reports its end; $ZAR_COMET_WORK_DIR in
// a line is the engine folder it was given.
// ZAR_FAKE_LOG names a folder where "<role>.args" gets the working folder and the arguments,
// one a line, "<role>.env" its notification address and "<role>.params" the parameters the
// search read.

#include "platform/ipc/NotifyClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Mode() {
    return qEnvironmentVariable("ZAR_FAKE_MODE");
}

void Log(const QString& role, const QString& suffix, const QByteArray& bytes) {
    const QString folder = qEnvironmentVariable("ZAR_FAKE_LOG");
    if (folder.isEmpty()) return;
    QFile file(QDir(folder).filePath(role + suffix));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QString Option(const QStringList& args, QChar letter) {
    for (const QString& a : args)
        if (a.size() >= 2 && a[0] == QLatin1Char('-') && a[1] == letter) return a.mid(2);
    return QString();
}

void Hang() {
    for (;;) QThread::sleep(60);
}

volatile std::sig_atomic_t gStopAsked = 0;

void OnStop(int) {
    gStopAsked = 1;
}

// A process of the search's own that writes on until it is killed, noting when the scratch
// folder goes from under it.
[[noreturn]] void WriteOn(const QByteArray& written, const QByteArray& scratch,
                          const QByteArray& goneMark) {
    for (;;) {
        const int fd = ::open(written.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "x\n", 2);
            ::close(fd);
        }
        struct stat info {};
        if (::stat(scratch.constData(), &info) != 0 && !goneMark.isEmpty()) {
            const int mark = ::open(goneMark.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (mark >= 0) ::close(mark);
        }
        ::usleep(10000);
    }
}

// A process that leaves the search's process group and writes on into "late.out" of the
// working folder, taking no SIGTERM; hidden, it also runs without any environment.
pid_t LeaveTheGroup(bool hidden) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::setsid();
    std::signal(SIGTERM, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (hidden) {
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                              const_cast<char*>("trap '' TERM; while :; do echo x >> late.out; "
                                                "sleep 0.3; done"),
                              nullptr};
        char* const none[] = {nullptr};
        ::execve("/bin/sh", argv, none);
        ::_exit(127);
    }
    for (;;) {
        const int fd = ::open("late.out", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "x\n", 2);
            ::close(fd);
        }
        ::usleep(10000);
    }
}

// Waits with a scratch folder as the real search does, until asked to stop (or, when stubborn,
// until killed). The folder the launcher made and named is kept; one of its own goes.
int HangWithScratch(const QString& role, bool stubborn, bool family) {
    // The stop is taken before the folder exists: a stop between the two would leave it.
    std::signal(SIGTERM, stubborn ? SIG_IGN : OnStop);
    const QString given = qEnvironmentVariable("ZAR_COMET_WORK_DIR");
    QTemporaryDir own(QDir::current().filePath(QStringLiteral("sorvex27-XXXXXX")));
    if (!given.isEmpty()) own.remove();
    const QString scratch = given.isEmpty() ? own.path() : given;
    if (stubborn) own.setAutoRemove(false);
    QFile(QDir(scratch).filePath(QStringLiteral("spectra.mgf"))).open(QIODevice::WriteOnly);
    if (family) {
        const QString logs = qEnvironmentVariable("ZAR_FAKE_LOG");
        const QByteArray mark =
            logs.isEmpty() ? QByteArray()
                           : QFile::encodeName(QDir(logs).filePath("scratch-gone-while-running"));
        const pid_t child = ::fork();
        if (child == 0)
            WriteOn(QFile::encodeName(QDir::current().filePath(QStringLiteral("late.out"))),
                    QFile::encodeName(scratch), mark);
        Log(role, QStringLiteral(".family"),
            QByteArray::number(::getpid()) + ' ' + QByteArray::number(child));
    }
    while (!gStopAsked) QThread::msleep(10);
    return 7;
}

void WriteStderr(const QByteArray& bytes) {
    fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    fflush(stderr);
}

// Raw bytes on the message pipe, for messages of odd shapes.
void WriteChannel(const QByteArray& bytes) {
    const int fd = qEnvironmentVariableIntValue(zar::kMessageChannelVariable);
    if (fd > 2) (void)!::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// What a library may write to standard error in the middle of a run.
void WriteJunk(const QString& mode) {
    if (mode == QLatin1String("zero")) {
        WriteStderr(QByteArray("libfoo: bad \0\001 byte\n", 20));
    } else if (mode.startsWith(QLatin1String("junk"))) {
        QByteArray junk(2 * 1024 * 1024, '\0');
        quint32 state = 12345;
        for (char& c : junk) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        WriteStderr(junk);
    }
}

// The ends of a program that never reports its end; false for any other mode.
bool EndsUnreported(const QString& role, const QString& mode, int& code) {
    if (mode == QLatin1String("unstartable")) {
        std::fprintf(stderr,
                     "%s: error while loading shared libraries: libzarfake.so.1: cannot open "
                     "shared object file: No such file or directory\n",
                     qPrintable(role));
        code = 127;
        return true;
    }
    if (mode == QLatin1String("silentfail")) {
        std::printf("%s: the run file cannot be read\n", qPrintable(role));
        code = 3;
        return true;
    }
    return false;
}

// What a server does: leaves the group and everything it was given, and starts a process of the
// user's when asked; a writing one writes on into "late.out" of its working folder.
[[noreturn]] void Serve(const QByteArray& logs, bool writes) {
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    std::signal(SIGTERM, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::close_range(3, ~0U, 0);
    const QByteArray asked = logs + "/open-window";
    const QByteArray windowPid = logs + "/window.pid";
    {
        const QByteArray own = logs + "/server.pid";
        const QByteArray id = QByteArray::number(::getpid());
        const int fd = ::open((own + ".new").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        (void)!::write(fd, id.constData(), static_cast<size_t>(id.size()));
        ::close(fd);
        ::rename((own + ".new").constData(), own.constData());
    }
    bool opened = false;
    for (;;) {
        if (writes) {
            const int fd = ::open("late.out", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "x\n", 2);
                ::close(fd);
            }
        }
        struct stat info {};
        if (!opened && ::stat(asked.constData(), &info) == 0) {
            opened = true;
            if (::fork() == 0) {
                const QByteArray script = "echo $$ > '" + windowPid + ".new'; mv '" + windowPid +
                                          ".new' '" + windowPid + "'; exec sleep 600";
                ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
        }
        ::usleep(20000);
    }
}

int Extract(const QString& role, const QStringList& args) {
    const char* name =
        role == QLatin1String("dravel_ms") ? "ZV_DRAVELMS_PROGRESS" : "ZV_DRAVELMSN_PROGRESS";
    const QString folder = Option(args, QLatin1Char('D'));
    const int first =
        Option(args, QLatin1Char('F')).isEmpty() ? 1 : Option(args, QLatin1Char('F')).toInt();
    const int last =
        Option(args, QLatin1Char('L')).isEmpty() ? 3 : Option(args, QLatin1Char('L')).toInt();
    const QString base = QFileInfo(args.last()).completeBaseName();
    if (int code = 0; EndsUnreported(role, Mode(), code)) return code;
    if (Mode().startsWith(QLatin1String("flood"))) {
        QByteArray lines;
        for (int i = 0; lines.size() < 1024 * 1024; ++i)
            lines += "warning: line " + QByteArray::number(i) + '\n';
        WriteStderr(lines);
    }
    if (Mode() == QLatin1String("fail") || Mode() == QLatin1String("floodfail")) {
        std::printf("%s: Cannot open the run %s\n", qPrintable(role), qPrintable(args.last()));
        std::fflush(stdout);
        zar::PostRegisteredMessage(name, 0, 0);
        return 6;
    }
    if (Mode() == QLatin1String("overlong")) {
        QByteArray text;
        for (QChar c : QString(1500, QLatin1Char('x')))
            text.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        WriteChannel(text);
        zar::PostRegisteredMessage(name, 0, text.size());
    } else if (Mode() == QLatin1String("drain")) {
        WriteChannel(QByteArray(100, 'y'));
        zar::PostRegisteredMessage(name, 0, -1);
        // A length of -1 throws away what is in the pipe then; the names come after that.
        QThread::msleep(500);
    }
    for (int scan = first; scan <= last && scan < first + 50; ++scan) {
        const QString file =
            QStringLiteral("%1.%2.%2.2.dta").arg(base).arg(scan, 4, 10, QLatin1Char('0'));
        QFile dta(QDir(folder).filePath(file));
        if (dta.open(QIODevice::WriteOnly)) dta.write("1000.0 2\n100.0 10.0\n");
        dta.close();
        if (Mode() == QLatin1String("nul")) {
            QByteArray bytes;
            for (QChar c : QStringLiteral("$") + file)
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            bytes.append(2, '\0').append("r\0u\0b\0", 6);
            WriteChannel(bytes);
            zar::PostRegisteredMessage(name, 0, bytes.size());
        } else {
            zar::PostPipeMessage(name, ("$" + file).toStdString());
        }
        zar::PostRegisteredMessage(name, 1, scan);
        if (scan == first) WriteJunk(Mode());
        if (Mode() == QLatin1String("hang")) Hang();
    }
    if (Mode() == QLatin1String("junkfail")) {
        WriteStderr("\n" + role.toUtf8() + ": the last word\n");
        zar::PostRegisteredMessage(name, 0, 0);
        return 6;
    }
    if (Mode() == QLatin1String("silent")) return 0;
    // What became of the run's spectra, as the extraction programs tell it at their end.
    for (const QString& line :
         qEnvironmentVariable("ZAR_FAKE_SUMMARY").split(QLatin1Char('|'), Qt::SkipEmptyParts))
        zar::PostPipeMessage(name, ("#" + line).toStdString());
    zar::PostRegisteredMessage(name, 0, 0);
    return 0;
}

QStringList ReadList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int Search(const QString& role, const QStringList& args) {
    const char* name =
        role == QLatin1String("massmap") ? "ZV_MASSMAP_PROGRESS" : "ZV_SORVEX_PROGRESS";
    QString params = Option(args, QLatin1Char('P'));
    if (params.isEmpty()) params = role + QStringLiteral(".params");
    QFile paramFile(params);
    Log(role, QStringLiteral(".params"),
        paramFile.open(QIODevice::ReadOnly) ? paramFile.readAll() : QByteArray("(none)"));
    const QStringList names = ReadList(Option(args, QLatin1Char('R')));
    const QString mode = qEnvironmentVariable("ZAR_FAKE_SEARCH_MODE");
    if (int code = 0; EndsUnreported(role, mode, code)) return code;
    if (mode == QLatin1String("refuse")) {
        std::fprintf(stderr,
                     "%s: The parameter file %s: fragment_ion_tolerance = 25 is out of "
                     "range (from 0 to 10)\n",
                     qPrintable(role), qPrintable(params));
        zar::PostRegisteredMessage(name, 0, 0);
        return 3;
    }
    if (mode == QLatin1String("offhit")) {
        // Every spectrum searched and told so, and then a hit that does not fit its spectrum
        // refused: no result file is written.
        for (int i = 0; i < names.size(); ++i) {
            zar::PostRegisteredMessage(name, zar::MakeWParam(i + 1, 50), 2);
            zar::PostRegisteredMessage(name, zar::MakeWParam(0, 2), 3);
        }
        std::fprintf(stderr,
                     "%s: Comet's hit K.LVNELTEFAK.T is given for %s, whose (M+H)+ is 1813.94, "
                     "650.00 Da from the peptide's 1163.94, beyond the peptide tolerance of 3\n",
                     qPrintable(role), qPrintable(names.value(0)));
        zar::PostRegisteredMessage(name, 0, 0);
        return 1;
    }
    for (int i = 0; i < names.size(); ++i) {
        zar::PostRegisteredMessage(name, zar::MakeWParam(i + 1, 50), 2);
        QFile out(QFileInfo(names[i]).completeBaseName() + QStringLiteral(".out"));
        if (out.open(QIODevice::WriteOnly)) out.write("fake\n");
        out.close();
        if (mode == QLatin1String("hang")) Hang();
        if (mode == QLatin1String("leaver") || mode == QLatin1String("hidden")) {
            const pid_t left = LeaveTheGroup(mode == QLatin1String("hidden"));
            Log(role, QStringLiteral(".family"),
                QByteArray::number(::getpid()) + ' ' + QByteArray::number(left));
            return HangWithScratch(role, true, false);
        }
        if (mode == QLatin1String("scratch") || mode == QLatin1String("stubborn") ||
            mode == QLatin1String("family"))
            return HangWithScratch(role, mode != QLatin1String("scratch"),
                                   mode == QLatin1String("family"));
        if (mode == QLatin1String("crash")) std::abort();
        zar::PostRegisteredMessage(name, zar::MakeWParam(0, 2), 3);
        if (mode == QLatin1String("fail")) {
            std::fprintf(stderr, "%s: Cannot write %s.out: No space left on device\n",
                         qPrintable(role), qPrintable(QFileInfo(names[i]).completeBaseName()));
            zar::PostRegisteredMessage(name, 0, 0);
            return 1;
        }
    }
    for (const QString& note :
         qEnvironmentVariable("ZAR_FAKE_NOTES").split(QLatin1Char('|'), Qt::SkipEmptyParts))
        std::printf("%s note: %s\n", qPrintable(role),
                    qPrintable(QString(note).replace(QLatin1String("$ZAR_COMET_WORK_DIR"),
                                                     qEnvironmentVariable("ZAR_COMET_WORK_DIR"))));
    std::fflush(stdout);
    if (mode == QLatin1String("silent")) return 0;
    if (mode == QLatin1String("server")) {
        const QByteArray logs = QFile::encodeName(qEnvironmentVariable("ZAR_FAKE_LOG"));
        if (::fork() == 0) Serve(logs, false);
        while (!QFileInfo::exists(QFile::decodeName(logs + "/window.pid"))) QThread::msleep(20);
    }
    if (mode == QLatin1String("writer")) {
        const QByteArray logs = QFile::encodeName(qEnvironmentVariable("ZAR_FAKE_LOG"));
        if (::fork() == 0) Serve(logs, true);
        while (!QFileInfo::exists(QFile::decodeName(logs + "/server.pid"))) QThread::msleep(20);
    }
    if (mode == QLatin1String("matched") || mode == QLatin1String("unmatched")) {
        std::printf("massmap: %lld of %lld spectra matched a protein\n",
                    mode == QLatin1String("matched") ? static_cast<long long>(names.size()) : 0LL,
                    static_cast<long long>(names.size()));
        std::fflush(stdout);
    }
    zar::PostRegisteredMessage(name, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The link's name tells the part to play, not the program it points at.
    QString role = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (role.endsWith(QLatin1String(".exe"))) role.chop(4);
    const QStringList args = app.arguments().mid(1);
    Log(role, QStringLiteral(".env"), qgetenv(zar::kNotifyVariable));
    Log(role, QStringLiteral(".args"),
        (QDir::currentPath() + QLatin1Char('\n') + args.join(QLatin1Char('\n'))).toUtf8());
    if (role.startsWith(QLatin1String("dravel"))) return args.isEmpty() ? 2 : Extract(role, args);
    if (role == QLatin1String("sorvex27") || role == QLatin1String("massmap"))
        return Search(role, args);
    if (role == QLatin1String("dbtally")) {
        zar::PostRegisteredMessage("WM_DATABASE_SIZE", 0, 4242);
        return 0;
    }
    return 2;
}
