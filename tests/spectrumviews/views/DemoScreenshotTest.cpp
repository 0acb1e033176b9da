// The panes on the demo data set, as a user first sees them; pictures go to /tmp. Runs only
// when ZAR_DEMO_DIR names a folder written by zar-make-demo.

#include "document/SorvexResults.h"
#include "document/UpdateHints.h"
#include "frame/SplitterViews.h"
#include "spectrumviews/views/DisplayIonsView.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/TraceView.h"

#include "tests/spectrumviews/views/ViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

using namespace zar;

TEST(DemoScreenshotTest, PlotLayoutAndAnnotatedHit) {
    const QString demo = qEnvironmentVariable("ZAR_DEMO_DIR");
    if (demo.isEmpty()) GTEST_SKIP() << "ZAR_DEMO_DIR not set";
    viewstest::RegisteredPlotServer server;
    ASSERT_TRUE(server.ok());
    zartest::MessageBoxCapture boxes;
    RegisterSpectrumViews();
    CZarDoc doc;
    QElapsedTimer timer;
    // The timer starts before the document opens, so the printed time covers reading demo.mzML and
    // the first drawing of the plot layout.
    timer.start();
    ASSERT_TRUE(doc.OnOpenDocument(demo + QStringLiteral("/demo.mzML")));

    // The first hit of the results: its scan in the plot layout, its ions on the page.
    CSorvexResults* set = doc.GetSorvexResults();
    set->Initialize();
    set->ReadResults(demo + QStringLiteral("/results"));
    ASSERT_GT(set->GetHitCount(), 0);
    // Picks the hit with the highest correlation. The comparison is strict, so ties keep the
    // earlier hit: correlations 2.1, 3.4, 3.4 give best = 1.
    int best = 0;
    for (int i = 0; i < set->GetHitCount(); ++i)
        if (set->GetHit(i)->correlation > set->GetHit(best)->correlation) best = i;
    const SearchHitRecord* hit = set->GetHit(best);
    // The second dot-separated field of fileInformation is read as the scan number. For example,
    // "a.1234.1234.2" splits into four parts and gives scan 1234. A field that is not a number
    // makes toInt return 0.
    const QStringList parts = hit->fileInformation.trimmed().split(QLatin1Char('.'));
    ASSERT_GE(parts.size(), 3);
    const int scan = parts[1].toInt();

    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Plot));
    layout.resize(1200, 800);
    layout.show();
    layout.OnInitialUpdate();
    // The plot-layout hint fills the panes with the document's data before they are looked up and
    // pictured.
    doc.UpdateAllViews(nullptr, kHintPlotLayout);
    auto* trace = dynamic_cast<CTraceView*>(layout.FindPane(QStringLiteral("CTraceView")));
    auto* spec = dynamic_cast<CSpecView*>(layout.FindPane(QStringLiteral("CSpecView")));
    ASSERT_TRUE(trace && spec);
    zartest::KeepPicture(layout, QStringLiteral("specviews-demo-open"));
    std::printf("[ measure  ] demo run opened and drawn in %lld ms\n",
                static_cast<long long>(timer.elapsed()));
    // A click on the trace at the retention time of the scan before the hit is pictured first. The
    // click at the hit's own retention time must then load exactly that scan into the spectrum
    // pane.
    trace->OnChroLButtonUp(0, 0, true, doc.ScanToRetentionTime(scan - 1), 0.0);
    zartest::KeepPicture(layout, QStringLiteral("specviews-demo-ms1"));
    trace->OnChroLButtonUp(0, 0, true, doc.ScanToRetentionTime(scan), 0.0);
    EXPECT_EQ(spec->Spectrum().header.data.nScanNumber, scan);
    zartest::KeepPicture(layout, QStringLiteral("specviews-demo-ms2"));

    CDisplayIonsView ions(nullptr);
    // The helper may fail an assertion inside itself, and this stops the test when it does.
    ASSERT_NO_FATAL_FAILURE(viewstest::ShowHitIons(ions, hit->hitNumber(), 1200, 600));
    zartest::KeepPicture(ions, QStringLiteral("specviews-demo-ions"));
    // The message box texts captured by boxes are printed joined with " | ". The list is empty
    // when no box was shown.
    std::printf("[ demo     ] hit %s %s, scan %d; messages: %s\n", qPrintable(hit->peptide),
                qPrintable(hit->fileInformation.trimmed()), scan,
                qPrintable(boxes.texts().join(QStringLiteral(" | "))));
}
