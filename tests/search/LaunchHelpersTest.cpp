// What the launchers build on: program look-up, argument lists, starting and ending children,
// list files, removal of old files, Dta options and queue jobs.

#include "search/DtaCreateOptions.h"
#include "search/DtaListFile.h"
#include "search/OutsideProgram.h"
#include "search/SorvexQueueJob.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(OutsideProgramTest, TheSettingsNameIsFoundWithOrWithoutItsExe) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("sorvex27"), "");
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "sorvex27.exe"), dir.filePath("sorvex27"));
    WriteFile(dir.filePath("sorvex27.exe"), "");
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "sorvex27.exe"), dir.filePath("sorvex27.exe"));
    EXPECT_EQ(ResolveOutsideProgram(dir.path(), "missing.exe"), dir.filePath("missing.exe"));
}

TEST(DtaListFileTest, TheListIsUtf16WithAByteOrderMarkAndAppearsWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SorvexList");
    CDtaListFile list;
    ASSERT_TRUE(list.Open(path));
    list.AddName("run.0001.0001.2.dta");
    list.AddName("run.0002.0003.3.dta");
    EXPECT_FALSE(QFile::exists(path));  // not before it is closed
    ASSERT_TRUE(list.Close());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xFF\xFE"
                         "r\0u\0n\0"));
    EXPECT_EQ(ReadDtaList(path), (QStringList{"run.0001.0001.2.dta", "run.0002.0003.3.dta"}));
    CDtaListFile dropped;
    ASSERT_TRUE(dropped.Open(dir.filePath("Other")));
    dropped.AddName("x.dta");
    dropped.Discard();
    EXPECT_FALSE(QFile::exists(dir.filePath("Other")));
    EXPECT_FALSE(list.Open(dir.filePath("no/such/folder/SorvexList")));
}

// The names are buffered until the list is closed: a disk that fills then fails the list, and
// no half list is left for the search to take whole.
TEST(DtaListFileTest, AListThatCannotBeWrittenWholeFailsAndLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SorvexList");
    const int code = zartest::RunWithFileSizeLimit(1024, [&] {
        CDtaListFile list;
        if (!list.Open(path)) return 2;
        for (int i = 0; i < 100; ++i)
            list.AddName(QString("run.%1.%1.2.dta").arg(i, 4, 10, QChar('0')));
        return list.Close() ? 0 : 1;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(DtaListFileTest, OldFilesGoAtOnceAndFailuresAreNamed) {
    QTemporaryDir dir;
    for (const char* name : {"a.dta", "b.DTA", "c.out", "keep.txt"})
        WriteFile(dir.filePath(name), "x");
    EXPECT_EQ(ExistingDtaFiles(dir.path()), (QStringList{"a.dta", "b.DTA"}));
    EXPECT_TRUE(RemoveFiles(dir.path(), "*.dta").isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"c.out", "keep.txt"}));
    zartest::ScopedUnwritableFolder locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    const QStringList failed = RemoveFiles(dir.path(), "*.out");
    EXPECT_EQ(failed, QStringList{"c.out"});
    EXPECT_EQ(RemovalFailureText(dir.path(), failed),
              "Unable to remove 1 old result files in\n" + dir.path() + "\n\nc.out");
}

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
    const auto back = SorvexQueueJob::FromJson(job.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rawFile, job.rawFile);
    EXPECT_EQ(back->command, job.command);
    EXPECT_EQ(back->list, job.list);
    EXPECT_EQ(back->params, job.params);
    EXPECT_EQ(back->submitted, job.submitted);
    EXPECT_FALSE(SorvexQueueJob::FromJson("{}"));
    EXPECT_FALSE(SorvexQueueJob::FromJson("not json"));
    SorvexQueueJob high = job, normal = job, later = job;
    high.priority = "High";
    normal.priority = "";
    later.priority = "High";
    later.submitted = job.submitted.addSecs(1);
    EXPECT_TRUE(RunsBefore(high, normal));
    EXPECT_TRUE(RunsBefore(normal, job));
    EXPECT_TRUE(RunsBefore(high, later));
    EXPECT_FALSE(RunsBefore(later, high));
    EXPECT_EQ(CommandListFromText(CommandListText({"/a b/c", "-Rx"})),
              (QStringList{"/a b/c", "-Rx"}));
    EXPECT_TRUE(CommandListFromText("/bin/sh -c x").isEmpty());
}
