// The settings are stored on a disk that keeps no hard links and makes no unnamed files (a lab's
// exFAT or FAT memory stick, some network disks), as anywhere: each root's file is written whole,
// replaced again and read back, and nothing is left beside it.

#include "platform/registry/RegKey.h"

#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Stores settings in `folder` (the settings folder) for both roots, twice, and reads them back.
void StoreSettingsIn(const QString& folder) {
    const QByteArray previous = qgetenv("ZAR_CONFIG_DIR");
    qputenv("ZAR_CONFIG_DIR", QFile::encodeName(folder));
    ResetRegistryCache();
    for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        RegKey key(root, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), true);
        ASSERT_TRUE(key.isValid());
        for (const char* folderSet : {"/stick/results", "/stick/results2"})
            EXPECT_TRUE(key.writeString(QStringLiteral("ResultsDirectory"),
                                        QString::fromLatin1(folderSet)));
    }
    ResetRegistryCache();
    for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        RegKey again(root, QStringLiteral("Software\\Korvath\\Veltrix\\ZarvikBrowser"), false);
        QString read;
        EXPECT_TRUE(again.readString(QStringLiteral("ResultsDirectory"), read));
        EXPECT_EQ(read, QStringLiteral("/stick/results2"));
    }
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
    files.sort();
    EXPECT_EQ(files.join(QLatin1Char(' ')).toStdString(),
              "HKEY_CURRENT_USER.json HKEY_LOCAL_MACHINE.json")
        << "nothing is left beside the settings";
    qputenv("ZAR_CONFIG_DIR", previous);
    ResetRegistryCache();
}

}  // namespace

TEST(RegistryFatDisk, SettingsAreStoredWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::SaveOnEveryDiskWithoutLinks(StoreSettingsIn);
}

TEST(RegistryFatDisk, SettingsAreStoredOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("settings")));
    StoreSettingsIn(disk.path() + QStringLiteral("/settings"));
}
