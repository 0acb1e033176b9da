/*
 * Tests CDisplayOutFileDlg::LoadFile. The dialog's text ends each line of the file with CR LF,
 * whatever line end the file used and even on a last line without one. Long lines stay whole. A
 * failed read shows one message box and leaves the title and text of the previous load. An empty
 * folder or name shows nothing.
 */
#include "resultviews/views/DisplayOutFileDlg.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Returns false if the file can't be opened or fewer bytes are written than given; each test
// asserts on it before loading.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(DisplayOutFileDlgTest, ShowsEveryLineFollowedByALineBreak) {
    QTemporaryDir dir;
    // The three lines end in LF, in CR LF and in nothing, and the expected text shows each of them
    // ending in CR LF.
    ASSERT_TRUE(Write(dir.path() + "/a.out", "one\ntwo\r\nthree"));
    CDisplayOutFileDlg dialog;
    dialog.LoadFile(dir.path(), "a.out");
    EXPECT_EQ(dialog.Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(dialog.windowTitle(), "Display ''.out'' File - a.out");
}

TEST(DisplayOutFileDlgTest, LongLinesStayWhole) {
    QTemporaryDir dir;
    const QByteArray longLine(5000, 'x');
    // A 5000-character line must come back as one line followed by CR LF, with no break inside it.
    ASSERT_TRUE(Write(dir.path() + "/long.out", longLine + "\nend\n"));
    CDisplayOutFileDlg dialog;
    dialog.LoadFile(dir.path(), "long.out");
    EXPECT_EQ(dialog.Text(), QString::fromLatin1(longLine) + "\r\nend\r\n");
}

TEST(DisplayOutFileDlgTest, FailedReadKeepsTitleAndText) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(Write(dir.path() + "/a.out", "one\n"));
    CDisplayOutFileDlg dialog;
    dialog.LoadFile(dir.path(), "a.out");
    // The missing file comes after a good load, so the expected title and text are those of a.out.
    dialog.LoadFile(dir.path(), "missing.out");
    EXPECT_EQ(boxes.texts(), QStringList{"Unable to open the out file"});
    EXPECT_EQ(dialog.windowTitle(), "Display ''.out'' File - a.out");
    EXPECT_EQ(dialog.Text(), "one\r\n");
    // Empty folder or name: nothing at all.
    dialog.LoadFile(QString(), "a.out");
    dialog.LoadFile(dir.path(), QString());
    EXPECT_EQ(boxes.texts().size(), 1);
}

}  // namespace
