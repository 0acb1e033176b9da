/*
 * Tests CDatabaseSearch look-ups on FASTA files: sequence search over all entries, the position of
 * a peptide in one entry, and reference look-up with peptide coverage. The fixture copies the
 * fixture FASTA files into a temporary folder and uses it as both the database and the results
 * folder, so tests can add or delete files without touching the fixtures. The tests also cover
 * failure statuses and messages, cancelling, progress reporting, hit choice, and two searches
 * running on separate threads. The captured message boxes stay empty, because the engine returns
 * its messages in the result.
 */
#include "databases/DatabaseSearch.h"

#include "databases/FastaIndexBuilder.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/databases/PepmapTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zar;
using dbtest::Texts;

namespace {

class DatabaseSearchTest : public ::testing::Test {
  protected:
    // Copying matters because a test later deletes three.fasta.idx, and that must not change the
    // fixture folder.
    void SetUp() override {
        const QDir source(zartest::DataPath("databases/fasta"));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath(name));
        // Both folders point at the same copy, so a file is found whichever folder is searched;
        // tests that move one folder rely on the other.
        search.SetDatabaseDirectory(dir.path());
        search.SetResultsDirectory(dir.path());
    }
    // Returns the written path, or an empty string if the file could not be opened.
    QString write(const QString& name, const QByteArray& bytes) {
        return dbtest::WriteFile(dir, name, bytes);
    }

    QTemporaryDir dir;
    // Records any message box shown, so tests can check that look-ups report only through their
    // results.
    zartest::MessageBoxCapture boxes;
    CDatabaseSearch search;
};

// The tryptic peptides of a sequence: cut after K or R, a cut that would leave fewer than
// three residues missed, as a search reports them.
std::vector<QString> Tryptic(const std::string& sequence) {
    std::vector<QString> peptides;
    std::string current;
    for (const char c : sequence) {
        current.push_back(c);
        // The length check keeps a K or R among the first two residues inside the next peptide:
        // "AKGR" gives one peptide, "AKGR", because at K the piece is only 2 long and at R it is
        // 4.
        if ((c == 'K' || c == 'R') && current.size() >= 3) {
            peptides.push_back(QString::fromStdString(current));
            current.clear();
        }
    }
    // Trailing residues with no final K or R form the last peptide; an empty sequence gives no
    // peptides.
    if (!current.empty()) peptides.push_back(QString::fromStdString(current));
    return peptides;
}

}  // namespace

TEST_F(DatabaseSearchTest, FindSequenceListsEveryProteinWithThePeptideOnce) {
    write("db.fasta",
          ">p1 first [MASS=1500]\nAAPEPTIDEKPEPTIDEK\n>p2 isoleucine\nPEPTIDEI\n"
          ">p3 lower case\nxxpep\ntidekyy\n>p4 leucine\nPEPTIDEL\n");
    DatabaseLookupRequest request;
    request.databaseFile = "db.fasta";
    request.peptide = "PEPTIDEK";
    auto result = search.FindSequence(request);
    ASSERT_EQ(result.status, LookupStatus::Found);
    ASSERT_EQ(result.rows.size(), 2u);
    // The bracketed [MASS=1500] text is left out of the reference, but the space before it is
    // kept.
    EXPECT_EQ(result.rows[0].reference, "p1 first ");
    EXPECT_EQ(result.rows[0].positionText(), "3 - 10");  // the first of two occurrences
    EXPECT_EQ(result.rows[1].reference, "p3 lower case");
    EXPECT_EQ(result.rows[1].sequence, "XXPEPTIDEKYY");
    EXPECT_EQ(result.rows[1].positionText(), "3 - 10");
    const SequenceMassTable masses = SequenceMassTable::For(false);
    // The row mass is the protonated mass of the whole protein, not of the peptide.
    EXPECT_DOUBLE_EQ(result.rows[1].mass, ProtonatedMass(masses, "XXPEPTIDEKYY"));

    // I and L are different letters in the database: each matches only itself.
    request.peptide = "peptidel";
    result = search.FindSequence(request);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].reference, "p4 leucine");
    request.peptide = "PEPTIDEI";
    result = search.FindSequence(request);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].reference, "p2 isoleucine");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// 100 lines of 60 G are followed by 57 G, so 6057 residues come before the P and the match starts
// at 6058; PEP and TIDEK are on different lines.
TEST_F(DatabaseSearchTest, PeptideAcrossLineAndBlockBoundariesIsFound) {
    QByteArray bytes = ">a\n";
    for (int i = 0; i < 100; ++i)
        bytes += "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG\n";
    bytes += "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGPEP\nTIDEK\n>b\nK";
    write("lines.fasta", bytes);
    DatabaseLookupRequest request;
    request.databaseFile = "lines.fasta";
    request.peptide = "PEPTIDEK";
    // A block of 7 is shorter than the 8-residue peptide, so every match crosses a block boundary;
    // each size must give the same single row.
    for (const qint64 block : {qint64(7), qint64(4096), kFastaBlockSize}) {
        search.SetBlockSize(block);
        const auto result = search.FindSequence(request);
        ASSERT_EQ(result.rows.size(), 1u) << block;
        EXPECT_EQ(result.rows[0].first, 6058) << block;
    }
}

TEST_F(DatabaseSearchTest, NucleotideDatabaseMatchesInTheChosenFrameOnly) {
    // ATG GCC AAA TGA CT reads MAK@ in frame 1 and SHLA in frame 4.
    write("dna.fasta", ">dna\natggccaaatgact\n");
    // Kind 1 makes the DNA be read as nucleotides translated in the chosen frame.
    search.SetDatabaseKind(1);
    DatabaseLookupRequest request;
    request.databaseFile = "dna.fasta";
    request.peptide = "SHL";
    for (int frame = 1; frame <= 6; ++frame) {
        search.SetReadingFrame(frame);
        const auto result = search.FindSequence(request);
        // Only frame 4 holds SHL, so every other frame must report no rows.
        EXPECT_EQ(result.rows.size(), frame == 4 ? 1u : 0u) << frame;
        if (frame == 4) {
            EXPECT_EQ(result.rows[0].sequence, "SHLA");
            // For this nucleotide entry the mass is the plain residue sum of the translated frame,
            // while the protein test above expects a protonated mass.
            EXPECT_DOUBLE_EQ(result.rows[0].mass,
                             ResidueSum(SequenceMassTable::For(false), "SHLA"));
            EXPECT_EQ(result.databaseKind, 1);
        }
    }
}

TEST_F(DatabaseSearchTest, FailuresShowTheirMessages) {
    write("empty.fasta", "");
    DatabaseLookupRequest request;
    request.peptide = "PEP";
    const struct {
        QString file;
        const char* message;
    } cases[] = {{"empty.fasta", "Unable to read the database"}};
    for (const auto& c : cases) {
        request.databaseFile = c.file;
        const auto result = search.FindSequence(request);
        EXPECT_EQ(result.status, LookupStatus::Failed);
        EXPECT_EQ(Texts(result.messages), QStringList{c.message});
    }
    // A database not found names the file and the folders it was looked for in.
    QTemporaryDir results;
    // A separate results folder makes the message name two different folders, with the database
    // folder first.
    search.SetResultsDirectory(results.path());
    request.databaseFile = "absent.fasta";
    const auto absent = search.FindSequence(request);
    EXPECT_EQ(absent.status, LookupStatus::Failed);
    EXPECT_EQ(Texts(absent.messages),
              QStringList{QStringLiteral("Unable to open the database\n%1/absent.fasta\n\n"
                                         "absent.fasta is neither in the database folder %1\n"
                                         "nor in the results folder %2.")
                              .arg(dir.path(), results.path())});
    // With the results folder back, the file is found, so the next failures come from checking the
    // request.
    search.SetResultsDirectory(dir.path());
    // ".*" is not a valid sequence, and both the sequence search and the position look-up reject
    // it.
    request.peptide = ".*";
    const auto sequence = search.FindSequence(request);
    EXPECT_EQ(sequence.status, LookupStatus::Invalid);
    EXPECT_EQ(Texts(sequence.messages), QStringList{"The sequence isn't valid"});
    const auto position = search.FindSequencePosition(request);
    EXPECT_EQ(position.status, LookupStatus::Invalid);
    EXPECT_EQ(Texts(position.messages), QStringList{"The sequence isn't valid"});
    // An empty reference makes FindReference report Invalid.
    request.reference.clear();
    const auto reference = search.FindReference(request);
    EXPECT_EQ(reference.status, LookupStatus::Invalid);
    EXPECT_EQ(Texts(reference.messages), QStringList{"The reference isn't valid"});

    // Without a results folder nothing is looked up and nothing is said.
    search.SetResultsDirectory(QString());
    const auto skipped = search.FindSequence(request);
    EXPECT_EQ(skipped.status, LookupStatus::Skipped);
    EXPECT_TRUE(skipped.messages.empty());
    // The engine tells; the window that asked shows.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(DatabaseSearchTest, UbiquitinPositionMassAndFullTrypticCoverage) {
    DatabaseLookupRequest request;
    request.databaseFile = "ubiquitin.fasta";
    request.peptide = "EGIPPDQQR";
    request.reference = "UBIQ_HUMAN";
    auto position = search.FindSequencePosition(request);
    ASSERT_EQ(position.status, LookupStatus::Found);
    // EGIPPDQQR starts at residue 34 and ends at 42 of the 76-residue UBIQ_HUMAN entry.
    EXPECT_EQ(position.positionText, "Position of sequence:  34 - 42");
    EXPECT_EQ(position.record.first, 34);
    EXPECT_EQ(position.record.last, 42);
    EXPECT_EQ(position.record.length, 76);
    // Integer division gives 76 / 50 + 1 = 2.
    EXPECT_EQ(position.record.rows, 76 / 50 + 1);
    EXPECT_EQ(position.description, "sp|P0CG48|UBIQ_HUMAN Ubiquitin");
    EXPECT_EQ(position.aminoAcidText, "Number of Amino Acids:  76");
    EXPECT_EQ(position.databaseText, "Database:  ubiquitin.fasta");
    // MH+ of the average table: the neutral 8564.84 plus a proton.
    EXPECT_EQ(position.massText, "Average Mass:  8565.9");

    // The peptides are every tryptic piece of the whole ubiquitin sequence, so together they cover
    // all 76 residues.
    request.monoisotopic = true;
    request.peptides = Tryptic(pepmaptest::kUbiquitin);
    auto coverage = search.FindReference(request);
    ASSERT_EQ(coverage.status, LookupStatus::Found);
    // Taking off one monoisotopic proton from proteinMass leaves the neutral mass, about 8559.62.
    EXPECT_NEAR(coverage.proteinMass - SequenceMassTable::For(true).h, 8559.62, 0.01);
    EXPECT_EQ(coverage.peptides.size(), request.peptides.size());
    EXPECT_EQ(coverage.coveredResidues, 76);
    EXPECT_DOUBLE_EQ(coverage.coveredResiduePercent, 100.0);
    EXPECT_NEAR(coverage.coveredMassPercent, 100.0, 1e-9);
    // The coverage vector has one entry more than the protein length: entries 0 to 75 are set, and
    // entry 76 stays 0.
    ASSERT_EQ(coverage.record.coverage.size(), 77u);
    EXPECT_EQ(coverage.record.coverage[75], 1);
    EXPECT_EQ(coverage.record.coverage[76], 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// AAAKGGGRCCC has 11 residues; GGGR covers 5-8, AAAK covers 1-4, WWW is absent, and CCC stays
// uncovered.
TEST_F(DatabaseSearchTest, CoverageRowsOfPeptidesFoundAndSkipped) {
    write("cov.fasta", ">prot one\nAAAKGGGRCCC\n");
    DatabaseLookupRequest request;
    request.databaseFile = "cov.fasta";
    request.reference = "prot";
    request.peptides = {"GGGR", "WWW", "AAAK"};
    const auto result = search.FindReference(request);
    ASSERT_EQ(result.status, LookupStatus::Found);
    ASSERT_EQ(result.peptides.size(), 2u);  // WWW is not in the protein
    EXPECT_EQ(result.peptides[0].peptide, "GGGR");
    EXPECT_EQ(result.peptides[0].positionText(), "5 - 8");
    // 4 residues of 11 gives 36.36 percent.
    EXPECT_DOUBLE_EQ(result.peptides[0].percentOfLength, 4 * 100.0 / 11);
    // The record's first position comes from GGGR, the first requested peptide that is found, not
    // from the lower-numbered AAAK.
    EXPECT_EQ(result.record.first, 5);  // the protein's first peptide
    EXPECT_EQ(result.coveredResidues, 8);
    const SequenceMassTable m = SequenceMassTable::For(false);
    EXPECT_DOUBLE_EQ(result.peptides[0].mass, ResidueSum(m, "GGGR"));
    // The covered mass is the residue sum of the eight covered residues plus 2·h + oh.
    EXPECT_DOUBLE_EQ(result.coveredMass, 2 * m.h + m.oh + ResidueSum(m, "AAAKGGGR"));
    // Twelve entries for 11 residues: the eight covered ones, three for CCC, and the trailing
    // extra entry.
    const std::vector<std::uint16_t> flags = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(result.record.coverage, flags);
}

TEST_F(DatabaseSearchTest, AbsentPeptideIsNotReportedAsResidueOne) {
    // A peptide missing from the sequence gives no mass and no position, instead of a stretch that
    // starts at residue 1.
    const auto stretch = StretchMass(SequenceMassTable::For(false), "AAAK", "WW");
    EXPECT_FALSE(stretch.has_value());
    EXPECT_FALSE(FindPeptide("AAAK", "").has_value());
}

TEST_F(DatabaseSearchTest, LongReferencesMatchByPrefixOrWhole) {
    // 35 characters; the protein look-up uses the first 28, the position look-up all of them.
    const QString reference = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    // The first header is exactly the first 28 characters of the requested reference, and the
    // second header carries the whole reference.
    write("refs.fasta", ">ABCDEFGHIJKLMNOPQRSTUVWXYZ12 other\nKKK\n>" + reference.toLatin1() +
                            " right\nPEPTIDE\n");
    DatabaseLookupRequest request;
    request.databaseFile = "refs.fasta";
    request.reference = reference;
    request.peptide = "PEPTIDE";
    // FindReference compares only the 28-character prefix, so the first header matches, even
    // though the second header also begins with it.
    EXPECT_EQ(search.FindReference(request).description, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12 other");
    // FindSequencePosition compares the whole reference, so only the second header matches.
    EXPECT_EQ(search.FindSequencePosition(request).description, reference + " right");
}

TEST_F(DatabaseSearchTest, NoMatchReportsTheReference) {
    DatabaseLookupRequest request;
    request.databaseFile = "ubiquitin.fasta";
    request.reference = "NOT_THERE";
    request.peptide = "K";
    const auto result = search.FindReference(request);
    EXPECT_EQ(result.status, LookupStatus::NotFound);
    // When nothing matches, the description repeats the requested reference so the caller can name
    // it.
    EXPECT_EQ(result.description, "NOT_THERE");
    EXPECT_EQ(Texts(result.messages), QStringList{"No match found in the database"});
}

TEST_F(DatabaseSearchTest, IndexedEntryIsReadWithoutScanningAndFallsBackWithoutIndex) {
    DatabaseLookupRequest request;
    request.databaseFile = "three.fasta";
    request.indexedDatabase = "missingcount.hdr";
    // The entry number picks the third entry through three.fasta.idx; the reference matches no
    // header, so Found proves that the index was used.
    request.entryNumber = 3;
    request.reference = "no header has this";  // only the index can find the entry
    request.peptide = "KWV";
    auto result = search.FindSequencePosition(request);
    ASSERT_EQ(result.status, LookupStatus::Found);
    EXPECT_EQ(result.record.sequence, "MKWVTF");
    // KWV starts at residue 2 of MKWVTF.
    EXPECT_EQ(result.record.first, 2);

    // Without its index the FASTA file is scanned for the reference instead.
    QFile::remove(dir.filePath("three.fasta.idx"));
    request.reference = "P3|THREE";
    result = search.FindSequencePosition(request);
    ASSERT_EQ(result.status, LookupStatus::Found);
    EXPECT_EQ(result.description, "sp|P3|THREE third");
    // The fallback still succeeds, but the result carries the index failure as a message next to
    // Found.
    EXPECT_EQ(Texts(result.messages), QStringList{"Unable to access the database index"});
}

TEST_F(DatabaseSearchTest, RelativeIndexedNameIsFoundBesideTheResults) {
    QTemporaryDir emptyDatabaseFolder;
    // The database folder is empty, so three.fasta and its index can only be found in the results
    // folder.
    search.SetDatabaseDirectory(emptyDatabaseFolder.path());
    DatabaseLookupRequest request;
    request.databaseFile = "three.fasta";
    request.indexedDatabase = "missingcount.hdr";
    request.entryNumber = 1;
    request.reference = "x";
    request.peptide = "ACDEF";
    const auto result = search.FindSequencePosition(request);
    ASSERT_EQ(result.status, LookupStatus::Found);
    EXPECT_EQ(result.positionText, "Position of sequence:  9 - 13");
}

TEST_F(DatabaseSearchTest, CancelStopsTheScanBetweenEntries) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) bytes += ">e\nAAAA\n";
    write("many.fasta", bytes + ">last\nPEPTIDE\n");
    // The flag is set before the search starts, and the only match is in the last entry, so a
    // Found status would mean the scan ran to the end.
    std::atomic<bool> cancel{true};
    WorkProgress progress;
    progress.cancelFlag = &cancel;
    search.SetProgress(&progress);
    DatabaseLookupRequest request;
    request.databaseFile = "many.fasta";
    request.peptide = "PEPTIDE";
    EXPECT_EQ(search.FindSequence(request).status, LookupStatus::Cancelled);
    request.reference = "last";
    // The position look-up scans for the reference "last" and must stop the same way.
    EXPECT_EQ(search.FindSequencePosition(request).status, LookupStatus::Cancelled);
}

// None of the 1000 entries holds W, so the scan reads the whole file.
TEST_F(DatabaseSearchTest, ProgressInStepsOfTenPercent) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) bytes += ">e\nAAAA\n";
    write("many.fasta", bytes);
    std::vector<int> percents;
    QStringList statuses;
    WorkProgress progress;
    progress.onPercent = [&](int p) { percents.push_back(p); };
    progress.onStatus = [&](const QString& s) { statuses << s; };
    search.SetProgress(&progress);
    DatabaseLookupRequest request;
    request.databaseFile = "many.fasta";
    request.peptide = "W";
    EXPECT_EQ(search.FindSequence(request).status, LookupStatus::NotFound);
    // Percentages come in steps of ten from 0 to 100, and a final 100 follows when the search
    // finishes.
    EXPECT_EQ(percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    EXPECT_EQ(statuses, (QStringList{"Performing fasta database search ...",
                                     "Fasta database search finished"}));
}

TEST(ChooseProteinHit, FirstSelectedFirstHitElseTheLastSeen) {
    const auto hits = [](std::initializer_list<int> numbers) {
        std::vector<HitNumber> list;
        for (int n : numbers) list.push_back(HitNumber(n));
        return list;
    };
    std::array<std::vector<HitNumber>, kProteinHitLists> lists{
        {hits({}), hits({4, 5}), hits({}), hits({7}), hits({9, 1})}};
    // 7 is the first hit of its list and is selected, so it is chosen.
    EXPECT_EQ(ChooseProteinHit(lists, [](HitNumber h) { return h == HitNumber(7); }), HitNumber(7));
    // 5 is not first
    EXPECT_EQ(ChooseProteinHit(lists, [](HitNumber h) { return h == HitNumber(5); }), HitNumber(9));
    // When every hit is selected, the first hit of the first non-empty list, 4, wins.
    EXPECT_EQ(ChooseProteinHit(lists, [](HitNumber) { return true; }), HitNumber(4));
    // With no hits at all, the result is a default HitNumber.
    EXPECT_EQ(ChooseProteinHit({}, [](HitNumber) { return true; }), HitNumber());
}

// Each thread owns its own search object and runs five times with 1000-byte blocks; wrong counts
// would show that one lookup's reading state leaked into the other.
TEST(DatabaseSearchThreads, TwoLookupsAtOnceKeepTheirOwnBuffers) {
    QTemporaryDir dir;
    QByteArray a, b;
    for (int i = 0; i < 3000; ++i) {
        // Every hundredth entry of 3000 holds the peptide, which gives 30 matches.
        a += ">a" + QByteArray::number(i) + "\n" + (i % 100 == 0 ? "AAPEPTIDEKAA" : "GGGGGGGG") +
             "\n";
        // Every three-hundredth entry holds HHH, which gives 10 matches.
        b += ">b" + QByteArray::number(i) + "\n" + (i % 300 == 0 ? "WWWHHHWWW" : "CCCCCCCC") + "\n";
    }
    dbtest::WriteFile(dir, "a.fasta", a);
    dbtest::WriteFile(dir, "b.fasta", b);
    std::size_t rowsA = 0, rowsB = 0;
    const auto run = [&dir](const char* file, const char* peptide, std::size_t& rows) {
        CDatabaseSearch search;
        search.SetDatabaseDirectory(dir.path());
        search.SetResultsDirectory(dir.path());
        search.SetBlockSize(1000);
        DatabaseLookupRequest request;
        request.databaseFile = file;
        request.peptide = peptide;
        for (int k = 0; k < 5; ++k) rows = search.FindSequence(request).rows.size();
    };
    std::thread first(run, "a.fasta", "PEPTIDEK", std::ref(rowsA));
    std::thread second(run, "b.fasta", "HHH", std::ref(rowsB));
    first.join();
    second.join();
    EXPECT_EQ(rowsA, 30u);
    EXPECT_EQ(rowsB, 10u);
}
