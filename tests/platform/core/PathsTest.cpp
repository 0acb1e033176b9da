/*
 * Checks that stored paths with Windows drive letters and backslashes are read as forward-slash
 * paths without the drive. It also checks the file-name, folder, extension and join helpers on
 * both forms, and that ConfigDirectory follows ZAR_CONFIG_DIR.
 */
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(Paths, StoredWindowsPathsReadPortably) {
    struct Case {
        const char* stored;
        const char* portable;
    } cases[] = {
        {"C:\\Data\\run.raw", "/Data/run.raw"},
        {"c:/Data//results\\", "/Data/results/"},
        {"..\\db\\human.fasta", "../db/human.fasta"},
        {"/home/user/run.mzML", "/home/user/run.mzML"},
        {"relative/x", "relative/x"},
        {"", ""},
    };
    // The drive letter goes whatever its case, doubled separators collapse, a trailing separator
    // stays and an empty path stays empty.
    for (const Case& c : cases)
        EXPECT_EQ(PortablePath(QString::fromUtf8(c.stored)), QString::fromUtf8(c.portable))
            << c.stored;
}

TEST(Paths, FileAndFolderParts) {
    EXPECT_EQ(FileNameOf(QStringLiteral("C:\\Data\\run.0100.0100.2.out")),
              QStringLiteral("run.0100.0100.2.out"));
    EXPECT_EQ(FileNameOf(QStringLiteral("/a/b/c.dta")), QStringLiteral("c.dta"));
    // A drive with no separator still leaves only the name after it.
    EXPECT_EQ(FileNameOf(QStringLiteral("C:x.txt")), QStringLiteral("x.txt"));
    EXPECT_EQ(FolderOf(QStringLiteral("C:\\Data\\run.raw")), QStringLiteral("/Data"));
    EXPECT_EQ(FolderOf(QStringLiteral("/run.raw")), QStringLiteral("/"));
    // A bare name has no folder, which gives a null string.
    EXPECT_EQ(FolderOf(QStringLiteral("run.raw")), QString());
    EXPECT_EQ(StripExtension(QStringLiteral("run.0100.0100.2.out")),
              QStringLiteral("run.0100.0100.2"));
    // A dot inside a folder name is not taken as an extension.
    EXPECT_EQ(StripExtension(QStringLiteral("dir.v2/noext")), QStringLiteral("dir.v2/noext"));
    // A separator at the end of one part and the start of the other becomes a single slash.
    EXPECT_EQ(JoinPath(QStringLiteral("C:\\Data\\"), QStringLiteral("\\x.out")),
              QStringLiteral("/Data/x.out"));
    EXPECT_EQ(JoinPath(QStringLiteral("/tmp"), QStringLiteral("y")), QStringLiteral("/tmp/y"));
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("y")), QStringLiteral("y"));
}

TEST(Paths, ConfigDirectoryFollowsTheEnvironment) {
    const QByteArray saved = qgetenv("ZAR_CONFIG_DIR");
    qputenv("ZAR_CONFIG_DIR", "/tmp/zar-somewhere/");
    // The trailing slash of the variable's value is dropped.
    EXPECT_EQ(ConfigDirectory(), QStringLiteral("/tmp/zar-somewhere"));
    qunsetenv("ZAR_CONFIG_DIR");
    // With the variable unset, the default folder ends in "/Korvath".
    EXPECT_TRUE(ConfigDirectory().endsWith(QStringLiteral("/Korvath")));
    qputenv("ZAR_CONFIG_DIR", saved);
}
