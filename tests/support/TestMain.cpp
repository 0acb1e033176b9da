// Main of every test executable.

#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/gui/Shell.h"
#include "tests/support/TestWatchdog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The test that runs, for the watchdog's thread to name.
std::atomic<const ::testing::TestInfo*> g_runningTest{nullptr};
std::atomic<long long> g_runningSince{0};  // steady clock, ms
std::atomic<int> g_testsEnded{0};

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class RunningTestListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        g_runningSince = NowMs();
        g_runningTest = &test;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        g_runningTest = nullptr;
        ++g_testsEnded;
    }
};

std::string RunningTestText() {
    const ::testing::TestInfo* test = g_runningTest;
    const std::string ended = std::to_string(g_testsEnded.load()) + " tests ended before it";
    if (!test) return "No test runs now (" + ended + ").";
    return std::string("The test that runs: ") + test->test_suite_name() + "." + test->name() +
           ", for " + std::to_string((NowMs() - g_runningSince) / 1000) + " s (" + ended + ").";
}

}  // namespace

int main(int argc, char** argv) {
    // The limit the test command holds each program to is held from inside too: shortly before
    // it, the program names the test that runs and prints every thread's stack, then fails, and
    // every process it started is ended with it.
    if (const int limit = zartest::TestTimeLimitSeconds(); limit > 0) {
        std::string name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
        if (const int shards = qEnvironmentVariableIntValue("GTEST_TOTAL_SHARDS"); shards > 1)
            name += " (shard " +
                    std::to_string(qEnvironmentVariableIntValue("GTEST_SHARD_INDEX") + 1) + " of " +
                    std::to_string(shards) + ")";
        // Every process the tests start ends with the program, at its limit too.
        zartest::KeepEveryProcessOfTheRun(name, limit);
        zartest::StartWatchdog(name + ", held to " + std::to_string(limit) + " s",
                               limit - zartest::WatchdogLeadSeconds(limit), RunningTestText);
    }
    // Nothing a test does may touch the user's own settings, log or data.
    QTemporaryDir home;
    qputenv("ZAR_CONFIG_DIR", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("ZAR_LOG_DIR", (home.path() + QStringLiteral("/log")).toLocal8Bit());
    // Nor the user's data folder, where a new user's default folders are made.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    zar::UseCNumericLocale();
    // An unexpected message box must never block a test run.
    zar::SetMessageBoxHandler(
        [](const zar::MessageBoxRequest& r) { return zar::DefaultAnswer(r.style); });
    // Nor may it start the user's browser or spreadsheet program.
    zar::SetShellOpener([](const QUrl&, const QString&) { return true; });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestListener);
    const int result = RUN_ALL_TESTS();
    // A run that ran no test proved nothing (a filter or a shard that matched none).
    if (result == 0 && !GTEST_FLAG_GET(list_tests) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test ran: the filter or the shard matched none.\n");
        return 1;
    }
    return result;
}
