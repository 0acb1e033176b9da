// What the launchers build on: program look-up, argument lists, starting and ending children,
// list files, removal of old files, Dta options and queue jobs.

#include "search/DtaCreateOptions.h"
#include "search/DtaListFile.h"
#include "search/OutsideProgram.h"
#include "search/ResultFileRemoval.h"
#include "search/SorvexQueueJob.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

using namespace zar;

namespace {}  // namespace

// With only "sorvex27" present, the name loses its ".exe". Once "sorvex27.exe" exists, the name as
// given wins. For a name found in neither form, the folder path is still built from that name, so
// there is a path to report.
TEST(OutsideProgramTest, TheSettingsNameIsFoundWithOrWithoutItsExe) {
    QTemporaryDir dir;
    zartest::WriteBytes(dir.filePath("sorvex27"), "");
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "sorvex27.exe"), dir.filePath("sorvex27"));
    zartest::WriteBytes(dir.filePath("sorvex27.exe"), "");
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "sorvex27.exe"), dir.filePath("sorvex27.exe"));
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "missing.exe"), dir.filePath("missing.exe"));
}

// A start that fails names the program and why in words, whatever words it failed with: a text
// that names nothing ("CreateProcess error 5") gets the program and the system's reason.
TEST(OutsideProgramTest, AStartThatFailsNamesTheProgramAndWhy) {
    // The program is never created, so the system's reason for it is that there is no such file.
    QTemporaryDir dir;
    const QString missing = dir.filePath("sorvex27");
    ProgramStart start;
    start.program = missing;
    // The text that names nothing is kept, and a blank line, the program path and the reason are
    // added after it.
    EXPECT_EQ(StartFailureNamingProgram("CreateProcess error 5", start),
              "CreateProcess error 5\n\n" + missing + ": No such file or directory");
    // Words that name the program already are left as they are.
    const QString named = "CreateProcess error 2 (" + missing + ": no such file)";
    // The text already holds the program's path, so it is returned unchanged; only whether the
    // program is named matters, not the wording.
    EXPECT_EQ(StartFailureNamingProgram(named, start), named);
    // ChannelFailureText builds the whole text from a path and an errno value, with the number in
    // the head and its meaning in words after the path.
    EXPECT_EQ(ChannelFailureText("/opt/x/dravel_msn", EMFILE),
              "CreateProcess error 24 (/opt/x/dravel_msn: its message channel cannot be opened: "
              "too many open files)");
}

TEST(DtaListFileTest, TheListIsUtf16WithAByteOrderMarkAndAppearsWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SorvexList");
    CDtaListFile list;
    ASSERT_TRUE(list.Open(path));
    list.AddName("run.0001.0001.2.dta");
    list.AddName("run.0002.0003.3.dta");
    // Names are only buffered: the file is written when Close is called.
    EXPECT_FALSE(QFile::exists(path));  // not before it is closed
    ASSERT_TRUE(list.Close());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xFF\xFE"
                         "r\0u\0n\0"));
    // ReadDtaList reverses the encoding and returns the names in the order they were added.
    EXPECT_EQ(ReadDtaList(path), (QStringList{"run.0001.0001.2.dta", "run.0002.0003.3.dta"}));
    CDtaListFile dropped;
    ASSERT_TRUE(dropped.Open(dir.filePath("Other")));
    dropped.AddName("x.dta");
    // Discard drops the buffered names without ever creating the file.
    dropped.Discard();
    EXPECT_FALSE(QFile::exists(dir.filePath("Other")));
    // Open fails at once for a folder that does not exist, even though writing waits for Close.
    EXPECT_FALSE(list.Open(dir.filePath("no/such/folder/SorvexList")));
}

// The names are buffered until the list is closed: a disk that fills then fails the list, and
// no half list is left for the search to take whole.
TEST(DtaListFileTest, AListThatCannotBeWrittenWholeFailsAndLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SorvexList");
    // The names come to about 100 times 19 characters, near 4000 bytes in UTF-16, well past the
    // 1024-byte limit. The child returns 2 if the open fails, 1 if the close fails and 0 if all
    // was written.
    const int code = zartest::RunWithFileSizeLimit(1024, [&] {
        CDtaListFile list;
        if (!list.Open(path)) return 2;
        for (int i = 0; i < 100; ++i)
            list.AddName(QString("run.%1.%1.2.dta").arg(i, 4, 10, QChar('0')));
        return list.Close() ? 0 : 1;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed too, so no partly written file is left under another name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Old result files go from the folder named only, whatever bytes their names hold; a folder or
// a link's target is never removed, and what could not go is named.
TEST(ResultFileRemovalTest, OldFilesOfTheFolderGoAndFailuresAreNamed) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Built from raw bytes with a newline and an 0xFF byte in the name, so the removal has to
    // handle names that are not ordinary text.
    const QByteArray odd = QFile::encodeName(dir.path()) + "/line\nbreak\xff.dta";
    // "b.DTA" is removed like "a.dta", so the suffix matches in either case; "dta", with no dot,
    // stays.
    for (const char* name : {"a.dta", "b.DTA", "c.out", "keep.txt", "dta"})
        zartest::WriteBytes(dir.filePath(name), "x");
    zartest::WriteBytes(QFile::decodeName(odd), "x");
    zartest::WriteBytes(elsewhere.filePath("target.dta"), "x");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target.dta"), dir.filePath("link.dta")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.dta")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    zartest::WriteBytes(dir.filePath("sub/inner.dta"), "x");
    // Four: a.dta, b.DTA, the odd name and link.dta. The folder.dta folder is not counted, and
    // files inside sub are not looked at.
    EXPECT_EQ(ExistingDtaFiles(dir.path()).size(), 4);

    std::vector<std::pair<int, int>> reports;
    // With nullptr as the cancel flag nothing can stop the removal; the callback gets the count
    // done and the count found.
    const ResultFileRemoval removal =
        RemoveResultFiles(dir.path(), {".dta"}, nullptr, [&](int done, int found) {
            reports.push_back({done, found});
        });
    EXPECT_EQ(removal.found, 4);
    EXPECT_EQ(removal.removed, 4);
    EXPECT_FALSE(removal.cancelled);
    EXPECT_TRUE(removal.failed.isEmpty());
    ASSERT_FALSE(reports.empty());
    // The last report is (4, 4), so the progress reaches the total.
    EXPECT_EQ(reports.back(), std::make_pair(4, 4));
    // The System filter would also list a broken link, so its absence shows that link.dta itself
    // is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"c.out", "dta", "folder.dta", "keep.txt", "sub"}));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("target.dta")));
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/inner.dta")));

    zartest::ScopedUnwritableFolder locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    // The unwritable folder refuses the removal of c.out; failures are kept as names inside the
    // folder, not full paths.
    const ResultFileRemoval failed = RemoveResultFiles(dir.path(), {".out"}, nullptr);
    EXPECT_EQ(failed.failed, QStringList{"c.out"});
    EXPECT_EQ(failed.Left(), 1);
    // The text gives the count, the folder, a blank line and then the names that stayed.
    EXPECT_EQ(RemovalFailureText(dir.path(), failed.failed),
              "Unable to remove 1 old result files in\n" + dir.path() + "\n\nc.out");
}

// A Cancel stops the removal between two files: the rest stays, and the user is told how many
// went and how many are left.
TEST(ResultFileRemovalTest, ACancelLeavesTheRestAndSaysSo) {
    QTemporaryDir dir;
    // Odd indices make ".dta" files and even ones ".out" files, 1500 of each, and both suffixes
    // are removed.
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        zartest::WriteBytes(
            dir.filePath(QString("run.%1.%1.2.%2").arg(i).arg(i % 2 ? "dta" : "out")), "x");
    std::atomic<bool> cancel{false};
    const ResultFileRemoval removal =
        RemoveResultFiles(dir.path(), {".dta", ".out"}, &cancel, [&](int done, int) {
            if (done >= 1000) cancel = true;
        });
    EXPECT_TRUE(removal.cancelled);
    EXPECT_EQ(removal.found, kFiles);
    EXPECT_GE(removal.removed, 1000);
    EXPECT_LT(removal.removed, kFiles);
    // Left() matches the files really still in the folder, which is the number the stop text
    // reports.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), removal.Left());
    EXPECT_EQ(RemovalStoppedText("Start Search", dir.path(), removal),
              QString("Start Search was cancelled while the old result files were removed: %1 of "
                      "the 3000 old files were removed, the other %2 are still in\n%3")
                  .arg(removal.removed)
                  .arg(removal.Left())
                  .arg(dir.path()));
    // A folder that cannot be read says why.
    EXPECT_FALSE(RemoveResultFiles(dir.filePath("none"), {".dta"}, nullptr).error.isEmpty());
}

// Arguments turns each option into a flag and leaves out those that do not apply. A negative value
// drops its flag, while -E0 stays. An empty 4th field means no -C. With first scan equal to last
// scan, the group count becomes -G1: 5 and 5 give -G1 even when 7 is asked for. A 0.0 mass drops
// -B or -T, and the masses are written with two decimals.
TEST(DtaCreateOptionsTest, OptionsFollowTheirRules) {
    struct Case {
        const char* name;
        DtaCreateOptions options;
        QStringList arguments;
    } cases[] = {
        {"defaults",
         {},
         {"-F1", "-L100", "-E100000", "-M1.40", "-S1", "-I35", "-G2", "-B700.00", "-T3500.00"}},
        {"one scan groups by one",
         {5, 5, 0.0, 2, 1.4, 1, 35, 7, 300.0, 4000.0},
         {"-F5", "-L5", "-E0", "-C2", "-M1.40", "-S1", "-I35", "-G1", "-B300.00", "-T4000.00"}},
        {"nothing that does not apply", {0, 0, -1.0, 0, -1.0, -1, -1, -1, 0.0, 0.0}, {"-G1"}},
        {"no group count",
         {1, 9, 5e5, 0, 2.5, 3, 10, -1, 0.0, 2500.5},
         {"-F1", "-L9", "-E500000", "-M2.50", "-S3", "-I10", "-T2500.50"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.options.Arguments(), c.arguments) << c.name;
}

TEST(SorvexQueueJobTest, AJobTravelsWholeAndTheHigherPriorityRunsFirst) {
    SorvexQueueJob job;
    job.rawFile = "/data/my run.mzML";
    job.resultsDirectory = "/res";
    job.command = {"/p/sorvex27", "-R/res/SorvexList"};
    job.commandNoList = {"/p/sorvex27"};
    job.priority = "Low";
    job.list = QByteArray(
        "\xFF\xFE"
        "a\0",
        4);
    job.params = "database_name = x\n";
    job.submitted = QDateTime::fromString("2024-01-02T03:04:05.006", Qt::ISODateWithMs);
    // The list carries a zero byte and the time carries milliseconds, so the JSON round trip must
    // keep raw bytes and full precision.
    const auto back = SorvexQueueJob::FromJson(job.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rawFile, job.rawFile);
    EXPECT_EQ(back->command, job.command);
    EXPECT_EQ(back->list, job.list);
    EXPECT_EQ(back->params, job.params);
    EXPECT_EQ(back->submitted, job.submitted);
    // An empty object and text that is not JSON both give no job.
    EXPECT_FALSE(SorvexQueueJob::FromJson("{}"));
    EXPECT_FALSE(SorvexQueueJob::FromJson("not json"));
    // Priority "High" runs before "", and "" runs before "Low", the priority of job. At equal
    // priority the earlier submission runs first.
    SorvexQueueJob high = job, normal = job, later = job;
    high.priority = "High";
    normal.priority = "";
    later.priority = "High";
    later.submitted = job.submitted.addSecs(1);
    EXPECT_TRUE(RunsBefore(high, normal));
    EXPECT_TRUE(RunsBefore(normal, job));
    EXPECT_TRUE(RunsBefore(high, later));
    EXPECT_FALSE(RunsBefore(later, high));
    // Encoding then decoding a command list keeps a blank inside an argument. Text not made by
    // CommandListText, such as a plain shell line, gives an empty list.
    EXPECT_EQ(CommandListFromText(CommandListText({"/a b/c", "-Rx"})),
              (QStringList{"/a b/c", "-Rx"}));
    EXPECT_TRUE(CommandListFromText("/bin/sh -c x").isEmpty());
}
