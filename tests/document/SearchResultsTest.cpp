#include "document/SearchResults.h"

#include "tests/document/ResultsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/SorvexResults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <sys/stat.h>

using namespace zar;

namespace {

// A result set filled by hand.
class HandFilled : public doctest::HandFilledHits {
  public:
    void AddHit(const char* reference, int rank, double xcorr = 2.0, double sp = 100.0,
                double deltaCn = 0.1, const char* peptide = "K.PEPTIDE.R") {
        const QString referenceText = QString::fromLatin1(reference);
        const QString peptideText = QString::fromLatin1(peptide);
        ConsensusHit c;
        c.reference = referenceText;
        c.peptide = peptideText;
        c.rank = rank;
        c.hitNumber = HitNumber(1);
        c.xcorr = xcorr;
        c.sp = sp;
        c.deltaCn = deltaCn;
        AddConsensusHit(c, ReaderStyle{});
    }
    void SetReadingFolder(const QString& folder) { readingFolder_ = folder; }
};

using doctest::Data;

std::vector<int> Order(const CSearchResults& set) {
    std::vector<int> order;
    for (int i = 0; i < set.GetHitCount(); ++i) order.push_back(set.GetHit(i)->hitNumber().value());
    return order;
}

}  // namespace

TEST(SearchResultsTest, HitSortKeys) {
    struct Values {
        const char* info;
        double mass;
        const char* peptide;
        const char* reference;
        double xcorr, dcn, sp;
        int prank, matched, total, further;
        double proteinMass, ratio;
    };
    const Values values[] = {
        {"c", 3.0, "K.BBB.R", "ref1", 1.0, 0.3, 50, 2, 5, 10, 0, 10.0, -2.0},
        {"a", 1.0, "", "ref3", 3.0, 0.1, 70, 1, 3, 6, 4, 30.0, 1.5},
        {"b", 2.0, "A.AAA.K", "ref2", 2.0, 0.2, 60, 3, 2, 4, 1, 20.0, 0.5},
        {"d", 4.0, "R.ZZA.K", "ref0", 0.5, 0.4, 40, 4, 0, 0, 2, 5.0, 3.0},
    };
    HandFilled set;
    for (const Values& v : values) {
        SearchHitRecord& r = set.Add();
        r.fileInformation = v.info;
        r.hitMass = v.mass;
        r.peptide = v.peptide;
        r.reference = v.reference;
        r.correlation = v.xcorr;
        r.deltaCorrelation = v.dcn;
        r.preliminaryScore = v.sp;
        r.preliminaryRank = v.prank;
        r.ionsMatched = v.matched;
        r.ionsTotal = v.total;
        r.furtherReferences = v.further;
        r.proteinMass = v.proteinMass;
        r.quantitationRatio = v.ratio;
    }
    struct Case {
        int key;
        std::vector<int> order;  // hit numbers
    } cases[] = {
        {kSortFileInformation, {2, 3, 1, 4}},
        {kSortHitMass, {2, 3, 1, 4}},
        {kSortPeptide, {3, 1, 4, 2}},           // AAA, BBB, ZZA; no peptide last
        {kSortPeptideWithFlank, {3, 1, 4, 2}},  // .AAA, .BBB, .ZZA
        {kSortReference, {2, 3, 1, 4}},         // descending
        {kSortCorrelation, {2, 3, 1, 4}},
        {kSortDeltaCorrelation, {4, 1, 3, 2}},
        {kSortPreliminaryScore, {2, 3, 1, 4}},
        {kSortPreliminaryRank, {2, 1, 3, 4}},
        {kSortIonsRatio, {1, 2, 3, 4}},  // 0.5 with 5 before 0.5 with 3 and 2
        {kSortFurtherReferences, {2, 4, 3, 1}},
        {kSortProteinMass, {2, 3, 1, 4}},
        {kSortQuantitationRatio, {4, 2, 3, 1}},
        {-1, {2, 3, 1, 4}},  // outside 0..12 sorts as key 0
        {13, {2, 3, 1, 4}},
    };
    for (const Case& c : cases) {
        set.SortHits(kSortQuantitationRatio);  // start from another order each time
        set.SortHits(c.key);
        EXPECT_EQ(Order(set), c.order) << "key " << c.key;
        EXPECT_EQ(set.GetSortKey(), c.key);
    }
}

// A run of more than 9,999 scans, its spectra named as the programs name them ("%04d"): sorted
// by their names, the hits stand in scan order, 9,999 before 10,000 and 1,001 before 1,002.
TEST(SearchResultsTest, SpectrumNamesSortByTheirScanNumbers) {
    HandFilled set;
    const int scans[] = {10038, 1004, 786, 999, 10000, 1001, 795, 9999, 1000, 10001, 998};
    for (int scan : scans)
        set.Add().fileInformation = QString::asprintf(" run.%04d.%04d.2.dta", scan, scan);
    set.SortHits(kSortQuantitationRatio);
    set.SortHits(kSortFileInformation);
    std::vector<int> sorted;
    for (int i = 0; i < set.GetHitCount(); ++i)
        sorted.push_back(set.GetHit(i)->fileInformation.section('.', 1, 1).toInt());
    EXPECT_EQ(sorted,
              (std::vector<int>{786, 795, 998, 999, 1000, 1001, 1004, 9999, 10000, 10001, 10038}));
}

// Many records of texts and numbers that repeat: every key's sort leaves them in its order,
// records equal by the key in the order they had.
TEST(SearchResultsTest, SortsOfManyRecordsKeepEveryKeysOrder) {
    HandFilled set;
    std::mt19937 random(3);
    const char* peptides[] = {"K.AAA.R",         "K.AAB.R",         "R.AAA.K", "",
                              "K.AAAAAAAAAAC.R", "K.AAAAAAAAAAB.R", "-.Q.-"};
    const char* references[] = {"sp|P00001|A", "sp|P00001|AB", "sp|P00002|A", "", "tr|X"};
    for (int i = 0; i < 3000; ++i) {
        SearchHitRecord& r = set.Add();
        const int scan = static_cast<int>(random() % 20000);
        r.fileInformation =
            QString::asprintf(" run.%04d.%04d.%d.dta", scan, scan, static_cast<int>(random() % 3));
        r.peptide = peptides[random() % std::size(peptides)];
        r.reference = references[random() % std::size(references)];
        r.correlation = static_cast<double>(random() % 7) * 0.5;
        r.ionsMatched = static_cast<int>(random() % 4);
        r.ionsTotal = static_cast<int>(random() % 4);
        r.preliminaryRank = static_cast<int>(random() % 5);
    }
    const auto peptideFrom = [](const SearchHitRecord& r) { return QStringView(r.peptide).mid(2); };
    const auto ratio = [](const SearchHitRecord& r) {
        return r.ionsTotal == 0 ? 0.0 : double(r.ionsMatched) / r.ionsTotal;
    };
    struct Case {
        int key;
        std::function<bool(const SearchHitRecord&, const SearchHitRecord&)> less;
    } cases[] = {
        {kSortFileInformation,
         [](const auto& a, const auto& b) {
             return NumberedNameLess(a.fileInformation, b.fileInformation);
         }},
        {kSortPeptide,
         [&](const auto& a, const auto& b) {
             if (a.peptide.isEmpty() || b.peptide.isEmpty())
                 return b.peptide.isEmpty() && !a.peptide.isEmpty();
             return peptideFrom(a) < peptideFrom(b);
         }},
        {kSortReference, [](const auto& a, const auto& b) { return a.reference > b.reference; }},
        {kSortCorrelation,
         [](const auto& a, const auto& b) { return a.correlation > b.correlation; }},
        {kSortPreliminaryRank,
         [](const auto& a, const auto& b) { return a.preliminaryRank < b.preliminaryRank; }},
        {kSortIonsRatio,
         [&](const auto& a, const auto& b) {
             if (ratio(a) != ratio(b)) return ratio(a) > ratio(b);
             return a.ionsMatched > b.ionsMatched;
         }},
    };
    for (const Case& c : cases) {
        // From the order of another key, so that the records equal by this one are mixed.
        set.SortHits(kSortHitMass);
        set.SortHits(kSortCorrelation);
        std::vector<int> before(static_cast<size_t>(set.GetHitCount()) + 1);
        for (int i = 0; i < set.GetHitCount(); ++i)
            before[static_cast<size_t>(set.GetHit(i)->hitNumber().value())] = i;
        set.SortHits(c.key);
        for (int i = 1; i < set.GetHitCount(); ++i) {
            const SearchHitRecord& a = *set.GetHit(i - 1);
            const SearchHitRecord& b = *set.GetHit(i);
            ASSERT_FALSE(c.less(b, a)) << "key " << c.key << " at " << i;
            if (!c.less(a, b)) {
                ASSERT_LT(before[static_cast<size_t>(a.hitNumber().value())],
                          before[static_cast<size_t>(b.hitNumber().value())])
                    << "key " << c.key << " moved equal records at " << i;
            }
        }
    }
}

TEST(SearchResultsTest, PeptideSortKeepsRecordsWithoutPeptideLast) {
    HandFilled set;
    for (const char* p : {"", "K.CC.R", "", "K.AA.R", "X", ""}) set.Add().peptide = p;
    set.SortHitRecords(kSortPeptide);
    EXPECT_EQ(set.GetHit(0)->peptide, "X");  // from its third character: empty, first
    EXPECT_EQ(set.GetHit(1)->peptide, "K.AA.R");
    EXPECT_EQ(set.GetHit(2)->peptide, "K.CC.R");
    for (int i = 3; i < 6; ++i) EXPECT_EQ(set.GetHit(i)->peptide, "");
}

TEST(SearchResultsTest, IonsRatioIsAStrictOrder) {
    HandFilled set;
    const int pairs[][2] = {{1, 2}, {2, 4}, {1, 2}, {0, 0}, {3, 6}, {0, 5}};
    for (const auto& p : pairs) {
        SearchHitRecord& r = set.Add();
        r.ionsMatched = p[0];
        r.ionsTotal = p[1];
    }
    set.SortHitRecords(kSortIonsRatio);
    EXPECT_EQ(set.GetHit(0)->ionsMatched, 3);
    EXPECT_EQ(set.GetHit(1)->ionsMatched, 2);
    EXPECT_EQ(set.GetHit(2)->ionsMatched, 1);
    EXPECT_EQ(set.GetHit(3)->ionsMatched, 1);
    EXPECT_EQ(set.GetHit(4)->ionsMatched, 0);
}

TEST(SearchResultsTest, ConsensusRowSortKeys) {
    std::vector<CConsensusRow> rows(3);
    rows[0].firstScan = 5;
    rows[0].lastScan = 6;
    rows[0].hitMass = 3;
    rows[0].correlation = 1;
    rows[0].rank = 2;
    rows[0].ionsMatched = 1;
    rows[0].ionsTotal = 2;
    rows[0].furtherReferences = 0;
    rows[1].firstScan = 5;
    rows[1].lastScan = 5;
    rows[1].hitMass = 1;
    rows[1].correlation = 3;
    rows[1].rank = 3;
    rows[1].ionsMatched = 2;
    rows[1].ionsTotal = 4;
    rows[1].furtherReferences = 2;
    rows[2].firstScan = 1;
    rows[2].lastScan = 9;
    rows[2].hitMass = 2;
    rows[2].correlation = 2;
    rows[2].rank = 1;
    rows[2].ionsMatched = 0;
    rows[2].ionsTotal = 0;
    rows[2].furtherReferences = 1;
    for (int i = 0; i < 3; ++i) rows[i].hitNumber = HitNumber(i + 1);
    const auto order = [](const std::vector<CConsensusRow>& r) {
        return std::vector<int>{r[0].hitNumber.value(), r[1].hitNumber.value(),
                                r[2].hitNumber.value()};
    };
    struct Case {
        int key;
        std::vector<int> order;
    } cases[] = {{0, {3, 2, 1}}, {1, {2, 3, 1}},  {5, {2, 3, 1}}, {8, {3, 1, 2}},
                 {9, {2, 1, 3}}, {10, {2, 3, 1}}, {4, {3, 2, 1}}};
    for (const Case& c : cases) {
        std::vector<CConsensusRow> copy = rows;
        CSearchResults::SortConsensusRows(copy, c.key);
        EXPECT_EQ(order(copy), c.order) << "key " << c.key;
        std::vector<const CConsensusRow*> pointers = {&rows[0], &rows[1], &rows[2]};
        CSearchResults::SortConsensusRows(pointers, c.key);
        EXPECT_EQ(pointers[0]->hitNumber, HitNumber(c.order[0]));
    }
}

TEST(SearchResultsTest, ConsensusBuilderScoresRanksAndFloor) {
    HandFilled set;
    set.AddHit("PROT1", 5);
    set.AddHit("PROT1", 5, 2.0, 100.0, 0.1, "K.OTHER.R");
    set.AddHit("PROT2", 1);
    set.AddHit("PROT2", 6);  // outside the ranks
    set.AddHit("", 1);       // no reference
    set.Parameters().minimumCorrelation = 1.0;
    set.AddHit("PROT3", 1, 0.5);  // below the floor
    ASSERT_EQ(set.GetProteins().size(), 2u);
    EXPECT_DOUBLE_EQ(set.GetProteins()[0]->score, 4.0);  // two rows of rank 5
    EXPECT_EQ(set.GetProteins()[0]->peptides, (QStringList{"PEPTIDE", "OTHER"}));
    EXPECT_DOUBLE_EQ(set.GetProteins()[1]->score, 10.0);
    EXPECT_EQ(set.GetProteins()[1]->rowCount(), 1);
}

// A row added is kept; a protein keeps a row while any of any rank is marked kept, and counts
// them by rank.
TEST(SearchResultsTest, AProteinsMarksFollowItsRows) {
    CProteinRecord protein;
    EXPECT_FALSE(protein.hasKeptRow());
    for (const int rank : {1, 3, 3, 6}) {  // rank 6 is not kept at all
        CConsensusRow row;
        row.rank = rank;
        protein.addRow(std::move(row), HitNumber(rank));
    }
    ASSERT_EQ(protein.rowCount(), 3);
    EXPECT_TRUE(protein.hasKeptRow());
    EXPECT_EQ(protein.keptRows(3), 2);
    protein.keptByRank[0][0] = 0;
    protein.keptByRank[2][1] = 0;
    EXPECT_TRUE(protein.hasKeptRow());
    EXPECT_EQ(protein.keptRows(1), 0);
    EXPECT_EQ(protein.keptRows(3), 1);
    protein.keptByRank[2][0] = 0;
    EXPECT_FALSE(protein.hasKeptRow());
}

TEST(SearchResultsTest, GroupProteinsInBothModes) {
    HandFilled set;
    set.AddHit("A", 1, 2.0, 100.0, 0.5);
    set.AddHit("B", 2, 3.0, 200.0, 0.0);
    set.AddHit("B", 5, 1.0, 10.0, 0.2);
    set.AddHit("C", 1, 1.0, 10.0, 0.9);
    set.GetProteins()[2]->keptByRank[0][0] = 0;  // C's only row is filtered out
    set.Add();

    ASSERT_TRUE(set.GroupProteins(false, false));
    ASSERT_EQ(set.GetProteins().size(), 3u);
    EXPECT_EQ(set.GetProteins()[0]->reference, "A");
    EXPECT_DOUBLE_EQ(set.GetProteins()[0]->score, 10.0);
    EXPECT_DOUBLE_EQ(set.GetProteins()[1]->score, 10.0);  // B: 8 + 2
    EXPECT_DOUBLE_EQ(set.GetProteins()[2]->score, 0.0);

    ASSERT_TRUE(set.GroupProteins(true, false));
    // The last hit added of B had XCorr 1.0 and delta Cn 0.2.
    EXPECT_EQ(set.GetProteins()[0]->reference, "A");
    EXPECT_DOUBLE_EQ(set.GetProteins()[0]->score, 10.0 + 0.1 + 0.5 + 0.2);
    EXPECT_DOUBLE_EQ(set.GetProteins()[1]->score, 10.0 + 0.05 + 0.2 + 0.2);

    ASSERT_TRUE(set.GroupProteins(false, true));
    EXPECT_EQ(set.GetProteins()[0]->reference, "B");
    const double b = 3.0 * (200.0 + 10000.0) + 1.0 * (10.0 + 10000.0 * 0.64);
    EXPECT_DOUBLE_EQ(set.GetProteins()[0]->summedCombinedScore, b);
    EXPECT_DOUBLE_EQ(set.GetProteins()[1]->summedCombinedScore, 2.0 * (100.0 + 2500.0));
    EXPECT_DOUBLE_EQ(set.GetProteins()[2]->summedCombinedScore, 0.0);

    set.GetProteins()[0]->valid = 0;
    ASSERT_TRUE(set.GroupProteins(false, true));
    EXPECT_EQ(set.GetProteins()[0]->reference, "A");
}

TEST(SearchResultsTest, GroupProteinsWithoutResults) {
    zartest::MessageBoxCapture boxes;
    HandFilled set;
    set.FreeResults();
    EXPECT_FALSE(set.GroupProteins(false, false));
    EXPECT_EQ(doctest::Told(set), QStringList{"Unable to access the results"});
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(SearchResultsTest, FinishingStepAddsTheRecordScores) {
    HandFilled set;
    set.AddHit("A", 5);
    SearchHitRecord& r = set.Add();
    r.reference = "A";
    r.correlation = 2.0;
    r.deltaCorrelation = 0.3;
    r.preliminaryRank = 6;
    SearchHitRecord& s = set.Add();
    s.reference = "A";
    s.correlation = 1.0;
    s.deltaCorrelation = 1.0;
    s.preliminaryRank = 1;
    set.FinishConsensusScores();
    EXPECT_DOUBLE_EQ(set.GetProteins()[0]->score, 2.0 + 0.1 + 0.3 + 0.05 + 1.0 + 0.2);
}

TEST(SearchResultsTest, IndexedDatabaseThroughItsHeader) {
    zartest::MessageBoxCapture boxes;
    HandFilled set;
    set.SetReadingFolder(Data("sorvex/"));
    ASSERT_TRUE(set.OpenIndexedDatabase("indexed.hdr"));
    EXPECT_EQ(set.Parameters().numberOfProteins, 3);
    EXPECT_EQ(set.ReadIndexedProtein("indexed.hdr", 1), "sp|P00001|PROA_TEST Protein A");
    EXPECT_EQ(set.ReadIndexedProtein("indexed.hdr", 3), "sp|P00003|PROC_TEST Protein C ");
    EXPECT_EQ(set.ReadIndexedProtein("indexed.hdr", 0), "");
    EXPECT_EQ(set.ReadIndexedProtein("indexed.hdr", 4), "");
    SearchHitRecord& a = set.Add();
    a.proteinNumber = 2;
    SearchHitRecord& b = set.Add();
    b.proteinNumber = 4;  // beyond the database
    set.SetProteinMassesFromIndex("indexed.hdr", 2);
    EXPECT_DOUBLE_EQ(set.GetHit(0)->proteinMass, 2222.25);
    EXPECT_DOUBLE_EQ(set.GetHit(1)->proteinMass, 0.0);
    // Without ".hdr": the index is the name + ".idx".
    EXPECT_EQ(set.ReadIndexedProtein("test.fasta", 2), "sp|P00002|PROB_TEST Protein B");
    set.UnmapFastaDatabase();
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(SearchResultsTest, IndexedDatabaseCountsAreBoundByTheIndex) {
    zartest::MessageBoxCapture boxes;
    HandFilled set;
    set.SetReadingFolder(Data("single/"));
    ASSERT_TRUE(set.OpenIndexedDatabase("overcount.hdr"));
    EXPECT_EQ(set.Parameters().numberOfProteins, 3);
    EXPECT_EQ(set.ReadIndexedProtein("overcount.hdr", 4999), "");
    ASSERT_TRUE(set.OpenIndexedDatabase("nocount.hdr"));
    EXPECT_EQ(set.Parameters().numberOfProteins, 3);  // index size / 32
}

TEST(SearchResultsTest, IndexedDatabaseFailures) {
    struct Case {
        QString name;
        const char* message;
    } cases[] = {
        {"", "Invalid indexed database name"},
        {"missing.hdr", "Unable to open the indexed database"},
        {"notanindex.hdr", "Unable to access the indexed database parameters"},
        {"nowhere.fasta", "Unable to access the database index"},
    };
    for (const Case& c : cases) {
        zartest::MessageBoxCapture boxes;
        HandFilled set;
        set.SetReadingFolder(Data("single/"));
        EXPECT_FALSE(set.OpenIndexedDatabase(c.name));
        EXPECT_EQ(doctest::Told(set), QStringList{c.message}) << c.name.toStdString();
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    // An index whose database is missing.
    QTemporaryDir dir;
    QFile::copy(Data("sorvex/test.fasta.idx"), dir.path() + "/gone.fasta.idx");
    zartest::MessageBoxCapture boxes;
    HandFilled set;
    set.SetReadingFolder(dir.path() + "/");
    EXPECT_FALSE(set.OpenIndexedDatabase("gone.fasta"));
    EXPECT_EQ(doctest::Told(set), QStringList{"Unable to open the fasta database"});
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(SearchResultsTest, IndexRecordsPointingOutsideTheDatabaseGiveNothing) {
    QTemporaryDir dir;
    QFile::copy(Data("sorvex/test.fasta.idx"), dir.path() + "/short.fasta.idx");
    ASSERT_TRUE(doctest::WriteFile(dir.path() + "/short.fasta", ">x\n"));
    HandFilled set;
    set.SetReadingFolder(dir.path() + "/");
    EXPECT_EQ(set.ReadIndexedProtein("short.fasta", 3), "");
}

// A protein's peptides stay distinct and in order of first appearance, as many as it has:
// repeats come before and after the count where they are looked up in the common table.
TEST(SearchResultsTest, ProteinPeptidesDistinctPastTheComparedCount) {
    HandFilled set;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const int n = i < 30 ? i : i - 25;  // the last ten repeat earlier ones
        const QString peptide = QStringLiteral("K.%1.R").arg(QString(n + 1, QLatin1Char('A')));
        if (i < 30) expected << QString(n + 1, QLatin1Char('A'));
        set.AddHit("P1", 1, 2.0, 100.0, 0.1, peptide.toLatin1().constData());
        set.AddHit("P1", 2, 2.0, 100.0, 0.1, peptide.toLatin1().constData());
    }
    ASSERT_EQ(set.GetProteins().size(), 1u);
    EXPECT_EQ(set.GetProteins().front()->peptides, expected);
}

// Records with ties in every key, references in no order and some without a peptide: sorting
// by key with reference as the tie key leaves them as sorting by reference and then by key does.
TEST(SearchResultsTest, SortWithTieKeyEqualsTwoSorts) {
    const auto fill = [](HandFilled& set) {
        const char* references[] = {"P3", "P1", "", "P2", "P1", "P3", "P2", "", "P4", "P1"};
        const char* peptides[] = {"K.AB.C", "",       "R.AB.D", "K.BB.C", "",
                                  "K.AB.C", "R.CA.K", "K.AB.C", "",       "K.BB.C"};
        for (int i = 0; i < 10; ++i) {
            SearchHitRecord& r = set.Add();
            r.reference = references[i];
            r.peptide = peptides[i];
            r.fileInformation = QStringLiteral("f%1").arg(i % 3);
            r.hitMass = 100.0 + i % 4;
            r.correlation = 1.0 + i % 2;
            r.deltaCorrelation = 0.1 * (i % 3);
            r.preliminaryScore = 10.0 * (i % 4);
            r.preliminaryRank = 1 + i % 3;
            r.ionsMatched = i % 3;
            r.ionsTotal = 4 + i % 2;
            r.furtherReferences = i % 2;
            r.proteinMass = 1000.0 * (i % 3);
            r.quantitationRatio = 0.5 * (i % 2);
        }
    };
    for (int key = 0; key < kHitSortKeyCount; ++key) {
        HandFilled twoSorts, oneSort;
        fill(twoSorts);
        fill(oneSort);
        twoSorts.SortHitRecords(kSortReference);
        twoSorts.SortHitRecords(key);
        oneSort.SortHitRecordsThen(key, kSortReference);
        EXPECT_EQ(Order(oneSort), Order(twoSorts)) << "key " << key;
        for (int i = 0; i < oneSort.GetHitCount(); ++i)
            EXPECT_EQ(oneSort.FindHit(oneSort.GetHit(i)->hitNumber()), oneSort.GetHit(i));
    }
}

TEST(SearchResultsTest, FastaMassesMatchReferencePrefixes) {
    QTemporaryDir dir;
    ASSERT_TRUE(doctest::WriteFile(dir.path() + "/db.fasta",
                                   ">P1 first\r\nAAA\r\nGG\r\n>P12 second\nWW\n>P3\nC\n"));
    HandFilled set;
    InitAminoAcidMasses(set.Parameters().residueMasses, true);
    for (const char* reference : {"P1", "P12", "P1", "", "P9"}) set.Add().reference = reference;
    set.SetReadingFolder(dir.path() + "/");
    set.SortHitRecords(kSortReference);
    set.CalculateProteinMasses("db.fasta", set.GetHitCount());
    const double a = 71.0371136, g = 57.0214636, w = 186.0793126;
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const SearchHitRecord* r = set.GetHit(i);
        if (r->reference == "P1")
            EXPECT_NEAR(r->proteinMass, 3 * a + 2 * g, 1e-9);
        else if (r->reference == "P12")
            EXPECT_NEAR(r->proteinMass, 2 * w, 1e-9);
        else
            EXPECT_DOUBLE_EQ(r->proteinMass, 0.0);
    }
    set.CalculateProteinMasses("missing.fasta", set.GetHitCount());  // does nothing
}

namespace {

// A search-engine set that reads one ".out" text as the loader does, from a file or from its
// bytes, and shows what the record and the proteins got.
class OutTextReader : public CSorvexResults {
  public:
    using CSearchResults::ListOutFileNames;
    using CSearchResults::ListOutFiles;
    using CSearchResults::OutFileListing;

    struct Outcome {
        int code = -1;
        QString fileInformation;
        QString reference;
        QString peptide;
        double precursorMass = 0.0;
        double hitMass = 0.0;
        double correlation = 0.0;
        double deltaCorrelation = 0.0;
        int ionsMatched = 0;
        QStringList proteins;  // reference: peptides
        bool operator==(const Outcome&) const = default;
    };

    Outcome Read(const QByteArray& text, bool fromFile) {
        const QString name = QStringLiteral("run.0102.0103.3.out");
        QTemporaryDir dir;
        SetRawFilePath("/data/run.raw");
        EXPECT_TRUE(Initialize());
        SetDirectory(dir.path());
        Outcome o;
        int time = 0;
        if (fromFile) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
            file.close();
            o.code = ReadOutFile(name, 0, time);
        } else {
            o.code = ReadOutBytes(text, name, 0, time);
        }
        const SearchHitRecord& r = hits_[0];
        o.fileInformation = r.fileInformation;
        o.reference = r.reference;
        o.peptide = r.peptide;
        o.precursorMass = r.precursorMass;
        o.hitMass = r.hitMass;
        o.correlation = r.correlation;
        o.deltaCorrelation = r.deltaCorrelation;
        o.ionsMatched = r.ionsMatched;
        for (const auto& p : proteins_) o.proteins << p->reference + ": " + p->peptides.join(' ');
        return o;
    }
};

void PrintTo(const OutTextReader::Outcome& o, std::ostream* os) {
    *os << "code " << o.code << ", line 2 \"" << o.fileInformation.toStdString() << "\", "
        << o.reference.toStdString() << " " << o.peptide.toStdString() << " " << o.hitMass << " ("
        << o.proteins.join(", ").toStdString() << ")";
}

QByteArray FixtureBytes(const char* name) {
    QFile file(Data(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The loader reads the bytes of a file however its lines end, and the same from the file as
// from the bytes in memory.
TEST(SearchResultsTest, OutFilesReadTheSameWhateverTheirLineEnds) {
    const QByteArray lf = FixtureBytes("sorvex/run.0102.0103.3.out");
    ASSERT_TRUE(lf.endsWith(".L\n\n"));
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    OutTextReader reader;
    const OutTextReader::Outcome expected = reader.Read(lf, true);
    ASSERT_EQ(expected.code, kOutRead);
    EXPECT_EQ(expected.fileInformation, " run.0102.0103.3.out");
    EXPECT_EQ(expected.peptide, "R.GGGGSSSKAAAAPPPR.G");
    EXPECT_DOUBLE_EQ(expected.deltaCorrelation, 0.4);
    EXPECT_EQ(expected.proteins, (QStringList{"sp|P00003|PROC_TEST: GGGGSSSKAAAAPPPR",
                                              "sp|P00001|PROA_TEST: MMMMNNNNDDDDEEEK"}));
    QByteArray crlf = lf, cr = lf;
    crlf.replace("\n", "\r\n");
    cr.replace("\n", "\r");
    const struct {
        const char* what;
        QByteArray text;
    } forms[] = {
        {"LF", lf},
        {"CRLF", crlf},
        {"CR alone", cr},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + lf},
    };
    for (const auto& form : forms) {
        for (const bool fromFile : {true, false})
            EXPECT_EQ(reader.Read(form.text, fromFile), expected)
                << form.what << (fromFile ? " from the file" : " from memory");
    }
    // Whatever the line ends, a last hit line without one was cut there, and so was a CRLF file
    // that ends between a CR and its LF.
    for (const QByteArray& cut : {lf.chopped(2), crlf.chopped(4), cr.chopped(2), crlf.chopped(3)})
        for (const bool fromFile : {true, false})
            EXPECT_EQ(reader.Read(cut, fromFile).code, kOutLastLineCut) << cut.right(8).data();
    // A file that ends with its last hit line, before the empty line that closes the hits, was
    // cut there: the engine always writes that line.
    for (const QByteArray& cut : {lf.chopped(1), crlf.chopped(2), cr.chopped(1)})
        for (const bool fromFile : {true, false})
            EXPECT_EQ(reader.Read(cut, fromFile).code, kOutHitsCut) << cut.right(8).data();
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A cut file is refused as cut wherever it was cut: before its hits as cut short, not read as a
// file without hits; inside a line (its last line has no line end) or right after the titles of
// its hits as cut there, not read as far as it goes.
TEST(SearchResultsTest, ACutOutFileIsRefusedAsCut) {
    const QByteArray whole = FixtureBytes("sorvex/run.0102.0103.3.out");
    const auto at = [&whole](const char* text) {
        const qsizetype i = whole.indexOf(text);
        EXPECT_GE(i, 0) << text;
        return i + static_cast<qsizetype>(std::strlen(text));
    };
    const struct {
        const char* what;
        qsizetype length;
        int code;
        double precursorMass;
        double hitMass;
        const char* peptide;
    } cuts[] = {
        {"nothing", 0, kOutCutShort, 0, 0, ""},
        {"in line 2", at(" run.01"), kOutCutShort, 0, 0, ""},
        {"after line 3", at("2006\n"), kOutCutShort, 0, 0, ""},
        {"in the mass line", at("mass = 22"), kOutCutShort, 0, 0, ""},
        {"in the hit titles", at(" ---  --------"), kOutLastLineCut, 0, 0, ""},
        {"after the hit titles", at("-------\n"), kOutHitsCut, 0, 0, ""},
        {"in the first hit", at("2200.12"), kOutLastLineCut, 0, 0, ""},
        {"after the first hit", at("R.GGGGSSSKAAAAPPPR.G\n"), kOutHitsCut, 0, 0, ""},
        {"in the last hit", at("DDDDEEE"), kOutLastLineCut, 0, 0, ""},
        {"after the last hit", at("DDDDEEEK.L\n"), kOutHitsCut, 0, 0, ""},
        {"after the line that closes the hits", at("DDDDEEEK.L\n\n"), kOutRead, 2200.1, 2200.12,
         "R.GGGGSSSKAAAAPPPR.G"},
    };
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    OutTextReader reader;
    for (const auto& cut : cuts) {
        for (const bool fromFile : {true, false}) {
            const OutTextReader::Outcome o = reader.Read(whole.left(cut.length), fromFile);
            EXPECT_EQ(o.code, cut.code) << cut.what;
            if (o.code != kOutRead) continue;
            EXPECT_DOUBLE_EQ(o.precursorMass, cut.precursorMass) << cut.what;
            EXPECT_DOUBLE_EQ(o.hitMass, cut.hitMass) << cut.what;
            EXPECT_EQ(o.peptide, cut.peptide) << cut.what;
        }
    }
}

// A run of more than 9,999 scans: the files of scans 10,000 on come after those of 9,999, not
// between scans 1,000 and 2,000 as a plain name order puts them.
TEST(SearchResultsTest, ScanNumbersInFileNamesAreOrderedByValue) {
    QTemporaryDir dir;
    for (const char* name :
         {"run.10080.10080.2.out", "run.1630.1630.2.out", "run.0999.0999.3.out",
          "run.9999.9999.2.out", "run.1630.1630.3.out", "run.100000.100000.2.out",
          "run.10080.10081.2.out", "run2.0001.0001.1.out"})
        ASSERT_TRUE(doctest::WriteFile(dir.filePath(name), "x"));
    EXPECT_EQ(OutTextReader::ListOutFiles(dir.path()),
              (QStringList{"run.0999.0999.3.out", "run.1630.1630.2.out", "run.1630.1630.3.out",
                           "run.9999.9999.2.out", "run.10080.10080.2.out", "run.10080.10081.2.out",
                           "run.100000.100000.2.out", "run2.0001.0001.1.out"}));
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"a9.out", "a10.out", true},    {"a10.out", "a9.out", false}, {"a010.out", "a10.out", true},
        {"a10.out", "a010.out", false},  // zeros: plain order
        {"a10.out", "a10.out", false},  {"a.out", "a1.out", true},    {"B1.out", "a1.out", true},
        {"a1b.out", "a1.out", false},   {"a2.out", "a1x.out", false}, {"", "a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberedNameLess(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.less)
            << c.a << " < " << c.b;
}

// The folder's ".out" names in any case of the extension, in the order of their names (capitals
// first); hidden files and other names are left out.
TEST(SearchResultsTest, TheFolderListingKeepsItsOrder) {
    QTemporaryDir dir;
    for (const char* name : {"b.out", "A.OUT", "a.out", "C.Out", "B.out", "notes.txt",
                             ".hidden.out", "out", "x.out.bak"})
        ASSERT_TRUE(doctest::WriteFile(dir.filePath(name), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("d.out"));
    ASSERT_TRUE(QFile::link(dir.filePath("a.out"), dir.filePath("link.out")));
    ASSERT_TRUE(QFile::link(dir.filePath("d.out"), dir.filePath("folderlink.out")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.out")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling.out")));
    // What stands for no file is listed too, and says what it is: the load stops there by name.
    const OutTextReader::OutFileListing listing = OutTextReader::ListOutFileNames(dir.path());
    EXPECT_EQ(listing.names,
              (QStringList{"A.OUT", "B.out", "C.Out", "a.out", "b.out", "d.out", "dangling.out",
                           "folderlink.out", "link.out", "pipe.out"}));
    EXPECT_EQ(OutTextReader::ListOutFiles(dir.path()), listing.names);
    EXPECT_EQ(QStringList(listing.notFiles.keyBegin(), listing.notFiles.keyEnd()).size(), 4);
    EXPECT_TRUE(listing.notFiles.value("pipe.out").contains("named pipe"))
        << listing.notFiles.value("pipe.out").toStdString();
    EXPECT_TRUE(listing.notFiles.value("d.out").contains("folder"));
    EXPECT_TRUE(listing.notFiles.value("folderlink.out").contains("folder"));
    EXPECT_FALSE(listing.notFiles.value("dangling.out").isEmpty());
    EXPECT_FALSE(listing.notFiles.contains("link.out"));
    EXPECT_TRUE(OutTextReader::ListOutFiles(dir.filePath("missing")).isEmpty());
}

// The listing takes room for the names its folder's size hints at: a folder with more names
// than that, and one emptied of most of its names (which keeps the size it grew to), list the
// same as any other, the names in order and those without a ".dta" file counted.
TEST(SearchResultsTest, AFolderListsTheSameWhateverItsSizeHints) {
    struct Case {
        const char* what;
        int written;  // run.N.N.2.out for N from 1, with a .dta for every third
        int kept;     // those left, the rest removed
    } cases[] = {{"more names than its size hints at", 1500, 1500},
                 {"emptied of most of its names", 3000, 40}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::vector<int> order(static_cast<std::size_t>(c.written));
        for (int i = 0; i < c.written; ++i) order[static_cast<std::size_t>(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        const auto stem = [](int n) { return QStringLiteral("run.%1.%1.2").arg(n); };
        for (const int n : order) {
            ASSERT_TRUE(doctest::WriteFile(dir.filePath(stem(n) + ".out"), "x"));
            if (n % 3 == 0) {
                ASSERT_TRUE(doctest::WriteFile(dir.filePath(stem(n) + ".dta"), "x"));
            }
        }
        for (int n = c.kept + 1; n <= c.written; ++n) {
            ASSERT_TRUE(QFile::remove(dir.filePath(stem(n) + ".out")));
            if (n % 3 == 0) {
                ASSERT_TRUE(QFile::remove(dir.filePath(stem(n) + ".dta")));
            }
        }
        QStringList expected;
        for (int n = 1; n <= c.kept; ++n) expected.append(stem(n) + ".out");
        const OutTextReader::OutFileListing listing = OutTextReader::ListOutFileNames(dir.path());
        EXPECT_EQ(listing.names, expected) << c.what;
        EXPECT_EQ(listing.withoutDta, c.kept - c.kept / 3) << c.what;
        EXPECT_EQ(listing.firstWithoutDta, stem(1) + ".out") << c.what;
        EXPECT_TRUE(listing.notFiles.isEmpty()) << c.what;
    }
}

// Sorting again by the key the records are in (OK on the options sheet does) leaves them; a key
// that changes after the set is read (the XPRESS ratio, the protein mass) is looked at again,
// and so is every key of a set read again.
TEST(SearchResultsTest, SortingAgainFollowsKeysThatChange) {
    HandFilled set;
    for (int i = 0; i < 6; ++i) {
        SearchHitRecord& r = set.Add();
        r.correlation = 1.0 + (i * 7) % 6;
        r.quantitationRatio = 0.5 + i;
        r.proteinMass = 100.0 * (6 - i);
    }
    set.SortHits(kSortCorrelation);
    const std::vector<int> byScore = Order(set);
    set.SortHits(kSortCorrelation);
    EXPECT_EQ(Order(set), byScore);
    for (const int key : {kSortQuantitationRatio, kSortProteinMass}) {
        set.SortHits(key);
        // The keys change under the records: the next sort by them sorts.
        for (int i = 0; i < set.GetHitCount(); ++i) {
            set.GetHit(i)->quantitationRatio = -set.GetHit(i)->quantitationRatio;
            set.GetHit(i)->proteinMass = -set.GetHit(i)->proteinMass;
        }
        const std::vector<int> before = Order(set);
        set.SortHits(key);
        std::vector<int> reversed(before.rbegin(), before.rend());
        EXPECT_EQ(Order(set), reversed) << "key " << key;
    }
    // Read again (a new generation of records), the same key sorts the new records.
    set.ResetHits(0, set.GetHitCount());
    for (int i = 0; i < set.GetHitCount(); ++i) {
        set.GetHit(i)->recordIndex = i;
        set.GetHit(i)->correlation = static_cast<double>(i);
    }
    set.SortHits(kSortCorrelation);
    const std::vector<int> expected = {6, 5, 4, 3, 2, 1};
    EXPECT_EQ(Order(set), expected);
}
