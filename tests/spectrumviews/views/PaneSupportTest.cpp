// The printed page of the plot panes: quarter-inch margins and bands, the extra quarter inch at
// the left of a portrait page and at the top of a landscape one. The steps of their scroll bars.
// The spectrum a pane makes of a .dta file's peaks.

#include "databases/DtaSpectrum.h"
#include "document/hub/PlotRange.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/SpectrumPanes.h"

#include <QObject>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

using namespace zar;

TEST(PaneSupportTest, PrintedPageBands) {
    const QRect page(0, 0, 850, 1100);  // 8.5 x 11 inches at 100 dots per inch
    const PrintedPage portrait = LayOutPrintedPage(page, 100, 100, false);
    // At 100 dots per inch a quarter inch is 25 dots. The plot's left edge at 50 is the
    // quarter-inch margin plus the portrait page's extra quarter inch. Its right edge is a quarter
    // inch in from 849. Its bottom stops 50 dots above 1099, leaving a margin and a band.
    EXPECT_EQ(portrait.plot, QRect(QPoint(50, 50), QPoint(849 - 25, 1099 - 50)));
    // The footer band fills rows 25 to 49 between the top margin and the plot, and it lines up
    // with the plot's left edge and width.
    EXPECT_EQ(portrait.footer, QRect(50, 25, portrait.plot.width(), 25));
    // The header band starts on the row after the plot's bottom and fills the 25 dots down to the
    // bottom margin.
    EXPECT_EQ(portrait.header.top(), portrait.plot.bottom() + 1);
    EXPECT_EQ(portrait.header.height(), 25);
    // On a landscape page the extra quarter inch moves to the top. The plot's top of 75 is margin
    // 25, extra 25 and band 25, and its left edge falls back to the plain margin of 25.
    const PrintedPage landscape = LayOutPrintedPage(QRect(0, 0, 1100, 850), 100, 100, true);
    EXPECT_EQ(landscape.plot.left(), 25);
    EXPECT_EQ(landscape.plot.top(), 75);
}

TEST(PaneSupportTest, ScrollBarStepsReachThePaneWhichPlacesTheThumb) {
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 89);
    bar.setPageStep(11);
    bar.setSingleStep(10);
    bar.setValue(20);
    std::vector<std::pair<ScrollStep, int>> steps;
    QObject context;
    // The callback gets the step kind and the bar's value before the step. The bar is moved only
    // by what the callback itself sets.
    ConnectScrollSteps(&bar, &context, [&](ScrollStep step, int position) {
        steps.emplace_back(step, position);
        if (step == ScrollStep::LineForward) bar.setValue(25);  // the pane's own choice
    });
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Without the callback's own setValue, a single step of 10 from 20 would have left 30.
    EXPECT_EQ(bar.value(), 25) << "the bar does not move on by itself";
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    const std::vector<ScrollStep> expected = {ScrollStep::LineForward, ScrollStep::LineBack,
                                              ScrollStep::PageForward, ScrollStep::PageBack};
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(steps[i].first, expected[i]) << i;
    // The position reported for the first step is the value before it, 20, not the 30 a plain
    // single step would give.
    EXPECT_EQ(steps[0].second, 20);
}

TEST(PaneSupportTest, ADtaSpectrumCarriesItsPeaksSpanAndExtremes) {
    CVXSpec spectrum;
    // This stale peak must not survive the fill, which the size check below confirms.
    spectrum.peaks.push_back({1.0, 1.0, 0.0f, 1});  // an earlier spectrum's peak goes
    const std::vector<DtaPeak> peaks = {
        {200.5, 40.0}, {310.2, 5.0}, {420.0, 90.0}, {500.7, 5.0}, {612.3, 90.0}};
    FillDtaSpectrum(spectrum, peaks, PlotRange{150.0, 700.0}, ScanSpan{12, 14, 3.5, 3.9});
    ASSERT_EQ(spectrum.peaks.size(), peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_DOUBLE_EQ(spectrum.peaks[i].dPosition, peaks[i].mz);
        EXPECT_DOUBLE_EQ(spectrum.peaks[i].dIntensity, peaks[i].intensity);
    }
    const CVXSpectrumHeaderData& h = spectrum.header.data;
    // The sum of all intensities is 40 + 5 + 90 + 5 + 90 = 230.
    EXPECT_DOUBLE_EQ(h.dTIC, 230.0);
    // The first of equal extremes.
    EXPECT_DOUBLE_EQ(h.dMinPeakIntensity, 5.0);
    // Intensity 5.0 occurs at 310.2 and at 500.7, and the earlier mass is kept.
    EXPECT_DOUBLE_EQ(h.dMinPeakMass, 310.2);
    EXPECT_DOUBLE_EQ(h.dBasePeakIntensity, 90.0);
    // Intensity 90.0 occurs at 420.0 and at 612.3, and the earlier mass is kept.
    EXPECT_DOUBLE_EQ(h.dBasePeakMass, 420.0);
    EXPECT_EQ(h.nFirstScanNumber, 12);
    EXPECT_EQ(h.nLastScanNumber, 14);
    EXPECT_DOUBLE_EQ(h.dStartRT, 3.5);
    EXPECT_DOUBLE_EQ(h.dEndRT, 3.9);
    EXPECT_EQ(h.bIsCentroid, 1);
    ASSERT_EQ(spectrum.massRanges.size(), 1u);
    EXPECT_DOUBLE_EQ(spectrum.massRanges[0].low, 150.0);
    EXPECT_DOUBLE_EQ(spectrum.massRanges[0].high, 700.0);
    // All five peaks form a single segment.
    EXPECT_EQ(spectrum.segmentSizes, std::vector<int>{5});

    // Refilling with no peaks and a default ScanSpan empties the spectrum and resets the base peak
    // intensity to zero.
    FillDtaSpectrum(spectrum, {}, PlotRange{0.0, 100.0}, ScanSpan{});
    EXPECT_TRUE(spectrum.peaks.empty());
    EXPECT_DOUBLE_EQ(spectrum.header.data.dBasePeakIntensity, 0.0);
}
