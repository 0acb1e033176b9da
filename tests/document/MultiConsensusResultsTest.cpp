/*
 * Checks a result set that reads several listed result folders, one after another, into one block
 * of hits and then scores proteins from them. Each test fills the list, calls Initialize and then
 * CalculateConsensusScores, which returns false on an empty list or after a cancel. Messages shown
 * to the user are read back through Told or the fixture's boxes, and posted counts through a
 * MessageCollector. The cases cover an empty list, mixed folders, a file from another raw file,
 * cancels from the status callback, and storage that grows past its first capacity.
 */
#include "document/MultiConsensusResults.h"
#include "document/ZarMessages.h"

#include "tests/document/ResultsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;
using doctest::Data;
using MultiConsensusResultsTest = doctest::ResultSetTest;

// With nothing listed, Initialize still succeeds; the failure and its message come only from the
// scoring step.
TEST_F(MultiConsensusResultsTest, EmptyListIsRefused) {
    CMultiConsensusResults set;
    EXPECT_EQ(set.GetDirectory(), "");
    ASSERT_TRUE(set.Initialize());
    EXPECT_FALSE(set.CalculateConsensusScores());
    EXPECT_EQ(doctest::Told(set), QStringList{"Unable to access the list of results to process"});
}

TEST_F(MultiConsensusResultsTest, ReadsEveryListedFolderIntoOneBlock) {
    doctest::MessageCollector collector;
    CMultiConsensusResults set;
    set.SetNotifyTarget(&collector);
    // The middle entry names no folder; the check of boxes below shows that it raises no message.
    set.GetResultList() = {{"", Data("sorvex")}, {"", ""}, {"", Data("fasta")}};
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.CalculateConsensusScores());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    ASSERT_EQ(set.GetHitCount(), 6);
    // Records follow each other across folders; hit numbers are unique.
    for (int n = 1; n <= 6; ++n) ASSERT_NE(set.FindHit(HitNumber(n)), nullptr) << n;
    // Hit 5 was read from the second folder, so its path lies under fasta.
    EXPECT_TRUE(set.FindHit(HitNumber(5))->path.endsWith("document/fasta/run.0200.0200.2"));
    // The database of the set is the one of the first record read, found in its folder.
    EXPECT_EQ(set.Parameters().databaseName, "test.fasta");
    // The last file read was of revision 11: masses come from the FASTA sequences.
    EXPECT_GT(set.FindHit(HitNumber(1))->proteinMass, 2000.0);
    // Hits from both folders get the same protein mass, not a mass taken from each folder's own
    // file.
    EXPECT_DOUBLE_EQ(set.FindHit(HitNumber(5))->proteinMass,
                     set.FindHit(HitNumber(1))->proteinMass);
    // Entry 2 of the indexed database is looked up by database name and comes back as its header
    // line.
    EXPECT_EQ(set.ReadIndexedProtein("test.fasta", 2), "sp|P00002|PROB_TEST Protein B");
    // Rows carry their line's mass.
    bool sawMass = false;
    for (const auto& p : set.GetProteins())
        for (const auto& rows : p->rowsByRank)
            for (const auto& row : rows) sawMass = sawMass || row.hitMass > 1000.0;
    EXPECT_TRUE(sawMass);
    // Both folders post their own counts; the row is the file's place in its folder.
    collector.deliver();
    ASSERT_EQ(collector.count(kMsgDtaCount), 2);
    // The first count posted carries 4 in wParam.
    EXPECT_EQ(collector.entries[0].wParam, 4u);
    EXPECT_EQ(collector.entries.back().message, kMsgDtaRows);
    const auto rows = collector.dtaRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().row, 2);
}

TEST_F(MultiConsensusResultsTest, TheRawFileIsNotChecked) {
    QTemporaryDir dir;
    // The copied file comes from a raw file other than run.raw; the set must still read it without
    // failing or showing a message.
    QFile::copy(Data("single/otherraw.out"), dir.path() + "/other.0300.0300.2.out");
    CMultiConsensusResults set;
    set.SetRawFilePath("run.raw");
    set.GetResultList() = {{"", dir.path()}};
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.CalculateConsensusScores());
    EXPECT_EQ(set.GetHitCount(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(MultiConsensusResultsTest, CancelBetweenFoldersKeepsHitsAndSkipsScoring) {
    CMultiConsensusResults set;
    set.GetResultList() = {{"", Data("sorvex")}, {"", Data("fasta")}};
    ASSERT_TRUE(set.Initialize());
    // The cancel comes when the "Finished!" status is reported; by then the first folder's 4 hits
    // are kept, and the scoring step does not run.
    set.SetStatusCallback([&](const QString& s) {
        if (s == "Finished!") set.Cancel();
    });
    EXPECT_FALSE(set.CalculateConsensusScores());
    EXPECT_EQ(set.GetHitCount(), 4);
    // With scoring skipped, every protein score is still a whole number, which the comparison with
    // its floor checks.
    for (const auto& p : set.GetProteins()) EXPECT_EQ(p->score, std::floor(p->score));
}

TEST_F(MultiConsensusResultsTest, GrowsOnTheRunningIndex) {
    QTemporaryDir dir;
    // The generated folders hold 6000 and 4001 entries, so the running index passes the first
    // capacity while the second folder is read.
    ASSERT_TRUE(doctest::WriteSorvexFolder(dir.path() + "/a", 6000));
    ASSERT_TRUE(doctest::WriteSorvexFolder(dir.path() + "/b", 4001));
    CMultiConsensusResults set;
    set.GetResultList() = {{"", dir.path() + "/a"}, {"", dir.path() + "/b"}};
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.CalculateConsensusScores());
    EXPECT_EQ(set.GetHitCount(), 10001);
    // For 10001 hits the capacity ends at 15000.
    EXPECT_EQ(set.GetCapacity(), 15000);
    EXPECT_TRUE(set.FindHit(HitNumber(10001))->path.contains("/b/"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(MultiConsensusResultsTest, FilesReadBeforeACancelStayCounted) {
    CMultiConsensusResults set;
    set.GetResultList() = {{"", Data("sorvex")}};
    ASSERT_TRUE(set.Initialize());
    int files = 0;
    set.SetStatusCallback([&](const QString& s) {
        // The cancel comes as the second ".out" file is reported, and both files read by then stay
        // in the set.
        if (s.endsWith(".out") && ++files == 2) set.Cancel();
    });
    EXPECT_FALSE(set.CalculateConsensusScores());
    EXPECT_EQ(set.GetHitCount(), 2);
    // Every hit number a protein keeps for a rank must still lead to a stored hit, so the cancel
    // leaves no number pointing past the hits held.
    for (const auto& p : set.GetProteins())
        for (const auto& numbers : p->hitNumbersByRank)
            for (HitNumber n : numbers) EXPECT_NE(set.FindHit(n), nullptr);
}
