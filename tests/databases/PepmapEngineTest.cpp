// The engine as the document, dialogs and views use it on the user-interface thread.

#include "databases/PepmapEngine.h"
#include "tests/databases/PepmapTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zar;
using namespace pepmaptest;

namespace {

// Builds a table, resets it to its defaults and returns its records for BuildEnzymeRules.
CEnzymeTable::Records DefaultRecords() {
    CEnzymeTable table;
    table.ResetToDefaults();
    return table.GetRecords();
}

// Labels of the engine's current peptides, in their present order.
QStringList Labels(const CPepmapEngine& engine) {
    QStringList labels;
    for (const CPepmapPeptide& r : engine.Peptides()) labels << r.label();
    return labels;
}

}  // namespace

// A fresh engine has no digest, no sequence and the default options.
TEST(PepmapEngineTest, StartsWithTheDefaultOptions) {
    CPepmapEngine engine;
    const PepmapOptions& o = engine.Options();
    EXPECT_EQ(o.labelMode, 1);
    EXPECT_EQ(o.descending, 0);
    EXPECT_EQ(o.sortMode, 0);
    EXPECT_EQ(o.disulfideMode, 0);
    EXPECT_EQ(o.threshold, 5.0);
    EXPECT_EQ(o.tic, 0.0);
    EXPECT_EQ(o.enzyme, 0);
    EXPECT_EQ(o.firstScan, 1);
    EXPECT_EQ(o.lastScan, 100);
    EXPECT_EQ(o.scanWidth, 3);
    EXPECT_EQ(o.completeDigest, 1);
    EXPECT_EQ(o.incompleteDigest, 0);
    EXPECT_EQ(o.showTimes, 1);
    EXPECT_EQ(o.monoisotopic, 0);
    EXPECT_FALSE(engine.HasDigest());
    EXPECT_EQ(engine.PeptideCount(), 0);
    EXPECT_TRUE(engine.GetSequence().isEmpty());
    EXPECT_DOUBLE_EQ(engine.GetHydrogenMass(true), 1.007825);
    EXPECT_DOUBLE_EQ(engine.GetHydrogenMass(false), 1.00794);
    // Index 0 holds the average mass and index 1 the monoisotopic mass. The N terminus is one
    // hydrogen; the C terminus is hydrogen plus oxygen.
    double n[2], c[2];
    engine.GetNTermMasses(n);
    engine.GetCTermMasses(c);
    EXPECT_DOUBLE_EQ(n[0], 1.00794);
    EXPECT_DOUBLE_EQ(n[1], 1.007825);
    EXPECT_DOUBLE_EQ(c[0], 1.00794 + 15.9994);
    EXPECT_DOUBLE_EQ(c[1], 1.007825 + 15.9949146);
}

// GetOptions copies every option except tic. The caller's tic stays 9.0 while the engine keeps
// 123.0.
TEST(PepmapEngineTest, GetOptionsLeavesTheTicAlone) {
    CPepmapEngine engine;
    PepmapOptions set;
    set.tic = 123.0;
    set.scanWidth = 7;
    engine.SetOptions(set);
    PepmapOptions out;
    out.tic = 9.0;
    engine.GetOptions(out);
    EXPECT_EQ(out.scanWidth, 7);
    EXPECT_EQ(out.tic, 9.0);
    EXPECT_EQ(engine.Options().tic, 123.0);
}

// AKPAKA gives two pieces, the first ending at 4. The K before P is not cut; only the second K is.
TEST(PepmapEngineTest, DigestsWithTheChosenEnzyme) {
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    PepmapOptions o = engine.Options();
    o.enzyme = kTrypsinK;
    engine.SetOptions(o);
    engine.SetSequence("AKPAKA");
    engine.Digest();
    EXPECT_TRUE(engine.HasDigest());
    EXPECT_EQ(engine.PeptideCount(), 2);
    EXPECT_EQ(Labels(engine), QStringList({"1", "2"}));
    EXPECT_EQ(engine.Peptides()[0].end, 4);
    // An enzyme index without a rule leaves the sequence whole.
    o.enzyme = 99;
    engine.SetOptions(o);
    engine.Digest();
    EXPECT_EQ(engine.PeptideCount(), 1);
    o.enzyme = -1;
    engine.SetOptions(o);
    engine.Digest();
    EXPECT_EQ(engine.PeptideCount(), 1);
}

TEST(PepmapEngineTest, RulesFollowTheEnzymeTable) {
    CPepmapEngine engine;
    // Before the rules are built no enzyme cuts.
    engine.SetSequence("AKAKA");
    engine.Digest();
    EXPECT_EQ(engine.PeptideCount(), 1);
    CEnzymeTable::Records records = DefaultRecords();
    engine.BuildEnzymeRules(records);
    engine.Digest();
    EXPECT_EQ(engine.PeptideCount(), 3);
    // An edited table reaches the next digest once the rules are rebuilt.
    ParseEnzymeRecord("Trypsin 1 R -", records[1]);
    engine.BuildEnzymeRules(records);
    engine.Digest();
    EXPECT_EQ(engine.PeptideCount(), 1);
}

TEST(PepmapEngineTest, EmptySequenceIsRefusedWithAMessage) {
    // Captures any message box raised during the test, so the test can check that none appears.
    zartest::MessageBoxCapture boxes;
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    engine.SetSequence("AKA");
    EXPECT_EQ(engine.Digest().kind, StatusKind::Ok);
    engine.SetSequence("");
    const Status refused = engine.Digest();
    EXPECT_EQ(refused.kind, StatusKind::Error);
    EXPECT_EQ(refused.text, "Please enter a sequence");
    // The engine tells; the window that asked shows it.
    EXPECT_TRUE(boxes.texts().isEmpty());
    // A refused digest keeps the previous digest of AKA, which has two pieces.
    EXPECT_EQ(engine.PeptideCount(), 2);
}

TEST(PepmapEngineTest, BondMarkersSurviveDigestsUntilReset) {
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    // A null marker array sets no markers.
    engine.SetSpecificBonds(nullptr, 4);
    EXPECT_FALSE(engine.HasBondMarkers());
    const int markers[] = {0, 1, 0, 0, 1, 0};
    engine.SetSpecificBonds(markers, 6);
    EXPECT_TRUE(engine.HasBondMarkers());
    PepmapOptions o = engine.Options();
    o.disulfideMode = kPepmapSpecificDisulfides;
    engine.SetOptions(o);
    engine.SetSequence("ACKDCR");
    engine.Digest();
    // Digesting twice gives the same link, so the markers outlast a digest.
    engine.Digest();
    EXPECT_EQ(Labels(engine), QStringList({"1", "2", "1.2"}));
    o.lastScan = 40;
    engine.SetOptions(o);
    // FreePeptides clears the digest and the markers. It also widens the scan range to run from 1
    // to the largest int, overriding the lastScan of 40 just set.
    engine.FreePeptides();
    EXPECT_FALSE(engine.HasBondMarkers());
    EXPECT_FALSE(engine.HasDigest());
    // A new run is matched whole until the options set its limits.
    EXPECT_EQ(engine.Options().firstScan, 1);
    EXPECT_EQ(engine.Options().lastScan, std::numeric_limits<int>::max());
    EXPECT_TRUE(engine.Peptides().empty());
    engine.Digest();
    EXPECT_EQ(Labels(engine), QStringList({"1", "2"}));
}

TEST(PepmapEngineTest, AnotherSequenceDropsTheDigestAndItsBondsButKeepsTheOptions) {
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    const int markers[] = {0, 1, 0, 0, 1, 0};
    engine.SetSpecificBonds(markers, 6);
    PepmapOptions o = engine.Options();
    o.disulfideMode = kPepmapSpecificDisulfides;
    o.firstScan = 10;
    o.lastScan = 40;
    engine.SetOptions(o);
    engine.SetSequence("ACKDCR");
    engine.Digest();
    ASSERT_TRUE(engine.HasDigest());
    // DropDigest clears the digest and the markers but keeps the options, scan limits included.
    engine.DropDigest();
    EXPECT_FALSE(engine.HasDigest());
    EXPECT_TRUE(engine.Peptides().empty());
    EXPECT_EQ(engine.PeptideCount(), 0);
    EXPECT_FALSE(engine.HasBondMarkers()) << "the markers named the old sequence's residues";
    EXPECT_EQ(engine.Options().firstScan, 10) << "the run's limits stay";
    EXPECT_EQ(engine.Options().lastScan, 40);
}

TEST(PepmapEngineTest, SortsByTheStoredMode) {
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    engine.SetSequence(kUbiquitin);
    PepmapOptions o = engine.Options();
    o.sortMode = kPepmapSortMass;
    o.descending = 1;
    engine.SetOptions(o);
    engine.Digest();
    // The stored mode is mass, descending, so the heaviest piece (3, 1786.92) comes first and GG
    // comes last.
    engine.SortPeptides(kPepmapSortStored);
    const PepmapPeptideList& rows = engine.Peptides();
    EXPECT_EQ(rows.front().label(), "3");  // TITLEVEPSDTIENVK, the heaviest
    EXPECT_EQ(rows.back().label(), "12");  // GG
    // The descending flag still applies, so sorting by position puts the last piece, 12, first.
    engine.SortPeptides(kPepmapSortPosition);
    EXPECT_EQ(engine.Peptides().front().label(), "12");
}

TEST(PepmapEngineTest, MatchesOnTheCallingThread) {
    CPepmapEngine engine;
    engine.BuildEnzymeRules(DefaultRecords());
    engine.SetSequence(kUbiquitin);
    PepmapOptions o = engine.Options();
    o.monoisotopic = 1;
    engine.SetOptions(o);
    engine.Digest();
    const double mass = engine.Peptides().monoMass(engine.Peptides()[2]);
    // Scans 5 to 9 (indices 4 to 8) each hold one peak at the m/z of piece 3 with charge 2.
    // Retention time equals the 1-based scan number.
    std::vector<PepmapScan> scans(20);
    for (int s = 0; s < 20; ++s) {
        scans[s].retentionTime = s + 1.0;
        if (s >= 4 && s <= 8) scans[s].peaks = {{MzOf(mass, 2, 1.007825), 100.0}};
    }
    PepmapScanList source(1, scans);
    EXPECT_EQ(engine.RunPepmap(source).kind, StatusKind::Ok);
    // Scans 5-9 hold equal sums: the first of the run is kept.
    EXPECT_EQ(engine.Peptides()[2].matchedScan, 5);
    EXPECT_EQ(engine.Peptides()[2].matchedTime, 5.0);
    // A piece with no matching peak keeps matchedScan 0.
    EXPECT_EQ(engine.Peptides()[0].matchedScan, 0);
}

TEST(PepmapEngineTest, PassesTheTraceRangeToAListener) {
    CPepmapEngine engine;
    // With no listener set, the call has no effect.
    engine.SetScanRangeFromTimes(1.0, 2.0);  // nobody listens: nothing happens
    std::pair<double, double> got{0, 0};
    // Once a listener is set, it receives the two times unchanged.
    engine.SetScanRangeListener([&](double a, double b) { got = {a, b}; });
    engine.SetScanRangeFromTimes(3.5, 7.25);
    EXPECT_EQ(got, std::make_pair(3.5, 7.25));
}
