#include "bench/HoldProbe.h"

#include "bench/BenchSupport.h"

#include <qpa/qwindowsysteminterface.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// Last: Xlib's macros (None, Status, KeyPress...) would rename what follows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zarbench {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct HoldProbe::XConnection {
    Display* display = nullptr;
    Window window = 0;
    Atom protocols = 0;
    Atom ping = 0;
    ~XConnection() {
        if (display) XCloseDisplay(display);
    }
};

HoldProbe::HoldProbe(QWidget& window)
    : window_(&window), onX_(QGuiApplication::platformName() == QLatin1String("xcb")) {
    qApp->installEventFilter(this);
    const QPoint middle = window.mapToGlobal(window.rect().center());
    origin_ = middle - QPoint(kSide / 2, kSide / 2);
    windowAt_ = window.mapToGlobal(QPoint(0, 0));
    qwindow_ = window.windowHandle();
    if (onX_) {
        x_ = std::make_unique<XConnection>();
        x_->display = XOpenDisplay(nullptr);
        if (!x_->display) return;
        x_->window = static_cast<Window>(window.winId());
        x_->protocols = XInternAtom(x_->display, "WM_PROTOCOLS", False);
        x_->ping = XInternAtom(x_->display, "_NET_WM_PING", False);
        // The program answers a ping on the root window, for the window manager.
        XSelectInput(x_->display, DefaultRootWindow(x_->display), StructureNotifyMask);
    }
    thread_ = std::thread([this] { Run(); });
}

HoldProbe::~HoldProbe() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    x_.reset();
    qApp->removeEventFilter(this);
}

bool HoldProbe::Started() const {
    return thread_.joinable();
}

HoldProbe::Mark HoldProbe::Now() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {moves_.size(), pings_.size()};
}

bool HoldProbe::TakenSince(const Mark& mark) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = mark.moves; i < moves_.size(); ++i)
        if (moves_[i].taken >= 0.0) return true;
    return false;
}

bool HoldProbe::AllTakenBefore(double ms) const {
    const double before = MonotonicSeconds() - ms / 1e3;
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::vector<Probe>* probes : {&moves_, &pings_})
        for (const Probe& p : *probes)
            if (p.sent < before && p.taken < 0.0) return false;
    return true;
}

HoldProbe::Held HoldProbe::LongestSince(const Mark& mark) const {
    const double now = MonotonicSeconds();
    Held held;
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = mark.moves; i < moves_.size(); ++i) {
        const Probe& p = moves_[i];
        const double waitMs = 1e3 * ((p.taken >= 0.0 ? p.taken : now) - p.sent);
        ++held.moves;
        if (p.taken < 0.0) ++held.dropped;
        if (waitMs > held.moveMs) {
            held.moveMs = waitMs;
            held.moveAt = p.sent;
        }
    }
    for (std::size_t i = mark.pings; i < pings_.size(); ++i) {
        const Probe& p = pings_[i];
        held.pingMs = std::max(held.pingMs, 1e3 * ((p.taken >= 0.0 ? p.taken : now) - p.sent));
    }
    return held;
}

bool HoldProbe::eventFilter(QObject* watched, QEvent* event) {
    // A move the window system handed to one of the program's windows.
    if (event->type() != QEvent::MouseMove || !watched->isWindowType() || !event->spontaneous())
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - origin_;
    if (at.x() < 0 || at.y() < 0 || at.x() >= kSide || at.y() >= kSide) return false;
    constexpr std::size_t kPositions = kSide * kSide;
    const auto step = static_cast<std::size_t>(at.y() * kSide + at.x());
    const double now = MonotonicSeconds();
    std::lock_guard<std::mutex> guard(lock_);
    if (moves_.empty()) return false;
    // The latest move sent to that position, and every move before it not yet taken.
    const std::size_t latest = moves_.size() - 1;
    const std::size_t back = (latest % kPositions + kPositions - step) % kPositions;
    if (back > latest) return false;
    for (std::size_t i = latest - back + 1; i-- > 0;) {
        if (moves_[i].taken >= 0.0) break;
        moves_[i].taken = now;
    }
    return false;
}

QPoint HoldProbe::Position(std::size_t move) const {
    const auto step = static_cast<int>(move % (kSide * kSide));
    return origin_ + QPoint(step % kSide, step / kSide);
}

void HoldProbe::Run() {
    double next = MonotonicSeconds();
    while (!stop_) {
        SendOne();
        next += kIntervalMs / 1e3;
        // Until the next move: the answers to the pings as they come.
        for (double now = MonotonicSeconds(); now < next && !stop_; now = MonotonicSeconds()) {
            const int waitMs = std::max(1, static_cast<int>(std::ceil(1e3 * (next - now))));
            if (!x_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                continue;
            }
            pollfd fd{ConnectionNumber(x_->display), POLLIN, 0};
            if (XPending(x_->display) == 0) poll(&fd, 1, waitMs);
            ReadAnswers();
        }
    }
}

void HoldProbe::SendOne() {
    std::size_t move = 0;
    std::size_t ping = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        move = moves_.size();
        moves_.push_back({MonotonicSeconds(), -1.0});
        if (x_) {
            ping = pings_.size();
            pings_.push_back({MonotonicSeconds(), -1.0});
        }
    }
    const QPoint at = Position(move);
    if (x_) {
        XTestFakeMotionEvent(x_->display, -1, at.x(), at.y(), CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x_->window;
        e.xclient.message_type = x_->protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(x_->ping);
        e.xclient.data.l[1] = static_cast<long>(ping + 1);  // in place of a time: its number
        e.xclient.data.l[2] = static_cast<long>(x_->window);
        XSendEvent(x_->display, x_->window, False, NoEventMask, &e);
        XFlush(x_->display);
    } else if (qwindow_) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            qwindow_, QPointF(at - windowAt_), QPointF(at), Qt::NoButton, Qt::NoButton,
            QEvent::MouseMove);
    }
}

void HoldProbe::ReadAnswers() {
    while (XPending(x_->display) > 0) {
        XEvent e{};
        XNextEvent(x_->display, &e);
        if (e.type != ClientMessage || e.xclient.message_type != x_->protocols ||
            static_cast<Atom>(e.xclient.data.l[0]) != x_->ping)
            continue;
        const auto number = static_cast<std::size_t>(e.xclient.data.l[1]);
        const double now = MonotonicSeconds();
        std::lock_guard<std::mutex> guard(lock_);
        if (number >= 1 && number <= pings_.size() && pings_[number - 1].taken < 0.0)
            pings_[number - 1].taken = now;
    }
}

OwnDisplay::~OwnDisplay() {
    // Only the children it started and has not waited for: their ids cannot have been reused.
    for (pid_t* child : {&manager_, &server_}) {
        if (*child <= 0) continue;
        kill(*child, SIGTERM);
        WaitForProgram(*child);
        *child = -1;
    }
}

namespace {

bool Fail(std::string& error, const char* why) {
    error = why;
    return false;
}

void QuietOutput(posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
}

// Whether a window manager has named itself on the display's root window.
bool Managed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &left, &data) == Success &&
        items == 1;
    if (data) XFree(data);
    return named;
}

}  // namespace

bool OwnDisplay::Start(std::string& error) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return Fail(error, "no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 3);
    QuietOutput(actions);
    server_ = SpawnProgram(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The server writes its display's number once it takes connections.
    std::string number;
    for (char c = 0; server_ > 0;) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 20000) <= 0 || read(out[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(out[0]);
    if (number.empty()) return Fail(error, "Xvfb did not start (apt-get install xvfb)");
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    posix_spawn_file_actions_init(&actions);
    QuietOutput(actions);
    manager_ = SpawnProgram({"openbox", "--sm-disable"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (manager_ <= 0) return Fail(error, "openbox did not start (apt-get install openbox)");
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return Fail(error, "the display does not take connections");
    bool managed = false;
    for (int i = 0; i < 200 && !(managed = Managed(display)); ++i) usleep(50000);
    XCloseDisplay(display);
    return managed || Fail(error, "openbox did not take the display");
}

}  // namespace zarbench
