// Growing, scoring, expanding and ranking candidate sequences.

#include "interpretation/DenovoEngine.h"

#include "tests/interpretation/DenovoSyntheticSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using zar::CDenovoEngine;
using zar::DenovoParams;

namespace {

// I and Q have the masses of L and K, which the alphabet lists instead.
std::string AsSequenced(std::string peptide) {
    for (char& c : peptide) {
        if (c == 'I') c = 'L';
        if (c == 'Q') c = 'K';
    }
    return peptide;
}

// Returns the table index of the peptide's sequenced form, or -1 if no candidate matches it.
int RankOf(const CDenovoEngine& engine, const std::string& peptide) {
    const QString wanted = QString::fromLatin1(AsSequenced(peptide));
    for (int i = 0; i < engine.CandidateCount(); ++i)
        if (engine.GetCandidate(i)->sequence == wanted) return i;
    return -1;
}

// Each case pairs a peptide and charge with the ion indices that get MS3 scans and the b and y
// ions left out of the synthetic MS2 spectrum.
struct PeptideCase {
    const char* name;
    const char* peptide;
    int charge;
    std::vector<int> ms3OfY;
    std::vector<int> ms3OfB;
    std::vector<int> missingB;
    std::vector<int> missingY;
    int worstRank;  // the true sequence ranks at this place or better
};

TEST(DenovoSequencingTest, TrueSequenceRanksAmongTheTopCandidates) {
    // A worstRank of 0 requires the true sequence to be the top candidate.
    const PeptideCase cases[] = {
        {"MS2 only", "LVNEVTEFAK", 1, {}, {}, {}, {}, 0},
        {"MS2 only, ions missing", "LVNEVTEFAK", 1, {}, {}, {3}, {5}, 0},
        {"doubly charged with MS3", "LVNEVTEFAK", 2, {9, 6, 3}, {9, 5}, {}, {}, 0},
        {"I read as L", "YLYEIAR", 2, {}, {}, {}, {}, 0},
        {"short tryptic", "AEFVEVTK", 1, {}, {}, {}, {}, 0},
        {"Q read as K, MS3 of every y ion",
         "HLVDEPQNLIK",
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {},
         {},
         {},
         0},
        {"proline and histidines", "DRVYIHPFHL", 2, {}, {}, {}, {}, 2},
    };
    // Each case gets a fresh engine, so no state carries over from earlier cases.
    for (const PeptideCase& c : cases) {
        zartest::SyntheticOptions o;
        o.charge = c.charge;
        o.ms3OfY = c.ms3OfY;
        o.ms3OfB = c.ms3OfB;
        o.missingB = c.missingB;
        o.missingY = c.missingY;
        CDenovoEngine engine;
        engine.LoadSpectra(zartest::SyntheticScans(c.peptide, o), DenovoParams{});
        ASSERT_GT(engine.FormatSequenceTable(), 0) << c.name;
        const int rank = RankOf(engine, c.peptide);
        EXPECT_GE(rank, 0) << c.name;
        EXPECT_LE(rank, c.worstRank) << c.name;
        if (rank >= 0) {
            const auto* row = engine.GetCandidate(rank);
            // Within the mass difference of K and Q.
            EXPECT_NEAR(row->mh, zartest::SynthMH(c.peptide), 0.05) << c.name;
        }
    }
}

// Fragments of a triply charged precursor stretch far above its m/z, which alone would read as
// doubly charged; the charge the run states gives the right [M+H]+ and the sequence.
TEST(DenovoSequencingTest, TriplyChargedPrecursorIsSequencedByItsStatedCharge) {
    const std::string peptide = "LVNEVTEFAK";
    const double mh = zartest::SynthMH(peptide);
    zartest::SyntheticOptions o;
    o.charge = 3;
    o.chargeStated = true;
    CDenovoEngine stated;
    stated.LoadSpectra(zartest::SyntheticScans(peptide, o), DenovoParams{});
    // With the charge stated, the precursor must equal [M+H]+ exactly.
    EXPECT_NEAR(stated.Precursor(0), mh, 1e-6);
    ASSERT_GT(stated.FormatSequenceTable(), 0);
    EXPECT_EQ(RankOf(stated, peptide), 0);

    o.chargeStated = false;
    CDenovoEngine guessed;
    guessed.LoadSpectra(zartest::SyntheticScans(peptide, o), DenovoParams{});
    // The 3+ ion has m/z (mh + 2p)/3, and reading it as 2+ gives 2·mz − p. For mh = 1150 that is
    // about 384.005 m/z, read as about 767.0.
    const double asDoubly =
        2.0 * (mh + 2.0 * CDenovoEngine::kProton) / 3.0 - CDenovoEngine::kProton;
    EXPECT_NEAR(guessed.Precursor(0), asDoubly, 1e-6);
    guessed.FormatSequenceTable();
    // At the wrongly assumed mass, the true sequence must not appear anywhere in the table.
    EXPECT_LT(RankOf(guessed, peptide), 0);
}

// An empty text is worth water plus a proton. Indices 0, 4 and 5 of the standard table are read as
// A, C and G.
TEST(DenovoSequencingTest, SequenceMassIsWaterAndProtonPlusResidues) {
    CDenovoEngine engine;
    engine.SetResidueTable(zar::DenovoStandardResidues());
    EXPECT_DOUBLE_EQ(engine.GetSequenceMass(""), 19.0183896);
    const auto residues = zar::DenovoStandardResidues();
    const double a = residues[0].mass;
    const double c = residues[4].mass;
    const double g = residues[5].mass;
    EXPECT_DOUBLE_EQ(engine.GetSequenceMass("GG"), 19.0183896 + g + g);
    // Gap digits, points and letters outside the alphabet add nothing.
    EXPECT_DOUBLE_EQ(engine.GetSequenceMass("114.ABC.200"), 19.0183896 + a + c);
}

// The fixture loads a spectrum and opens every threshold so that any text can enter the list. It
// clears the list, builds type 1, and keeps its one-dimensional sum so that Add can express scores
// as fractions of it.
class DenovoWorkingListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zartest::SyntheticOptions o;
        o.ms3OfY = {9, 6, 3};
        o.ms3OfB = {9, 5};
        engine.LoadSpectra(zartest::SyntheticScans("LVNEVTEFAK", o), DenovoParams{});
        DenovoParams open;
        open.minimumPrimaryScore = 0.0;
        open.percentOfHighestScore = 0;
        open.maximumCandidates = 4;
        engine.InitParameters(open);
        engine.ClearScores();
        engine.BuildSpectrum(1);
        sum = engine.OneDimensionalSum();
    }
    // Enters a gapless text with primary score s.
    void Add(const std::string& text, double s) { engine.AddCandidate(text, s * sum); }
    // Reads the list top-down, stopping at the first empty text or after 4 entries.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < 4 && !engine.WorkingText(i).empty(); ++i)
            out.push_back(engine.WorkingText(i));
        return out;
    }

    CDenovoEngine engine;
    double sum = 0;
};

// SSSSS at 0.7 goes first; the two 0.5 texts keep their insertion order.
TEST_F(DenovoWorkingListTest, EqualScoresKeepTheEarlierTextAbove) {
    Add("GGGGG", 0.5);
    Add("AAAAA", 0.5);
    Add("SSSSS", 0.7);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"SSSSS", "GGGGG", "AAAAA"}));
}

// The second AAAAA at 0.3 neither moves nor rescores the entry, so slot 1 keeps the score of its
// 0.4 entry.
TEST_F(DenovoWorkingListTest, ATextFoundAgainWithALowerScoreChangesNothing) {
    Add("GGGGG", 0.5);
    Add("AAAAA", 0.4);
    Add("AAAAA", 0.3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"GGGGG", "AAAAA"}));
    EXPECT_DOUBLE_EQ(engine.WorkingS0(1), engine.PrimaryScore("AAAAA", 0.4 * sum));
}

// A re-found text at a score equal to another entry's rises above that entry only if its
// one-dimensional score (ScoreOneDimensional) is larger. LVNEVTEFAK passes that test; GGGGGGGGGG,
// added in the same way later, stays below.
TEST_F(DenovoWorkingListTest, ATextFoundAgainRisesAboveAnEqualScoreOnlyWithALargerCS1D) {
    const double good = engine.ScoreOneDimensional("LVNEVTEFAK");
    const double poor = engine.ScoreOneDimensional("GGGGGGGGGG");
    ASSERT_GT(good, poor);
    Add("GGGGGGGGGG", 0.5);
    Add("LVNEVTEFAK", 0.3);
    Add("LVNEVTEFAK", 0.5);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"LVNEVTEFAK", "GGGGGGGGGG"}));

    engine.ClearScores();
    Add("LVNEVTEFAK", 0.5);
    Add("GGGGGGGGGG", 0.3);
    Add("GGGGGGGGGG", 0.5);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"LVNEVTEFAK", "GGGGGGGGGG"}));
}

// Ranked by score the texts are GV 0.9, GS 0.6, GE 0.5, GT 0.4, GA 0.2, GD 0.1. A maximum of 4
// keeps the first four.
TEST_F(DenovoWorkingListTest, TheListHoldsTheMaximumCandidates) {
    const double scores[] = {0.2, 0.6, 0.4, 0.9, 0.1, 0.5};
    const char* texts[] = {"GA", "GS", "GT", "GV", "GD", "GE"};
    for (int k = 0; k < 6; ++k) Add(texts[k], scores[k]);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"GV", "GS", "GE", "GT"}));
    // Below the last entry nothing enters.
    Add("GW", 0.3);
    EXPECT_EQ(Texts().back(), "GT");

    // With a maximum of 1, only the best text so far survives.
    DenovoParams one = engine.Parameters();
    one.maximumCandidates = 1;
    engine.InitParameters(one);
    engine.ClearScores();
    Add("GA", 0.2);
    Add("GS", 0.6);
    Add("GT", 0.4);
    EXPECT_EQ(engine.WorkingText(0), "GS");
    EXPECT_TRUE(engine.WorkingText(1).empty());
}

// The cut is the larger of 0.3 and 50% of the best score (0.8), which is 0.4. GT at 0.35 falls
// out, and GV at 0.45 stays.
TEST_F(DenovoWorkingListTest, MinimumAndPercentKeepWeakTextsOut) {
    DenovoParams p = engine.Parameters();
    p.minimumPrimaryScore = 0.3;
    p.percentOfHighestScore = 50;
    engine.InitParameters(p);
    Add("GA", 0.2);  // below the minimum
    Add("GS", 0.8);
    Add("GT", 0.35);  // below half the best
    Add("GV", 0.45);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"GS", "GV"}));
}

// After clearing, the list is empty, so formatting yields no rows and GetCandidate(0) returns
// null.
TEST_F(DenovoWorkingListTest, NoScoreAboveTheMinimumGivesAnEmptyTable) {
    DenovoParams p = engine.Parameters();
    p.minimumPrimaryScore = 0.1;
    engine.InitParameters(p);
    engine.ClearScores();
    EXPECT_EQ(engine.FormatSequenceTable(), 0);
    EXPECT_EQ(engine.GetCandidate(0), nullptr);
}

// Two engines on the same scans must rank alike, and formatting a second time must give the same
// count.
TEST(DenovoSequencingTest, RankingIsTheSameOnEveryRun) {
    zartest::SyntheticOptions o;
    o.charge = 2;
    o.ms3OfY = {9, 6, 3};
    o.noisePoints = 200;
    o.noiseIntensity = 500.0;
    const auto scans = zartest::SyntheticScans("LVNEVTEFAK", o);
    DenovoParams p;
    p.maximumCandidates = 64;
    p.percentOfHighestScore = 10;
    CDenovoEngine a;
    CDenovoEngine b;
    a.LoadSpectra(scans, p);
    b.LoadSpectra(scans, p);
    const int count = a.FormatSequenceTable();
    ASSERT_EQ(b.FormatSequenceTable(), count);
    ASSERT_EQ(a.FormatSequenceTable(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(a.GetCandidate(i)->sequence, b.GetCandidate(i)->sequence) << i;
        EXPECT_DOUBLE_EQ(a.GetCandidate(i)->s0, b.GetCandidate(i)->s0) << i;
        EXPECT_DOUBLE_EQ(a.GetCandidate(i)->cs2d, b.GetCandidate(i)->cs2d) << i;
    }
    // Rows come in descending total.
    const auto total = [](const zar::DenovoCandidate* c) {
        return 10.0 * c->s0 + 0.1f * c->cs2d + 0.01f * c->csMS2 + c->cs1d;
    };
    for (int i = 1; i < count; ++i)
        EXPECT_GE(total(a.GetCandidate(i - 1)), total(a.GetCandidate(i))) << i;
}

// For each maximum, the table must hold at least one row and no more than the maximum.
TEST(DenovoSequencingTest, TableHoldsAtMostTheMaximumCandidates) {
    for (int maximum : {1, 3, 16, 40}) {
        DenovoParams p;
        p.maximumCandidates = maximum;
        p.percentOfHighestScore = 0;
        CDenovoEngine engine;
        engine.LoadSpectra(zartest::SyntheticScans("LVNEVTEFAK"), p);
        const int count = engine.FormatSequenceTable();
        EXPECT_GE(count, 1) << maximum;
        EXPECT_LE(count, maximum) << maximum;
    }
}

// The two-residue peptide leaves a mass range under 191, and no candidate is grown from it.
TEST(DenovoSequencingTest, ShortSpectrumGrowsNothing) {
    CDenovoEngine engine;
    engine.LoadSpectra(zartest::SyntheticScans("AS"), DenovoParams{});
    EXPECT_LT(engine.MassRangeEnd() + 1, 191);
    EXPECT_EQ(engine.FormatSequenceTable(), 0);
}

// A 90-residue peptide of G pushes candidate texts toward their length limit.
TEST(DenovoSequencingTest, CandidateTextsStopAtTheirLimit) {
    zartest::SyntheticOptions o;
    o.noisePoints = 0;
    const std::string longPeptide(90, 'G');
    CDenovoEngine engine;
    DenovoParams p;
    p.maximumCandidates = 512;
    p.percentOfHighestScore = 0;
    engine.LoadSpectra(zartest::SyntheticScans(longPeptide, o), p);
    // LoadSpectra alone must already have filled the working list.
    ASSERT_FALSE(engine.WorkingText(0).empty());
    for (int i = 0; i < CDenovoEngine::kMaxCandidates; ++i)
        EXPECT_LE(engine.WorkingText(i).size(),
                  static_cast<size_t>(CDenovoEngine::kMaxSequenceLength));
    EXPECT_GT(engine.FormatSequenceTable(), 0);
}

// Fillers are ordered strings of at least two residues whose nominal masses sum to the gap. 114
// gives GG and not the single residue N; 128 gives AG and GA; 171 gives NG, GN and GGG.
TEST(DenovoSequencingTest, GapFillersAreResidueStringsOfTheGapMass) {
    CDenovoEngine engine;
    engine.SetResidueTable(zar::DenovoStandardResidues());
    EXPECT_EQ(engine.EnumerateGapFillers(114), (std::vector<std::string>{"GG"}));
    EXPECT_EQ(engine.EnumerateGapFillers(128), (std::vector<std::string>{"AG", "GA"}));
    EXPECT_EQ(engine.EnumerateGapFillers(171), (std::vector<std::string>{"NG", "GN", "GGG"}));
    EXPECT_TRUE(engine.EnumerateGapFillers(0).empty());
    EXPECT_TRUE(engine.EnumerateGapFillers(100).empty());

    // The largest expanded gap: six-letter fillers exist, and the count is capped.
    const auto fillers = engine.EnumerateGapFillers(CDenovoEngine::kMaxExpandableGap);
    EXPECT_LE(fillers.size(), static_cast<size_t>(CDenovoEngine::kMaxGapFillers));
    ASSERT_FALSE(fillers.empty());
    size_t longest = 0;
    for (const std::string& f : fillers) {
        EXPECT_GE(f.size(), 2u);
        longest = std::max(longest, f.size());
        // Each filler's mass is recomputed from the nominal masses in the residue table.
        int mass = 0;
        for (char c : f)
            for (const auto& r : engine.ResidueTable())
                if (r.letter == c) mass += r.nominal;
        EXPECT_EQ(mass, CDenovoEngine::kMaxExpandableGap) << f;
    }
    EXPECT_GE(longest, 6u);
}

// MS3 scans of y8, y6, y4 and y2 leave the first two residues as a gap; the expansion fills it.
TEST(DenovoSequencingTest, ExpansionFillsGapsWithResidues) {
    zartest::SyntheticOptions o;
    o.ms3OfY = {8, 6, 4, 2};
    const auto scans = zartest::SyntheticScans("LVNEVTEFAK", o);
    DenovoParams p;
    CDenovoEngine plain;
    plain.LoadSpectra(scans, p);
    plain.FormatSequenceTable();
    // Without expansion, the leading gap leaves the true sequence out of the table.
    EXPECT_EQ(RankOf(plain, "LVNEVTEFAK"), -1);

    // Expansion is allowed for up to 32 partial sequences, so the table holds at most 32 rows and
    // working scores past index 31 stay 0.
    p.expandPartialSequences = 1;
    p.maximumPartialSequences = 32;
    CDenovoEngine expanded;
    expanded.LoadSpectra(scans, p);
    const int count = expanded.FormatSequenceTable();
    const int rank = RankOf(expanded, "LVNEVTEFAK");
    EXPECT_GE(rank, 0);
    EXPECT_LE(rank, 2);
    EXPECT_LE(count, 32);
    for (int i = 32; i < CDenovoEngine::kMaxCandidates; ++i) EXPECT_EQ(expanded.WorkingS0(i), 0.0);
}

TEST(DenovoSequencingTest, WorkBudgetBoundsTheGrowth) {
    zartest::SyntheticOptions o;
    o.charge = 2;
    // 2000 noise points on a doubled peptide make the growth large enough for the budget to
    // matter.
    o.noisePoints = 2000;
    o.noiseIntensity = 1000.0;
    const auto scans = zartest::SyntheticScans("HLVDEPQNLIKHLVDEPQNLIK", o);
    CDenovoEngine engine;
    engine.SetWorkBudget(1000);
    engine.LoadSpectra(scans, DenovoParams{});
    // At most the budget per one-dimensional spectrum (types 1-5 and 7).
    EXPECT_LE(engine.WorkDone(), 6 * 1000);
    EXPECT_GT(engine.FormatSequenceTable(), 0);

    // On a typical spectrum the bound changes nothing.
    const auto typical = zartest::SyntheticScans("LVNEVTEFAK");
    CDenovoEngine bounded;
    CDenovoEngine unbounded;
    // One engine sets budget 0, and the other keeps the default budget; their rankings must agree
    // on a typical spectrum.
    unbounded.SetWorkBudget(0);
    bounded.LoadSpectra(typical, DenovoParams{});
    unbounded.LoadSpectra(typical, DenovoParams{});
    const int count = bounded.FormatSequenceTable();
    ASSERT_EQ(unbounded.FormatSequenceTable(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(bounded.GetCandidate(i)->sequence, unbounded.GetCandidate(i)->sequence);
}

}  // namespace

namespace {

// Ladder positions and their mirrors that fall outside the spectrum are skipped, whatever the
// text claims.
TEST(DenovoSequencingTest, ScoresOfTextsReachingPastThePrecursorStayInside) {
    zartest::SyntheticOptions o;
    o.ms3OfY = {9, 6, 3};
    CDenovoEngine engine;
    engine.LoadSpectra(zartest::SyntheticScans("LVNEVTEFAK", o), DenovoParams{});
    // The precursor range ends at 1149, so the texts below claim gaps, ladders or residues far
    // past it.
    ASSERT_EQ(engine.MassRangeEnd(), 1149);
    const std::string texts[] = {"1140.GGGG.900",
                                 "5000.WWWW",
                                 std::string(40, 'W'),
                                 "SSSSTTTTDDDDEEEENNNN.3000",
                                 "P",
                                 "0.P.0",
                                 "99999999999999.G.88888888888888"};
    for (const std::string& text : texts) {
        const double ms2 = engine.ScoreMS2(text);
        const double oneD = engine.ScoreOneDimensional(text);
        const double twoD = engine.ScoreTwoDimensional(text);
        // Only finiteness is checked, not the score values.
        EXPECT_TRUE(std::isfinite(ms2) && std::isfinite(oneD) && std::isfinite(twoD)) << text;
    }
}

}  // namespace
