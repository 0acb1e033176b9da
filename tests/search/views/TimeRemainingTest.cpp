// The time remaining of the search progress window, on real searches: once a tenth of the files
// is done, the estimate is within twice the time the search then still takes, too high or too
// low. Recorded searches of BSA2 and BSA3 are replayed on a clock the test moves: the reports
// sorvex27 sent, as they arrived, through the window; and Comet's own output as it came, through
// sorvex27's reading of it (CCometProgress) and the window together.

#include "search/views/SearchProgressDlg.h"
#include "tools/common/SearchSetup.h"
#include "tools/sorvex/CometProgress.h"
#include "tools/sorvex/SorvexSearch.h"

#include "document/ZarMessages.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace zar;

namespace {

// One progress report of the search program, and when it arrived (seconds from the first).
struct Report {
    double at = 0.0;
    int code = 0;  // 2 a file started, 3 a file done, 0 the end
    int low = 0;
    int high = 0;
};

struct Timeline {
    int files = 0;
    std::vector<Report> reports;
};

// "files N" then one "seconds code low high" line a report.
Timeline ReadTimeline(const QString& path) {
    Timeline timeline;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return timeline;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 2 && words[0] == "files") timeline.files = words[1].toInt();
        if (words.size() != 4) continue;
        timeline.reports.push_back(
            {words[0].toDouble(), words[1].toInt(), words[2].toInt(), words[3].toInt()});
    }
    return timeline;
}

// The time remaining the window shows, in seconds.
double ShownRemaining(const QString& text) {
    int minutes = 0;
    int seconds = 0;
    const QByteArray latin = text.toLatin1();
    if (std::sscanf(latin.constData(), "Time remaining: %d m %d s", &minutes, &seconds) == 2)
        return minutes * 60.0 + seconds;
    if (std::sscanf(latin.constData(), "Time remaining: %d s", &seconds) == 1) return seconds;
    return -1.0;
}

// The progress window on the test's clock, for a search of that many files.
class ClockedWindow {
  public:
    explicit ClockedWindow(int files) : dialog_(&owner_, false) {
        dialog_.Create();
        dialog_.SetClock([this] { return now; });
        dialog_.SetDatabaseScale(100);
        dialog_.SetFileCount(files);
    }
    CSearchProgressDlg& dialog() { return dialog_; }
    // The time remaining it shows, in seconds.
    double Shown() { return ShownRemaining(dialog_.Text(CSearchProgressDlg::kRemainingTextId)); }
    double now = 0.0;

  private:
    QWidget owner_;
    CSearchProgressDlg dialog_;
};

struct Estimate {
    double shown = -1.0;  // what the window said once a tenth of the files was done
    double actual = 0.0;  // what the search then still took
};

// The reports through the window as the launcher hands them on, with the window's clock at
// their arrival; the worst estimate from a tenth of the files on.
Estimate Replay(const Timeline& timeline) {
    ClockedWindow window(timeline.files);
    CSearchProgressDlg& dialog = window.dialog();
    double& now = window.now;
    const double end = timeline.reports.empty() ? 0.0 : timeline.reports.back().at;
    Estimate worst;
    int done = 0;
    for (const Report& r : timeline.reports) {
        now = r.at;
        if (r.code == 2) {
            dialog.SetSearchFile(r.low - 1);
            dialog.SetDatabaseProgress(r.high);
        } else if (r.code == 3) {
            dialog.FileDone(r.high);
            ++done;
            if (done * 10 < timeline.files) continue;
            const double shown = window.Shown();
            const double actual = end - now;
            // The worst by the ratio, with a second's slack for whole seconds shown.
            if (worst.shown < 0.0 || (shown - 1.0) / std::max(actual, 1.0) >
                                         (worst.shown - 1.0) / std::max(worst.actual, 1.0))
                worst = {shown, actual};
        }
    }
    return worst;
}

// A search by sorvex27 as it went (tests/data/search/comet-*.txt): Comet's output as it came,
// when each .out file was written, and when sorvex27 ended; seconds from its start. Recorded by
// record-comet-timeline.py beside them.
struct EngineTimeline {
    int files = 0;
    int batch = 0;  // the spectra Comet was told to take at a time; 0: all
    double comet = 0.0;
    double ended = 0.0;  // Comet
    double end = 0.0;
    std::vector<std::pair<double, QByteArray>> output;
    std::vector<double> outFileWritten;  // by file, from 1
};

EngineTimeline ReadEngineTimeline(const QString& path) {
    EngineTimeline timeline;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return timeline;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2 || words[0].startsWith('#')) continue;
        const QByteArray& kind = words[0];
        if (kind == "files") {
            timeline.files = words[1].toInt();
            timeline.outFileWritten.assign(static_cast<size_t>(timeline.files), -1.0);
        } else if (kind == "batch") {
            timeline.batch = words[1].toInt();
        } else if (kind == "comet") {
            timeline.comet = words[1].toDouble();
        } else if (kind == "ended") {
            timeline.ended = words[1].toDouble();
        } else if (kind == "end") {
            timeline.end = words[1].toDouble();
        } else if (kind == "out" && words.size() == 3) {
            timeline.output.emplace_back(words[1].toDouble(), QByteArray::fromHex(words[2]));
        } else if (kind == "outfile" && words.size() == 3) {
            const int f = words[2].toInt();
            if (f >= 1 && f <= timeline.files)
                timeline.outFileWritten[static_cast<size_t>(f - 1)] = words[1].toDouble();
        }
    }
    return timeline;
}

// Comet's output through sorvex27's reading of it and the window, both on the test's clock, and
// the .out files reported as sorvex27 reports them: a block as it starts. The estimates from a
// tenth of the files on.
std::vector<Estimate> ReplayEngine(const EngineTimeline& timeline) {
    ClockedWindow window(timeline.files);
    CSearchProgressDlg& dialog = window.dialog();
    double& now = window.now;
    std::vector<Estimate> estimates;
    int done = 0;
    SearchRunEvents events;
    events.searching = [&](int file, int percent) {
        dialog.SetSearchFile(file - 1);
        dialog.SetDatabaseProgress(percent);
    };
    events.fileDone = [&](int, int seconds) {
        dialog.FileDone(seconds);
        if (++done * 10 < timeline.files) return;
        estimates.push_back({window.Shown(), timeline.end - now});
    };
    now = timeline.comet;
    CCometProgress progress(timeline.files, timeline.batch, events, [&now] { return now; });
    for (const auto& [at, bytes] : timeline.output) {
        now = at;
        progress.output(bytes);
    }
    now = timeline.ended;
    progress.cometEnded();
    for (int first = 1; first <= timeline.files; first += kSorvexOutBlock) {
        const int last = std::min(first + kSorvexOutBlock - 1, timeline.files);
        const auto begin = timeline.outFileWritten.begin();
        now = std::max(now, *std::min_element(begin + first - 1, begin + last));
        progress.finishUpTo(last);
    }
    return estimates;
}

}  // namespace

// The recorded searches: a few seconds each, whose first file carries the program's start and
// the reading of the database; on a busy machine ("-busy") the files held back for the work after
// the pass through the database were written in a tenth of a second at its end.
TEST(TimeRemaining, AfterATenthOfTheFilesItIsAtMostTwiceWhatIsLeft) {
    for (const char* name : {"progress-BSA2.txt", "progress-BSA3.txt", "progress-BSA2-busy.txt",
                             "progress-BSA3-busy.txt"}) {
        const Timeline timeline = ReadTimeline(zartest::DataPath(QStringLiteral("search/") + name));
        ASSERT_GT(timeline.files, 100) << name;
        const Estimate worst = Replay(timeline);
        ASSERT_GE(worst.shown, 0.0) << name;
        EXPECT_LE(worst.shown, 2.0 * worst.actual + 1.0)
            << name << ": shown " << worst.shown << " s with " << worst.actual << " s left";
        std::printf("[ estimate ] %s: at worst %.0f s shown with %.1f s left\n", name, worst.shown,
                    worst.actual);
    }
}

// Comet's work through sorvex27 and the window: searches of BSA2 and BSA3 (sorvex27 with Comet,
// 1160 and 844 spectra, the README's settings), at a load of 24 to 27 and at 33 with six more
// busy processes; and BSA2 in three batches, 500 hits kept of each spectrum. The estimate is
// neither more than twice nor less than half what is left, with a second's slack for the whole
// seconds shown.
TEST(TimeRemaining, ReplayedEngineWorkIsEstimatedWithinTwiceEitherWay) {
    for (const char* name : {"comet-BSA2.txt", "comet-BSA3.txt", "comet-BSA2-busy.txt",
                             "comet-BSA3-busy.txt", "comet-BSA2-batches.txt"}) {
        const EngineTimeline timeline =
            ReadEngineTimeline(zartest::DataPath(QStringLiteral("search/") + name));
        ASSERT_GT(timeline.files, 100) << name;
        ASSERT_GT(timeline.output.size(), 10u) << name;
        ASSERT_TRUE(std::none_of(timeline.outFileWritten.begin(), timeline.outFileWritten.end(),
                                 [](double t) { return t < 0.0; }))
            << name;
        const std::vector<Estimate> estimates = ReplayEngine(timeline);
        ASSERT_GT(estimates.size(), static_cast<size_t>(timeline.files / 2)) << name;
        // The readings furthest above and below what was left, by the ratio of the two with
        // the slack taken off.
        const auto above = [](const Estimate& e) { return (e.shown - 1.0) / e.actual; };
        const auto below = [](const Estimate& e) { return (e.shown + 1.0) / e.actual; };
        const Estimate high = *std::max_element(
            estimates.begin(), estimates.end(),
            [&](const Estimate& a, const Estimate& b) { return above(a) < above(b); });
        const Estimate low = *std::min_element(
            estimates.begin(), estimates.end(),
            [&](const Estimate& a, const Estimate& b) { return below(a) < below(b); });
        EXPECT_LE(high.shown, 2.0 * high.actual + 1.0)
            << name << ": shown " << high.shown << " s with " << high.actual << " s left";
        EXPECT_GE(low.shown, low.actual / 2.0 - 1.0)
            << name << ": shown " << low.shown << " s with " << low.actual << " s left";
        std::printf(
            "[ estimate ] %s: at worst %.0f s shown with %.1f s left, %.0f s with %.1f s "
            "left\n",
            name, high.shown, high.actual, low.shown, low.actual);
    }
}
