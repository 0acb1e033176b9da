/*
 * Tests CSorvexResults, which reads a folder of '.out' search result files into hit records,
 * search parameters and consensus proteins. A set is configured with a raw file path and made
 * ready by Initialize. It is then loaded by ReadResults on a folder, or by SetDirectory followed
 * by ReadResults(). ReadOutFile reads one file and returns a code, and the messages the set
 * reports are collected through doctest::Told. The tests cover sorting and hit-number lookup, read
 * failures that stop the load while keeping earlier files, cancelling (also from a worker thread),
 * hit-block growth and its failure, display parsing, quantitation engines, and databases that are
 * FIFOs. The growth tests share one folder, written once per suite, with one file more than the
 * first hit block holds.
 */
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"

#include "tests/document/ResultsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zar;
using doctest::Data;
using SorvexResultsTest = doctest::ResultSetTest;

namespace {

// A result set over a copy of one fixture file in a folder of its own.
struct SingleFile {
    // The temporary folder, and the copied file in it, are removed when the struct goes away.
    QTemporaryDir dir;
    explicit SingleFile(const char* fixture, const char* as = "run.0500.0500.2.out") {
        // The copy's result is not checked; a missing fixture shows up as failed expectations
        // later.
        QFile::copy(Data("single/") + fixture, dir.path() + "/" + as);
    }
};

// EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
// value; the set is returned either way so the caller's checks report what went wrong.
std::unique_ptr<CSorvexResults> Loaded(const QString& folder) {
    auto set = std::make_unique<CSorvexResults>();
    set->SetRawFilePath("/data/run.raw");
    EXPECT_TRUE(set->Initialize());
    EXPECT_TRUE(set->ReadResults(folder));
    return set;
}

// Linear search by exact reference; nullptr when no protein has it, which callers check before
// using the result.
const CProteinRecord* Protein(const CSearchResults& set, const QString& reference) {
    for (const auto& p : set.GetProteins())
        if (p->reference == reference) return p.get();
    return nullptr;
}
}  // namespace

TEST_F(SorvexResultsTest, StartsInTheConfiguredFolder) {
    CSorvexResults set;
    // A new user's folder, in the user's data folder.
    EXPECT_EQ(set.GetDirectory(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/Korvath/Veltrix/sorvex/");
}

TEST_F(SorvexResultsTest, ReadsAFolderIntoHitRecords) {
    auto set = Loaded(Data("sorvex"));
    // boxes collects message-box texts from the fixture; they are joined with '|' so any
    // unexpected one is printed.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    // The folder holds four '.out' files and each gives one record, whatever number of hit lines
    // it has.
    ASSERT_EQ(set->GetHitCount(), 4);
    const SearchParameters& p = set->Parameters();
    EXPECT_EQ(p.revision, 12);
    EXPECT_EQ(p.databaseName, "test.fasta");
    EXPECT_EQ(p.databaseFile, "test.fasta");
    EXPECT_EQ(p.ionSeriesText, "010000010");
    EXPECT_EQ(p.monoisotopicPrecursor, 1);
    EXPECT_DOUBLE_EQ(p.fragmentTolerance, 0.5);
    EXPECT_DOUBLE_EQ(p.precursorTolerance, 1.5);
    // residueMasses is indexed by the residue character.
    EXPECT_DOUBLE_EQ(p.residueMasses['C'], 160.1388);
    EXPECT_DOUBLE_EQ(p.residueMasses['A'], 71.0371136);
    EXPECT_EQ(p.differentialSymbols[0], QChar('*'));
    EXPECT_EQ(p.differentialSymbols[1], QChar('#'));

    // Default sort key 0: by file information.
    const SearchHitRecord* first = set->GetHit(0);
    // The leading space is part of the stored text; sort key 0 compares these texts, so run.0100
    // comes first.
    EXPECT_EQ(first->fileInformation, " run.0100.0100.1.out");
    EXPECT_TRUE(first->path.endsWith("document/sorvex/run.0100.0100.1"));
    EXPECT_DOUBLE_EQ(first->hitMass, 1045.564);
    EXPECT_DOUBLE_EQ(first->precursorMass, 1045.56);
    EXPECT_DOUBLE_EQ(first->correlation, 2.5);
    EXPECT_DOUBLE_EQ(first->preliminaryScore, 500.0);
    // 2.5 * (500 + 10000) = 26250.
    EXPECT_DOUBLE_EQ(first->combinedScore, 2.5 * (500.0 + 10000.0));
    // Rank 2 is similar (I/L, K/Q); rank 3 is the first different peptide.
    EXPECT_DOUBLE_EQ(first->deltaCorrelation, 0.25);
    EXPECT_EQ(first->proteinNumber, 1);
    EXPECT_EQ(first->reference, "sp|P00001|PROA_TEST");
    EXPECT_EQ(first->peptide, "K.PEPTIDEK.R");
    EXPECT_EQ(first->ionsMatched, 10);
    EXPECT_EQ(first->ionsTotal, 14);
    EXPECT_EQ(first->ionSeriesFlags,
              SearchHitRecord::kIonSeriesSecond | SearchHitRecord::kIonSeriesThird);
    EXPECT_EQ(first->shown, 1);
    EXPECT_EQ(first->databaseFile, "test.fasta");
    // Revision 12 with protein numbers: masses from the index.
    EXPECT_DOUBLE_EQ(first->proteinMass, 1111.5);

    const SearchHitRecord* allSimilar = set->GetHit(1);
    EXPECT_EQ(allSimilar->reference, "sp|P00002|PROB_TEST");
    // furtherReferences counts the other proteins the hit line names besides the reference.
    EXPECT_EQ(allSimilar->furtherReferences, 2);
    // With every lower rank similar, no different peptide is left to compare against, and the
    // delta is 1.0.
    EXPECT_DOUBLE_EQ(allSimilar->deltaCorrelation, 1.0);
    EXPECT_DOUBLE_EQ(allSimilar->proteinMass, 2222.25);

    // A file without hit lines still gives a record, keeping its mass but with empty reference and
    // peptide.
    const SearchHitRecord* noHits = set->GetHit(3);
    EXPECT_EQ(noHits->fileInformation, " run.0104.0104.2.out");
    EXPECT_DOUBLE_EQ(noHits->hitMass, 1234.5);
    EXPECT_EQ(noHits->reference, "");
    EXPECT_EQ(noHits->peptide, "");
    // recordIndex keeps the reading position even after the set is sorted.
    EXPECT_EQ(noHits->recordIndex, 3);
}

TEST_F(SorvexResultsTest, BuildsConsensusProteins) {
    auto set = Loaded(Data("sorvex"));
    ASSERT_EQ(set->GetProteins().size(), 3u);
    const CProteinRecord* b = Protein(*set, "sp|P00002|PROB_TEST");
    ASSERT_NE(b, nullptr);
    // Ranks 2 and 3 of file 100, ranks 1 and 2 of file 101: 8 + 6 + 10 + 8.
    EXPECT_EQ(b->rowCount(), 4);
    // rowsByRank[0] holds rank 1 rows and rowsByRank[1] rank 2 rows, so file 101 gives one row to
    // each, file 100 one to rank 2, and its rank 3 row lands in rowsByRank[2].
    EXPECT_EQ(b->rowsByRank[0].size(), 1u);
    EXPECT_EQ(b->rowsByRank[1].size(), 2u);
    EXPECT_EQ(b->peptides, (QStringList{"PEPTLDEQ", "AAAAWWWWR", "LLLKKKIIR", "IIIQQQLLR"}));
    // One protein number per peptide, in the same order as peptides.
    EXPECT_EQ(b->proteinNumbers, (std::vector<int>{2, 2, 2, 2}));
    // The finishing step adds 0.05 * XCorr + delta Cn (+0.2) of the record whose reference it is.
    EXPECT_NEAR(b->score, 32.0 + 0.05 * 3.1 + 1.0 + 0.2, 1e-9);
    // ForEachRowAndMark visits each row of every rank with its kept mark.
    ForEachRowAndMark(*b, [](const CConsensusRow& row, std::uint8_t kept) {
        EXPECT_DOUBLE_EQ(row.hitMass, 0.0);  // the search-engine set keeps no row mass
        EXPECT_EQ(kept, 1);
    });
    // The single rank 1 row comes from run.0101.0101.2, so its scans are 101 and its charge is 2.
    const CConsensusRow& top = b->rowsByRank[0][0];
    EXPECT_EQ(top.charge, 2);
    EXPECT_EQ(top.firstScan, 101);
    EXPECT_EQ(top.lastScan, 101);
    EXPECT_EQ(top.furtherReferences, 2);
    // The row's hitNumber leads back to the record it came from.
    EXPECT_EQ(set->FindHit(top.hitNumber)->fileInformation, " run.0101.0101.2.out");
    // Sorted by score, highest first.
    for (size_t i = 1; i < set->GetProteins().size(); ++i)
        EXPECT_GE(set->GetProteins()[i - 1]->score, set->GetProteins()[i]->score);
}

TEST_F(SorvexResultsTest, HitNumbersFindTheirRecordsAfterAnySort) {
    auto set = Loaded(Data("sorvex"));
    // Sorting moves records, so every protein row's hit number must still resolve after each sort
    // key.
    for (int key = 0; key < kHitSortKeyCount; ++key) {
        set->SortHits(key);
        for (const auto& protein : set->GetProteins())
            for (int r = 0; r < kConsensusRanks; ++r)
                for (size_t i = 0; i < protein->rowsByRank[r].size(); ++i) {
                    const HitNumber number = protein->hitNumbersByRank[r][i];
                    const SearchHitRecord* record = set->FindHit(number);
                    ASSERT_NE(record, nullptr);
                    EXPECT_EQ(record->recordIndex, number.recordIndex());
                    // FindHitPosition gives the record's current index, which must agree with
                    // FindHit.
                    EXPECT_EQ(set->GetHit(set->FindHitPosition(number)), record);
                    // The row's scans are those of its record's file.
                    EXPECT_TRUE(record->path.contains(
                        QString::number(protein->rowsByRank[r][i].firstScan)));
                }
    }
    // Hit numbers start at 1, so 0 finds nothing, nor does a number past the count.
    EXPECT_EQ(set->FindHit(HitNumber(0)), nullptr);
    EXPECT_EQ(set->FindHit(HitNumber(99)), nullptr);
}

TEST_F(SorvexResultsTest, ReaderReturnCodes) {
    // Each case pairs a fixture with the code ReadOutFile returns and the message the load
    // reports.
    struct Case {
        const char* fixture;
        int code;
        const char* message;
    } cases[] = {
        {"wrongprogram.out", kOutWrongProgram, "The output files weren't generated by TurboSORVEX"},
        {"otherraw.out", kOutRawFileMismatch, "The analysis file doesn't match the results file"},
        {"empty.out", kOutCutShort, "The results file is cut short: it ends before its hits"},
    };
    for (const Case& c : cases) {
        SingleFile file(c.fixture);
        CSorvexResults set;
        set.SetRawFilePath("C:\\Data\\run.raw");
        ASSERT_TRUE(set.Initialize());
        set.SetDirectory(file.dir.path());
        // time is passed by reference and is not checked here.
        int time = 0;
        EXPECT_EQ(set.ReadOutFile("run.0500.0500.2.out", 0, time), c.code) << c.fixture;
        // ReadResults() with no argument reads the folder set by SetDirectory; it returns true
        // although the file stopped the load.
        EXPECT_TRUE(set.ReadResults());
        EXPECT_EQ(set.GetHitCount(), 0);
        // The message names the file that stopped the load.
        EXPECT_EQ(doctest::Told(set), QStringList{QString(c.message) + "\nrun.0500.0500.2.out"});
    }
    CSorvexResults set;
    ASSERT_TRUE(set.Initialize());
    int time = 0;
    // An empty name gives its own code before any folder is looked at.
    EXPECT_EQ(set.ReadOutFile("", 0, time), kOutEmptyName);
    set.SetDirectory("/nonexistent");
    EXPECT_EQ(set.ReadOutFile("missing.1.1.1.out", 0, time), kOutCannotOpen);
    // A failed open does not count the slot, so GetHit(0) stays null; the next test shows the slot
    // is still written.
    EXPECT_EQ(set.GetHit(0), nullptr);  // not counted
    EXPECT_EQ(OutReadMessage(kOutEmptyName, "", false), "Problem reading the results file");
    EXPECT_EQ(OutReadMessage(kOutCannotOpen, "a.out", false),
              "Unable to open the '.out' files - a.out");
    // The last argument switches the program named in the message.
    EXPECT_EQ(OutReadMessage(kOutWrongProgram, "", true),
              "The output files weren't generated by Peptide Mapping");
}

TEST_F(SorvexResultsTest, CannotOpenPutsThePathIntoTheRecord) {
    // A folder by the name of a result file cannot be read as one.
    class Exposed : public CSorvexResults {
      public:
        // Reads the protected hits_ directly, to see a slot GetHit does not return because it was
        // never counted.
        const SearchHitRecord& Slot(int i) const { return hits_[static_cast<size_t>(i)]; }
    };
    QTemporaryDir dir;
    // A folder carrying a result file's name exists but cannot be opened as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("run.0001.0001.2.out"));
    Exposed set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    set.SetDirectory(dir.path());
    int time = 0;
    EXPECT_EQ(set.ReadOutFile("run.0001.0001.2.out", 0, time), kOutCannotOpen);
    // The uncounted slot still carries the full path that failed to open.
    EXPECT_EQ(set.Slot(0).fileInformation, dir.path() + "/run.0001.0001.2.out");
}

TEST_F(SorvexResultsTest, AMismatchStopsTheLoadButKeepsTheFilesBefore) {
    QTemporaryDir dir;
    for (const char* name :
         {"run.0100.0100.1.out", "run.0101.0101.2.out", "test.fasta", "test.fasta.idx"})
        QFile::copy(Data("sorvex/") + name, dir.path() + "/" + name);
    // The mismatching file's name sorts after run.0100.0100.1 and before run.0101.0101.2, so
    // exactly one file is read before the load stops.
    QFile::copy(Data("single/otherraw.out"), dir.path() + "/run.0100.0100.5.out");
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    // The load reports success: a mismatch stops it without failing it.
    EXPECT_TRUE(set.ReadResults(dir.path()));
    // The message names the file that stopped the load.
    EXPECT_EQ(doctest::Told(set),
              QStringList{"The analysis file doesn't match the results file\nrun.0100.0100.5.out"});
    EXPECT_EQ(set.GetHitCount(), 1);  // name order: 0100.0100.1 then the mismatching 0100.0100.5
    // Proteins are still built from the file read before the stop.
    EXPECT_FALSE(set.GetProteins().empty());
}

// A damaged file stops the load by name, as any file that cannot be read does: the set holds the
// files before it and says where and why it stopped. Random bytes are no other run's results, and
// a file cut inside its header is no file without hits.
TEST_F(SorvexResultsTest, ADamagedFileStopsTheLoadByName) {
    // 2048 bytes from the seeded generator, the same on every run.
    QByteArray random(2048, '\0');
    std::mt19937 generator(66);
    for (char& byte : random) byte = static_cast<char>(generator() & 0xFF);
    const QString whole = doctest::SorvexOutText("run.0103.0103.2.out", "sp|P3|C", "K.PEPK.R", 2.0);
    // The header is cut just before the line holding " # amino acids".
    const QString cut = whole.left(whole.indexOf(" # amino acids"));
    // A little-endian byte order mark, then each character low byte first, so the whole text is
    // also offered as UTF-16.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : whole) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    const struct {
        const char* name;
        QByteArray third;  // the third file of the folder
        QString told;      // empty: read whole
    } cases[] = {
        {"random bytes", random, "The results file is damaged: it holds bytes that are no text"},
        {"zeros", QByteArray(4096, '\0'),
         "The results file is damaged: it holds bytes that are no text"},
        {"cut in its header", cut.toUtf8(),
         "The results file is cut short: it ends before its hits"},
        {"after its second line", whole.left(whole.indexOf(" TurboSORVEX")).toUtf8(),
         "The results file is cut short: it ends before its hits"},
        {"whole", whole.toUtf8(), ""},
        {"whole in UTF-16", utf16, ""},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // The two good files, 0101 and 0102, come before the third file, 0103, in name order.
        for (int i = 1; i <= 2; ++i) {
            const QString name = QStringLiteral("run.010%1.010%1.2.out").arg(i);
            ASSERT_TRUE(doctest::WriteFile(
                dir.filePath(name),
                doctest::SorvexOutText(name, "sp|P1|A", "K.PEPTIDEK.R", 2.0 + i)));
        }
        QFile third(dir.filePath("run.0103.0103.2.out"));
        ASSERT_TRUE(third.open(QIODevice::WriteOnly));
        third.write(c.third);
        third.close();
        CSorvexResults set;
        set.SetRawFilePath("run.raw");
        ASSERT_TRUE(set.Initialize());
        EXPECT_TRUE(set.ReadResults(dir.path())) << c.name;
        // An empty told means the third file reads whole: three hits and no incomplete marker.
        if (c.told.isEmpty()) {
            EXPECT_TRUE(doctest::Told(set).isEmpty()) << c.name;
            EXPECT_EQ(set.GetHitCount(), 3) << c.name;
            EXPECT_TRUE(set.IncompleteAt().isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(doctest::Told(set), QStringList{c.told + "\nrun.0103.0103.2.out"}) << c.name;
        EXPECT_EQ(set.GetHitCount(), 2) << c.name;
        // IncompleteAt holds the path that stopped the load; IncompleteReason holds the message
        // without the name.
        EXPECT_TRUE(set.IncompleteAt().endsWith("run.0103.0103.2.out")) << c.name;
        EXPECT_EQ(set.IncompleteReason(), c.told) << c.name;
    }
}

TEST_F(SorvexResultsTest, EmptyFolderAndMissingFolder) {
    QTemporaryDir dir;
    CSorvexResults set;
    ASSERT_TRUE(set.Initialize());
    // A folder with no '.out' files fails the load, and the message names that folder.
    EXPECT_FALSE(set.ReadResults(dir.path()));
    // The folder is named.
    EXPECT_EQ(doctest::Told(set),
              QStringList{"No '.out' files were found in the results directory\n" + dir.path()});
    CSorvexResults empty;
    // With an empty directory and no Initialize, the load fails.
    empty.SetDirectory("");
    EXPECT_FALSE(empty.ReadResults());
}

TEST_F(SorvexResultsTest, PostsTheDtaListMessages) {
    // The collector receives the set's posted messages; deliver() hands over those queued so far,
    // so counts are read only after it.
    doctest::MessageCollector collector;
    auto set = std::make_unique<CSorvexResults>();
    set->SetRawFilePath("run.raw");
    set->SetNotifyTarget(&collector);
    QStringList statuses;
    std::vector<int> progress;
    set->SetStatusCallback([&](const QString& s) { statuses << s; });
    set->SetProgressCallback([&](int p) { progress.push_back(p); });
    ASSERT_TRUE(set->Initialize());
    ASSERT_TRUE(set->ReadResults(Data("sorvex")));
    collector.deliver();
    ASSERT_EQ(collector.count(kMsgDtaCount), 1);
    EXPECT_EQ(collector.entries[0].message, kMsgDtaCount);
    // wParam of the count message carries the number of files, 4.
    EXPECT_EQ(collector.entries[0].wParam, 4u);
    // The rows come in one batch after the count, with their texts made.
    ASSERT_EQ(collector.count(kMsgDtaRows), 1);
    EXPECT_EQ(collector.entries[1].message, kMsgDtaRows);
    const auto rows = collector.dtaRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "run.0100.0100.1.out");
    // Rows are numbered from 1 in reading order.
    EXPECT_EQ(rows[0].row, 1);
    EXPECT_EQ(rows[0].seconds, 2.0);  // search time of the first file
    EXPECT_EQ(rows[3].row, 4);
    EXPECT_EQ(collector.entries[1].rows.rows[0].outputName, "run.0100.0100.1.out");
    // The scan and charge text come from the file name run.0100.0100.1.
    EXPECT_EQ(collector.entries[1].rows.rows[0].scanText, "100, +1");
    EXPECT_TRUE(statuses.contains("Initializing results ..."));
    // Each file's name is reported as a status while it is read.
    EXPECT_TRUE(statuses.contains("run.0102.0103.3.out"));
    EXPECT_TRUE(statuses.contains("Calculating consensus scores..."));
    EXPECT_EQ(statuses.last(), "Finished!");
    // Progress reaches 100 at least once.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 100), progress.end());
}

TEST_F(SorvexResultsTest, CancelSkipsEverythingAfterTheFileLoop) {
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    int files = 0;
    set.SetStatusCallback([&](const QString& s) {
        // The second '.out' status cancels, yet that file is still read, so the set ends with two
        // hits.
        if (s.endsWith(".out") && ++files == 2) set.Cancel();
    });
    EXPECT_FALSE(set.ReadResults(Data("sorvex")));
    EXPECT_EQ(set.GetHitCount(), 2);
    // No finishing step and no masses: scores are the rank points only.
    for (const auto& p : set.GetProteins()) EXPECT_EQ(p->score, std::floor(p->score));
    EXPECT_DOUBLE_EQ(set.GetHit(0)->proteinMass, 0.0);
}

TEST_F(SorvexResultsTest, RevisionElevenTakesMassesFromTheFasta) {
    auto set = Loaded(Data("fasta"));
    ASSERT_EQ(set->GetHitCount(), 2);
    // Masses are built separately from the set, and massOf sums them by sequence character.
    zar::ResidueMassTable t = ZeroResidueMasses();
    InitAminoAcidMasses(t, true);
    const auto massOf = [&t](const char* sequence) {
        double m = 0;
        for (const char* c = sequence; *c; ++c) m += t[static_cast<unsigned char>(*c)];
        return m;
    };
    // Hit numbers 1 and 2 are the two files in reading order.
    const SearchHitRecord* a = set->FindHit(HitNumber(1));
    const SearchHitRecord* b = set->FindHit(HitNumber(2));
    EXPECT_NEAR(a->proteinMass, massOf("MKPEPTIDEKRAAAAGGGGW"), 1e-6);
    // A database named by a Windows path is found beside the results.
    EXPECT_NEAR(b->proteinMass, massOf("MLLLKKKIIRSPEPTLDEQK"), 1e-6);
    // These revision 11 results carry protein number 0.
    EXPECT_EQ(a->proteinNumber, 0);
}

TEST_F(SorvexResultsTest, NucleotideDatabaseWantsNoProteinMasses) {
    SingleFile file("nucleotide.out");
    auto set = Loaded(file.dir.path());
    EXPECT_EQ(set->Parameters().nucleotide, 1);
    // A nucleotide database turns protein masses off.
    EXPECT_EQ(set->Parameters().proteinMassesWanted, 0);
    EXPECT_EQ(set->GetHit(0)->reference, "EST0001");
}

TEST_F(SorvexResultsTest, ShortHeaderLinesReadAsFarAsTheyGo) {
    SingleFile file("short.out");
    auto set = Loaded(file.dir.path());
    ASSERT_EQ(set->GetHitCount(), 1);
    EXPECT_EQ(set->GetHit(0)->reference, "REF1");
    // A field the short line never reaches stays 0.
    EXPECT_DOUBLE_EQ(set->GetHit(0)->precursorMass, 0.0);
    EXPECT_EQ(set->Parameters().databaseName, "");
}

TEST_F(SorvexResultsTest, OverLongTextsAreCutToTheRecordCapacities) {
    SingleFile file("long.out");
    auto set = Loaded(file.dir.path());
    ASSERT_EQ(set->GetHitCount(), 1);
    const SearchHitRecord* r = set->GetHit(0);
    // Each record text holds at most its capacity less one character.
    EXPECT_EQ(r->reference.size(), kReferenceCapacity - 1);
    EXPECT_EQ(r->peptide.size(), kPeptideCapacity - 1);
    EXPECT_EQ(r->fileInformation.size(), kFileInformationCapacity - 1);
    EXPECT_TRUE(r->peptide.startsWith("K.PPP"));
    // The consensus keeps the whole texts.
    ASSERT_EQ(set->GetProteins().size(), 1u);
    // The consensus protein keeps all 150 characters of the reference.
    EXPECT_EQ(set->GetProteins()[0]->reference.size(), 150);
}

TEST_F(SorvexResultsTest, GiReferencesTakeTheirDescriptionLines) {
    SingleFile file("gi.out");
    auto set = Loaded(file.dir.path());
    ASSERT_EQ(set->GetHitCount(), 1);
    EXPECT_EQ(set->Parameters().secondDatabaseName, "indexed.hdr");
    EXPECT_EQ(set->GetHit(0)->secondDatabase, "indexed.hdr");
    ASSERT_EQ(set->GetProteins().size(), 2u);  // the count-only line names no protein
    EXPECT_NE(Protein(*set, "gi|123|ref|NP_1| long description of protein one"), nullptr);
    // Cut at the "+", then lengthened by its description.
    EXPECT_NE(Protein(*set, "gi|456|ref|NP_2| description two"), nullptr);
    EXPECT_EQ(set->GetHit(0)->furtherReferences, 1);
}

TEST_F(SorvexResultsTest, MinimumCorrelationKeepsLowHitsOutOfProteins) {
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    // Parameters() gives a writable reference; set after Initialize so the threshold applies when
    // ReadResults builds the proteins.
    set.Parameters().minimumCorrelation = 2.0;
    ASSERT_TRUE(set.ReadResults(Data("sorvex")));
    for (const auto& p : set.GetProteins())
        for (const auto& rows : p->rowsByRank)
            for (const auto& row : rows) EXPECT_GE(row.correlation, 2.0);
}

TEST_F(SorvexResultsTest, ShowOutputReadsEveryHitLine) {
    CSorvexResults set;
    set.SetDirectory(Data("sorvex"));
    // No Initialize is needed for display parsing; the name is read relative to the set's
    // directory.
    set.ParseOutFileForDisplay("run.0100.0100.1.out");
    // One display record per hit line of the file.
    ASSERT_EQ(set.GetDisplayCount(), 4);
    const SearchHitRecord* second = set.GetDisplayRecord(1);
    EXPECT_EQ(second->correlationRank, 2);
    EXPECT_EQ(second->preliminaryRank, 3);
    EXPECT_EQ(second->proteinNumber, 2);
    EXPECT_EQ(second->reference, "sp|P00002|PROB_TEST");
    EXPECT_EQ(second->furtherReferences, 1);
    EXPECT_EQ(second->peptide, "R.PEPTLDEQ.K");
    EXPECT_EQ(second->displayed, 1);
    EXPECT_EQ(second->recordIndex, 1);
    EXPECT_EQ(second->databaseFile, "test.fasta");
    // Index 4 is past the four records and gives null.
    EXPECT_EQ(set.GetDisplayRecord(4), nullptr);
    set.ParseOutFileForDisplay("missing.out");
    // A file that cannot be read leaves the display list empty.
    EXPECT_EQ(set.GetDisplayCount(), 0);
}

TEST_F(SorvexResultsTest, ShowOutputStopsAtTheDisplayCapacity) {
    QTemporaryDir dir;
    QString text = doctest::SorvexOutText("run.1.1.2.out", "REF", "K.AAA.R", 1.0);
    text.chop(1);  // keep the hit section open
    // The count must come out equal to kMaxDisplayRecords, so the 601 hit lines must reach it and
    // parsing stops there.
    for (int i = 0; i < 600; ++i)
        text +=
            QStringLiteral("  2.   2 /  2  1000.5100  0.1000  1.0  200.0   6/10  REF%1  K.AAA.R\n")
                .arg(i);
    ASSERT_TRUE(doctest::WriteFile(dir.path() + "/run.1.1.2.out", text));
    CSorvexResults set;
    set.ParseOutFileForDisplay(dir.path() + "/run.1.1.2.out");
    EXPECT_EQ(set.GetDisplayCount(), CSearchResults::kMaxDisplayRecords);
}

TEST_F(SorvexResultsTest, XpressWithoutAnEngineLeavesRatiosAtZero) {
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    // The options are the on flag, the residue and the tolerance, the last two being what an
    // engine receives.
    set.SetXpressOptions({true, "C", 1.5});
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(Data("sorvex")));
    for (int i = 0; i < set.GetHitCount(); ++i)
        EXPECT_DOUBLE_EQ(set.GetHit(i)->quantitationRatio, 0.0);
    // Without an engine, CalculateXpressRatios reports failure and leaves every ratio at 0.
    EXPECT_FALSE(set.CalculateXpressRatios(false));
}

TEST_F(SorvexResultsTest, XpressRunsTheInstalledEngineOverEveryHit) {
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    set.SetXpressOptions({true, "K", 2.5});
    QString residue;
    double tolerance = 0;
    // The engine factory gets the raw path, residue and tolerance; it returns a quantifier, or an
    // empty one with the reason in why.
    set.SetXpressEngine(
        [&](const QString& raw, const QString& r, double t, QString* why) -> XpressQuantifier {
            residue = r;
            tolerance = t;
            if (raw != "run.raw") {
                *why = QStringLiteral("cannot read ") + raw;
                return {};
            }
            // Setting the ratio to the hit number shows that the quantifier ran on that very hit.
            return [](SearchHitRecord& h) { h.quantitationRatio = h.hitNumber().value(); };
        });
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(Data("sorvex")));
    EXPECT_EQ(residue, "K");
    EXPECT_DOUBLE_EQ(tolerance, 2.5);
    for (int i = 0; i < set.GetHitCount(); ++i)
        EXPECT_DOUBLE_EQ(set.GetHit(i)->quantitationRatio, set.GetHit(i)->hitNumber().value());
    set.SetRawFilePath("other.raw");
    (void)set.TakeStatuses();
    EXPECT_FALSE(set.CalculateXpressRatios(true));
    // Why the run could not be read goes to the window with the set's other statuses.
    const std::vector<Status> told = set.TakeStatuses();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "cannot read other.raw");
}

// One folder of more files than the first hit block holds, shared by the growth tests.
class SorvexGrowthTest : public SorvexResultsTest {
  protected:
    // One file more than the first block forces exactly one growth.
    static constexpr int kFiles = CSearchResults::kInitialHitCapacity + 1;
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        // The folder is written once per suite and shared by every growth test.
        ASSERT_TRUE(doctest::WriteSorvexFolder(dir_->path(), kFiles));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QTemporaryDir* dir_;
};
QTemporaryDir* SorvexGrowthTest::dir_ = nullptr;

TEST_F(SorvexGrowthTest, GrowsBeyondTheFirstBlockAndResetsItWhole) {
    const int files = kFiles;
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    EXPECT_EQ(set.GetCapacity(), CSearchResults::kInitialHitCapacity);
    ASSERT_TRUE(set.ReadResults(dir_->path()));
    EXPECT_EQ(set.GetHitCount(), files);
    // A single growth adds kHitGrowth records to the capacity.
    EXPECT_EQ(set.GetCapacity(), CSearchResults::kInitialHitCapacity + CSearchResults::kHitGrowth);
    EXPECT_TRUE(boxes.texts().isEmpty());
    const SearchHitRecord* last = set.FindHit(HitNumber(files));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->path.endsWith("run.10001.10001.2"));
    EXPECT_EQ(set.GetProteins().size(), 50u);
    int rows = 0;
    for (const auto& p : set.GetProteins()) rows += p->rowCount();
    // Each file's hit becomes exactly one protein row.
    EXPECT_EQ(rows, files);

    // A smaller result afterwards leaves nothing of the grown one behind.
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(Data("sorvex")));
    EXPECT_EQ(set.GetHitCount(), 4);
    EXPECT_EQ(set.FindHit(HitNumber(files)), nullptr);
    set.FreeResults();
    EXPECT_EQ(set.GetHitCount(), 0);
    EXPECT_EQ(set.GetCapacity(), 0);
    EXPECT_EQ(set.GetHit(0), nullptr);
    EXPECT_FALSE(set.ReadResults());  // nothing allocated
}

TEST_F(SorvexGrowthTest, AGrowthFailureKeepsTheHitsRead) {
    class NoRoom : public CSorvexResults {
      protected:
        void ResizeHitBlock(size_t records) override {
            // Resizes up to one record past the first block go through; anything larger throws
            // std::bad_alloc, so the first growth fails.
            if (records > static_cast<size_t>(kInitialHitCapacity) + 1) throw std::bad_alloc();
            CSorvexResults::ResizeHitBlock(records);
        }
    };
    NoRoom set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    EXPECT_TRUE(set.ReadResults(dir_->path()));
    // The allocation failure is reported once, and the load still returns true.
    EXPECT_EQ(doctest::Told(set), QStringList{"Unable to allocate the required memory"});
    EXPECT_EQ(set.GetHitCount(), CSearchResults::kInitialHitCapacity);
    EXPECT_EQ(set.GetCapacity(), CSearchResults::kInitialHitCapacity);
    // The last hit that fit is still found by its number.
    EXPECT_NE(set.FindHit(HitNumber(CSearchResults::kInitialHitCapacity)), nullptr);
    EXPECT_FALSE(set.GetProteins().empty());
}

TEST_F(SorvexResultsTest, ReferencesLookedUpByProteinNumber) {
    QFile source(Data("sorvex/run.0100.0100.1.out"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    const auto write = [&](const QString& folder, const char* secondDatabase) {
        QString t = text;
        // The second database name is added to the header line after test.fasta.
        t.replace("test.fasta\n", QString("test.fasta, %1\n").arg(secondDatabase));
        // With the reference removed from the hit line, it must be looked up by protein number in
        // the indexed database.
        t.replace("sp|P00001|PROA_TEST      K.PEPTIDEK.R", "K.PEPTIDEK.R");
        for (const char* name : {"run.0100.0100.1.out", "run.0100.0100.2.out"})
            ASSERT_TRUE(doctest::WriteFile(folder + "/" + name, t));
    };
    QTemporaryDir found;
    write(found.path(), "indexed.hdr");
    for (const char* name : {"indexed.hdr", "test.fasta", "test.fasta.idx"})
        QFile::copy(Data("sorvex/") + name, found.path() + "/" + name);
    auto set = Loaded(found.path());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    // The looked-up reference has its description appended.
    EXPECT_EQ(set->GetHit(0)->reference, "sp|P00001|PROA_TEST Protein A");

    // A missing database is reported once, not for every line that needs it.
    QTemporaryDir missing;
    write(missing.path(), "missing.hdr");
    auto other = Loaded(missing.path());
    // Two files need the missing database, yet it is reported once.
    EXPECT_EQ(doctest::Told(*other).count("Unable to open the indexed database"), 1);
    // The reference stays empty while both hits are still counted.
    EXPECT_EQ(other->GetHit(0)->reference, "");
    EXPECT_EQ(other->GetHitCount(), 2);
}

TEST_F(SorvexGrowthTest, ALoadOnAWorkerThreadStopsWhenCancelled) {
    doctest::MessageCollector collector;
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    set.SetNotifyTarget(&collector);
    // Atomic because the worker writes it while this thread reads it.
    std::atomic<int> percent{0};
    set.SetProgressCallback([&percent](int p) { percent.store(p); });
    ASSERT_TRUE(set.Initialize());
    bool result = true;
    // result is written by the worker and read only after join.
    std::thread worker([&] { result = set.ReadResults(dir_->path()); });
    while (percent.load() < 10) std::this_thread::yield();
    set.Cancel();
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_GT(set.GetHitCount(), 0);
    EXPECT_LT(set.GetHitCount(), kFiles);
    collector.deliver();
    EXPECT_EQ(collector.count(kMsgDtaCount), 1);
    // Only the hits read before the cancel are posted as rows.
    EXPECT_EQ(static_cast<int>(collector.dtaRows().size()), set.GetHitCount());
}

namespace {

// A set whose hit block can be looked at.
class BlockWatch : public CSorvexResults {
  public:
    // hits_.size() counts the records actually made, which differs from GetCapacity.
    size_t BlockRecords() const { return hits_.size(); }
};

}  // namespace

TEST_F(SorvexResultsTest, TheHitBlockHoldsWhatTheFolderNeeds) {
    BlockWatch set;
    set.SetRawFilePath("run.raw");
    ASSERT_TRUE(set.Initialize());
    // The capacity counts from the start, the records are made as the folder asks for them.
    EXPECT_EQ(set.GetCapacity(), CSearchResults::kInitialHitCapacity);
    // Initialize reports the whole first block as capacity but makes at most one record.
    EXPECT_LE(set.BlockRecords(), 1u);
    ASSERT_TRUE(set.ReadResults(Data("sorvex")));
    EXPECT_EQ(set.GetHitCount(), 4);
    EXPECT_GE(set.BlockRecords(), 4u);
    // Records are made as the four files need them, with at most two to spare.
    EXPECT_LE(set.BlockRecords(), 6u);
    // A new load starts small again and keeps nothing of the last one.
    ASSERT_TRUE(set.Initialize());
    EXPECT_LE(set.BlockRecords(), 1u);
    EXPECT_EQ(set.GetHit(0), nullptr);
}

TEST_F(SorvexResultsTest, ADatabaseThatIsAFifoIsNotWaitedFor) {
    const struct {
        const char* fifo;
        const char* message;
    } cases[] = {
        {"test.fasta.idx", "Unable to access the database index"},
        {"test.fasta", "Unable to open the fasta database"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const char* name :
             {"run.0100.0100.1.out", "run.0101.0101.2.out", "run.0102.0103.3.out",
              "run.0104.0104.2.out", "test.fasta", "test.fasta.idx"}) {
            // The file the case turns into a FIFO is not copied.
            if (qstrcmp(name, c.fifo) == 0) continue;
            ASSERT_TRUE(QFile::copy(Data("sorvex/") + name, dir.path() + "/" + name));
        }
        const QByteArray fifo = QFile::encodeName(dir.path() + "/" + c.fifo);
        // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it
        // plainly would hang.
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        CSorvexResults set;
        set.SetRawFilePath("run.raw");
        ASSERT_TRUE(set.Initialize());
        // Running the load asynchronously lets a hang show up as a timeout instead of stalling the
        // test.
        auto load = std::async(std::launch::async, [&] { return set.ReadResults(dir.path()); });
        const bool ended = load.wait_for(std::chrono::milliseconds(zartest::kWorkWaitMs)) ==
                           std::future_status::ready;
        if (!ended) {
            // A writer that comes and goes lets a reader stuck in open() go on.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            // A non-blocking write open fails when no reader is waiting, so it succeeds only when
            // the load is stuck in open().
            if (writer >= 0) ::close(writer);
        }
        // The stuck reader is released before this ASSERT, because the std::async future's
        // destructor waits for the load to finish.
        ASSERT_TRUE(ended) << c.fifo;
        EXPECT_TRUE(load.get());
        // All four hits are still read; only the database message is added.
        EXPECT_EQ(set.GetHitCount(), 4);
        EXPECT_EQ(doctest::Told(set), QStringList{c.message}) << c.fifo;
    }
}
