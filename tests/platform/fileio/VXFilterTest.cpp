/*
 * Tests for the filter-text parser and formatter of mass-spectrometry scan filters. Each test
 * parses text into a CVXFilter, then checks the normalized text from FilterString, the parsed
 * fields, or how one filter used as a request matches others. Failed parses must return zero and
 * leave the filter as it was. A last test checks the CVX_FilterStruct wrapper, which accepts or
 * refuses whole filter texts and hands back mass ranges by index.
 */
#include "platform/fileio/VXFilter.h"

#include <gtest/gtest.h>

using zar::CVX_FilterStruct;
using zar::CVX_MassRange;
using zar::CVXFilter;

namespace {

// One parse case: the text given and the normalized text expected, such as "[400-2000]" written
// back as "[ 400.00-2000.00]".
struct RoundTrip {
    const char* input;
    const char* formatted;  // FilterString(2, -1, 2) after parsing
};

// The formatted text is normalized, not copied: doubled spaces collapse, numbers get two decimals,
// and in the ETD case only the first activation and energy are written back.
TEST(VXFilterTest, ParsesAndFormatsFilterTexts) {
    const RoundTrip cases[] = {
        {"", ""},
        {"+ Full", "+ Full"},
        {"+ c ESI Full ms [ 400.00-2000.00]", "+ c ESI Full ms [ 400.00-2000.00]"},
        {"+ c ESI Full ms [400-2000]", "+ c ESI Full ms [ 400.00-2000.00]"},
        {"FTMS + p NSI Full ms [350.0000-1800.0000]", "FTMS + p NSI Full ms [ 350.00-1800.00]"},
        {"+ c d Full ms2  445.35@cid35.00 [ 110.00-905.00]",
         "+ c d Full ms2 445.35@cid35.00 [ 110.00-905.00]"},
        {"ms2 445.12@35", "ms2 445.12@35.00"},
        {"ms2 445.12", "ms2 445.12"},
        {"- p Full ms3 445.35@cid35.00 600.30@hcd28.00 [100.00-1000.00]",
         "- p Full ms3 445.35@cid35.00 600.30@hcd28.00 [ 100.00-1000.00]"},
        {"ITMS + c NSI d sa Full ms2 512.25@etd30.00@hcd20.00 [ 50.00-2000.00]",
         "ITMS + c NSI d sa Full ms2 512.25@etd30.00 [ 50.00-2000.00]"},
        {"[ 400.00-2000.00, 524.3 ]", "[ 400.00-2000.00, 524.30]"},
        {"[ 100; 200.5-201.5 ]", "[ 100.00, 200.50-201.50]"},
        {"{1,2} + corona sid=35.00 det=1000.00 !t !d w SIM ms",
         "{1,2} + corona sid=35.00 det=1000.00 !t !d w SIM ms"},
        {"+ sid=10-20 Z cnl 98.00", "+ sid=10.00-20.00 Z cnl 98.00"},
        {"+ sid SRM ms2 445.00 [ 200.00@12.5]", "+ sid SRM ms2 445.00 [ 200.00@12.50]"},
    };
    // A fresh filter for each case, so no field from an earlier case leaks into the next one.
    for (const RoundTrip& c : cases) {
        CVXFilter filter;
        ASSERT_TRUE(filter.FilterString(QString::fromUtf8(c.input))) << c.input;
        EXPECT_EQ(filter.FilterString(2, -1, 2).toStdString(), c.formatted) << c.input;
        // What we write reads back as the same filter.
        CVXFilter again;
        // Parsing the formatted text again checks that the formatter writes only what the parser
        // accepts, and loses nothing the default formatting shows.
        ASSERT_TRUE(again.FilterString(filter.FilterString(2, -1, 2))) << c.input;
        EXPECT_EQ(again.FilterString(), filter.FilterString()) << c.input;
    }
}

// Each bad text is parsed into a filter that already holds "+ c Full ms". If a refused parse
// changed any field, the default formatting afterwards would differ.
TEST(VXFilterTest, RefusesMalformedTextsAndKeepsThePreviousFilter) {
    const char* bad[] = {
        "+ c ESI Ful ms",          // unknown word
        "ms2 445.12@",             // no energy after the at sign
        "ms11 445.0",              // order beyond ms10
        "+ c Full ms [ 400-2000",  // unclosed range list
        "+ c Full ms [ 400-x ]",   // not a number
        "+ c Full ms [ 1-2-3 ]",   // two hyphens
        "+ c Full ms [ -5 ]",      // signed number
        "+ [ 1 ] [ 2 ]",           // two range lists
        "sid=abc",
        "{1} + ms",
    };
    for (const char* text : bad) {
        CVXFilter filter;
        ASSERT_TRUE(filter.FilterString(QStringLiteral("+ c Full ms")));
        // Refusal is a zero return; success is nonzero, as the ASSERT_TRUE calls elsewhere rely
        // on.
        EXPECT_EQ(filter.FilterString(QString::fromUtf8(text)), 0) << text;
        EXPECT_EQ(filter.FilterString(), "+ c Full ms") << text;
    }
}

// The second precursor has no at sign, so its energy is marked invalid rather than read as zero.
TEST(VXFilterTest, FieldsOfAParsedFilter) {
    CVXFilter filter;
    ASSERT_TRUE(filter.FilterString("FTMS - p NSI Full ms3 445.35@cid35.00 600.30 [ 100-1000 ]"));
    EXPECT_EQ(filter.analyzer, "FTMS");
    EXPECT_EQ(filter.polarity, CVXFilter::kNegative);
    EXPECT_EQ(filter.scanData, CVXFilter::kProfile);
    EXPECT_EQ(filter.ionizationMode, 5);
    EXPECT_EQ(filter.scanType, CVXFilter::kFull);
    EXPECT_EQ(filter.msOrder, 3);
    ASSERT_EQ(filter.precursors.size(), 2u);
    EXPECT_DOUBLE_EQ(filter.precursors[0].mass, 445.35);
    EXPECT_TRUE(filter.precursors[0].energyValid);
    EXPECT_DOUBLE_EQ(filter.precursors[0].energy, 35.0);
    EXPECT_EQ(filter.precursors[0].activation, "cid");
    EXPECT_FALSE(filter.precursors[1].energyValid);
    ASSERT_EQ(filter.massRanges.size(), 1u);
    // A range written "100-1000" is stored as one range, low 100 and high 1000.
    EXPECT_EQ(filter.massRanges[0], CVX_MassRange(100.0, 1000.0));
}

// The arguments are mass decimals, maximum length and energy decimals. With (3, -1, 1), -1 gives
// no length limit: 445.123 keeps 3 decimals and 35.5 keeps 1.
TEST(VXFilterTest, FormatsWithDecimalsAndMaximumLength) {
    CVXFilter filter;
    ASSERT_TRUE(filter.FilterString("+ c Full ms2 445.123@35.5 [ 100-2000 ]"));
    EXPECT_EQ(filter.FilterString(3, -1, 1), "+ c Full ms2 445.123@35.5 [ 100.000-2000.000]");
    // A maximum of 10 counts the dots: seven characters of text plus "..." make ten.
    EXPECT_EQ(filter.FilterString(2, 10, 2), "+ c Ful...");
    EXPECT_EQ(filter.FilterString(2, 2, 2), filter.FilterString());  // below 3: no cut
}

// A filter that has parsed nothing accepts every scan. Even a lone "+" sets a field, and Reset
// clears it again.
TEST(VXFilterTest, DefaultFilterAcceptsEverything) {
    CVXFilter filter;
    EXPECT_TRUE(filter.IsAcceptAll());
    EXPECT_EQ(filter.FilterString(), "");
    ASSERT_TRUE(filter.FilterString("+"));
    EXPECT_FALSE(filter.IsAcceptAll());
    filter.Reset();
    EXPECT_TRUE(filter.IsAcceptAll());
}

// A request matches a scan when every field the request sets agrees; fields it leaves unset match
// anything.
TEST(VXFilterTest, MatchesScansByTheFieldsItSets) {
    CVXFilter ms1;
    CVXFilter ms2;
    CVXFilter ms2Other;
    ASSERT_TRUE(ms1.FilterString("FTMS + p NSI Full ms [ 400.00-2000.00]"));
    ASSERT_TRUE(ms2.FilterString("ITMS + c NSI Full ms2 445.35@cid35.00 [ 110.00-905.00]"));
    ASSERT_TRUE(ms2Other.FilterString("ITMS + c NSI Full ms2 600.10@cid35.00 [ 150.00-1210.00]"));

    struct Case {
        const char* request;
        bool ms1;
        bool ms2;
        bool ms2Other;
    };
    // Precursor masses match within 0.5: 445.80 is 0.45 from 445.35 and matches, while 445.90 is
    // 0.55 away and fails. A differing activation or energy also fails the match.
    const Case cases[] = {
        {"", true, true, true},
        {"+", true, true, true},
        {"-", false, false, false},
        {"ms", true, false, false},
        {"Full ms2", false, true, true},
        {"ms2 445.35", false, true, false},
        {"ms2 445.80", false, true, false},  // within 0.5
        {"ms2 445.90", false, false, false},
        {"ms2 445.35@cid35.00", false, true, false},
        {"ms2 445.35@hcd35.00", false, false, false},
        {"ms2 445.35@40.00", false, false, false},
        {"p", true, false, false},
        {"ITMS", false, true, true},
        {"+ c NSI Full ms2 [ 110.00-905.00]", false, true, false},
    };
    for (const Case& c : cases) {
        CVXFilter request;
        ASSERT_TRUE(request.FilterString(QString::fromUtf8(c.request))) << c.request;
        EXPECT_EQ(request.Matches(ms1), c.ms1) << c.request;
        EXPECT_EQ(request.Matches(ms2), c.ms2) << c.request;
        EXPECT_EQ(request.Matches(ms2Other), c.ms2Other) << c.request;
    }
}

// Each list is built one entry longer than its limit, and each must be refused as a whole.
TEST(VXFilterTest, RefusesListsLongerThanTheRecordHolds) {
    QString ranges;
    for (int i = 0; i < CVXFilter::kMaxMassRanges + 1; ++i)
        ranges += QString::number(100 + i) + ", ";
    CVXFilter filter;
    EXPECT_EQ(filter.FilterString("[ " + ranges + "]"), 0);
    QString precursors;
    for (int i = 0; i < CVXFilter::kMaxPrecursors + 1; ++i) precursors += " 400.0";
    EXPECT_EQ(filter.FilterString("ms10" + precursors), 0);
}

// Mass ranges are indexed from zero. A single mass such as 100.00 comes back with equal low and
// high.
TEST(VXFilterStructTest, AcceptsFiltersAndGivesTheirMassRanges) {
    CVX_FilterStruct filter(9, 2, 2);
    ASSERT_TRUE(filter.FilterInRng("[ 100.00, 200.50-201.50 ]"));
    ASSERT_EQ(filter.GetMassRangeCount(), 2);
    double low = 0;
    double high = 0;
    ASSERT_TRUE(filter.GetMassRangeN(1, low, high));
    EXPECT_DOUBLE_EQ(low, 200.5);
    EXPECT_DOUBLE_EQ(high, 201.5);
    ASSERT_TRUE(filter.GetMassRangeN(0, low, high));
    EXPECT_DOUBLE_EQ(low, 100.0);
    EXPECT_DOUBLE_EQ(high, 100.0);
    EXPECT_FALSE(filter.GetMassRangeN(2, low, high));
    EXPECT_FALSE(filter.GetMassRangeN(-1, low, high));

    // Texts without ranges pass. Refusals cover reversed ranges, masses or orders beyond the
    // struct's limits, and unknown words.
    EXPECT_TRUE(filter.FilterInRng(""));
    EXPECT_TRUE(filter.FilterInRng("+ c Full ms2 445.35@cid35.00"));
    EXPECT_FALSE(filter.FilterInRng("[ 300-200 ]"));      // low above high
    EXPECT_FALSE(filter.FilterInRng("[ 100-1000000 ]"));  // beyond the accepted masses
    EXPECT_FALSE(filter.FilterInRng("ms10 400.0"));       // beyond the highest order
    EXPECT_FALSE(filter.FilterInRng("+ c Full mz"));
}

}  // namespace
