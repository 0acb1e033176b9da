/*
 * Implements the shared test helpers. The waits run the Qt event loop until a condition holds,
 * with their time first cut by BeginWait to end before the program's limit and a cut failure
 * reported by EndWait. The capture and scoped classes swap a global (message-box handler, shell
 * opener, environment variables, folder rights) in their constructor and put back what they saved
 * in their destructor, so nested ones must end in the reverse order of their making. The remaining
 * functions are event filters, timers that answer dialogs, and process, path and file helpers.
 */
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMetaObject>
#include <QTimer>

#include "platform/messages/Messages.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zartest {

int BeginWait(int milliseconds) {
    return WaitWithinTheTimeLimit(milliseconds);
}

// Speaks only for a wait that failed after being shortened: asked 300000 and given 120000 prints
// "a wait of 300 s was cut to 120 s".
bool EndWait(bool held, int asked, int given) {
    if (!held && given < asked)
        std::fprintf(stderr,
                     "A wait of %d s was cut to %d s by the program's time limit, and ended "
                     "without what it waited for.\n",
                     asked / 1000, given / 1000);
    return held;
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    const int given = BeginWait(milliseconds);
    // The deadline comes from the shortened time, not from the one asked.
    const QDeadlineTimer deadline(given);
    while (!condition()) {
        if (deadline.hasExpired()) return EndWait(false, milliseconds, given);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not run deferred deletes, so objects freed with deleteLater are
        // deleted here before the condition is checked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Once the condition holds, what was posted before it is handled too, so the test sees its
    // effects.
    FlushPostedEvents();
    return true;
}

namespace {

// The marker that FlushPostedEvents posts after everything else.
class FlushMarker : public QObject {
  public:
    // The type is registered once, on first use, and every marker shares it.
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    bool reached() const { return reached_; }

  protected:
    bool event(QEvent* e) override {
        // Other events go on to QObject so the marker still behaves as an object.
        if (e->type() != Type()) return QObject::event(e);
        reached_ = true;
        return true;
    }

  private:
    bool reached_ = false;
};

}  // namespace

void FlushPostedEvents() {
    // A marker posted now runs after everything posted before it: the queue keeps the order of
    // events of one priority and runs those of a higher one first, and the marker has the lowest
    // Qt posts with (that of a widget's repaint). One event loop round may leave what was posted
    // during it for the next round.
    FlushMarker marker;
    QCoreApplication::postEvent(&marker, new QEvent(FlushMarker::Type()), Qt::LowEventPriority);
    // The marker lives on this stack and the loop does not leave until its event has arrived, so
    // the event never reaches a destroyed object.
    while (!marker.reached()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

MessageBoxCapture::MessageBoxCapture()
    : shown_(std::make_shared<std::vector<zar::MessageBoxRequest>>()),
      answers_(std::make_shared<std::deque<int>>()) {
    auto shown = shown_;
    auto answers = answers_;
    // The handler holds its own copies of the shared pointers, so the records it writes live as
    // long as the handler does. Answers are taken in queue order: after answerNext(5) and
    // answerNext(7), the first box gets 5, the second 7, and a third gets its style's default.
    previous_ = zar::SetMessageBoxHandler([shown, answers](const zar::MessageBoxRequest& r) {
        shown->push_back(r);
        if (answers->empty()) return zar::DefaultAnswer(r.style);
        const int a = answers->front();
        answers->pop_front();
        return a;
    });
}

MessageBoxCapture::~MessageBoxCapture() {
    // Puts back the handler that was in place at construction, not a default one.
    zar::SetMessageBoxHandler(previous_);
}

QStringList MessageBoxCapture::texts() const {
    QStringList t;
    for (const auto& r : *shown_) t.append(r.text);
    return t;
}

ShellOpenCapture::ShellOpenCapture()
    : urls_(std::make_shared<std::vector<QUrl>>()),
      failures_(std::make_shared<QStringList>()),
      accept_(std::make_shared<bool>(true)) {
    auto urls = urls_;
    auto failures = failures_;
    auto accept = accept_;
    previous_ =
        zar::SetShellOpener([urls, failures, accept](const QUrl& url, const QString& failure) {
            // One URL and one failure text are appended per call, so entry i of failureTexts
            // belongs to entry i of urls.
            urls->push_back(url);
            failures->append(failure);
            return *accept;
        });
}

ShellOpenCapture::~ShellOpenCapture() {
    zar::SetShellOpener(previous_);
}

ScopedConfigDir::ScopedConfigDir() : previous_(qgetenv("ZAR_CONFIG_DIR")) {
    qputenv("ZAR_CONFIG_DIR", dir_.path().toLocal8Bit());
    // The registry cache is reset after every change of the variable, here and in the destructor,
    // so it is not kept across folders.
    zar::ResetRegistryCache();
}

ScopedConfigDir::~ScopedConfigDir() {
    qputenv("ZAR_CONFIG_DIR", previous_);
    zar::ResetRegistryCache();
}

ScopedTempFolder::ScopedTempFolder()
    : previous_(qgetenv("TMPDIR")),
      previousRuntime_(qgetenv("XDG_RUNTIME_DIR")),
      previousState_(qgetenv("XDG_STATE_HOME")) {
    qputenv("TMPDIR", dir_.path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_STATE_HOME", (dir_.path() + QStringLiteral("/state")).toLocal8Bit());
}

ScopedTempFolder::~ScopedTempFolder() {
    for (const auto& [name, value] :
         {std::pair{"TMPDIR", previous_}, std::pair{"XDG_RUNTIME_DIR", previousRuntime_},
          std::pair{"XDG_STATE_HOME", previousState_}}) {
        // A variable that was empty before comes back unset, not set to an empty value.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

namespace {

// Sets or clears the immutable attribute of a folder; false when the file system or the
// process's rights do not allow it.
bool SetImmutable(const QString& path, bool on) {
    // O_DIRECTORY makes the call fail for anything that is not a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; the folder's other attribute flags are written back as
        // read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

bool CanCreateFileIn(const QString& folder) {
    // Probes by really creating a file; an existing file of that name would be emptied and then
    // removed.
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-probe")));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.close();
    probe.remove();
    return true;
}

}  // namespace

ScopedUnwritableFolder::ScopedUnwritableFolder(const QString& path) : path_(path) {
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // When taking the write bit is enough, the immutable attribute is never touched.
    if (!CanCreateFileIn(path_)) {
        ok_ = true;
        return;
    }
    immutable_ = SetImmutable(path_, true);
    // Fails when the attribute could not be set, or when files can still be created despite it.
    ok_ = immutable_ && !CanCreateFileIn(path_);
}

ScopedUnwritableFolder::~ScopedUnwritableFolder() {
    if (immutable_) SetImmutable(path_, false);
    // The folder ends with owner read, write and execute, whatever bits it had before.
    QFile::setPermissions(path_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

MessageTrap::MessageTrap(QObject* target, std::initializer_list<unsigned> messages)
    : messages_(messages) {
    // The trap filters the target's events; it must outlive the target or be removed before it.
    target->installEventFilter(this);
}

bool MessageTrap::eventFilter(QObject*, QEvent* event) {
    if (event->type() != zar::MessageEvent::eventType()) return false;
    auto* m = static_cast<zar::MessageEvent*>(event);
    if (std::find(messages_.begin(), messages_.end(), m->message()) == messages_.end())
        return false;
    // A matching message is recorded and swallowed, so the target never handles it; any other
    // event passes on.
    caught_.push_back({m->message(), m->wParam(), m->lParam()});
    return true;
}

namespace {

void AnswerWhenShown(const QByteArray& className, bool accept, std::function<void(QWidget*)> fill,
                     std::shared_ptr<bool> seen, int triesLeft) {
    // Checks every 20 ms from inside whatever loop runs, the dialog's own exec included; each miss
    // schedules one more check. 250 tries give about 251 × 20 ms, roughly 5 s.
    QTimer::singleShot(20, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        // inherits matches by meta-object class name, so dialogs derived from the class are
        // answered too.
        if (dialog && dialog->inherits(className.constData())) {
            *seen = true;
            if (fill) fill(dialog);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        } else if (triesLeft > 0) {
            AnswerWhenShown(className, accept, fill, seen, triesLeft - 1);
        }
    });
}

}  // namespace

ModalDialogAnswer::ModalDialogAnswer(const char* className, bool accept,
                                     std::function<void(QWidget*)> fill)
    : seen_(std::make_shared<bool>(false)) {
    // Gives up after some seconds, so a dialog that never comes cannot leave timers behind.
    AnswerWhenShown(QByteArray(className), accept, std::move(fill), seen_, 250);
}

void ChooseFileInDialog(QWidget* fileDialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(fileDialog);
    // Any widget that is not a QFileDialog is left alone.
    if (!files) return;
    if (QWidget* focused = files->focusWidget()) focused->clearFocus();
    files->selectFile(path);
}

QString DataPath(const QString& name) {
    // The folder is a compile-time macro, not read from the environment.
    return QStringLiteral(ZAR_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

namespace {

QString PicturePath(const QString& name) {
    const QString folder = qEnvironmentVariable("ZAR_TEST_PICTURES");
    // An empty path tells the KeepPicture overloads to grab and write nothing.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

}  // namespace

void KeepPicture(const QImage& image, const QString& name) {
    const QString path = PicturePath(name);
    if (!path.isEmpty() && !image.save(path))
        ADD_FAILURE() << "the picture " << path.toStdString() << " could not be written";
}

void KeepPicture(QWidget& widget, const QString& name) {
    const QString path = PicturePath(name);
    if (!path.isEmpty() && !widget.grab().save(path))
        ADD_FAILURE() << "the picture " << path.toStdString() << " could not be written";
}

QString RealDataPath(const QString& name) {
    QString folder = qEnvironmentVariable("ZAR_REAL_DATA");
    if (folder.isEmpty()) {
        QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
        folder = cache + QStringLiteral("/zar-real-data");
    }
    const QFileInfo file(folder + QLatin1Char('/') + name);
    // An empty file counts as missing, so a half-finished fetch makes the test skip.
    return file.isFile() && file.size() > 0 ? file.absoluteFilePath() : QString();
}

int RunInChildProcess(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    // _exit skips atexit handlers and static destructors, so the child does not tear down state it
    // shares with the parent.
    if (child == 0) _exit(body());
    int status = 0;
    // A child that hangs is waited for as long as any work may take (within the program's time
    // limit), then ended.
    const int given = BeginWait(kWorkWaitMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(given);
    pid_t ended = 0;
    // Polls every 10 ms without blocking, so the deadline can be checked.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    if (ended == 0) {
        kill(child, SIGKILL);
        // Reaps the killed child so no zombie is left.
        waitpid(child, &status, 0);
        EndWait(false, kWorkWaitMs, given);
        std::fprintf(stderr, "A child process had not ended after %d s: it was killed.\n",
                     given / 1000);
        return kChildHung;
    }
    // Reached when waitpid itself failed.
    if (ended != child) return -1;
    // A child ended by a signal yields -1, like a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunWithFileSizeLimit(qint64 limitBytes, const std::function<int()>& body) {
    return RunInChildProcess([&] {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        // 125 is kCannotRunHere, so the test skips when the limit cannot be set.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 125;
        return body();
    });
}

bool DropSuperUserRights() {
    constexpr uid_t kNobody = 65534;
    if (geteuid() != 0) return true;
    // The group is dropped first, since after setuid the process may no longer change its group.
    return setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF")) return -1;
    // "/Type /Pages" (the page tree) is not a page: only the marks a separator ends.
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                            bytes.count("/Type /Page "));
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                      << file.errorString().toStdString();
        return;
    }
    // A short write fails the test, as an open that failed does.
    if (file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString()
                      << " whole: " << file.errorString().toStdString();
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    // lstat reads a link itself, not its target; the mask drops the file type and the setuid,
    // setgid and sticky bits.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace zartest
