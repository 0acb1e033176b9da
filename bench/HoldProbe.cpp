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
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

namespace {

constexpr int kSampleEveryMs = 2;

// A /proc file of the thread, read whole from its start; empty when it cannot be.
std::string ReadAgain(int fd) {
    char text[256];
    const ssize_t n = fd < 0 ? -1 : pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// Whether a thread's stat file ("tid (name) S ...") says it sleeps.
bool Sleeping(const std::string& stat) {
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// Whether a thread's system call (the first field of its syscall file) is a wait of an event
// loop for its descriptors.
bool InEventWait(const std::string& syscall) {
    if (syscall.empty() || syscall[0] < '0' || syscall[0] > '9') return false;  // "running"
    const long number = std::strtol(syscall.c_str(), nullptr, 10);
    for (const long wait : {
#ifdef SYS_poll
             static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
             static_cast<long>(SYS_select),
#endif
#ifdef SYS_epoll_wait
             static_cast<long>(SYS_epoll_wait),
#endif
             static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6),
             static_cast<long>(SYS_epoll_pwait)})
        if (number == wait) return true;
    return false;
}

// Where the lock a thread waits on lies, from its syscall file ("202 0xADDRESS ..." for a
// futex): the mapping that holds the lock's word and the word's offset in it ("libc.so.6+0x1c60",
// "[stack]+0x1e6c8"). The allocator keeps the first thread's heap (arena) in the C library's data
// and every other heap at the start of an anonymous mapping aligned to 64 MB: such a mapping is
// named "a thread heap at ADDRESS". Empty for a system call that is no futex.
std::string LockPlace(const std::string& syscall) {
    unsigned long number = 0;
    unsigned long word = 0;
    if (std::sscanf(syscall.c_str(), "%lu %lx", &number, &word) != 2 ||
        number != static_cast<unsigned long>(SYS_futex))
        return {};
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long from = 0;
        unsigned long to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) != 2 || word < from || word >= to)
            continue;
        // "from-to perms offset dev inode [name]": the name, if any, after the fifth field.
        std::string name;
        std::size_t at = 0;
        for (int field = 0; field < 5 && at != std::string::npos; ++field)
            at = line.find_first_not_of(' ', line.find(' ', at));
        if (at != std::string::npos) name = line.substr(at);
        if (name.empty()) {
            // Heaps made one after another may share one mapping: the heap is the one whose
            // aligned start lies below the word.
            constexpr unsigned long kThreadHeapAlignment = 64ul << 20;
            const unsigned long heap = word - word % kThreadHeapAlignment;
            if (heap >= from) from = heap;
            char place[64];
            std::snprintf(place, sizeof place, "%s at %lx",
                          from % kThreadHeapAlignment == 0 ? "a thread heap" : "anonymous memory",
                          from);
            name = place;
        } else if (name[0] == '/') {
            name = name.substr(name.rfind('/') + 1);
        }
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%lx", word - from);
        return name + offset;
    }
    return "unmapped memory";
}

}  // namespace

HoldProbe::HoldProbe(QWidget& window)
    : window_(&window), onX_(QGuiApplication::platformName() == QLatin1String("xcb")) {
    // The probe is made on the window's thread.
    const std::string task = "/proc/self/task/" + std::to_string(gettid());
    schedstat_ = open((task + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
    stat_ = open((task + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    syscall_ = open((task + "/syscall").c_str(), O_RDONLY | O_CLOEXEC);
    wchan_ = open((task + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    splits_ =
        !ReadAgain(schedstat_).empty() && !ReadAgain(stat_).empty() && !ReadAgain(syscall_).empty();
    if (splits_) sampler_ = std::thread([this] { RunSampler(); });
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
    if (sampler_.joinable()) sampler_.join();
    for (int fd : {schedstat_, stat_, syscall_, wchan_})
        if (fd >= 0) close(fd);
    x_.reset();
    qApp->removeEventFilter(this);
}

bool HoldProbe::Started() const {
    return thread_.joinable();
}

HoldProbe::Mark HoldProbe::Now() const {
    {
        // What is measured from here on needs no sample of more than a second ago.
        const double before = MonotonicSeconds() - 1.0;
        std::lock_guard<std::mutex> guard(samplesLock_);
        blockedPlaces_.clear();
        const auto first = std::lower_bound(samples_.begin(), samples_.end(), before,
                                            [](const Sums& s, double at) { return s.at < at; });
        if (first - samples_.begin() > 1) samples_.erase(samples_.begin(), first - 1);
    }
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
        const double end = p.taken >= 0.0 ? p.taken : now;
        const double waitMs = 1e3 * (end - p.sent);
        const Split split = SplitOf(p.sent, end);
        ++held.moves;
        if (p.taken < 0.0) ++held.dropped;
        held.mostCpuMs = std::max(held.mostCpuMs, split.cpuMs);
        held.mostBlockedMs = std::max(held.mostBlockedMs, split.blockedMs);
        if (waitMs > held.moveMs) {
            held.moveMs = waitMs;
            held.moveAt = p.sent;
            held.split = split;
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

void HoldProbe::RunSampler() {
    Sums last;
    bool lastInWait = false;
    while (!stop_) {
        TakeSample(last, lastInWait);
        std::this_thread::sleep_for(std::chrono::milliseconds(kSampleEveryMs));
    }
}

void HoldProbe::TakeSample(Sums& last, bool& lastInWait) {
    // "on-processor-ns waiting-ns timeslices"
    const std::string times = ReadAgain(schedstat_);
    // Woken from the wait, the thread shows the wait's system call until it runs: it counts as
    // in the wait only while it sleeps there.
    const bool sleeping = Sleeping(ReadAgain(stat_));
    const std::string syscall = ReadAgain(syscall_);
    const bool inWait = sleeping && InEventWait(syscall);
    std::string place;
    if (sleeping && !inWait) {
        place = syscall.substr(0, syscall.find(' ')) + " " + ReadAgain(wchan_);
        const std::string lock = LockPlace(syscall);
        if (!lock.empty()) place += " on a lock in " + lock;
    }
    const double at = MonotonicSeconds();
    unsigned long long onNs = 0;
    unsigned long long waitNs = 0;
    if (std::sscanf(times.c_str(), "%llu %llu", &onNs, &waitNs) != 2) return;
    Sums now{at, 1e-9 * static_cast<double>(onNs), 1e-9 * static_cast<double>(waitNs), last.inWait};
    // In the wait at both samples: between them too; at one of them: half the time.
    if (last.at > 0.0)
        now.inWait += 0.5 * ((lastInWait ? 1.0 : 0.0) + (inWait ? 1.0 : 0.0)) * (now.at - last.at);
    last = now;
    lastInWait = inWait;
    std::lock_guard<std::mutex> guard(samplesLock_);
    samples_.push_back(now);
    if (!place.empty()) ++blockedPlaces_[place];
}

std::vector<std::pair<std::string, int>> HoldProbe::BlockedPlaces() const {
    std::lock_guard<std::mutex> guard(samplesLock_);
    std::vector<std::pair<std::string, int>> places(blockedPlaces_.begin(), blockedPlaces_.end());
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return places;
}

HoldProbe::Sums HoldProbe::SumsAt(double at) const {
    // samplesLock_ held.
    if (samples_.empty()) return {};
    const auto after = std::lower_bound(samples_.begin(), samples_.end(), at,
                                        [](const Sums& s, double t) { return s.at < t; });
    if (after == samples_.end()) return samples_.back();
    if (after == samples_.begin()) return *after;
    const Sums& a = *(after - 1);
    const Sums& b = *after;
    const double f = b.at > a.at ? (at - a.at) / (b.at - a.at) : 1.0;
    const auto mix = [f](double x, double y) { return x + f * (y - x); };
    return {at, mix(a.cpu, b.cpu), mix(a.wait, b.wait), mix(a.inWait, b.inWait)};
}

HoldProbe::Split HoldProbe::SplitOf(double from, double to) const {
    std::lock_guard<std::mutex> guard(samplesLock_);
    const Sums a = SumsAt(from);
    const Sums b = SumsAt(to);
    Split split;
    split.cpuMs = 1e3 * (b.cpu - a.cpu);
    split.waitMs = 1e3 * (b.wait - a.wait);
    // The kernel adds a wait for a processor when the wait ends: one under way at `from` counts
    // whole; off a processor is what is left of the span.
    const double offMs = std::max(0.0, 1e3 * (to - from) - split.cpuMs - split.waitMs);
    split.idleMs = std::min(offMs, 1e3 * (b.inWait - a.inWait));
    split.blockedMs = offMs - split.idleMs;
    return split;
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
