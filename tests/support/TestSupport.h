#pragma once
// Helpers shared by the tests.

#include "platform/core/MessageBox.h"
#include "platform/gui/Shell.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace zartest {

// How long a test waits for real work (a search, a load, a build, a child program, a worker) to
// end: as long as it may take on a slow machine under load. A wait returns as soon as the work
// ends; it times nothing, and only an outcome that never comes fails it. Half the time limit of a
// test program (cmake/ZarHelpers.cmake), so that a wait that never ends fails by itself, saying
// what it waited for, before the program's limit ends it; the waits of these helpers are cut to
// end before that limit in any case (WaitWithinTheTimeLimit).
inline constexpr int kWorkWaitMs = 300000;

// The wait these helpers give `milliseconds`: cut to end before the program's time limit.
int BeginWait(int milliseconds);
// Whether the wait ended with what it waited for (`held`); one that was cut by the time limit
// and ended without it says so, beside the failure its test reports.
bool EndWait(bool held, int asked, int given);

// Runs the event loop (posted events and deferred deletes too) until the condition holds or the
// time is up; whether it holds. Once it holds, what was posted before is handled too (a load's
// end posts what it has to tell before the frame takes the end): see FlushPostedEvents.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = kWorkWaitMs);

// Handles every event posted so far, in the order they were posted, repaints too. A test that
// checks that nothing happens after a step lets the queue drain this way, never a fixed time.
void FlushPostedEvents();

// Runs the event loop until `sender` emits `signal` with `waiting` no longer holding (at once
// when it does not hold now), then handles what was posted before; whether that came in time.
// The loop sleeps until the signal (or the time-out) wakes it.
template <typename Sender, typename Signal>
bool WaitForSignal(const Sender* sender, Signal signal, const std::function<bool()>& waiting,
                   int milliseconds = kWorkWaitMs) {
    const int given = BeginWait(milliseconds);
    const QDeadlineTimer deadline(given);
    QEventLoop loop;
    QTimer timeOut;
    timeOut.setSingleShot(true);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QObject::connect(&timeOut, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (waiting()) {
        if (deadline.hasExpired()) return EndWait(false, milliseconds, given);
        timeOut.start(static_cast<int>(deadline.remainingTime()));
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FlushPostedEvents();
    return true;
}

// Waits for a view's work (one with IsWorking() and the signal workEnded()) to end.
template <typename View>
bool WaitUntilDone(const View* view, int milliseconds = kWorkWaitMs) {
    return WaitForSignal(
        view, &View::workEnded, [view] { return view->IsWorking(); }, milliseconds);
}

// Captures the message boxes shown while it lives; answers from a queue, else the default.
class MessageBoxCapture {
  public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    void answerNext(int answer) { answers_->push_back(answer); }
    const std::vector<zar::MessageBoxRequest>& shown() const { return *shown_; }
    QStringList texts() const;
    void clear() { shown_->clear(); }

  private:
    std::shared_ptr<std::vector<zar::MessageBoxRequest>> shown_;
    std::shared_ptr<std::deque<int>> answers_;
    zar::MessageBoxHandler previous_;
};

// Records what is handed to the desktop while it lives (addresses and files), starting
// nothing; answers that it was handed over unless told otherwise.
class ShellOpenCapture {
  public:
    ShellOpenCapture();
    ~ShellOpenCapture();
    ShellOpenCapture(const ShellOpenCapture&) = delete;
    ShellOpenCapture& operator=(const ShellOpenCapture&) = delete;

    void refuse() { *accept_ = false; }
    const std::vector<QUrl>& urls() const { return *urls_; }
    // The failure texts given with them.
    const QStringList& failureTexts() const { return *failures_; }

  private:
    std::shared_ptr<std::vector<QUrl>> urls_;
    std::shared_ptr<QStringList> failures_;
    std::shared_ptr<bool> accept_;
    zar::ShellOpener previous_;
};

// Points ZAR_CONFIG_DIR at a fresh empty folder while it lives.
class ScopedConfigDir {
  public:
    ScopedConfigDir();
    ~ScopedConfigDir();
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// Points the system's temporary folder ($TMPDIR) at a fresh empty folder while it lives, with
// no $XDG_RUNTIME_DIR and a state folder ($XDG_STATE_HOME) of its own inside it, so that the
// program's private temporary folder is made afresh in it.
class ScopedTempFolder {
  public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    QByteArray previousRuntime_;
    QByteArray previousState_;
};

// Makes an existing folder unwritable while it lives: its write permission is taken away, and
// where that is not enough (a user with rights to any folder) it is marked immutable.
// ok() is false when neither works; tests then skip.
class ScopedUnwritableFolder {
  public:
    explicit ScopedUnwritableFolder(const QString& path);
    ~ScopedUnwritableFolder();
    ScopedUnwritableFolder(const ScopedUnwritableFolder&) = delete;
    ScopedUnwritableFolder& operator=(const ScopedUnwritableFolder&) = delete;
    bool ok() const { return ok_; }

  private:
    QString path_;
    bool immutable_ = false;
    bool ok_ = false;
};

// Records the messages of the given numbers that reach an object (posted or sent to it).
class MessageTrap : public QObject {
  public:
    struct Caught {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    MessageTrap(QObject* target, std::initializer_list<unsigned> messages);
    const std::vector<Caught>& caught() const { return caught_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<unsigned> messages_;
    std::vector<Caught> caught_;
};

// Answers the next modal dialog of a class (or one derived from it) as soon as it shows, while
// the test runs the dialog's own event loop; an optional step fills it in before it is accepted.
class ModalDialogAnswer {
  public:
    explicit ModalDialogAnswer(const char* className, bool accept = true,
                               std::function<void(QWidget*)> fill = {});
    bool seen() const { return *seen_; }

  private:
    std::shared_ptr<bool> seen_;
};

// Picks a file in a QFileDialog as a user typing its path would. QFileDialog::selectFile leaves
// the name box alone while it has the focus, which it may or may not have by the time a busy
// machine shows the dialog: the focus is taken from it first.
void ChooseFileInDialog(QWidget* fileDialog, const QString& path);

// Path of a fixture in tests/data.
QString DataPath(const QString& name);

// Keeps a picture for a person to look at, only when $ZAR_TEST_PICTURES names a folder:
// <folder>/<name>.png (the folder is made when missing). Without the variable nothing is grabbed
// or written: a test checks what it asserts, never a picture, and writes nothing outside its own
// temporary folder unless asked.
void KeepPicture(const QImage& image, const QString& name);
void KeepPicture(QWidget& widget, const QString& name);

// Path of a file of the real example data (scripts/fetch-real-data.sh: BSA2.mzML, BSA3.mzML,
// proteins.fasta, proteins-target-decoy.fasta), or an empty string when it is not there. The
// folder is $ZAR_REAL_DATA, else the script's default cache folder. Tests skip when empty:
//   const QString run = zartest::RealDataPath("BSA2.mzML");
//   if (run.isEmpty()) GTEST_SKIP() << "real data not fetched";
QString RealDataPath(const QString& name);

// Runs body in a child process and returns its result, or -1 when the child did not end
// normally. The body must not start threads or show windows; what it leaves on disk is there
// for the parent to check. A child that has not ended after kWorkWaitMs hangs: it is killed,
// and the result is kChildHung.
inline constexpr int kChildHung = -2;
int RunInChildProcess(const std::function<int()>& body);

// What a child returns when this machine does not let it make what its test needs (a namespace,
// a mount: root's rights): the test then skips, saying what could not be made, so that it is
// reported skipped by name and never as passed.
//   if (result == zartest::kCannotRunHere) GTEST_SKIP() << "no mount namespace here (needs root)";
inline constexpr int kCannotRunHere = 125;

// The same in a child whose files may not grow beyond limitBytes, as on a full disk: a write
// past the limit fails (SIGXFSZ is ignored). Needs no privileges.
int RunWithFileSizeLimit(qint64 limitBytes, const std::function<int()>& body);

// In a child process: gives up the super-user's rights (which write into read-only folders), so
// that a folder without write permission behaves as a read-only one. False when that fails.
bool DropSuperUserRights();

// Pages of a PDF file as its page objects count them; -1 when the file is not a PDF.
int PdfPageCount(const QString& path);

// Writes these bytes as the whole file (made, or emptied first); a file that cannot be written
// whole fails the test.
void WriteBytes(const QString& path, const QByteArray& bytes);

// The whole file's bytes; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);

// The permission bits (0777) of the file, or of the link itself when it is one; 0 when there is
// nothing at the path.
mode_t ModeOf(const QString& path);

}  // namespace zartest
