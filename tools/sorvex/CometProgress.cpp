#include "tools/sorvex/CometProgress.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zar {

namespace {

// The work after the last pass, and a break between two batches, for each second of reading
// before the first pass (measured on real runs of 844 to 1160 spectra, keeping 12 or 500 hits a
// spectrum, at loads of 25 to 35: 1.1 to 1.6).
constexpr double kAfterPassPerReading = 1.5;
constexpr double kBreakPerReading = 1.5;
// What is left once Comet has ended (reading its results, writing the .out files), likewise:
// measured at 0.4 to 0.8.
constexpr double kOutFilesPerReading = 0.5;
// Output kept while no mark is complete in it: longer than any mark.
constexpr qsizetype kKeptOutput = 64;

}  // namespace

CCometProgress::CCometProgress(int files, int batch, const SearchRunEvents& events, Clock clock)
    : files_(std::max(files, 0)),
      batches_(batch > 0 && files_ > batch ? (files_ + batch - 1) / batch : 1),
      events_(events),
      clock_(std::move(clock)),
      seconds_(static_cast<size_t>(files_), 0) {
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
    }
    start_ = clock_();
}

double CCometProgress::now() const {
    return clock_() - start_;
}

void CCometProgress::output(QByteArrayView bytes) {
    pending_ += QString::fromLocal8Bit(bytes);
    // "   - Load spectra: 508", "     - Search progress:  42%" followed by backspaces and the
    // next figure, "     - Post analysis:  done". A mark cut between two pieces waits for the next.
    static const QRegularExpression marks(
        QStringLiteral("Load spectra:\\s*\\d+\\D|Search progress:|Post analysis:|(\\d+)%"));
    qsizetype consumed = 0;
    QRegularExpressionMatchIterator it = marks.globalMatch(pending_);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView mark = m.capturedView(0);
        if (mark.startsWith(u"Load"))
            batchRead();
        else if (mark.startsWith(u"Search"))
            passStarted();
        else if (mark.startsWith(u"Post"))
            passEnded();
        else if (inPass_)
            passPercent(m.capturedView(1).toInt());
        consumed = m.capturedEnd();
    }
    pending_ = pending_.mid(consumed);
    if (pending_.size() > kKeptOutput) pending_ = pending_.right(kKeptOutput);
}

void CCometProgress::batchRead() {
    ++batchesRead_;
}

void CCometProgress::passStarted() {
    if (inPass_) return;
    const double at = now();
    if (reading_ < 0.0) {
        reading_ = at;
        firstPass_ = at;
        reportedAt_ = at;
        secondsReported_ = std::llround(at);
    } else {
        breakSeconds_ += at - passEnd_;
        ++breaks_;
    }
    inPass_ = true;
    passBegan_ = at;
    report(at);
}

void CCometProgress::passPercent(int percent) {
    percent_ = std::max(percent_, std::clamp(percent, 0, 100));
    report(now());
}

void CCometProgress::passEnded() {
    if (!inPass_) return;
    const double at = now();
    passSeconds_ += at - passBegan_;
    passEnd_ = at;
    inPass_ = false;
}

void CCometProgress::cometEnded() {
    passEnded();
    ended_ = true;
    endedAt_ = now();
}

double CCometProgress::remaining(double at) const {
    if (reading_ < 0.0 || percent_ <= 0) return -1.0;
    if (ended_) return std::max(kOutFilesPerReading * reading_ - (at - endedAt_), 0.0);
    const double share = percent_ / 100.0;
    const double passTime = passSeconds_ + (inPass_ ? at - passBegan_ : 0.0);
    double left = passTime * (1.0 - share) / share;
    // The breaks before the batches still to be read, the one under way partly gone.
    const int batchesLeft = std::max(batches_ - batchesRead_, 0);
    const double breakEach = breaks_ > 0 ? breakSeconds_ / breaks_ : kBreakPerReading * reading_;
    left += batchesLeft * breakEach;
    if (!inPass_ && batchesLeft > 0) left -= std::min(at - passEnd_, breakEach);
    double after = kAfterPassPerReading * reading_;
    if (!inPass_ && batchesLeft == 0) after = std::max(after - (at - passEnd_), 0.0);
    return left + after;
}

double CCometProgress::share(double at) {
    const double left = remaining(at);
    const double elapsed = at - firstPass_;
    const double done = left >= 0.0 && elapsed + left > 0.0 ? elapsed / (elapsed + left) : 0.0;
    shown_ = std::max(shown_, std::min(static_cast<int>(done * 100.0), 99));
    return done;
}

void CCometProgress::report(double at) {
    finishUpTo(std::min(static_cast<int>(files_ * share(at)), files_ - 1));
    // The file the engine works on now, with the share of the search.
    if (done_ < files_ && events_.searching) {
        events_.searching(done_ + 1, shown_);
        told_ = shown_;
    }
    announced_ = std::max(announced_, done_ + 1);
}

void CCometProgress::finishUpTo(int f) {
    const int covered = std::min(f, files_);
    if (covered <= done_) return;
    const double at = now();
    // Once the passes are over, what is left is the work after them, as the share tells it.
    if (!inPass_) share(at);
    if (covered == files_) shown_ = 100;
    const double each = (at - reportedAt_) / (covered - done_);
    for (int file = done_ + 1; file <= covered; ++file) {
        // A file is announced before it is done, and again when the share told has grown.
        if ((file > announced_ || shown_ != told_) && events_.searching) {
            events_.searching(file, shown_);
            told_ = shown_;
        }
        announced_ = std::max(announced_, file);
        const long long until = std::llround(reportedAt_ + each * (file - done_));
        const int seconds = static_cast<int>(std::clamp(until - secondsReported_, 0LL, 65535LL));
        secondsReported_ += seconds;
        seconds_[static_cast<size_t>(file - 1)] = seconds;
        if (events_.fileDone) events_.fileDone(file, seconds);
    }
    done_ = covered;
    reportedAt_ = at;
}

}  // namespace zar
