// The scratch folder of a search is removed by its maker only while it is still the folder that
// was made, with all it holds but nothing outside it; its record reads back whatever its path
// holds; one a killed window left goes once its search has let go of the folder.

#include "search/SearchScratch.h"

#include "search/FolderLock.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Swapped for a link to a folder of the user's while its search ran (a copy of the scratch
    // kept by the search's launcher removes it): what the search wrote goes, the user's folder
    // and the link stay.
    const SearchScratch swapped = MakeSearchScratch(results.path(), &why);
    ASSERT_FALSE(swapped.IsNull()) << qPrintable(why);
    WriteFile(swapped.path + "/spectra.mgf");
    ASSERT_TRUE(QDir().rename(swapped.path, results.filePath("swapped-away")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), swapped.path));
    const SearchScratch handed = swapped;
    EXPECT_FALSE(RemoveSearchScratch(handed, &why));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("keep.txt")));
    EXPECT_TRUE(QFileInfo(swapped.path).isSymLink());
    EXPECT_FALSE(QFile::exists(results.filePath("swapped-away/spectra.mgf")));
    ASSERT_TRUE(QFile::remove(swapped.path));

    SearchScratch scratch = MakeSearchScratch(results.path(), &why);
    ASSERT_FALSE(scratch.IsNull());
    // Moved away, it is still the folder made: another one took its name.
    ASSERT_TRUE(QDir().rename(scratch.path, results.filePath("moved")));
    ASSERT_TRUE(QDir().mkpath(scratch.path));
    WriteFile(scratch.path + "/theirs.txt");
    EXPECT_FALSE(RemoveSearchScratch(scratch, &why));
    EXPECT_TRUE(why.contains("is no longer the folder the program made there")) << qPrintable(why);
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
    scratch.identity.device = 2049;
    scratch.identity.inode = 123456789012345ULL;
    scratch.identity.bornSeconds = 1797288600;
    scratch.identity.bornNanoseconds = 341030764;
    const SearchScratch back = SearchScratch::FromRecord(scratch.ToRecord());
    EXPECT_EQ(back.path, scratch.path);
    EXPECT_EQ(back.identity, scratch.identity);
    scratch.identity.bornSeconds = -1;
    scratch.identity.bornNanoseconds = 0;
    EXPECT_EQ(SearchScratch::FromRecord(scratch.ToRecord()).identity, scratch.identity);
    EXPECT_TRUE(SearchScratch::FromRecord("rubbish").IsNull());
    EXPECT_TRUE(SearchScratch::FromRecord("1 x 0 0\n/tmp/a").IsNull());
    // Without its birth a record cannot tell the folder from one made again at its path.
    EXPECT_TRUE(SearchScratch::FromRecord("2049 5\n/tmp/a").IsNull());
}

namespace {

// A window that made a scratch folder in results, recorded it and handed the folder's lock to a
// search it started, played by processes of the test: the window (which waits to be killed) and
// its search (a sleep that holds the lock). Their ids, or 0s when they could not be started.
struct KilledWindow {
    pid_t window = 0;
    pid_t search = 0;
    SearchScratch scratch;
};

KilledWindow StartWindow(const QString& results) {
    KilledWindow played;
    int told[2];
    // Not inherited by the search: the test reads until the window has told.
    if (::pipe2(told, O_CLOEXEC) != 0) return played;
    const pid_t window = ::fork();
    if (window < 0) return played;
    if (window == 0) {
        ::close(told[0]);
        QString why;
        const SearchScratch scratch = MakeSearchScratch(results, &why);
        CScratchRecord record;
        CFolderLock lock;
        pid_t search = 0;
        if (!scratch.IsNull() && record.Keep(scratch, &why) && lock.Take(results, &why)) {
            search = ::fork();
            if (search == 0) {
                // The search holds the folder's lock, not the window's record.
                ::fcntl(lock.Descriptor(), F_SETFD, 0);
                ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
        }
        const QByteArray line = QByteArray::number(search) + '\n' + scratch.ToRecord();
        (void)!::write(told[1], line.constData(), static_cast<size_t>(line.size()));
        ::close(told[1]);
        for (;;) ::pause();
    }
    ::close(told[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(told[0]);
    const qsizetype line = bytes.indexOf('\n');
    played.window = window;
    played.search = static_cast<pid_t>(bytes.left(line).toLongLong());
    played.scratch = SearchScratch::FromRecord(bytes.mid(line + 1));
    return played;
}

void Kill(pid_t pid, bool ownChild) {
    ::kill(pid, SIGKILL);
    if (ownChild) ::waitpid(pid, nullptr, 0);
}

}  // namespace

// The scratch folder of a window that was killed goes once no search holds its results folder
// any more, and only then: while its window lives (another instance) it is that window's, and
// while its search runs on it is the search's. It goes by its identity: another folder that took
// its name stays.
TEST(SearchScratchTest, AKilledWindowsFolderGoesOnceItsSearchHasLetGo) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir results;
    const KilledWindow played = StartWindow(results.path());
    ASSERT_GT(played.window, 0);
    ASSERT_GT(played.search, 0);
    ASSERT_FALSE(played.scratch.IsNull());
    ASSERT_TRUE(QFileInfo(played.scratch.path).isDir());
    WriteFile(played.scratch.path + "/spectra.mgf");

    // Another instance, the window alive.
    EXPECT_EQ(RemoveLeftSearchScratches(), 0);
    EXPECT_TRUE(QFileInfo(played.scratch.path).isDir());
    // The window killed, its search still running.
    Kill(played.window, true);
    EXPECT_EQ(RemoveLeftSearchScratches(), 0);
    EXPECT_TRUE(QFileInfo(played.scratch.path).isDir());
    // The search has ended: the folder is free.
    Kill(played.search, false);
    ASSERT_TRUE(zartest::WaitFor([&] { return CFolderLock().Take(results.path(), nullptr); },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(RemoveLeftSearchScratches(), 1);
    EXPECT_FALSE(QFileInfo::exists(played.scratch.path));
    EXPECT_EQ(RemoveLeftSearchScratches(), 0) << "its record went with it";

    // A folder that took the name of a killed window's folder is not that folder.
    const KilledWindow second = StartWindow(results.path());
    ASSERT_GT(second.window, 0);
    Kill(second.window, true);
    Kill(second.search, false);
    ASSERT_TRUE(zartest::WaitFor([&] { return CFolderLock().Take(results.path(), nullptr); },
                                 zartest::kWorkWaitMs));
    const QString away = results.filePath("moved-away");
    ASSERT_TRUE(QDir().rename(second.scratch.path, away));
    ASSERT_TRUE(QDir().mkdir(second.scratch.path));
    WriteFile(second.scratch.path + "/theirs.txt");
    // The next search into the folder, which holds its lock, sweeps it.
    CFolderLock next;
    ASSERT_TRUE(next.Take(results.path(), nullptr));
    EXPECT_EQ(RemoveLeftSearchScratches(results.path()), 0);
    EXPECT_TRUE(QFile::exists(second.scratch.path + "/theirs.txt"));
    EXPECT_TRUE(QFileInfo(away).isDir());
}

// A folder of the user's made again at a scratch folder's path once that folder was gone (the
// same random name, restored from a copy) is not the scratch folder, though the file system
// may give it the very inode: the sweep leaves it whole.
TEST(SearchScratchTest, AFolderMadeAgainAtAScratchFoldersPathIsLeftWhole) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir results;
    const KilledWindow played = StartWindow(results.path());
    ASSERT_GT(played.window, 0);
    ASSERT_GT(played.search, 0);
    Kill(played.window, true);
    Kill(played.search, false);
    ASSERT_TRUE(zartest::WaitFor([&] { return CFolderLock().Take(results.path(), nullptr); },
                                 zartest::kWorkWaitMs));
    ASSERT_TRUE(QDir(played.scratch.path).removeRecursively());
    // Made again once the file system's clock has moved on from the first folder's birth.
    const auto coarseNow = [] {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    };
    const long long gone = coarseNow();
    ASSERT_TRUE(zartest::WaitFor([&] { return coarseNow() > gone; }, zartest::kWorkWaitMs));
    ASSERT_TRUE(QDir().mkdir(played.scratch.path));
    WriteFile(played.scratch.path + "/restored.txt");
    const FileIdentity now = IdentityOf(played.scratch.path);
    if (now.bornSeconds < 0 && now.inode == played.scratch.identity.inode)
        GTEST_SKIP() << "the file system tells no birth, and gave the folder the same inode";

    EXPECT_EQ(RemoveLeftSearchScratches(), 0);
    EXPECT_TRUE(QFile::exists(played.scratch.path + "/restored.txt"));
    EXPECT_EQ(RemoveLeftSearchScratches(), 0);
    EXPECT_TRUE(QFile::exists(played.scratch.path + "/restored.txt"));
}

// A search starts (its record kept) while a sweep of the records runs on another thread: a
// record is whole and locked before the sweep can see it, so that keeping it never fails for
// the sweep's look, and the sweep never takes a live search's folder.
TEST(SearchScratchTest, ARecordKeptWhileASweepRunsIsNeverCaughtHalfMade) {
    zartest::ScopedTempFolder temp;
    QTemporaryDir results;
    QString why;
    const SearchScratch scratch = MakeSearchScratch(results.path(), &why);
    ASSERT_FALSE(scratch.IsNull()) << qPrintable(why);
    WriteFile(scratch.path + "/spectra.mgf");
    std::atomic<bool> done{false};
    std::atomic<int> swept{0};
    std::thread sweep([&] {
        while (!done.load()) swept += RemoveLeftSearchScratches();
    });
    constexpr int kTries = 10000;
    int failed = 0;
    QString firstFailure;
    for (int i = 0; i < kTries; ++i) {
        CScratchRecord record;
        if (!record.Keep(scratch, &why)) {
            if (failed++ == 0) firstFailure = why;
            continue;
        }
        record.Forget();
    }
    done = true;
    sweep.join();
    EXPECT_EQ(failed, 0) << "first: " << qPrintable(firstFailure);
    EXPECT_EQ(swept.load(), 0);
    EXPECT_TRUE(QFile::exists(scratch.path + "/spectra.mgf"));
    EXPECT_TRUE(QDir(temp.path()).exists());
}
