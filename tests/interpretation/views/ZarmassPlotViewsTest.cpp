// The Zarmass layout's spectrum panes and the plot layout's spectrum pane as the deconvolution
// uses them: no-data texts, ion labels, what a click picks, zoom ranges handed to the sheet,
// copy, export and printing.

#include "tests/interpretation/views/ZarmassViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/UpdateHints.h"
#include "frame/SplitterViews.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "interpretation/ZarmassTransform.h"
#include "interpretation/views/RegisterZarmassViews.h"
#include "interpretation/views/ZarmassCalcPage.h"
#include "interpretation/views/ZarmassDeconvView.h"
#include "interpretation/views/ZarmassDeconvolutionPage.h"
#include "interpretation/views/ZarmassPropertySheet.h"
#include "interpretation/views/ZarmassSpecView.h"
#include "platform/controls/NumericEditCtrl.h"
#include "spectrumviews/views/AnnotationTargets.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

// The component's mass; each charge z places a peak at kMass / z + kProton.
constexpr double kMass = 16951.5;
// Added to each m/z apex and passed to the engine as its adduct.
constexpr double kProton = 1.008;

// Each charge 12..22 of kMass as a narrow profile peak (7 points 0.1 apart) on a zero baseline,
// strongest in the middle of the charges.
std::vector<PeakRecord> Series() {
    std::vector<PeakRecord> peaks;
    for (int z = 22; z >= 12; --z) {
        // d runs from -5/3 at z = 22 to 5/3 at z = 12 and is 0 at z = 17, so z = 17 has the
        // tallest peak; at z = 22 the height is 1000 × exp(-25/18), which is about 249.
        const double d = (z - 17) / 3.0;
        // For z = 17: 16951.5 / 17 = 997.147, plus 1.008, gives 998.155.
        const double apex = kMass / z + kProton;
        const double height = 1000.0 * std::exp(-0.5 * d * d);
        // A zero point 1 below the apex, and another 1 above it, bring each profile back to the
        // baseline; with the 7 points between them each charge adds 9 records, and 11 charges give
        // the 99 peaks checked later.
        peaks.push_back({apex - 1.0, 0.0, 0.0f, 0});
        for (int k = -3; k <= 3; ++k)
            peaks.push_back({apex + 0.1 * k, height * std::exp(-0.5 * k * k), 0.0f, 0});
        peaks.push_back({apex + 1.0, 0.0, 0.0f, 0});
    }
    return peaks;
}

// The document's transform engine holds the series and its transform over 5000-25000 u.
void Deconvolute(CZarDoc& doc) {
    ZarmassParams params;
    // The 500-2000 m/z window holds every apex: z = 22 gives about 771.5 and z = 12 about 1413.6.
    params.mzLow = 500.0;
    params.mzHigh = 2000.0;
    params.massLow = 5000.0;
    params.massHigh = 25000.0;
    // A 1 u step over 5000-25000 u gives the deconvoluted spectrum whose 20000 points are checked
    // later.
    params.massStep = 1.0;
    params.adduct = kProton;
    params.peakWidth = 2.5;
    // The scan number 7 and retention time 1.5 come back in the source pane's header.
    ZarmassScanInfo scan;
    scan.scanNumber = 7;
    scan.retentionTime = 1.5;
    scan.filter = QStringLiteral("FTMS + c ESI Full ms [500.00-2000.00]");
    CZarmassTransform* engine = doc.GetZarmassTransform();
    // A failed ASSERT here returns only from this helper; the calling test goes on and then fails
    // on its own checks.
    ASSERT_TRUE(engine->PrepareTransform(params, Series(), scan).ok());
    // The job is made, run at once with RunZarmassTransform and accepted, so the engine holds a
    // finished transform before any pane is built.
    ASSERT_TRUE(engine->AcceptTransform(RunZarmassTransform(engine->MakeTransformJob())));
}

// The Zarmass layout over a document, its panes made and told of the layout.
struct Layout {
    // Built from the layout registered for ViewType::Zarmass; each test makes one only after Panes
    // has registered the views.
    CSplitterLayoutView view{*LayoutForViewType(ViewType::Zarmass)};
    explicit Layout(CZarDoc& doc) {
        view.resize(1000, 700);
        view.show();
        // The layout is sized and shown first, then initialised, and only after that does the
        // Zarmass layout hint reach the document's views so the panes load their spectra.
        view.OnInitialUpdate();
        doc.UpdateAllViews(nullptr, kHintZarmassLayout);
    }
    // FindPane looks the pane up by class name; dynamic_cast gives null if it is missing, which
    // the tests assert against.
    CZarmassSpecView* spec() {
        return dynamic_cast<CZarmassSpecView*>(view.FindPane("CZarmassSpecView"));
    }
    CZarmassDeconvView* deconv() {
        return dynamic_cast<CZarmassDeconvView*>(view.FindPane("CZarmassDeconvView"));
    }
};

// The server, the panes, a document and a frame that holds a deconvolution sheet.
struct Panes {
    viewstest::RegisteredPlotServer server;
    CZarDoc doc;
    CMainFrame frame{&doc};
    CZarmassPropertySheet sheet{CZarmassPropertySheet::kCaptionId, &frame, 0};
    Panes() {
        RegisterSpectrumViews();
        RegisterZarmassViews();
        sheet.Create();
        // Handing the sheet to the frame is what lets panes send picks and zoom ranges to it.
        frame.SetZarmassSheet(&sheet);
    }
    // The destructor body runs before any member is destroyed, so the frame lets go of the sheet
    // before the sheet, the last member, is destroyed.
    ~Panes() { frame.SetZarmassSheet(nullptr); }
};

// The label window reaches 1.25 on either side of the apex, and pen 1 comes back in the peak info.
CPeakLabel Label(double apex, int charge) {
    CPeakLabel l;
    l.left.mass = apex - 1.25;
    l.apex.mass = apex;
    l.right.mass = apex + 1.25;
    l.chargeState = charge;
    l.penIndex = 1;
    return l;
}

}  // namespace

TEST(ZarmassPlotViews, BeforeTheFirstTransformBothShowTheirNoDataTexts) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Layout layout(p.doc);
    ASSERT_TRUE(layout.spec() && layout.deconv());
    // No transform has been run, so neither pane holds a spectrum.
    EXPECT_FALSE(layout.spec()->DataValid());
    EXPECT_FALSE(layout.deconv()->DataValid());
    EXPECT_EQ(layout.spec()->NoDataText(),
              QStringLiteral("Click on a chromatogram to select a scan."));
    EXPECT_EQ(layout.deconv()->NoDataText(),
              QStringLiteral("No processed spectral data available"));
    // Without data every item of the menu but Display Options is off.
    for (CZarmassPlotView* pane : {static_cast<CZarmassPlotView*>(layout.spec()),
                                   static_cast<CZarmassPlotView*>(layout.deconv())}) {
        std::unique_ptr<QMenu> menu = pane->BuildContextMenu();
        // ForEachCommandItem visits each command action with its id; only ID_PLOT_DISPLAY_OPTIONS
        // may be enabled.
        ForEachCommandItem(menu.get(), [](QAction* a, int id) {
            EXPECT_EQ(a->isEnabled(), id == ID_PLOT_DISPLAY_OPTIONS) << id;
        });
    }
    // Keeps a picture of the empty layout under the given name.
    zartest::KeepPicture(layout.view, QStringLiteral("zarmass-layout-empty"));
}

TEST(ZarmassPlotViews, PanesShowTheEnginesSpectra) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    CZarmassSpecView* spec = layout.spec();
    CZarmassDeconvView* deconv = layout.deconv();
    ASSERT_TRUE(spec->DataValid());
    ASSERT_TRUE(deconv->DataValid());
    // 11 charges × 9 records = 99, so every record of Series() reached the source pane.
    EXPECT_EQ(spec->Spectrum().peaks.size(), 99u);
    EXPECT_EQ(spec->Spectrum().header.data.nScanNumber, 7);
    EXPECT_DOUBLE_EQ(spec->Spectrum().header.data.dRT, 1.5);
    // The base peak is the z = 17 apex, the tallest peak of the series.
    EXPECT_NEAR(spec->Spectrum().header.data.dBasePeakMass, kMass / 17 + kProton, 1e-9);
    // The deconvoluted spectrum holds one point per 1 u step of the 5000-25000 range.
    EXPECT_EQ(deconv->Spectrum().peaks.size(), 20000u);
    EXPECT_NEAR(deconv->Spectrum().header.data.dBasePeakMass, kMass, 1.0);
    // A new layout hint of the plot layout leaves the panes without data.
    p.doc.UpdateAllViews(nullptr, kHintPlotLayout);
    EXPECT_FALSE(spec->DataValid());
    // The deconvolution hint brings back the source spectrum but not the deconvoluted one.
    p.doc.UpdateAllViews(nullptr, kHintDeconvolution);
    EXPECT_TRUE(spec->DataValid());
    EXPECT_FALSE(deconv->DataValid()) << "the deconvoluted pane waits for a new transform";
}

TEST(ZarmassPlotViews, AClickInTheDeconvolutedSpectrumSearchesAShareOfTheRangeShown) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    CZarmassDeconvView* deconv = layout.deconv();
    // 20000 u unzoomed: 50 u either side; zoomed to 100 u: 10; zoomed to 20 u: at least 3.
    EXPECT_DOUBLE_EQ(deconv->PickHalfWidth(), 0.0025 * 19999.0);
    deconv->OnSpecZoom(true, 16900.0, 0.0, 17000.0, 0.0);
    EXPECT_DOUBLE_EQ(deconv->PickHalfWidth(), 10.0);
    deconv->OnSpecZoom(true, 16940.0, 0.0, 16960.0, 0.0);
    EXPECT_DOUBLE_EQ(deconv->PickHalfWidth(), 3.0);
    // Resetting the scale brings back the unzoomed window of about ±50 u (0.0025 × 19999 ≈
    // 49.997), so the click below at +40 u falls inside it and the one at +60 u falls outside.
    deconv->OnCommand(ID_PLOT_RESET_SCALING);

    // The Deconvolution page active: a click 40 u beside the component picks it.
    p.sheet.SetActivePage(CZarmassPropertySheet::kDeconvolutionPage);
    deconv->OnSpecLButtonUp(true, kMass + 40.0, 0.0);
    ASSERT_EQ(p.sheet.DeconvolutionPage()->CountValues(), 1);
    EXPECT_NEAR(p.sheet.DeconvolutionPage()->GridMasses()[0], kMass, 1.0);
    // 60 u beside it the window holds only the ghosts' low shoulders.
    deconv->OnSpecLButtonUp(true, kMass + 60.0, 0.0);
    EXPECT_EQ(p.sheet.DeconvolutionPage()->CountValues(), 2);
    // The second pick lands on something more than 5 u from the component, not on the component
    // itself.
    EXPECT_GT(std::abs(p.sheet.DeconvolutionPage()->GridMasses()[1] - kMass), 5.0);
}

TEST(ZarmassPlotViews, AClickInTheSourceSpectrumFeedsTheCalculationPageOnly) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    CZarmassSpecView* spec = layout.spec();
    double picked = 0.0;
    // The signal carries the apex that was picked, before any rounding.
    QObject::connect(spec, &CZarmassSpecView::peakPicked,
                     [&picked](double mass, double) { picked = mass; });
    const double z17 = kMass / 17 + kProton;
    // A click 2.5 beside the z = 17 apex lies within the pick distance, so the apex is found.
    spec->OnSpecLButtonUp(true, z17 + 2.5, 0.0);
    ASSERT_EQ(p.sheet.CalcPage()->CountValues(), 1);
    // The grid stores the pick rounded to 0.01, while the signal above keeps it exact: 998.15506 ×
    // 100 = 99815.506, which rounds to 99816 and so reads as 998.16.
    EXPECT_DOUBLE_EQ(p.sheet.CalcPage()->GridMasses()[0], std::round(z17 * 100.0) / 100.0);
    EXPECT_DOUBLE_EQ(picked, z17);
    // Nothing within 3 of the click: no pick.
    spec->OnSpecLButtonUp(true, z17 + 20.0, 0.0);
    EXPECT_EQ(p.sheet.CalcPage()->CountValues(), 1);
    // The Deconvolution page takes masses, not m/z values, from this pane.
    p.sheet.SetActivePage(CZarmassPropertySheet::kDeconvolutionPage);
    spec->OnSpecLButtonUp(true, z17, 0.0);
    // An m/z pick from the source pane adds nothing to the Deconvolution page.
    EXPECT_EQ(p.sheet.DeconvolutionPage()->CountValues(), 0);

    // A zoom hands the shown range to the tracking page.
    p.sheet.SetActivePage(CZarmassPropertySheet::kCalculationPage);
    // The zoom's ends are rounded to 0.01 in the edit: 900.123 becomes 900.12 and 1100.456 becomes
    // 1100.46.
    spec->OnSpecZoom(true, 900.123, 0.0, 1100.456, 0.0);
    double low = 0.0, high = 0.0;
    ASSERT_TRUE(p.sheet.CalcPage()->OriginalEdit()->GetRange(low, high));
    EXPECT_DOUBLE_EQ(low, 900.12);
    EXPECT_DOUBLE_EQ(high, 1100.46);
}

TEST(ZarmassPlotViews, CopyExportAndPrint) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    CZarmassSpecView* spec = layout.spec();
    // Export is enabled because the pane holds data; zoom out needs a zoom first.
    ASSERT_TRUE(spec->IsCommandEnabled(ID_PLOT_EXPORT_EXACT_MASS));
    EXPECT_FALSE(spec->IsCommandEnabled(ID_PLOT_ZOOM_OUT_X)) << "not zoomed";
    // The clipboard is cleared, so the text read next can only come from the export.
    QGuiApplication::clipboard()->clear();
    spec->OnCommand(ID_PLOT_EXPORT_EXACT_MASS);
    const QString text = QGuiApplication::clipboard()->text();
    // The exported text starts with a SPECTRUM heading and carries the scan number from
    // Deconvolute().
    EXPECT_TRUE(text.startsWith(QStringLiteral("SPECTRUM"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Scan #: 7"))) << text.left(400).toStdString();
    spec->OnCommand(ID_PLOT_SPEC_COPY);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
    // Zooming in makes zoom out available and marks the display as zoomed on x.
    spec->OnCommand(ID_PLOT_ZOOM_IN_X);
    EXPECT_TRUE(spec->IsCommandEnabled(ID_PLOT_ZOOM_OUT_X));
    EXPECT_TRUE(spec->Display().xZoomed);

    // The temporary folder and the PDF in it are removed when dir leaves scope.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("deconvolution.pdf")));
    EXPECT_TRUE(layout.deconv()->PrintTo(printer));
    // A file over 1000 bytes shows that something was drawn into the PDF.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("deconvolution.pdf"))).size(), 1000);
}

TEST(ZarmassPlotViews, DisplayOptionsStyleTheSpectrumShown) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    for (CZarmassPlotView* pane : {static_cast<CZarmassPlotView*>(layout.spec()),
                                   static_cast<CZarmassPlotView*>(layout.deconv())}) {
        ASSERT_TRUE(pane->IsCommandEnabled(ID_PLOT_DISPLAY_OPTIONS));
        // Both panes start in profile style.
        EXPECT_EQ(pane->Display().style, CVXSpecDisplay::kProfile);
        {
            // Answers the modal dialog found by class name: the stick style button (kStyleId +
            // kStick) is clicked, the threshold is set to 20 and the dialog is accepted.
            zartest::ModalDialogAnswer answer(
                "zar::CSpecDisplayOptionsDialog", true, [](QWidget* w) {
                    auto* dialog = static_cast<CSpecDisplayOptionsDialog*>(w);
                    qobject_cast<QAbstractButton*>(
                        dialog->GetDlgItem(CSpecDisplayOptionsDialog::kStyleId +
                                           CVXSpecDisplay::kStick))
                        ->click();
                    dialog->ThresholdEdit()->setText(QStringLiteral("20"));
                });
            pane->OnCommand(ID_PLOT_DISPLAY_OPTIONS);
            // seen() confirms the dialog actually opened, so the checks after it test what the
            // dialog applied.
            ASSERT_TRUE(answer.seen());
        }
        EXPECT_EQ(pane->Display().style, CVXSpecDisplay::kStick);
        EXPECT_DOUBLE_EQ(pane->Display().labelThreshold, 20.0);
        // Restyling the pane keeps its spectrum.
        EXPECT_TRUE(pane->DataValid());
        // Cancel keeps what the pane shows.
        {
            // Closes the dialog with Cancel and changes nothing in it.
            zartest::ModalDialogAnswer cancel("zar::CSpecDisplayOptionsDialog", false);
            pane->OnCommand(ID_PLOT_DISPLAY_OPTIONS);
            ASSERT_TRUE(cancel.seen());
        }
        EXPECT_EQ(pane->Display().style, CVXSpecDisplay::kStick);
    }
}

TEST(ZarmassPlotViews, PeakInfosTakeAtMostAHundredLabelsWithAnApex) {
    std::vector<CVXDataPeak> peaks;
    // 300 peaks, 5 apart from 500 upward, with intensities cycling 10..16.
    for (int i = 0; i < 300; ++i) peaks.push_back({500.0 + 5.0 * i, 10.0 + i % 7, 0.0f, 0});
    // No labels at all: none, and nothing is read.
    EXPECT_TRUE(ZarmassPeakInfos({}, peaks).empty());
    std::vector<CPeakLabel> labels;
    // Each label sits 0.3 above a peak and carries charge 10 + i.
    for (int i = 0; i < 150; ++i) labels.push_back(Label(500.0 + 5.0 * i + 0.3, 10 + i));
    labels[3].apex.mass = 0.0;  // an empty slot
    const std::vector<ZAR_PLOTLib::VXPlot_PeakInfo> infos = ZarmassPeakInfos(labels, peaks);
    // 99, not 100: the empty slot at index 3 is among the hundred labels counted.
    ASSERT_EQ(infos.size(), 99u);
    // Charge 14 belongs to label 4, so the infos after the empty slot move down by one.
    EXPECT_EQ(infos[3].iChargeState, 14);
    // Each apex moved onto the peak of its window.
    EXPECT_DOUBLE_EQ(infos[0].apex.dMass, 500.0);
    EXPECT_DOUBLE_EQ(infos[0].apex.dIntensity, 10.0);
    EXPECT_EQ(infos[0].iPenIndex, 1);
    // A merged label shows its text.
    labels.resize(1);
    labels[0].text = QStringLiteral("+12,+13");
    labels[0].showText = 1;
    const auto merged = ZarmassPeakInfos(labels, peaks);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].bShowText, 1);
    // cLabelText is read as a UTF-16 buffer and has to hold the merged text unchanged.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(merged[0].cLabelText)),
              QStringLiteral("+12,+13"));
}

TEST(ZarmassPlotViews, ThePlotLayoutSpectrumHandsPicksAndZoomsToTheSheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.mzML"));
    // Writes a small run into the temporary folder; the test then opens it as the document.
    ASSERT_TRUE(viewstest::WriteSmallRun(path, 20));
    Panes p;
    ASSERT_TRUE(p.server.ok());
    ASSERT_TRUE(p.doc.OnOpenDocument(path));
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Plot));
    layout.resize(900, 600);
    layout.show();
    layout.OnInitialUpdate();
    auto* spec = dynamic_cast<CSpecView*>(layout.FindPane(QStringLiteral("CSpecView")));
    ASSERT_TRUE(spec);
    // Sets the current scan position to scan 5's retention time; the scan range hint then loads
    // scan 5 into the pane.
    p.doc.GetCurrentResults()->GetCurrentUserResult()->currentScanPosition =
        p.doc.ScanToRetentionTime(5);
    p.doc.UpdateAllViews(nullptr, kHintScanRange);
    ASSERT_EQ(spec->Spectrum().header.data.nScanNumber, 5);

    // The Calculation page takes the picked m/z and the zoomed range.
    spec->OnSpecLButtonUp(true, 406.0, 0.0);
    ASSERT_EQ(p.sheet.CalcPage()->CountValues(), 1);
    // The click at 406.0 lands in the grid as 405.0, the peak found near it in the small run.
    EXPECT_DOUBLE_EQ(p.sheet.CalcPage()->GridMasses()[0], 405.0);
    spec->OnCommand(ID_PLOT_ZOOM_IN_X);
    const CVXSpecDisplay* d = spec->GetSpecDisplay();
    ASSERT_TRUE(d && d->xZoomed);
    double low = 0.0, high = 0.0;
    ASSERT_TRUE(p.sheet.CalcPage()->OriginalEdit()->GetRange(low, high));
    // The zoomed x range reaches the Original spectrum edit, rounded to 0.01, which the 0.005
    // tolerance allows for.
    EXPECT_NEAR(low, d->xStart, 0.005);
    EXPECT_NEAR(high, d->xEnd, 0.005);
    // Display All brings the edit back to the spectrum's full range, starting at its low mass.
    spec->OnCommand(ID_PLOT_DISPLAY_ALL);
    ASSERT_TRUE(p.sheet.CalcPage()->OriginalEdit()->GetRange(low, high));
    EXPECT_NEAR(low, spec->Spectrum().header.data.dLowMass, 0.005);
    // A zoom of the intensity alone names no range.
    spec->OnSpecZoom(true, 400.0, 10.0, 400.0, 500.0);
    ASSERT_TRUE(p.sheet.CalcPage()->OriginalEdit()->GetRange(low, high));
    EXPECT_NEAR(low, spec->Spectrum().header.data.dLowMass, 0.005);
    // With the Deconvolution page active a pick adds nothing.
    p.sheet.SetActivePage(CZarmassPropertySheet::kDeconvolutionPage);
    spec->OnSpecLButtonUp(true, 900.0, 0.0);
    // The Calculation page keeps its single earlier value.
    EXPECT_EQ(p.sheet.DeconvolutionPage()->CountValues(), 0);
    EXPECT_EQ(p.sheet.CalcPage()->CountValues(), 1);
}

TEST(ZarmassPlotViews, TheSourceSpectrumTakesAnnotationLabels) {
    Panes p;
    ASSERT_TRUE(p.server.ok());
    Deconvolute(p.doc);
    Layout layout(p.doc);
    CZarmassSpecView* spec = layout.spec();
    ASSERT_TRUE(spec);
    // Only the source pane accepts annotations; the deconvoluted pane is no target.
    EXPECT_EQ(AnnotationKindOf(spec), kAnnotateZarmassSpectrum);
    EXPECT_EQ(AnnotationKindOf(layout.deconv()), kAnnotateNoTarget);
    // Redraws the control before grabbing it, so each picture shows the current state.
    const auto picture = [spec] {
        spec->Control()->RedrawControl();
        return spec->Control()->ControlWindow()->grab().toImage();
    };
    const QImage before = picture();
    const double z17 = kMass / 17 + kProton;
    // The label parameters are zero-initialised; only the boxed and above-graph flags are set.
    ZAR_PLOTLib::VXPlot_LabelParams params{};
    params.bBoxed = 1;
    params.bAboveGraph = 1;
    EXPECT_TRUE(AddAnnotation(*spec, QStringLiteral("z = 17"), z17, 0.0, &params));
    const QImage labelled = picture();
    EXPECT_NE(labelled, before);
    zartest::KeepPicture(labelled, QStringLiteral("zarmass-annotated"));
    EXPECT_TRUE(ClearAnnotations(*spec));
    // Clearing the annotations gives back the exact picture from before.
    EXPECT_EQ(picture(), before);
}
