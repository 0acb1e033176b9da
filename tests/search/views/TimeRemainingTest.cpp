// The time remaining of the search progress window, on real searches: once a tenth of the files
// is done, the estimate is at most twice the time the search then still takes. The reports of
// real searches of BSA2 and BSA3 (sorvex27 with Comet), recorded with when each arrived, are
// replayed through the window with that clock; a live search is timed the same way when the
// real data are there.

#include "search/views/SearchProgressDlg.h"

#include "document/ZarMessages.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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

struct Estimate {
    double shown = -1.0;  // what the window said once a tenth of the files was done
    double actual = 0.0;  // what the search then still took
};

// The reports through the window as the launcher hands them on, with the window's clock at
// their arrival; the worst estimate from a tenth of the files on.
Estimate Replay(const Timeline& timeline) {
    QWidget owner;
    CSearchProgressDlg dialog(&owner, false);
    dialog.Create();
    double now = 0.0;
    dialog.SetClock([&now] { return now; });
    dialog.SetDatabaseScale(100);
    dialog.SetFileCount(timeline.files);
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
            const double shown = ShownRemaining(dialog.Text(CSearchProgressDlg::kRemainingTextId));
            const double actual = end - now;
            // The worst by the ratio, with a second's slack for whole seconds shown.
            if (worst.shown < 0.0 || (shown - 1.0) / std::max(actual, 1.0) >
                                         (worst.shown - 1.0) / std::max(worst.actual, 1.0))
                worst = {shown, actual};
        }
    }
    return worst;
}

// A search as the launcher runs it, its reports kept with their arrival.
Timeline RecordSearch(const QString& run, const QString& database, QTemporaryDir& work) {
    Timeline timeline;
    const QString results = work.filePath("results");
    QDir().mkpath(results);
    // The README's settings for an Orbitrap run.
    const zartest::ToolRun extraction = zartest::RunTool(
        "dravel_msn", {"-Z", "-X", "-D" + results, "-E0", "-I10", run}, results, nullptr);
    if (extraction.exitCode != 0) return timeline;
    const QStringList names = QDir(results).entryList({"*.dta"}, QDir::Files, QDir::Name);
    const QString list = zartest::WriteSpectrumList(work.filePath("SorvexList"), names);
    zartest::WriteSearchParams(results, false, database,
                               {{"enzyme_number", "1"},
                                {"mass_type_parent", "1"},
                                {"mass_type_fragment", "1"},
                                {"add_C_Cysteine", "57.021464"}});
    zartest::NotifyListener listener;
    const zartest::ToolRun search = zartest::RunTool("sorvex27", {"-R" + list}, results, &listener);
    if (search.exitCode != 0) return timeline;
    listener.waitUntilQuiet();
    const auto records = listener.records();
    const auto arrivals = listener.arrivals();
    timeline.files = static_cast<int>(names.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].name != kRegSorvexProgress) continue;
        const double at = (arrivals[i] - arrivals.front()) / 1000.0;
        timeline.reports.push_back({at, static_cast<int>(records[i].lParam & 0xFFFF),
                                    static_cast<int>(records[i].wParam & 0xFFFF),
                                    static_cast<int>((records[i].wParam >> 16) & 0xFFFF)});
    }
    return timeline;
}

void SaveTimeline(const Timeline& timeline, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray("files ") + QByteArray::number(timeline.files) + '\n');
    for (const Report& r : timeline.reports)
        file.write(QByteArray::number(r.at, 'f', 3) + ' ' + QByteArray::number(r.code) + ' ' +
                   QByteArray::number(r.low) + ' ' + QByteArray::number(r.high) + '\n');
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

// The same on a search of this machine, when the real data are there. ZAR_PROGRESS_RECORDING
// names a folder to keep the timelines in (as the recorded ones were made).
TEST(TimeRemaining, LiveSearchesOfBothRunsAreEstimatedWithinTwice) {
    const QString database = zartest::RealDataPath("proteins.fasta");
    if (database.isEmpty()) GTEST_SKIP() << "real data not fetched";
    if (QStandardPaths::findExecutable("comet-ms").isEmpty())
        GTEST_SKIP() << "comet-ms is not installed (scripts/install-deps.sh)";
    zartest::ScopedConfigDir config;
    for (const char* name : {"BSA2", "BSA3"}) {
        const QString run = zartest::RealDataPath(QStringLiteral("%1.mzML").arg(name));
        ASSERT_FALSE(run.isEmpty());
        QTemporaryDir work;
        const Timeline timeline = RecordSearch(run, database, work);
        ASSERT_GT(timeline.files, 100) << name;
        const QString keep = qEnvironmentVariable("ZAR_PROGRESS_RECORDING");
        if (!keep.isEmpty())
            SaveTimeline(timeline,
                         QDir(keep).filePath(QStringLiteral("progress-%1.txt").arg(name)));
        const Estimate worst = Replay(timeline);
        EXPECT_LE(worst.shown, 2.0 * worst.actual + 1.0)
            << name << ": shown " << worst.shown << " s with " << worst.actual << " s left";
        std::printf("[ estimate ] %s live: at worst %.0f s shown with %.1f s left\n", name,
                    worst.shown, worst.actual);
    }
}
