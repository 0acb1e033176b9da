// The consensus filter with its memo: a new threshold marks again only the entries whose mark it
// changes, and the proteins' scores, order, rows and table are those of a filter that goes
// through every entry again, step after step, whatever filter came before.

#include "resultviews/ConsensusFilter.h"

#include "document/SorvexResults.h"
#include "tools/common/OutFileText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

using namespace zar;

namespace {

// A results folder of 400 files whose hits of ranks 1 to 5 fall on 40 proteins, most on a few
// of them, with scores drawn as a search spreads them.
QString WriteFolder(const QString& folder) {
    QDir().mkpath(folder);
    std::mt19937 random(17);
    std::exponential_distribution<double> xcorr(0.6);
    std::uniform_real_distribution<double> delta(0.0, 0.5);
    std::uniform_int_distribution<int> sp(20, 900);
    std::geometric_distribution<int> protein(0.12);
    for (int file = 1; file <= 400; ++file) {
        OutFileHeader header;
        header.fileName = QStringLiteral("run.%1.%1.2.out").arg(1000 + file);
        header.program = QStringLiteral("TurboSORVEX v.27");
        header.precursorMH = 1000.0 + file;
        header.charge = 2;
        header.proteins = 40;
        header.database = QStringLiteral("proteins.fasta");
        std::vector<OutFileHit> hits;
        double score = 0.3 + xcorr(random);
        for (int rank = 1; rank <= 5; ++rank) {
            OutFileHit hit;
            hit.reference = QStringLiteral("sp|P%1|PROT%1_TEST").arg(std::min(protein(random), 39));
            hit.peptide = QStringLiteral("K.PEPTIDE%1R.A").arg(QChar('A' + (file + rank) % 20));
            hit.mh = header.precursorMH;
            hit.xcorr = score;
            hit.deltaCn = rank == 1 ? 0.0 : delta(random);
            hit.sp = sp(random);
            hit.rank = rank;
            hit.spRank = rank;
            hit.ionsTotal = 20;
            hit.ionsMatched = (file * rank) % 21;
            hits.push_back(hit);
            score *= 0.85;
        }
        QFile out(QDir(folder).filePath(header.fileName));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(SearchOutText(header, hits).toLatin1()) <= 0)
            return QString();
    }
    return folder;
}

// Reads the folder into each of the sets; whether every reading succeeded.
bool ReadEach(const QString& folder, std::initializer_list<CSorvexResults*> sets) {
    for (CSorvexResults* set : sets) {
        set->Initialize();
        if (!set->ReadResults(folder)) return false;
    }
    return true;
}

// The folder written in a temporary folder of its own and read into two sets.
struct TwoReadings {
    QTemporaryDir dir;
    QString folder = WriteFolder(dir.filePath(QStringLiteral("results")));
    CSorvexResults first;
    CSorvexResults second;
    bool Read() { return !folder.isEmpty() && ReadEach(folder, {&first, &second}); }
};

ResultsDisplayOptions Options(int mode, int kind = 0, double threshold = 0.0) {
    ResultsDisplayOptions o;
    o.filterMode = mode;
    o.thresholdKind = kind;
    o.singleThreshold = threshold;
    return o;
}

// What a filter left: the proteins in their order with their scores, validity and each entry's
// mark, and the table's rows.
struct Outcome {
    std::vector<QString> order;
    std::vector<double> scores;
    std::vector<int> valid;
    std::vector<int> marks;
    std::vector<int> rows;
    ConsensusTable table;
    bool operator==(const Outcome&) const = default;
};

Outcome Filter(CSorvexResults& set, const ResultsDisplayOptions& o, ConsensusFilterMemo* memo) {
    Outcome out;
    const ConsensusSelection selection = ApplyConsensusFilter(set, o, memo);
    out.rows = selection.rows;
    out.table = TakeConsensusTable(set, selection, o.singleScore != 0, memo);
    for (const auto& protein : set.GetProteins()) {
        out.order.push_back(protein->reference);
        out.scores.push_back(o.singleScore ? protein->summedCombinedScore : protein->score);
        out.valid.push_back(protein->valid);
        for (const auto& marks : protein->keptByRank)
            out.marks.insert(out.marks.end(), marks.begin(), marks.end());
    }
    return out;
}

// Every entry's mark, the proteins taken by reference (a filter reorders them).
std::vector<std::uint8_t> MarksByReference(const CSearchResults& set) {
    std::vector<const CProteinRecord*> proteins;
    for (const auto& protein : set.GetProteins()) proteins.push_back(protein.get());
    std::sort(proteins.begin(), proteins.end(),
              [](const CProteinRecord* a, const CProteinRecord* b) {
                  return a->reference < b->reference;
              });
    std::vector<std::uint8_t> marks;
    for (const CProteinRecord* protein : proteins)
        for (const auto& group : protein->keptByRank)
            marks.insert(marks.end(), group.begin(), group.end());
    return marks;
}

// The filters whose marks the memo makes (the others mark every entry again).
bool MemoMarks(const ResultsDisplayOptions& o) {
    return o.filterMode == 0 || (o.filterMode == 2 && o.thresholdKind != 0);
}

}  // namespace

TEST(ConsensusFilterTest, TheMemoChangesOnlyWhatAFilterChangesAndLeavesWhatAWholePassLeaves) {
    TwoReadings readings;
    ASSERT_TRUE(readings.Read());
    CSorvexResults& withMemo = readings.first;
    CSorvexResults& whole = readings.second;
    ASSERT_EQ(withMemo.GetHitCount(), 400);
    ASSERT_EQ(whole.GetHitCount(), 400);
    long long entries = 0;
    for (const auto& protein : whole.GetProteins()) entries += protein->rowCount();
    ASSERT_GT(entries, 1000);

    struct Step {
        const char* what;
        ResultsDisplayOptions options;
        bool fewChanged;  // a threshold after a threshold of its kind, or none after one
    };
    auto summed = Options(2, 1, 1.2);
    summed.singleScore = 1;
    auto rankings = Options(2, 1, 2.0);
    rankings.scoreMethod = 0;
    auto summedScore = Options(2, 7, 50.0);
    summedScore.singleScore = 1;
    auto shown = Options(1);
    shown.consensusRowLimit = 5;
    const Step steps[] = {
        {"no filter", Options(0), false},
        {"XCorr >= 3.0", Options(2, 1, 3.0), false},
        {"XCorr >= 2.5", Options(2, 1, 2.5), true},
        {"XCorr >= 100, keeps nothing", Options(2, 1, 100.0), false},
        {"XCorr >= 0, keeps all", Options(2, 1, 0.0), false},
        {"no filter again", Options(0), true},
        {"delta Cn >= 0.2", Options(2, 2, 0.2), false},
        {"Sp >= 300", Options(2, 3, 300.0), false},
        {"rank >= 3", Options(2, 4, 3.0), false},
        {"ions >= 40 %", Options(2, 5, 40.0), false},
        {"ions >= 60 %", Options(2, 5, 60.0), true},
        {"summed scores, XCorr >= 1.2", summed, false},
        {"rankings only, XCorr >= 2.0", rankings, false},
        {"protein score >= 20", Options(2, 6, 20.0), false},
        {"summed combined score >= 50", summedScore, false},
        {"several thresholds", Options(3), false},
        {"XCorr >= 1.0 after them", Options(2, 1, 1.0), false},
        {"reference text",
         [] {
             auto o = Options(2, 0);
             o.SetReferenceText(QStringLiteral("PROT1"));
             return o;
         }(),
         false},
        {"the first proteins", shown, false},
        {"XCorr >= 1.5 after them", Options(2, 1, 1.5), false},
        {"XCorr >= 1.6", Options(2, 1, 1.6), true},
    };
    // Marked whole, and in parts of whole proteins at once as a large set is.
    for (const std::size_t entriesAPart : {std::size_t{1} << 16, std::size_t{64}}) {
        SCOPED_TRACE(entriesAPart);
        ConsensusFilterMemo memo;
        memo.SetEntriesAPart(entriesAPart);
        for (const Step& step : steps) {
            const std::vector<std::uint8_t> before = MarksByReference(withMemo);
            const Outcome expected = Filter(whole, step.options, nullptr);
            const Outcome got = Filter(withMemo, step.options, &memo);
            // The changes told are the marks that changed, each once, where the memo marked.
            const std::vector<std::uint8_t> after = MarksByReference(withMemo);
            ASSERT_EQ(after.size(), before.size());
            long long differ = 0;
            for (std::size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
            EXPECT_EQ(memo.EntriesChanged(), MemoMarks(step.options) ? differ : entries)
                << step.what;
            EXPECT_TRUE(got == expected) << step.what;
            EXPECT_EQ(got.order, expected.order) << step.what;
            EXPECT_EQ(got.table, expected.table) << step.what;
            if (step.fewChanged) {
                EXPECT_LT(memo.EntriesChanged(), entries / 2) << step.what;
            }
        }
    }
}

// The memo's version tells whether the entries may carry other marks than when it was read: a
// filter that changes no mark leaves it, one that does (or a filter without the memo's help)
// changes it, and no two memos share one.
// The screen's start of a protein's list of hits: the whole list when it is short, else a start
// of it longer than asked for, whatever group it ends in.
TEST(ConsensusFilterTest, TheEntriesStartIsAStartOfTheWholeList) {
    ConsensusTable table;
    table.rows.resize(2);
    // Row 1: two hits in group 1, none in 2, 3,000 in group 3, one in group 5.
    table.kept = {11, 12};
    table.rows[0].keptEnd = {2, 2, 0, 0, 0};
    for (int hit = 100000; hit < 103000; ++hit) table.kept.push_back(hit);
    table.rows[0].keptEnd[2] = table.rows[0].keptEnd[3] =
        static_cast<std::uint32_t>(table.kept.size());
    table.kept.push_back(7);
    table.rows[0].keptEnd[4] = static_cast<std::uint32_t>(table.kept.size());
    // Row 2: one hit, in group 1.
    table.kept.push_back(9);
    table.rows[1].keptEnd = {static_cast<std::uint32_t>(table.kept.size()),
                             static_cast<std::uint32_t>(table.kept.size()),
                             static_cast<std::uint32_t>(table.kept.size()),
                             static_cast<std::uint32_t>(table.kept.size()),
                             static_cast<std::uint32_t>(table.kept.size())};
    const QString whole = ConsensusEntriesText(table, 0);
    EXPECT_TRUE(whole.startsWith(QStringLiteral("11 12 : : 100000 100001 ")));
    EXPECT_TRUE(whole.endsWith(QStringLiteral("102999 : : 7 ")));
    for (const qsizetype most :
         {qsizetype(0), qsizetype(3), qsizetype(7), qsizetype(9), qsizetype(2000), whole.size() - 1,
          whole.size(), whole.size() + 50}) {
        const QString start = ConsensusEntriesStart(table, 0, most);
        EXPECT_TRUE(whole.startsWith(start)) << most;
        if (whole.size() <= most)
            EXPECT_EQ(start, whole) << most;
        else
            EXPECT_GT(start.size(), most) << most;
    }
    EXPECT_EQ(ConsensusEntriesStart(table, 1, 2000), "9 : : : : ");
    EXPECT_EQ(ConsensusEntriesText(table, 1), "9 : : : : ");
    EXPECT_EQ(ConsensusEntriesStart(table, 2, 2000), QString());
}

TEST(ConsensusFilterTest, TheMarksVersionChangesWithTheMarks) {
    QTemporaryDir dir;
    const QString folder = WriteFolder(dir.filePath(QStringLiteral("results")));
    ASSERT_FALSE(folder.isEmpty());
    CSorvexResults set;
    set.Initialize();
    ASSERT_TRUE(set.ReadResults(folder));
    ConsensusFilterMemo memo;
    ConsensusFilterMemo other;
    EXPECT_NE(memo.MarksVersion(), other.MarksVersion());
    struct Step {
        const char* what;
        ResultsDisplayOptions options;
        bool changes;
    };
    const Step steps[] = {
        {"the first filter", Options(2, 1, 2.5), true},
        {"the same threshold", Options(2, 1, 2.5), false},
        {"a threshold no entry lies between", Options(2, 1, 2.5000000001), false},
        {"no filter", Options(0), true},
        {"a threshold every entry reaches", Options(2, 1, -1.0), false},
        {"a protein score threshold: every entry kept", Options(2, 6, 20.0), false},
        {"several thresholds, without the memo's help", Options(3), true},
        {"several thresholds again", Options(3), true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = memo.MarksVersion();
        Filter(set, step.options, &memo);
        EXPECT_EQ(memo.MarksVersion() != before, step.changes) << step.what;
    }
}

// The load's work for the table takes the entries' XCorr values too, so that the first XCorr
// threshold does not take them on the window's thread; the filter with them marks as one
// without.
TEST(ConsensusFilterTest, ALoadPreparesTheXcorrValuesForTheFirstThreshold) {
    TwoReadings readings;
    ASSERT_TRUE(readings.Read());
    CSorvexResults& set = readings.first;
    CSorvexResults& whole = readings.second;
    PrepareConsensus(set, Options(0));
    std::unique_ptr<PreparedConsensus> prepared = TakePreparedConsensus(set);
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->memo.HoldsValuesOf(1));
    EXPECT_FALSE(prepared->memo.HoldsValuesOf(2)) << "only the usual kind";
    Filter(whole, Options(0), nullptr);
    for (const ResultsDisplayOptions& o : {Options(2, 1, 2.5), Options(2, 1, 0.5), Options(0)})
        EXPECT_TRUE(Filter(set, o, &prepared->memo) == Filter(whole, o, nullptr));
}

TEST(ConsensusFilterTest, AMemoOfAnotherReadingStartsAgain) {
    TwoReadings readings;
    ASSERT_TRUE(readings.Read());
    CSorvexResults& set = readings.first;
    CSorvexResults& whole = readings.second;
    ConsensusFilterMemo memo;
    Filter(set, Options(2, 1, 2.0), &memo);
    // The set read again: the memo's entries are gone with the old reading.
    ASSERT_TRUE(readings.Read());
    for (const ResultsDisplayOptions& o : {Options(2, 1, 2.5), Options(0), Options(2, 1, 3.0)})
        EXPECT_TRUE(Filter(set, o, &memo) == Filter(whole, o, nullptr));
}
