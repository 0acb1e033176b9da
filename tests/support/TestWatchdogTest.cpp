// The watchdog and the keeper of the test main: a test that hangs fails at its program's time
// limit, naming itself and printing every thread's stack, without any wait of it ending early;
// and every process a test started ends with its program, at the limit or not. The tests that
// hang or leave a process behind run only in a child process with a limit of seconds, started
// by the test that checks what it printed and that its output ends (as the test command waits
// for it to) once the program has.
#include "tests/support/TestSupport.h"
#include "tests/support/TestWatchdog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The places the hanging test's threads wait at, with names of their own for the stacks to show.
[[gnu::noinline]] void HelperThreadWaitsForever() {
    static std::mutex mutex;
    static std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    never.wait(lock, [] { return false; });
}

// Waits in poll, which no signal's handler lets go on: the request for its stack must not end it.
[[gnu::noinline]] void MainThreadWaitsForever() {
    int never[2];
    if (::pipe(never) != 0) return;
    pollfd p{never[0], POLLIN, 0};
    const int polled = ::poll(&p, 1, -1);
    std::printf("The main thread's wait ended early (poll gave %d: %s)\n", polled,
                std::strerror(errno));
    std::fflush(stdout);
}

// Starts `sleep 300` in a session of its own, out of the program's process group.
void StartASleepOutsideTheGroup() {
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::setsid();
        ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

struct ChildRun {
    QByteArray output;
    bool outputEnded = false;  // every process holding the output had ended
    int status = -1;
};

// Runs a command as a child, in a process group of its own, with the time limit given; reads its
// output until every process holding it has ended, as the test command does.
ChildRun RunUntilItsOutputEnds(const std::vector<QByteArray>& command, const char* limit) {
    ChildRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    std::vector<char*> arguments;
    for (const QByteArray& argument : command)
        arguments.push_back(const_cast<char*>(argument.constData()));
    arguments.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::unsetenv("GTEST_SHARD_INDEX");
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::setenv("ZAR_TEST_TIME_LIMIT", limit, 1);
        ::setenv("ZAR_TEST_WATCHDOG_CHILD", "1", 1);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return run;
    }
    ::setpgid(child, child);
    run.outputEnded = zartest::WaitFor(
        [&] {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) run.output.append(buffer, n);
            return n == 0;
        },
        zartest::kWorkWaitMs);
    if (!run.outputEnded) ::kill(-child, SIGKILL);  // its group, led by this unreaped child
    ::close(out[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) run.status = status;
    return run;
}

// One test of this program, run as RunUntilItsOutputEnds runs a command.
ChildRun RunThisProgram(const char* test, const char* limit) {
    return RunUntilItsOutputEnds(
        {QFile::encodeName(QCoreApplication::applicationFilePath()),
         QByteArray("--gtest_filter=TestWatchdog.") + test, "--gtest_also_run_disabled_tests"},
        limit);
}

}  // namespace

// Never ends by itself: it runs only when the test below starts it in a child process.
TEST(TestWatchdog, DISABLED_HangsUntilTheWatchdogEndsIt) {
    if (qEnvironmentVariableIsEmpty("ZAR_TEST_WATCHDOG_CHILD"))
        GTEST_SKIP() << "runs only as the child of AHungTestFailsAtItsLimit...";
    StartASleepOutsideTheGroup();
    std::thread(HelperThreadWaitsForever).detach();
    MainThreadWaitsForever();
}

TEST(TestWatchdog, AHungTestFailsAtItsLimitWithItsNameAndEveryThreadsStack) {
    const ChildRun run = RunThisProgram("DISABLED_HangsUntilTheWatchdogEndsIt", "10");
    const QString output = QString::fromLocal8Bit(run.output);
    ASSERT_TRUE(run.outputEnded) << "a process of the hung test outlived it\n"
                                 << output.toStdString();
    EXPECT_TRUE(WIFEXITED(run.status)) << output.toStdString();
    EXPECT_EQ(WEXITSTATUS(run.status), zartest::kWatchdogExitCode) << output.toStdString();
    for (const char* said :
         {"held to 10 s", "the time limit is near",
          "The test that runs: TestWatchdog.DISABLED_HangsUntilTheWatchdogEndsIt, for ",
          "(the main thread):\n    #0 ", "failed at its time limit",
          "1 process it started still ran when it ended: sleep ("})
        EXPECT_TRUE(output.contains(QLatin1String(said))) << said << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("wait ended early"))) << output.toStdString();
    EXPECT_GE(output.count(QStringLiteral("\nThread ")), 2) << output.toStdString();
    if (!zartest::StacksNameTheProgramsFunctions()) return;
    for (const char* frame :
         {"MainThreadWaitsForever", "HelperThreadWaitsForever", "TestWatchdogTest.cpp:"})
        EXPECT_TRUE(output.contains(QLatin1String(frame))) << frame << "\n" << output.toStdString();
}

// Passes, and leaves a process behind: it runs only when the test below starts it.
TEST(TestWatchdog, DISABLED_LeavesAProcessBehind) {
    if (qEnvironmentVariableIsEmpty("ZAR_TEST_WATCHDOG_CHILD"))
        GTEST_SKIP() << "runs only as the child of AProcessATestLeftBehind...";
    ASSERT_EQ(std::system("sleep 300 &"), 0);
}

// A program whose test left a process running ends it when it ends, and says so: the test
// command, which waits for every process holding the program's output, is not held.
TEST(TestWatchdog, AProcessATestLeftBehindEndsWithItsProgram) {
    const ChildRun run = RunThisProgram("DISABLED_LeavesAProcessBehind", "600");
    const QString output = QString::fromLocal8Bit(run.output);
    ASSERT_TRUE(run.outputEnded) << "the process left behind outlived its program\n"
                                 << output.toStdString();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << output.toStdString();
    EXPECT_TRUE(
        output.contains(QLatin1String("1 process it started still ran when it ended: "
                                      "sleep (")))
        << output.toStdString();
}

// A test command that is no test program (a script) and leaves a process running, run under the
// keeper as the test command runs it, ends that process when it ends, and exits as it did.
TEST(TestWatchdog, AScriptThatLeavesAProcessBehindEndsItUnderTheKeeper) {
    const QByteArray keeper =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/zar_test_keeper");
    const ChildRun run =
        RunUntilItsOutputEnds({keeper, "/bin/sh", "-c", "sleep 300 & exit 3"}, "600");
    const QString output = QString::fromLocal8Bit(run.output);
    ASSERT_TRUE(run.outputEnded) << "the process left behind outlived its script\n"
                                 << output.toStdString();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 3) << output.toStdString();
    EXPECT_TRUE(
        output.contains(QLatin1String("1 process it started still ran when it ended: "
                                      "sleep (")))
        << output.toStdString();
}

// A test's own wait ends before its program's limit, and says that the limit cut it.
TEST(TestWatchdog, AWaitEndsBeforeTheProgramsLimit) {
    const int limit = zartest::TestTimeLimitSeconds();
    if (limit <= 0) GTEST_SKIP() << "runs with a time limit (ZAR_TEST_TIME_LIMIT)";
    const int given = zartest::WaitWithinTheTimeLimit(limit * 2000);
    EXPECT_LT(given, (limit - zartest::WatchdogLeadSeconds(limit)) * 1000);
    EXPECT_GT(given, 0);
    EXPECT_EQ(zartest::WaitWithinTheTimeLimit(10), 10);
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
