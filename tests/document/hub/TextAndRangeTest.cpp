/*
 * Checks the text export of spectra and chromatograms and the arithmetic behind plot ranges: zoom,
 * box zoom, scroll and visible-range percentages. It also covers the small converters beside them
 * (ion codes, versions, compact numbers, replaced characters) and the smoothing transform with its
 * kernel limits. The chromatogram export is also compared with the clipboard.
 */
#include "document/hub/PlotRange.h"
#include "document/hub/SpectrumText.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zar;

namespace {
// Sets only position and intensity; every other peak field keeps its default.
CVXDataPeak peak(double mz, double intensity) {
    CVXDataPeak p;
    p.dPosition = mz;
    p.dIntensity = intensity;
    return p;
}
}  // namespace

TEST(SpectrumText, AccurateLayout) {
    SpectrumTextHeader h;
    h.scan = 120;
    h.retentionTime = 12.345;
    // An empty title prints as "MS", the sample name takes the next line, and in accurate mode
    // both columns get six decimals while RT is cut to two (12.345 to 12.35).
    const QString t = SpectrumText(QString(), QStringLiteral("sample A"), nullptr, h,
                                   {peak(100.25, 10), peak(200.5, 20)}, true, CVXMassDefect());
    EXPECT_EQ(
        t,
        QStringLiteral(
            "SPECTRUM - MS\nsample A\n\nScan #: 120\nRT: 12.35\nData points: 2\nMass\tIntensity\n"
            "100.250000\t10.000000\n200.500000\t20.000000\n"));
}

TEST(SpectrumText, AveragedHeader) {
    SpectrumTextHeader h;
    h.averaged = true;
    h.firstScan = 10;
    h.lastScan = 14;
    h.firstTime = 1.0;
    h.lastTime = 1.5;
    h.scansAveraged = 5;
    // Averaged spectra print scan and time as ranges plus the AV count; the given title replaces
    // "MS".
    const QString t =
        SpectrumText(QStringLiteral("demo"), QString(), nullptr, h, {}, true, CVXMassDefect());
    EXPECT_TRUE(
        t.startsWith(QStringLiteral("SPECTRUM - demo\n\nScan #: 10-14\nRT: 1.00-1.50\nAV: 5\n")));
}

TEST(SpectrumText, NominalMassesSumIntoIntegerBins) {
    // Nominal mode with a default defect: 100.2 and 100.4 land in bin 100 (1 + 2 = 3) and 100.6 in
    // bin 101, so two data points remain.
    const QString t =
        SpectrumText(QStringLiteral("x"), QString(), nullptr, SpectrumTextHeader(),
                     {peak(100.2, 1), peak(100.4, 2), peak(100.6, 4)}, false, CVXMassDefect());
    EXPECT_TRUE(t.contains(
        QStringLiteral("Mass defect: 0.00 @ 0.00, 0.00 @ 0.00\nData points: 2\nMass\tIntensity\n"
                       "100\t3.000000\n101\t4.000000\n")))
        << t.toStdString();
}

TEST(SpectrumText, EqualDefectMassesDoNotDivideByZero) {
    CVXMassDefect d;
    d.defect1 = 100;
    d.mass1 = 500;
    d.defect2 = 300;
    d.mass2 = 500;
    // Both reference masses are 500, so a slope taken between them would divide by zero; only the
    // absence of nan and inf in the text is asked.
    const QString t = SpectrumText(QString(), QString(), nullptr, SpectrumTextHeader(),
                                   {peak(1000.0, 1)}, false, d);
    EXPECT_FALSE(t.contains(QStringLiteral("nan"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("inf")));
}

TEST(SpectrumText, RangeListAndChromatogram) {
    // A range with equal ends prints as one mass, others as low-high, with two decimals, joined by
    // the separator and a space.
    EXPECT_EQ(FormatRangeList({{100.0, 100.0}, {200.5, 201.5}}, 2, QLatin1Char(',')),
              QStringLiteral("100.00, 200.50-201.50"));
    CVXChro chro;
    chro.traceType = 0;
    chro.massRanges = {{500.0, 501.0}};
    QString text;
    // With no points the text ends in "no data present"; the same text goes to the clipboard, and
    // a null chromatogram returns false.
    EXPECT_TRUE(
        ChromatogramToText(text, QStringLiteral("TIC"), &chro, 0.0, 30.0, QLatin1Char(',')));
    EXPECT_TRUE(text.startsWith(QStringLiteral("CHROMATOGRAM\nTitle:\tTIC\nRT:\t0.00-30.00\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mass Ranges:\t500.00-501.00\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Time (min)\tIntensity\nno data present\n")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_FALSE(ChromatogramToText(text, QStringLiteral("x"), nullptr, 0, 1, QLatin1Char(',')));
}

TEST(SpectrumText, ReplaceCharsAndOutsideProgram) {
    zartest::ScopedConfigDir config;
    EXPECT_EQ(ReplaceChars(QStringLiteral("a*b:c/d"), QStringLiteral("*:/"), QLatin1Char('_')),
              QStringLiteral("a_b_c_d"));
    // Before the registry key is written no install is found; afterwards its Path value comes back
    // unchanged.
    EXPECT_FALSE(IsPallisadeInstalled());
    EXPECT_TRUE(GetPallisadePath().isEmpty());
    RegKey(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Tessarin\\Pallisade 2.0\\2.0.1.2"),
           true)
        .writeString(QStringLiteral("Path"), QStringLiteral("/opt/p"));
    EXPECT_TRUE(IsPallisadeInstalled());
    EXPECT_EQ(GetPallisadePath(), QStringLiteral("/opt/p"));
}

TEST(PlotRange, SpectrumZoomSteps) {
    const PlotRange full{0.0, 1000.0};
    CVXSpecDisplay d;
    d.yZoomed = 1;
    d.yStart = 0.0;
    d.yEnd = 100.0;  // already 10 %
    // 0-100 is already a tenth of the 0-1000 range, so a further y zoom is refused.
    EXPECT_FALSE(ZoomInSpectrumYRange(d, full, 2.0));
    CVXSpecDisplay x;
    // A zoom by 2 halves the span around its centre: 1000 wide around 500 becomes 250-750.
    EXPECT_TRUE(ZoomInSpectrumXRange(x, full, 2.0));
    EXPECT_EQ(x.xStart, 250.0);
    EXPECT_EQ(x.xEnd, 750.0);
    // Reaching both ends of the full range clears xZoomed instead of keeping a zoom equal to it.
    EXPECT_TRUE(ZoomOutSpectrumXRange(x, full, 1.0));
    EXPECT_EQ(x.xZoomed, 0) << "both ends reached: no zoom";
    CVXSpecDisplay y;
    // The y zoom keeps the start at 0: 1000 / 4 = 250, and a second step, which would give 62.5,
    // stops at the tenth, 100.
    EXPECT_TRUE(ZoomInSpectrumYRange(y, full, 4.0));
    EXPECT_EQ(y.yEnd, 250.0);
    EXPECT_TRUE(ZoomInSpectrumYRange(y, full, 4.0));
    EXPECT_EQ(y.yEnd, 100.0) << "never below a tenth";
}

TEST(PlotRange, ADraggedBoxZoomsTheAxesWhoseEndsDiffer) {
    struct Case {
        double x0, y0, x1, y1;
        bool x, y;
    };
    // Corners may come in any order; an axis is zoomed only where its two coordinates differ, and
    // the trace zoom applies the same rule to its y limits.
    const Case cases[] = {
        {400.0, 10.0, 200.0, 80.0, true, true},    // dragged right to left, bottom to top
        {200.0, 50.0, 400.0, 50.0, true, false},   // a flat box leaves the intensity alone
        {300.0, 90.0, 300.0, 20.0, false, true},   // a thin box leaves the masses alone
        {300.0, 50.0, 300.0, 50.0, false, false},  // a click zooms nothing
    };
    for (const Case& c : cases) {
        CVXSpecDisplay d;
        const ZoomBoxChange change = ZoomSpectrumToBox(d, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(change.x, c.x);
        EXPECT_EQ(change.y, c.y);
        EXPECT_EQ(d.xZoomed, c.x ? 1 : 0);
        EXPECT_EQ(d.yZoomed, c.y ? 1 : 0);
        if (c.x) {
            EXPECT_TRUE(d.xStart == std::min(c.x0, c.x1) && d.xEnd == std::max(c.x0, c.x1));
        }
        if (c.y) {
            EXPECT_TRUE(d.yStart == std::min(c.y0, c.y1) && d.yEnd == std::max(c.y0, c.y1));
        }

        CVXChroDisplay t;
        const ZoomBoxChange traced = ZoomTraceToBox(t, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(traced.x, c.x);
        EXPECT_EQ(traced.y, c.y);
        if (c.y) {
            EXPECT_TRUE(t.yLow == std::min(c.y0, c.y1) && t.yHigh == std::max(c.y0, c.y1));
        }
    }
}

TEST(PlotRange, TraceScrollStopsAtTheEnds) {
    const PlotRange full{0.0, 30.0};
    CVXChroDisplay d;
    d.xZoomed = 1;
    d.xStart = 2.0;
    d.xEnd = 12.0;
    // Scrolling left from 2-12 stops at 0 with the 10-wide span kept; at that end a further scroll
    // returns false.
    EXPECT_TRUE(ScrollTraceXRangeLeft(d, full, 1.0));
    EXPECT_EQ(d.xStart, 0.0);
    EXPECT_EQ(d.xEnd, 10.0) << "the span is kept";
    EXPECT_FALSE(ScrollTraceXRangeLeft(d, full, 1.0));
    // Scrolling right stops at the top of the full range, 30, again keeping the span.
    EXPECT_TRUE(ScrollTraceXRangeRight(d, full, 0.25));
    EXPECT_EQ(d.xEnd, 30.0);
    EXPECT_EQ(d.xStart, 20.0);
}

TEST(PlotRange, VisibleRangeGuardsAZeroSpan) {
    // A full range of zero width would make the percentages divide by zero; the whole 0-100 % is
    // returned instead.
    const VisibleRange v = ComputeVisibleRange(true, 5.0, 5.0, PlotRange{5.0, 5.0});
    EXPECT_EQ(v.startPercent, 0.0);
    EXPECT_EQ(v.endPercent, 100.0);
    const VisibleRange w = ComputeVisibleRange(true, 25.0, 75.0, PlotRange{0.0, 100.0});
    EXPECT_EQ(w.startPercent, 25.0);
    EXPECT_EQ(w.endPercent, 75.0);
}

TEST(PlotRange, CodesAndNumbers) {
    int code = -7;
    // A found code is written out; a failed lookup leaves the previous value, 13, in place.
    EXPECT_TRUE(IonTypeLookup(1, 2, code));
    EXPECT_EQ(code, 13);
    EXPECT_FALSE(IonTypeLookup(3, 3, code));
    EXPECT_EQ(code, 13);
    EXPECT_EQ(IonCodeToSeries(42), 1);
    EXPECT_EQ(IonCodeToSeries(14), 3);
    EXPECT_EQ(IonCodeToSeries(5), 0);
    int major = 0, minor = 0;
    SplitVersion(0x02050000u, major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);
    // Zero prints as "0"; 123 and 0.0123 take mantissa-exponent form with two decimals, while 1.5
    // stays plain.
    EXPECT_EQ(FormatCompactNumber(0.0), QStringLiteral("0"));
    EXPECT_EQ(FormatCompactNumber(123.0), QStringLiteral("1.23E2"));
    EXPECT_EQ(FormatCompactNumber(0.0123), QStringLiteral("1.23E-2"));
    EXPECT_EQ(FormatCompactNumber(1.5), QStringLiteral("1.50"));
}

TEST(PlotRange, SmoothingKeepsTheEndsAndClampsNegatives) {
    CSpectrumTransform t;
    std::vector<CVXDataPeak> points = {peak(1, 9), peak(2, 0), peak(3, 3), peak(4, 0), peak(5, 9)};
    // A transform with no kernel returns its input unchanged.
    EXPECT_EQ(t.Apply(points).size(), 5u) << "not set up: unchanged";
    t.SetMovingAverage(3);
    // Three-point moving average with the ends kept: out[1] = (9 + 0 + 3) / 3 = 4 and out[2] = (0
    // + 3 + 0) / 3 = 1; positions are untouched.
    const std::vector<CVXDataPeak> out = t.Apply(points);
    EXPECT_EQ(out[0].dIntensity, 9.0);
    EXPECT_DOUBLE_EQ(out[1].dIntensity, 4.0);
    EXPECT_DOUBLE_EQ(out[2].dIntensity, 1.0);
    EXPECT_EQ(out[4].dIntensity, 9.0);
    EXPECT_EQ(out[2].dPosition, 3.0);
    t.SetKernel({-1.0, -1.0, -1.0});
    // A negative kernel gives −3 at the centre, which is clamped to 0.
    EXPECT_EQ(t.Apply(points)[2].dIntensity, 0.0);
}

TEST(PlotRange, SmoothingTypesKeepALevelAndFollowALine) {
    // Every kernel is normalised (a level stays), symmetric, and a quadratic fit keeps a line.
    std::vector<CVXDataPeak> level, line;
    for (int i = 0; i < 21; ++i) {
        level.push_back(peak(i, 7.0));
        line.push_back(peak(i, 2.0 * i + 1.0));
    }
    const struct {
        int type;
        int points;
    } cases[] = {{0, 3}, {0, 15}, {1, 5}, {1, 15}, {2, 3}, {2, 7}, {3, 5}, {3, 13}};
    for (const auto& c : cases) {
        CSpectrumTransform t;
        ASSERT_TRUE(t.SetSmoothing(c.type, c.points)) << c.type << " " << c.points;
        const std::vector<CVXDataPeak> flat = t.Apply(level);
        const std::vector<CVXDataPeak> straight = t.Apply(line);
        for (int i = 0; i < 21; ++i) {
            EXPECT_NEAR(flat[i].dIntensity, 7.0, 1e-9) << c.type << " " << c.points << " " << i;
            EXPECT_NEAR(straight[i].dIntensity, 2.0 * i + 1.0, 1e-9) << c.type << " " << i;
        }
    }
    // A spike is spread over the window, most at its centre; Savitsky-Golay keeps more of it
    // than a boxcar of the same width.
    std::vector<CVXDataPeak> spike(21, peak(0, 0.0));
    for (int i = 0; i < 21; ++i) spike[i].dPosition = i;
    spike[10].dIntensity = 100.0;
    CSpectrumTransform boxcar, golay;
    ASSERT_TRUE(boxcar.SetSmoothing(0, 5));
    ASSERT_TRUE(golay.SetSmoothing(3, 5));
    // A five-point boxcar shares the spike of 100 equally, 20 at the centre and 20 two points
    // away.
    EXPECT_DOUBLE_EQ(boxcar.Apply(spike)[10].dIntensity, 20.0);
    EXPECT_DOUBLE_EQ(boxcar.Apply(spike)[12].dIntensity, 20.0);
    EXPECT_GT(golay.Apply(spike)[10].dIntensity, 20.0);
    // No kernel for other types or for fewer than three points.
    CSpectrumTransform none;
    // Type 4 and a one-point window are both rejected.
    EXPECT_FALSE(none.SetSmoothing(4, 5));
    EXPECT_FALSE(none.SetSmoothing(0, 1));
    // Nor past the widest width: a kernel of 2147483647 points would ask for 16 GiB.
    EXPECT_TRUE(none.SetSmoothing(0, kMaxSmoothingPoints));
    // One past the limit, 1000 and the largest int are all refused; since IsSetUp is false
    // afterwards, a refused call also drops the kernel set at the limit just before.
    for (int points : {kMaxSmoothingPoints + 1, 1000, 2147483647})
        EXPECT_FALSE(none.SetSmoothing(1, points)) << points;
    EXPECT_FALSE(none.IsSetUp());
}
