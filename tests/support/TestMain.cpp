// Main of every test executable.

#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/gui/Shell.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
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
    const int result = RUN_ALL_TESTS();
    // A run that ran no test proved nothing (a filter or a shard that matched none).
    if (result == 0 && !GTEST_FLAG_GET(list_tests) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test ran: the filter or the shard matched none.\n");
        return 1;
    }
    return result;
}
