// The watchdog of the test main: a test that hangs fails at its program's time limit, naming
// itself and printing every thread's stack. The hanging test runs only in a child process with a
// limit of seconds, started by the test that checks what it printed.
#include "tests/support/TestWatchdog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

// The places the hanging test's threads wait at, with names of their own for the stacks to show.
[[gnu::noinline]] void HelperThreadWaitsForever() {
    static std::mutex mutex;
    static std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    never.wait(lock, [] { return false; });
}

[[gnu::noinline]] void MainThreadWaitsForever() {
    for (;;) ::pause();
}

}  // namespace

// Never ends by itself: it runs only when the test below starts it in a child process.
TEST(TestWatchdog, DISABLED_HangsUntilTheWatchdogEndsIt) {
    if (qEnvironmentVariableIsEmpty("ZAR_TEST_WATCHDOG_CHILD"))
        GTEST_SKIP() << "runs only as the child of AHungTestFailsAtItsLimit...";
    std::thread(HelperThreadWaitsForever).detach();
    MainThreadWaitsForever();
}

TEST(TestWatchdog, AHungTestFailsAtItsLimitWithItsNameAndEveryThreadsStack) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.insert(QStringLiteral("ZAR_TEST_TIME_LIMIT"), QStringLiteral("5"));
    environment.insert(QStringLiteral("ZAR_TEST_WATCHDOG_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestWatchdog.DISABLED_HangsUntilTheWatchdogEndsIt"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    // A guard against a watchdog that never speaks; the child ends at its limit of seconds.
    ASSERT_TRUE(child.waitForFinished(5 * 60 * 1000)) << "the hung test was not ended";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), zartest::kWatchdogExitCode) << output.toStdString();
    for (const char* said :
         {"held to 5 s", "the time limit is near",
          "The test that runs: TestWatchdog.DISABLED_HangsUntilTheWatchdogEndsIt, for ",
          "(the main thread):\n    #0 ", "failed at its time limit"})
        EXPECT_TRUE(output.contains(QLatin1String(said))) << said << "\n" << output.toStdString();
    EXPECT_GE(output.count(QStringLiteral("\nThread ")), 2) << output.toStdString();
    if (!zartest::StacksNameTheProgramsFunctions()) return;
    for (const char* frame :
         {"MainThreadWaitsForever", "HelperThreadWaitsForever", "TestWatchdogTest.cpp:"})
        EXPECT_TRUE(output.contains(QLatin1String(frame))) << frame << "\n" << output.toStdString();
}

// The stacks can be had at any time: each thread's, the caller's own named as the one that
// prints.
TEST(TestWatchdog, EveryThreadsStackShowsAWaitingThreadWhereItWaits) {
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    bool release = false;
    std::thread helper([&] {
        std::unique_lock<std::mutex> lock(mutex);
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    const std::string stacks = zartest::EveryThreadsStack();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    helper.join();
    EXPECT_NE(stacks.find("(the main thread): the thread that prints this"), std::string::npos)
        << stacks;
    EXPECT_NE(stacks.find(":\n    #0 "), std::string::npos) << stacks;
    if (zartest::StacksNameTheProgramsFunctions()) {
        EXPECT_NE(stacks.find("EveryThreadsStackShowsAWaitingThreadWhereItWaits"),
                  std::string::npos)
            << stacks;
    }
}
