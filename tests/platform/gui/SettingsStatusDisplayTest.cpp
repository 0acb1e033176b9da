// What the settings store keeps to tell reaches the user through the window's message box.

#include "platform/core/MessageBox.h"
#include "platform/gui/GuiMessageBox.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace zar;

// A settings file found damaged by a worker is shown by the window, on its own thread once it
// has handled what was queued before, in the box the store's warnings always had.
TEST(SettingsStatusDisplay, TheWindowShowsWhatTheStoreKept) {
    zartest::ScopedConfigDir dir;
    const QString path = RegistryFilePath(RegRoot::CurrentUser);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ broken");
    }
    ResetRegistryCache();
    (void)TakeRegistryStatuses();
    zartest::MessageBoxCapture boxes;
    InstallSettingsStatusDisplay();
    std::thread worker(
        [] { (void)RegKey(RegRoot::CurrentUser, QStringLiteral("Software\\W"), false); });
    worker.join();
    EXPECT_TRUE(boxes.shown().empty()) << "shown by the window, not by the worker";
    ASSERT_TRUE(zartest::WaitFor([&] { return !boxes.shown().empty(); }));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].style, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("damaged")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(TakeRegistryStatuses().empty()) << "taken by the window";
    SetRegistryStatusNotifier({});
}
