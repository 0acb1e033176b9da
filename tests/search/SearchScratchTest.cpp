// The scratch folder of a search is removed by its maker only while it is still the folder that
// was made, with all it holds but nothing outside it; its record reads back whatever its path
// holds.

#include "search/SearchScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void WriteFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

}  // namespace

TEST(SearchScratchTest, TheFolderMadeGoesWithAllItHoldsAndNothingElse) {
    QTemporaryDir results;
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath("keep.txt"));
    QString why;
    const SearchScratch scratch = MakeSearchScratch(results.path(), &why);
    ASSERT_FALSE(scratch.IsNull()) << qPrintable(why);
    EXPECT_TRUE(QFileInfo(scratch.path).fileName().startsWith("sorvex27-"));
    EXPECT_EQ(QFileInfo(scratch.path).dir().path(), results.path());
    WriteFile(scratch.path + "/spectra.mgf");
    ASSERT_TRUE(QDir().mkpath(scratch.path + "/inner/deeper"));
    WriteFile(scratch.path + "/inner/deeper/comet.txt");
    ASSERT_TRUE(QFile::link(elsewhere.path(), scratch.path + "/out"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("keep.txt"), scratch.path + "/inner/file"));
    EXPECT_TRUE(RemoveSearchScratch(scratch, &why)) << qPrintable(why);
    EXPECT_FALSE(QFileInfo::exists(scratch.path));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("keep.txt")));
    // Gone already: nothing to do.
    EXPECT_TRUE(RemoveSearchScratch(scratch, &why));
    EXPECT_TRUE(RemoveSearchScratch(SearchScratch(), &why));
}

// Whatever took the folder's name after it went is somebody else's: it is left as it is.
TEST(SearchScratchTest, AnotherFolderOrALinkUnderItsNameIsLeftAlone) {
    QTemporaryDir results;
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath("keep.txt"));
    QString why;
    SearchScratch scratch = MakeSearchScratch(results.path(), &why);
    ASSERT_FALSE(scratch.IsNull());
    // Moved away, it is still the folder made: another one took its name.
    ASSERT_TRUE(QDir().rename(scratch.path, results.filePath("moved")));
    ASSERT_TRUE(QDir().mkpath(scratch.path));
    WriteFile(scratch.path + "/theirs.txt");
    EXPECT_FALSE(RemoveSearchScratch(scratch, &why));
    EXPECT_TRUE(why.contains("is no longer the scratch folder")) << qPrintable(why);
    EXPECT_TRUE(QFile::exists(scratch.path + "/theirs.txt"));

    ASSERT_TRUE(QDir(scratch.path).removeRecursively());
    ASSERT_TRUE(QFile::link(results.filePath("moved"), scratch.path));
    EXPECT_FALSE(RemoveSearchScratch(scratch, &why));
    EXPECT_TRUE(QFileInfo(results.filePath("moved")).isDir());
    ASSERT_TRUE(QFile::remove(scratch.path));
    ASSERT_TRUE(QFile::link(elsewhere.path(), scratch.path));
    EXPECT_FALSE(RemoveSearchScratch(scratch, &why));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("keep.txt")));
}

TEST(SearchScratchTest, ItsRecordReadsBackWhateverThePathHolds) {
    SearchScratch scratch;
    scratch.path = QFile::decodeName("/tmp/a\nb c\xff/sorvex27-AbC123");
    scratch.device = 2049;
    scratch.inode = 123456789012345ULL;
    const SearchScratch back = SearchScratch::FromRecord(scratch.ToRecord());
    EXPECT_EQ(back.path, scratch.path);
    EXPECT_EQ(back.device, scratch.device);
    EXPECT_EQ(back.inode, scratch.inode);
    EXPECT_TRUE(SearchScratch::FromRecord("rubbish").IsNull());
    EXPECT_TRUE(SearchScratch::FromRecord("1 x\n/tmp/a").IsNull());
}
