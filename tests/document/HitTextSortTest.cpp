// The sorts of the hits by their texts (peptide from its third or second character, reference)
// leave the records exactly where a stable sort by the plain comparison of the texts leaves
// them: whatever the texts share, wherever they first differ, and records of equal texts in the
// order they had.
#include "document/SearchResults.h"

#include "tests/document/ResultsTestSupport.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using namespace zar;

namespace {

using GeneratedHits = doctest::HandFilledHits;

std::vector<int> RecordOrder(const CSearchResults& set) {
    std::vector<int> order;
    for (int i = 0; i < set.GetHitCount(); ++i) order.push_back(set.GetHit(i)->recordIndex);
    return order;
}

using PlainLess = std::function<bool(const SearchHitRecord&, const SearchHitRecord&)>;

// The comparisons as the columns' titles promise them, text against text.
PlainLess PeptideFrom(qsizetype from) {
    return [from](const SearchHitRecord& a, const SearchHitRecord& b) {
        if (a.peptide.isEmpty() || b.peptide.isEmpty())
            return b.peptide.isEmpty() && !a.peptide.isEmpty();
        return a.peptide.mid(from) < b.peptide.mid(from);
    };
}

bool ReferenceDescending(const SearchHitRecord& a, const SearchHitRecord& b) {
    return a.reference > b.reference;
}

// The records' order after the set's sort by `key`, from the order of another key (so that the
// records equal by this one are mixed), and the order a stable sort by `less` leaves them in.
std::pair<std::vector<int>, std::vector<int>> SortedAndPlain(CSearchResults& set, int key,
                                                             const PlainLess& less) {
    set.SortHits(kSortCorrelation);
    std::vector<SearchHitRecord> plain;
    for (int i = 0; i < set.GetHitCount(); ++i) plain.push_back(*set.GetHit(i));
    std::stable_sort(plain.begin(), plain.end(), less);
    std::vector<int> expected;
    for (const SearchHitRecord& r : plain) expected.push_back(r.recordIndex);
    set.SortHits(key);
    return {RecordOrder(set), expected};
}

}  // namespace

TEST(HitTextSortTest, TextSortsEqualAStableSortByThePlainComparison) {
    struct Case {
        const char* what;
        QStringList peptides;
        QStringList references;
    } cases[] = {
        {"case",
         {"K.PEPTIDE.R", "K.peptide.R", "K.PePTIDE.R", "k.PEPTIDE.r", "K.PEPTIDe.R"},
         {"sp|P02769|ALBU_BOVIN", "sp|p02769|albu_bovin", "SP|P02769|ALBU_BOVIN",
          "sp|P02769|ALBU_BOViN"}},
        {"modification marks",
         {"K.PEPT*IDE.R", "K.PEPTIDE.R", "K.M*PEPTIDE.R", "K.MPEPTIDE.R", "K.PEPTIDE#.R",
          "K.PEPTIDE*.R", "K.PEPTIDE@.R", "K.PEPT#IDE.R", "K.*PEPTIDE.R"},
         {"sp|P00001|A*", "sp|P00001|A#", "sp|P00001|A", "sp|P00001|A~"}},
        {"flanking residues",
         {"K.PEPTIDE.R", "R.PEPTIDE.K", "-.PEPTIDE.-", "K.PEPTIDE.-", "-.PEPTIDE.R", "K.PEPTIDEK.R",
          "K.PEPTID.R", "X", "K.", ""},
         {"", "tr|X", "sp|P00002|B", "decoy_sp|P00002|B"}},
        {"long shared beginnings",
         {"K.AAAAAAAAAAAC.R", "K.AAAAAAAAAAAB.R", "K.AAAAAAAAAAA.R", "K.AAAAAAAAAAAAAAAAAAAC.R",
          "K.AAAAAAAAAAAAAAAAAAAB.R", "K.AAAAAAAA.R", "K.AAAAAAAAA"},
         {"sp|P0276900001|LONG_NAME_ONE", "sp|P0276900001|LONG_NAME_ONE_B",
          "sp|P0276900001|LONG_NAME_ONf", "sp|P0276900001|LONG_NAME_ON"}},
        {"beyond a byte",
         {QStringLiteral("K.PEP\u03A9TIDE.R"), QStringLiteral("K.PEP\u00FFTIDE.R"),
          QStringLiteral("K.PEP\u00FETIDE.R"), QStringLiteral("K.PEP\u03A9TIDF.R"),
          QStringLiteral("K.\u0100.R"), "K.PEPTIDE.R"},
         {QStringLiteral("sp|\u00C5|A"), QStringLiteral("sp|\u0100|A"),
          QStringLiteral("sp|\u0100|B"), "sp|A|A"}},
        {"mostly equal texts",
         {"K.PEPTIDE.R", "K.PEPTIDE.R", "K.PEPTIDE.R", "R.PEPTIDE.K", "K.ELVISLIVES.K"},
         {"sp|P02769|ALBU_BOVIN", "sp|P02769|ALBU_BOVIN", "sp|P02769|ALBU_BOVIN", "tr|X"}},
    };
    const struct {
        int key;
        PlainLess less;
    } keys[] = {
        {kSortPeptide, PeptideFrom(2)},
        {kSortPeptideWithFlank, PeptideFrom(1)},
        {kSortReference, ReferenceDescending},
    };
    for (const Case& c : cases) {
        GeneratedHits set;
        std::mt19937 random(7);
        for (int i = 0; i < 2000; ++i) {
            SearchHitRecord& r = set.Add();
            r.peptide = c.peptides[static_cast<qsizetype>(random() % c.peptides.size())];
            r.reference = c.references[static_cast<qsizetype>(random() % c.references.size())];
            r.correlation = static_cast<double>(random() % 50);
        }
        for (const auto& k : keys) {
            const auto [sorted, plain] = SortedAndPlain(set, k.key, k.less);
            EXPECT_EQ(sorted, plain) << c.what << ", key " << k.key;
            for (int i = 0; i < set.GetHitCount(); ++i)
                ASSERT_EQ(set.FindHit(set.GetHit(i)->hitNumber()), set.GetHit(i));
        }
    }
}

// The orders worked out ahead (on the loading thread) sort the records as the texts themselves
// do, for every key of texts, file names by their numbers too; so do the orders a first sort
// works out, and a set read again is ordered by its own texts.
TEST(HitTextSortTest, OrdersWorkedOutAheadSortAsTheTextsDo) {
    const QStringList peptides = {"K.PEPTIDE.R",    "R.PEPTIDE.K",    "K.ELVISLIVES.K",
                                  "K.AAAAAAAAAB.R", "K.AAAAAAAAAA.R", "",
                                  "K.peptide.R"};
    const QStringList references = {"sp|P02769|ALBU_BOVIN", "tr|X", "sp|P00001|A", ""};
    const struct {
        int key;
        PlainLess less;
    } keys[] = {
        {kSortFileInformation,
         [](const SearchHitRecord& a, const SearchHitRecord& b) {
             return NumberedNameLess(a.fileInformation, b.fileInformation);
         }},
        {kSortPeptide, PeptideFrom(2)},
        {kSortPeptideWithFlank, PeptideFrom(1)},
        {kSortReference, ReferenceDescending},
    };
    for (const bool ahead : {true, false}) {
        GeneratedHits set;
        std::mt19937 random(11);
        for (int i = 0; i < 3000; ++i) {
            SearchHitRecord& r = set.Add();
            r.peptide = peptides[static_cast<qsizetype>(random() % peptides.size())];
            r.reference = references[static_cast<qsizetype>(random() % references.size())];
            r.fileInformation = QStringLiteral("run.%1.%1.%2").arg(random() % 20000).arg(i % 3);
            r.correlation = static_cast<double>(random() % 50);
        }
        if (ahead) set.PrepareTextOrders();
        for (int round = 0; round < 2; ++round) {
            for (const auto& k : keys) {
                const auto [sorted, plain] = SortedAndPlain(set, k.key, k.less);
                EXPECT_EQ(sorted, plain)
                    << (ahead ? "ahead" : "at the first sort") << ", key " << k.key;
            }
            // Read again: other texts in the same records.
            set.ResetHits(0, 0);
            for (int i = 0; i < set.GetHitCount(); ++i) {
                set.GetHit(i)->peptide = peptides[static_cast<qsizetype>(i % peptides.size())];
                set.GetHit(i)->reference = references[static_cast<qsizetype>(i % 3)];
            }
        }
    }
}
