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

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

    struct Held {
        double moveMs = 0.0;  // the longest a move waited
        double pingMs = 0.0;  // the longest a ping waited (on X)
        double moveAt = 0.0;  // when that move was sent (monotonic seconds)
        int moves = 0;        // the moves sent
        int dropped = 0;      // those not taken up by now
    };
    // The longest waits of the moves and pings sent from `mark` until now; one not taken up
    // waited until now.
    Held LongestSince(const Mark& mark) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Probe {
        double sent = 0.0;
        double taken = -1.0;
    };
    struct XConnection;

    QPoint Position(std::size_t move) const;
    void Run();
    void SendOne();
    void ReadAnswers();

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
