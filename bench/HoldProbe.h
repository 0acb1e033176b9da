#pragma once
// Holds as the user feels them: every 50 ms the probe moves the pointer a pixel over the middle
// of the window, from outside the program, and notes when the program's window takes the move
// up. On an X display the move goes through the X server (XTest, as a mouse would) from a
// connection of the probe's own, and so does a window manager's ping (_NET_WM_PING), which the
// program answers from its event loop too; offscreen the move is handed to the platform's queue
// of window-system input, where a real platform puts it. Either way the move waits where the
// user's input waits: behind a loop that excludes input, behind work on the window's thread.
// A move that never arrives (a window blocked by a modal one drops it) counts as held until the
// end of what is measured.
//
// The position says which move it is: the probe walks a 32 x 32 pixel square, one step a move,
// so that a move taken up tells which of the moves sent it is (motion that queued up may be
// merged into the last one: the earlier ones count as taken with it).
//
// Whose a hold is: every 2 ms the probe reads the window thread's scheduler statistics (its time
// on a processor and its time waiting for one, /proc/self/task/TID/schedstat), its state
// (/proc/self/task/TID/stat) and where it sleeps (/proc/self/task/TID/syscall). A hold then
// splits into the window thread's own processor time and its wait for a processor (the kernel's
// sums: the machine's load), and the rest, off a processor: idle as far as the samples saw it
// asleep in the event loop's wait for input (the input not yet there: the window system's or the
// machine's delay), blocked otherwise (a lock, the disk: the program's own).

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QEvent;
class QWidget;
class QWindow;

namespace zarbench {

// Seconds of the monotonic clock (the clock `perf record -k CLOCK_MONOTONIC` stamps with).
double MonotonicSeconds();

class HoldProbe : public QObject {
  public:
    static constexpr int kIntervalMs = 50;
    static constexpr int kSide = 32;  // the square the moves walk: kSide * kSide positions

    // Starts probing `window` (shown): through the X server where the program runs on one.
    explicit HoldProbe(QWidget& window);
    ~HoldProbe() override;
    HoldProbe(const HoldProbe&) = delete;
    HoldProbe& operator=(const HoldProbe&) = delete;

    bool OnX() const { return onX_; }
    // False when the probe could not reach the display.
    bool Started() const;

    // The moves and pings sent so far: what is measured from now on starts here.
    struct Mark {
        std::size_t moves = 0;
        std::size_t pings = 0;
    };
    Mark Now() const;
    // Whether a move sent after `mark` has been taken up.
    bool TakenSince(const Mark& mark) const;
    // Whether every move (and ping) sent more than `ms` ago has been taken up (answered).
    bool AllTakenBefore(double ms) const;

    // Where the window thread's time went over a span (ms); the four add up to the span.
    struct Split {
        double cpuMs = 0.0;      // on a processor
        double waitMs = 0.0;     // runnable, waiting for a processor
        double blockedMs = 0.0;  // off a processor, outside the event loop's wait
        double idleMs = 0.0;     // in the event loop's wait
    };
    struct Held {
        double moveMs = 0.0;         // the longest a move waited
        double pingMs = 0.0;         // the longest a ping waited (on X)
        double moveAt = 0.0;         // when that move was sent (monotonic seconds)
        Split split;                 // that wait's
        double mostCpuMs = 0.0;      // the most processor time of the window thread in a wait
        double mostBlockedMs = 0.0;  // the most time blocked in a wait
        int moves = 0;               // the moves sent
        int dropped = 0;             // those not taken up by now
    };
    // The longest waits of the moves and pings sent from `mark` until now; one not taken up
    // waited until now.
    Held LongestSince(const Mark& mark) const;
    // Whether the window thread's statistics could be read (the kernel keeps them).
    bool Splits() const { return splits_; }
    // Where the samples since the last mark found the window thread asleep outside the event
    // loop's wait ("system-call-number kernel-function" and how many samples), most first; on a
    // lock (a futex), where its word lies: "on a lock in libc.so.6+0x1c60" (the C library's
    // data, where the allocator keeps the first thread's heap), "in a thread heap at ADDRESS+0x30"
    // (another thread's heap, whose lock the window's thread takes to free or grow a block made
    // there), "in [stack]+..." (a lock on the window thread's own stack).
    std::vector<std::pair<std::string, int>> BlockedPlaces() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Probe {
        double sent = 0.0;
        double taken = -1.0;
    };
    struct XConnection;
    // The window thread's time up to a moment, in seconds: on a processor and waiting for one
    // (the kernel's own sums), and asleep in the event loop's wait as the samples saw it.
    struct Sums {
        double at = 0.0;
        double cpu = 0.0;
        double wait = 0.0;
        double inWait = 0.0;
    };

    QPoint Position(std::size_t move) const;
    void Run();
    void SendOne();
    void ReadAnswers();
    void RunSampler();
    void TakeSample(Sums& last, bool& lastInWait);
    // The sums at a moment, between the samples either side (the last one after it).
    Sums SumsAt(double at) const;
    Split SplitOf(double from, double to) const;

    QPointer<QWidget> window_;
    const bool onX_;
    QPoint origin_;
    QPoint windowAt_;
    std::unique_ptr<XConnection> x_;
    QWindow* qwindow_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<Probe> moves_;
    std::vector<Probe> pings_;
    // The window thread's statistics, read by a thread of their own. A mark drops the samples
    // from before it (the walk's memory is measured).
    int schedstat_ = -1;
    int stat_ = -1;
    int syscall_ = -1;
    int wchan_ = -1;
    bool splits_ = false;
    std::thread sampler_;
    mutable std::mutex samplesLock_;
    mutable std::vector<Sums> samples_;
    mutable std::map<std::string, int> blockedPlaces_;
};

// An X display of the benchmark's own: Xvfb and openbox, its children, ended (and waited for)
// when it goes. Start sets DISPLAY and QT_QPA_PLATFORM=xcb for what is started after.
class OwnDisplay {
  public:
    OwnDisplay() = default;
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    ~OwnDisplay();

    bool Start(std::string& error);
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
};

}  // namespace zarbench
