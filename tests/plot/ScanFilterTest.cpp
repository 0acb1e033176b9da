/*
 * Tests CScanFilter, which holds scan-selection settings and lists of precursors, mass ranges and
 * source fragmentation energies. The tests cover how it formats them as filter text, compares two
 * filters, and decides whether it accepts everything. Most filters are built by MakeFilter, which
 * fixes the separators before a per-case setup fills in the settings; Format is then checked
 * against the expected text. Other tests cover the tolerance limits of Equals and Matches and the
 * conversion from a VXPlot_Filter record with its count checks. A last test covers how a grown
 * mass range starts from a registry default that is read again while it is absent.
 */
#include "plot/graph/RegSetting.h"
#include "plot/graph/ScanFilter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace zar;
using namespace zar::plot;

namespace {

// The separators are set first so every case formats lists with ',' and numbers with '.', whatever
// the machine's locale; the setup runs afterwards and may still change them.
CScanFilter MakeFilter(const std::function<void(CScanFilter&)>& setup) {
    CScanFilter f;
    f.SetSeparators(QLatin1Char(','), QLatin1Char('.'));
    setup(f);
    return f;
}

}  // namespace

TEST(ScanFilterTest, FormatTable) {
    struct Case {
        const char* expected;
        std::function<void(CScanFilter&)> setup;
        // -1 sets no length limit. A positive limit cuts the text to that many characters, ending
        // it with "...": "+ c ESI" plus "..." is 10. Text that already fits, such as the 6
        // characters of "+ Full", is kept whole.
        int maxLength = -1;
    };
    const Case cases[] = {
        {"", [](CScanFilter&) {}},
        {"+ Full",
         [](CScanFilter& f) {
             f.Settings().polarity = VXPlot_Positive;
             f.Settings().scanType = VXPlot_Fullsc;
         }},
        {"+ c ESI Full ms [ 400.00-2000.00]",
         [](CScanFilter& f) {
             f.Settings().polarity = VXPlot_Positive;
             f.Settings().scanData = VXPlot_Centroid;
             f.Settings().ionizationMode = VXPlot_Electrospray;
             f.Settings().scanType = VXPlot_Fullsc;
             f.Settings().msOrder = VXPlot_ms;
             f.SetMassRange(0, 400, 2000);
         }},
        {"ms2 445.12@35.00",
         [](CScanFilter& f) {
             // A precursor whose energy is valid prints "@energy"; when the energy is not valid,
             // only the mass prints.
             f.Settings().msOrder = VXPlot_ms2;
             f.SetPrecursor(0, 445.12, 35, true);
         }},
        {"ms2 445.12",
         [](CScanFilter& f) {
             f.Settings().msOrder = VXPlot_ms2;
             f.SetPrecursor(0, 445.12, 35, false);
         }},
        {"ms3 445.12@35.00 300.50",
         [](CScanFilter& f) {
             // ms3 prints one precursor per stage, each following its own energy flag.
             f.Settings().msOrder = VXPlot_ms3;
             f.SetPrecursor(0, 445.12, 35, true);
             f.SetPrecursor(1, 300.5, 30, false);
         }},
        {"[ 400.00-2000.00, 524.30]",
         [](CScanFilter& f) {
             // A range whose low equals its high prints as one mass, and the list separator joins
             // the ranges.
             f.SetMassRange(0, 400, 2000);
             f.SetMassRange(1, 524.3, 524.3);
         }},
        {"{1,2} - p",
         [](CScanFilter& f) {
             // The index prints as its two 16-bit halves: 0x00010002 has 1 in the high half and 2
             // in the low half, giving {1,2}.
             f.Settings().scanTypeIndex = 0x00010002;
             f.Settings().polarity = VXPlot_Negative;
             f.Settings().scanData = VXPlot_Profile;
         }},
        {"APCI corona !sid det=3.50 t !d w SIM",
         [](CScanFilter& f) {
             f.Settings().ionizationMode = VXPlot_AtmosphericPressureChemicalIonization;
             f.Settings().corona = VXPlot_CoronaOn;
             f.Settings().sourceCID = VXPlot_SourceCIDoff;
             f.Settings().detector = VXPlot_DetectorValid;
             f.Settings().detectorValue = 3.5;
             f.Settings().turboScan = VXPlot_TurboScanOn;
             f.Settings().dependent = VXPlot_NotDependent;
             f.Settings().wideband = VXPlot_WidebandOn;
             f.Settings().scanType = VXPlot_SIMsc;
         }},
        {"!corona !t d !w Z",
         [](CScanFilter& f) {
             f.Settings().corona = VXPlot_CoronaOff;
             f.Settings().turboScan = VXPlot_TurboScanOff;
             f.Settings().dependent = VXPlot_Dependent;
             f.Settings().wideband = VXPlot_WidebandOff;
             f.Settings().scanType = VXPlot_Zoomsc;
         }},
        {"sid=25.00  Full",
         [](CScanFilter& f) {
             f.Settings().sourceCID = VXPlot_SourceCIDon;
             f.Settings().sourceCIDType = VXPlot_SourceCIDTypeSingleValue;
             f.SetSourceFragmentationEnergy(0, 25, true);
             f.Settings().scanType = VXPlot_Fullsc;
         }},
        {"sid=10.00-20.00",
         [](CScanFilter& f) {
             // A ramp prints its first and second energies joined by '-'.
             f.Settings().sourceCID = VXPlot_SourceCIDon;
             f.Settings().sourceCIDType = VXPlot_SourceCIDTypeRamp;
             f.SetSourceFragmentationEnergy(0, 10, true);
             f.SetSourceFragmentationEnergy(1, 20, true);
         }},
        // Energies the filter lacks are left out, never read past the list.
        {"sid",
         [](CScanFilter& f) {
             f.Settings().sourceCID = VXPlot_SourceCIDon;
             f.Settings().sourceCIDType = VXPlot_SourceCIDTypeSingleValue;
         }},
        {"sid=10.00",
         [](CScanFilter& f) {
             f.Settings().sourceCID = VXPlot_SourceCIDon;
             f.Settings().sourceCIDType = VXPlot_SourceCIDTypeRamp;
             f.SetSourceFragmentationEnergy(0, 10, true);
         }},
        {"sid SIM [ 500.00@30.00, 600.00]",
         [](CScanFilter& f) {
             f.Settings().sourceCID = VXPlot_SourceCIDon;
             f.Settings().sourceCIDType = VXPlot_SourceCIDTypeSIM;
             f.Settings().scanType = VXPlot_SIMsc;
             f.SetMassRange(0, 500, 500);
             f.SetMassRange(1, 600, 600);
             f.SetSourceFragmentationEnergy(0, 30, true);
             f.SetSourceFragmentationEnergy(1, 40, false);
         }},
        {"pr 300.00",
         [](CScanFilter& f) {
             f.Settings().msOrder = VXPlot_par;
             f.SetPrecursor(0, 300, 0, false);
             f.SetPrecursor(1, 400, 0, false);
         }},
        {"cnl", [](CScanFilter& f) { f.Settings().msOrder = VXPlot_nl; }},
        {"Q1MS",
         [](CScanFilter& f) {
             // With the Q1MS scan type, neither the MS order nor the precursor appears in the
             // text.
             f.Settings().scanType = VXPlot_Q1MSsc;
             f.Settings().msOrder = VXPlot_ms2;
             f.SetPrecursor(0, 445.12, 35, true);
         }},
        {"+ c ESI...",
         [](CScanFilter& f) {
             f.Settings().polarity = VXPlot_Positive;
             f.Settings().scanData = VXPlot_Centroid;
             f.Settings().ionizationMode = VXPlot_Electrospray;
             f.Settings().scanType = VXPlot_Fullsc;
         },
         10},
        {"+ Full",  // fits: not cut
         [](CScanFilter& f) {
             f.Settings().polarity = VXPlot_Positive;
             f.Settings().scanType = VXPlot_Fullsc;
         },
         6},
    };
    for (const Case& c : cases) {
        const CScanFilter f = MakeFilter(c.setup);
        // Every case passes 2 as the first and last Format arguments; only the length limit
        // varies.
        EXPECT_EQ(f.Format(2, c.maxLength, 2), QString::fromLatin1(c.expected));
    }
}

TEST(ScanFilterTest, ListSeparatorComesFromTheLocale) {
    CScanFilter f = MakeFilter([](CScanFilter& f) {
        // Two ranges, so that the list separator shows in the text.
        f.SetMassRange(0, 1, 2);
        f.SetMassRange(1, 3, 3);
    });
    // Applied after building, the new separators still take effect on the next Format.
    f.SetSeparators(QLatin1Char(';'), QLatin1Char(','));
    // Numbers stay in the "C" format whatever the decimal separator.
    EXPECT_EQ(f.Format(), QStringLiteral("[ 1.00-2.00; 3.00]"));
}

TEST(ScanFilterTest, AcceptAllIgnoresWidebandCompletenessAndPrecursors) {
    CScanFilter f;
    EXPECT_TRUE(f.IsAcceptAll());
    // Wideband, the completeness flag and a precursor are all set, and the filter still accepts
    // everything.
    f.Settings().wideband = VXPlot_WidebandOn;
    f.Settings().isComplete = 0;
    f.SetPrecursor(0, 400, 0, false);
    EXPECT_TRUE(f.IsAcceptAll());
    // A polarity, or a mass range as in g, is a real restriction.
    f.Settings().polarity = VXPlot_Positive;
    EXPECT_FALSE(f.IsAcceptAll());
    CScanFilter g;
    g.SetMassRange(0, 1, 2);
    EXPECT_FALSE(g.IsAcceptAll());
}

TEST(ScanFilterTest, EqualityBounds) {
    // Every filter has one ms2 precursor with a valid energy and one range up to 2000; only the
    // mass, the energy and the low end of the range vary.
    auto ms2 = [](double mass, double energy, double low) {
        return MakeFilter([=](CScanFilter& f) {
            f.Settings().msOrder = VXPlot_ms2;
            f.SetPrecursor(0, mass, energy, true);
            f.SetMassRange(0, low, 2000);
        });
    };
    const CScanFilter base = ms2(445.12, 35.0, 400.0);
    struct Case {
        const char* what;
        CScanFilter other;
        bool equal;
    };
    // The cases bound the tolerances. Precursor masses may differ by 0.2 but not 0.21. Energies
    // may differ by 0.005 but not 0.01. The range's low end may move 0.2 but not 0.3.
    const Case cases[] = {
        {"same", ms2(445.12, 35.0, 400.0), true},
        {"mass +0.2", ms2(445.32, 35.0, 400.0), true},
        {"mass +0.21", ms2(445.33, 35.0, 400.0), false},
        {"energy +0.005", ms2(445.12, 35.005, 400.0), true},
        {"energy +0.01", ms2(445.12, 35.01, 400.0), false},
        {"range low +0.2", ms2(445.12, 35.0, 400.2), true},
        {"range low +0.3", ms2(445.12, 35.0, 400.3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(base.Equals(c.other), c.equal) << c.what;
    EXPECT_TRUE(base.Equals(base));

    // The completeness flag is not compared, but the energy flag, the precursor count and the
    // ionisation mode are.
    CScanFilter incomplete = ms2(445.12, 35.0, 400.0);
    incomplete.Settings().isComplete = 0;
    EXPECT_TRUE(base.Equals(incomplete));
    CScanFilter ignored = ms2(445.12, 35.0, 400.0);
    ignored.SetPrecursor(0, 445.12, 35.0, false);
    EXPECT_FALSE(base.Equals(ignored));
    CScanFilter twoPrecursors = ms2(445.12, 35.0, 400.0);
    twoPrecursors.SetPrecursor(1, 300, 0, false);
    EXPECT_FALSE(base.Equals(twoPrecursors));
    CScanFilter otherIonisation = ms2(445.12, 35.0, 400.0);
    otherIonisation.Settings().ionizationMode = VXPlot_Electrospray;
    EXPECT_FALSE(base.Equals(otherIonisation));
}

TEST(ScanFilterTest, MatchingWithinHalfTolerances) {
    auto ms2 = [](double mass, double energy, bool valid) {
        return MakeFilter([=](CScanFilter& f) {
            f.Settings().msOrder = VXPlot_ms2;
            f.SetPrecursor(0, mass, energy, valid);
        });
    };
    // Matches accepts differences up to half of each tolerance: with 1.0 for mass and 2.0 for
    // energy, masses within 0.5 and energies within 1.0 match.
    const CScanFilter base = ms2(445.0, 35.0, true);
    EXPECT_TRUE(base.Matches(ms2(445.5, 35.0, true), 1.0, 2.0));  // exactly half matches
    EXPECT_FALSE(base.Matches(ms2(445.51, 35.0, true), 1.0, 2.0));
    EXPECT_TRUE(base.Matches(ms2(445.0, 36.0, true), 1.0, 2.0));
    EXPECT_FALSE(base.Matches(ms2(445.0, 36.5, true), 1.0, 2.0));
    // An ignored energy is not compared.
    EXPECT_TRUE(ms2(445.0, 35.0, false).Matches(ms2(445.0, 80.0, true), 1.0, 2.0));
    // Unlike Equals, Matches ignores the ionisation mode and completeness, but the polarity must
    // still agree.
    CScanFilter otherIonisation = ms2(445.0, 35.0, true);
    otherIonisation.Settings().ionizationMode = VXPlot_Nanospray;
    otherIonisation.Settings().isComplete = 0;
    EXPECT_TRUE(base.Matches(otherIonisation, 1.0, 2.0));
    CScanFilter otherPolarity = ms2(445.0, 35.0, true);
    otherPolarity.Settings().polarity = VXPlot_Positive;
    EXPECT_FALSE(base.Matches(otherPolarity, 1.0, 2.0));
}

TEST(ScanFilterTest, RecordInitialisationAndConversion) {
    VXPlot_Filter r;
    // Fills the record with a non-zero byte pattern, so any field the initialiser skips keeps that
    // pattern.
    std::memset(&r, 0x55, sizeof r);
    InitFilterRecord(&r);
    EXPECT_EQ(r.bIsComplete, 1);
    EXPECT_EQ(r.eMSOrder, VXPlot_AcceptAnyMSorder);
    EXPECT_EQ(r.eScanType, VXPlot_AcceptAnyScanType);
    EXPECT_EQ(r.eSourceCIDType, VXPlot_AcceptAnySourceCIDType);
    EXPECT_EQ(r.nlScanTypeIndex, -1);
    EXPECT_EQ(r.nNumMassRanges, 0);
    // The far-end entries of both valid-flag arrays are cleared too.
    EXPECT_EQ(r.arrPrecursorEnergiesValid[9], 0);
    EXPECT_EQ(r.arrSourceFragmentationEnergiesValid[49], 0);
    std::uint8_t untouched;
    std::memcpy(&untouched, &r.arrPrecursorMasses[0], 1);
    EXPECT_EQ(untouched, 0x55);  // the mass arrays stay as they were

    // A minimal ms2 record with one precursor and one range converts into text matching its
    // fields.
    r.ePolarity = VXPlot_Positive;
    r.eMSOrder = VXPlot_ms2;
    r.nNumPrecursorMasses = 1;
    r.arrPrecursorMasses[0] = 445.12;
    r.arrPrecursorEnergies[0] = 35;
    r.arrPrecursorEnergiesValid[0] = 1;
    r.nNumMassRanges = 1;
    r.arrMassRanges[0] = {100, 200};
    CScanFilter f;
    ASSERT_TRUE(ConvertFilterRecord(&r, f));
    EXPECT_EQ(f.Format(), QStringLiteral("+ ms2 445.12@35.00 [ 100.00-200.00]"));

    const QString before = f.Format();
    // Each out-of-range count (51 ranges, 11 precursors, a negative energy count) is paired with a
    // changed polarity. An unchanged Format therefore shows that the conversion failed before
    // writing anything into f.
    for (auto spoil : std::vector<std::function<void(VXPlot_Filter&)>>{
             [](VXPlot_Filter& x) { x.nNumMassRanges = 51; },
             [](VXPlot_Filter& x) { x.nNumPrecursorMasses = 11; },
             [](VXPlot_Filter& x) { x.nNumSourceFragmentationEnergies = -1; }}) {
        VXPlot_Filter bad = r;
        spoil(bad);
        bad.ePolarity = VXPlot_Negative;
        EXPECT_FALSE(ConvertFilterRecord(&bad, f));
        EXPECT_EQ(f.Format(), before);  // unchanged
    }
    // A null record fails as well.
    EXPECT_FALSE(ConvertFilterRecord(nullptr, f));
}

TEST(ScanFilterTest, GrownMassRangeStartsAsTheDefaultRange) {
    zartest::ScopedConfigDir config;
    // Both caches are reset so the default range comes from this test's empty store.
    ResetRegistryCache();
    ResetDefaultMassRange();
    CScanFilter f;
    f.ResizeMassRanges(1);
    // With no stored default, a grown range starts at 0.5 to 999999.
    EXPECT_DOUBLE_EQ(f.MassRanges()[0].low, 0.5);
    EXPECT_DOUBLE_EQ(f.MassRanges()[0].high, 999999.0);

    {
        // Writes a default range where the filter looks for one; CMassRangeSetting stores it when
        // it leaves the block.
        CRegSetting defaults(RegRoot::LocalMachine, QStringLiteral("Defaults\\Mass Spectrometer"),
                             true);
        CMassRangeSetting range(defaults, QStringLiteral("Mass Range"), true);
        range.m_Ranges = {{150.0, 2000.0, 0, 0}};
    }  // saved here
    // A missing key was not remembered: the next growth reads the registry again.
    CScanFilter g;
    g.ResizeMassRanges(2);
    EXPECT_DOUBLE_EQ(g.MassRanges()[1].low, 150.0);
    EXPECT_DOUBLE_EQ(g.MassRanges()[1].high, 2000.0);
    // A grown precursor starts with its energy ignored.
    g.ResizePrecursors(1);
    EXPECT_TRUE(g.Precursors()[0].energyIgnored);
    // Reset again so the stored default does not reach later tests.
    ResetDefaultMassRange();
    ResetRegistryCache();
}
