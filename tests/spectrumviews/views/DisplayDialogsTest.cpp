// The dialogs that change how the plots are drawn, in the program's main window on a small run:
// Spectrum Display Options, Display Settings (Options > Display) and Annotate (Display >
// Annotate > Add Text / Clear All).

#include "app/MainFrame.h"
#include "document/UpdateHints.h"
#include "frame/FrameCommands.h"
#include "frame/SplitterViews.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/controls/NumericEditCtrl.h"
#include "spectrumviews/views/AnnotateDialog.h"
#include "spectrumviews/views/AnnotationTargets.h"
#include "spectrumviews/views/AxesPositionPage.h"
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"
#include "spectrumviews/views/LabelsPage.h"
#include "spectrumviews/views/PepmatchSpecView.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "spectrumviews/views/ScalingPage.h"
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/TraceView.h"
#include "spectrumviews/views/ViewCommands.h"

#include "tests/spectrumviews/views/ViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace zar;

namespace {

// Picks up the modal dialog of type D once it shows, lets change() alter it, then presses OK.
template <class D>
void WhenShown(const std::function<void(D&)>& change, bool accept = true) {
    // The zero-delay timer only queues the search. WhenShown must therefore be called before the
    // command that opens the dialog, whose nested modal event loop then runs it. Only the first
    // visible top-level widget of type D is changed. If none is visible, nothing happens and the
    // dialog stays open. The lambda holds its own copy of change, so the caller's function object
    // need not outlive this call.
    QTimer::singleShot(0, [change, accept] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<D*>(w); d && d->isVisible()) {
                change(*d);
                // The accept flag chooses between OK and Cancel, so the same helper drives both
                // paths in the tests.
                if (accept)
                    static_cast<QDialog*>(d)->accept();
                else
                    static_cast<QDialog*>(d)->reject();
                return;
            }
        }
    });
}

// Pixels of a control's picture that differ between two grabs.
int DifferentPixels(const QImage& a, const QImage& b) {
    // Grabs of different sizes count as wholly different: a 100 by 50 grab against any other size
    // gives 5000.
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Counts the hints the document sends.
class HintCounter : public CZarView {
  public:
    // The counter adds itself to the document's views on construction and removes itself on
    // destruction. It must not outlive doc_.
    explicit HintCounter(CZarDoc& doc) : doc_(doc) { doc_.AddView(this); }
    ~HintCounter() override { doc_.RemoveView(this); }
    // counts maps each hint to the number of OnUpdate calls. Through operator[], a hint never sent
    // reads as zero.
    void OnUpdate(CZarView*, int hint) override { ++counts[hint]; }
    std::map<int, int> counts;

  private:
    CZarDoc& doc_;
};

// This is the run policy handed to PaneSuite: the file name it opens and a writer that makes a run
// of 12 scans.
struct TwelveScanRun {
    static constexpr const char* kName = "small.mzML";
    static bool Write(const QString& path) { return viewstest::WriteSmallRun(path, 12); }
};

class DisplayDialogsTest : public viewstest::PaneSuite<TwelveScanRun> {
  protected:
    // An ASSERT inside a helper only leaves that helper, so HasFatalFailure stops SetUp after a
    // failure in the base or in OpenRun. The frame is shown before the run opens, and events are
    // processed after choosing the plot layout so its panes exist before they are looked up.
    void SetUp() override {
        PaneSuite::SetUp();
        if (HasFatalFailure()) return;
        frame_ = std::make_unique<CMainFrame>(doc_.get());
        frame_->resize(1100, 800);
        frame_->show();
        OpenRun();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(frame_->OnChooseView(ViewType::Plot, true));
        QApplication::processEvents();
        spec_ = pane<CSpecView>("CSpecView");
        ASSERT_TRUE(spec_);
        trace_ = pane<CTraceView>("CTraceView");
        ASSERT_TRUE(trace_);
    }
    // The annotate dialog is released and deferred deletes are flushed first, so objects queued
    // for deletion are gone before the frame and the base fixture are torn down.
    void TearDown() override {
        ReleaseAnnotateDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame_.reset();
        PaneSuite::TearDown();
    }

    template <class V>
    V* pane(const char* cls) const {
        // Yields nullptr when the current view is not a splitter layout or has no pane of that
        // class name.
        auto* layout = dynamic_cast<CSplitterLayoutView*>(frame_->CurrentView());
        return layout ? dynamic_cast<V*>(layout->FindPane(QString::fromLatin1(cls))) : nullptr;
    }
    QImage specPicture() const {
        // Redrawing before the grab makes the picture show the latest display settings.
        spec_->Control()->RedrawControl();
        return spec_->Control()->ControlWindow()->grab().toImage();
    }
    // Switches the main window's layout; the old panes are really gone afterwards.
    void switchTo(ViewType type) {
        ASSERT_TRUE(frame_->OnChooseView(type, false));
        // Flushing deferred deletes destroys the old layout's panes now, so pointers to them are
        // stale from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    zartest::MessageBoxCapture boxes_;
    std::unique_ptr<CMainFrame> frame_;
    CSpecView* spec_ = nullptr;
    CTraceView* trace_ = nullptr;
};

}  // namespace

TEST_F(DisplayDialogsTest, DisplayOptionsChangeTheStyleDrawn) {
    std::unique_ptr<QMenu> menu = spec_->BuildContextMenu();
    bool offered = false;
    // offered takes the enabled state of the last action whose data is the display-options
    // command.
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->data().toInt() == ID_PLOT_DISPLAY_OPTIONS) offered = a->isEnabled();
    EXPECT_TRUE(offered);

    CVXSpecDisplay* d = spec_->GetSpecDisplay();
    ASSERT_TRUE(d);
    // Forcing stick style and resetting the scaling gives a known first picture to compare
    // against.
    d->style = CVXSpecDisplay::kStick;
    spec_->OnCommand(ID_PLOT_RESET_SCALING);
    const QImage stick = specPicture();
    WhenShown<CSpecDisplayOptionsDialog>([](CSpecDisplayOptionsDialog& dlg) {
        zartest::KeepPicture(dlg, QStringLiteral("spec-display-options"));
        EXPECT_EQ(dlg.style, CVXSpecDisplay::kStick);
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(CSpecDisplayOptionsDialog::kStyleId + 1))
            ->click();  // point-to-point
        qobject_cast<QCheckBox*>(dlg.GetDlgItem(CSpecDisplayOptionsDialog::kShowLabelsId))
            ->setChecked(false);
    });
    spec_->OnCommand(ID_PLOT_DISPLAY_OPTIONS);
    EXPECT_EQ(d->style, CVXSpecDisplay::kProfile);
    EXPECT_EQ(d->showLabels, 0);
    // Only the current trace's display took it.
    EXPECT_EQ(doc_->GetCurrentResults()->userResults[1].specDisplay.style,
              CVXSpecDisplay::kAutomatic);
    const QImage profile = specPicture();
    // The redrawn picture must differ from the stick one in more than 50 pixels.
    EXPECT_GT(DifferentPixels(stick, profile), 50);
    zartest::KeepPicture(profile, QStringLiteral("spec-profile"));

    // Cancel changes nothing.
    WhenShown<CSpecDisplayOptionsDialog>(
        [](CSpecDisplayOptionsDialog& dlg) {
            // The dialog is rejected after this click, so the style stays kProfile.
            qobject_cast<QAbstractButton*>(dlg.GetDlgItem(CSpecDisplayOptionsDialog::kStyleId + 2))
                ->click();
        },
        false);
    spec_->OnCommand(ID_PLOT_DISPLAY_OPTIONS);
    EXPECT_EQ(d->style, CVXSpecDisplay::kProfile);

    // Apply to all plots: every trace's spectrum display takes style and labels.
    WhenShown<CSpecDisplayOptionsDialog>([](CSpecDisplayOptionsDialog& dlg) {
        // With the apply-to-all box checked, this button and a threshold of 12.5 reach every user
        // result's spectrum display.
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(CSpecDisplayOptionsDialog::kStyleId + 2))
            ->click();
        dlg.ThresholdEdit()->setText(QStringLiteral("12.5"));
        qobject_cast<QCheckBox*>(dlg.GetDlgItem(CSpecDisplayOptionsDialog::kApplyToAllId))
            ->setChecked(true);
    });
    spec_->OnCommand(ID_PLOT_DISPLAY_OPTIONS);
    for (const CVXUserResult& u : doc_->GetCurrentResults()->userResults) {
        EXPECT_EQ(u.specDisplay.style, CVXSpecDisplay::kStick);
        EXPECT_DOUBLE_EQ(u.specDisplay.labelThreshold, 12.5);
    }
}

TEST_F(DisplayDialogsTest, DisplayOptionsCheckTheirValues) {
    // The dialog is built directly and never shown. EnsureInitialized creates its controls from
    // the display values set just above.
    CSpecDisplayOptionsDialog dlg(frame_.get());
    dlg.display.offsetLabels = 0;
    dlg.display.labelOffset = 1.5f;
    dlg.display.labelThreshold = 5.0;
    dlg.EnsureInitialized();
    // With Offset cleared its edit is disabled, and its value still goes back unchanged.
    EXPECT_FALSE(dlg.OffsetEdit()->isEnabled());
    EXPECT_EQ(dlg.OffsetEdit()->maxLength(), 3);
    EXPECT_EQ(dlg.ThresholdEdit()->maxLength(), 6);
    dlg.OffsetBox()->click();
    EXPECT_TRUE(dlg.OffsetEdit()->isEnabled());
    dlg.OffsetBox()->click();
    EXPECT_FALSE(dlg.OffsetEdit()->isEnabled());
    // UpdateData(true) moves the controls' values into display and returns false when a value is
    // refused.
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_FLOAT_EQ(dlg.display.labelOffset, 1.5f);
    // A threshold beyond 100 or an offset beyond 5 is refused and the dialog stays.
    dlg.ThresholdEdit()->setText(QStringLiteral("100.1"));
    EXPECT_FALSE(dlg.UpdateData(true));
    dlg.ThresholdEdit()->setText(QStringLiteral("100"));
    dlg.OffsetEdit()->setText(QStringLiteral("5.5"));
    EXPECT_FALSE(dlg.UpdateData(true));
    // Each refusal showed one message box, two in all.
    EXPECT_EQ(boxes_.shown().size(), 2u);
    dlg.OffsetEdit()->setText(QStringLiteral("5"));
    // Both bounds are inclusive: a threshold of 100 and an offset of 5 are taken.
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_DOUBLE_EQ(dlg.display.labelThreshold, 100.0);
}

TEST_F(DisplayDialogsTest, DisplaySettingsChangeTheScaleAndTitlesOfEveryPlot) {
    // The Options > Display action must exist and, after the command UI update, be enabled.
    ASSERT_TRUE(frame_->Action(ID_OPTIONS_DISPLAY));
    frame_->UpdateCommandUI();
    EXPECT_TRUE(frame_->Action(ID_OPTIONS_DISPLAY)->isEnabled());
    const QImage relative = specPicture();
    // The counter is made after the first picture, so it counts only hints sent by the dialog.
    HintCounter hints(*doc_);
    WhenShown<CDisplaySettingsPropertySheet>([](CDisplaySettingsPropertySheet& sheet) {
        zartest::KeepPicture(sheet, QStringLiteral("display-settings"));
        // Mass spectrometer: absolute spectra, other titles.
        CScalingPage* scaling = sheet.ScalingPage();
        scaling->SpectrumScale()->button(kVXScaleAbsolute)->click();
        CLabelsPage* labels = sheet.LabelsPage();
        labels->SpectrumTitle()->setText(QStringLiteral("Mass/charge"));
        labels->AbsoluteTitle()->setText(QStringLiteral("Counts"));
        CAxesPositionPage* positions = sheet.PositionPage();
        // The left side's second mode is what enables its spacing edit, and it reads back as
        // leftMode 1.
        positions->LeftMode()->button(1)->click();
        positions->LeftSpacingEdit()->setText(QStringLiteral("20"));
    });
    frame_->RunCommand(ID_OPTIONS_DISPLAY);
    const CVXConfiguration& config = doc_->GetConfiguration();
    EXPECT_EQ(config.GetAxesDefaults(kVXMSDevice)->specYScaleType, kVXScaleAbsolute);
    EXPECT_EQ(config.GetAxesDefaults(kVXMSDevice)->XAxisSpectra(), QStringLiteral("Mass/charge"));
    EXPECT_EQ(config.axesPositions.leftMode, 1);
    EXPECT_DOUBLE_EQ(config.axesPositions.leftSpacing, 20.0);
    // Applied to every trace's displays, and the panes redrew (hint 7).
    EXPECT_EQ(hints.counts[kHintDisplaySettings], 1);
    for (const CVXUserResult& u : doc_->GetCurrentResults()->userResults) {
        EXPECT_EQ(u.specDisplay.yAxisScaleType, kVXScaleAbsolute);
        EXPECT_EQ(u.chroDisplay.XAxisSpectraLabel(), QStringLiteral("Mass/charge"));
        EXPECT_EQ(u.chroDisplay.YAxisAbsoluteLabel(), QStringLiteral("Counts"));
    }
    double left = 0.0;
    double right = 0.0;
    // The document's trace info reports the left spacing chosen on the positions page.
    doc_->GetChroTraceInfo(left, right);
    EXPECT_DOUBLE_EQ(left, 20.0);
    const QImage absolute = specPicture();
    EXPECT_GT(DifferentPixels(relative, absolute), 50);
    zartest::KeepPicture(absolute, QStringLiteral("spec-absolute"));

    // OK without a change: nothing applied, no hint.
    WhenShown<CDisplaySettingsPropertySheet>([](CDisplaySettingsPropertySheet&) {});
    frame_->RunCommand(ID_OPTIONS_DISPLAY);
    // The count stays at 1, so OK with no change sends no hint.
    EXPECT_EQ(hints.counts[kHintDisplaySettings], 1);
    // Cancel leaves the document's settings as they were.
    WhenShown<CDisplaySettingsPropertySheet>(
        [](CDisplaySettingsPropertySheet& sheet) {
            sheet.ScalingPage()->SpectrumScale()->button(kVXScaleRelative)->click();
        },
        false);
    frame_->RunCommand(ID_OPTIONS_DISPLAY);
    // The sheet was rejected, so the absolute scale chosen earlier remains.
    EXPECT_EQ(config.GetAxesDefaults(kVXMSDevice)->specYScaleType, kVXScaleAbsolute);
}

TEST_F(DisplayDialogsTest, DisplaySettingsHelpShowsThePageShown) {
    // The capture records the URLs the program asks to open.
    zartest::ShellOpenCapture shell;
    CDisplaySettingsPropertySheet sheet(frame_.get());
    sheet.EnsureInitialized();
    QStringList expected;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        sheet.SetActivePage(i);
        sheet.HelpButton()->click();
        // Each page's help should open a file named after that page's template id.
        expected << QStringLiteral("%1.html").arg(sheet.GetPage(i)->TemplateId());
    }
    QStringList opened;
    for (const QUrl& url : shell.urls()) opened << url.fileName();
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(expected.size(), 3);
    // Three pages, and the first and third open different help files.
    EXPECT_NE(expected[0], expected[2]);
}

TEST_F(DisplayDialogsTest, DisplaySettingsPages) {
    CDisplaySettingsPropertySheet sheet(frame_.get());
    // The sheet's own configuration is edited before EnsureInitialized, so the pages start from
    // these titles.
    sheet.Configuration().GetAxesDefaults(3)->YAxisRelative(QStringLiteral("PDA %"));
    sheet.Configuration().GetAxesDefaults(3)->XAxisChromatograms(QStringLiteral("Minutes"));
    sheet.Configuration().GetAxesDefaults(1)->XAxisSpectra(QStringLiteral("own"));
    sheet.EnsureInitialized();
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0)->windowTitle(), QStringLiteral("Axes Scaling"));
    EXPECT_EQ(sheet.GetPage(1)->windowTitle(), QStringLiteral("Axes Labels"));
    EXPECT_EQ(sheet.GetPage(2)->windowTitle(), QStringLiteral("Axes Positions"));
    ASSERT_TRUE(sheet.HelpButton());

    // Spacing: 50.0 is the most a side takes.
    CAxesPositionPage* positions = sheet.PositionPage();
    // The spacing edit stays disabled until the left side's second mode is chosen.
    EXPECT_FALSE(positions->LeftSpacingEdit()->isEnabled());
    positions->LeftMode()->button(1)->click();
    EXPECT_TRUE(positions->LeftSpacingEdit()->isEnabled());
    positions->LeftSpacingEdit()->setText(QStringLiteral("50.0"));
    EXPECT_TRUE(positions->UpdateData(true));
    // 50.0 is accepted and 50.1 is refused.
    positions->LeftSpacingEdit()->setText(QStringLiteral("50.1"));
    EXPECT_FALSE(positions->UpdateData(true));

    // The spectra title belongs to detectors with spectra.
    CLabelsPage* labels = sheet.LabelsPage();
    // Detector 1 hides the spectra title, while detector 3 shows it along with its own relative
    // title.
    labels->OnDetectorChanged(1);
    EXPECT_EQ(labels->DetectorShown(), 1);
    EXPECT_TRUE(labels->SpectrumTitle()->isHidden());
    labels->OnDetectorChanged(3);
    EXPECT_FALSE(labels->SpectrumTitle()->isHidden());
    EXPECT_EQ(labels->RelativeTitle()->text(), QStringLiteral("PDA %"));
    // A title too long keeps the page on its detector.
    // Titles hold at most 32 characters.
    labels->RelativeTitle()->setText(QString(40, QLatin1Char('x')));
    // The edit truncates 40 characters to 32.
    EXPECT_EQ(labels->RelativeTitle()->text().size(), 32);
    labels->RelativeTitle()->setText(QStringLiteral("PDA %"));
    // Set same: detector 3's Y and chromatogram titles go to all; spectra titles stay.
    labels->OnSetSame();
    for (int type = 0; type < kVXDetectorTypeCount; ++type) {
        const CVXAxesDefaults* d = sheet.Configuration().GetAxesDefaults(type);
        EXPECT_EQ(d->YAxisRelative(), QStringLiteral("PDA %")) << type;
        EXPECT_EQ(d->XAxisChromatograms(), QStringLiteral("Minutes")) << type;
    }
    EXPECT_EQ(sheet.Configuration().GetAxesDefaults(1)->XAxisSpectra(), QStringLiteral("own"));

    CScalingPage* scaling = sheet.ScalingPage();
    // Detector 2 hides the spectrum group. The absolute chromatogram scale chosen here then goes
    // to all types.
    scaling->OnDetectorChanged(2);
    EXPECT_TRUE(scaling->SpectrumGroup()->isHidden());
    scaling->ChromatogramScale()->button(kVXScaleAbsolute)->click();
    scaling->OnSetSame();
    for (int type = 0; type < kVXDetectorTypeCount; ++type)
        EXPECT_EQ(sheet.Configuration().GetAxesDefaults(type)->chroYScaleType, kVXScaleAbsolute);
}

TEST_F(DisplayDialogsTest, AnAnnotationLandsAtThePickedPeakAndSurvivesALayoutSwitch) {
    // The spectrum pane's labels are watched on their way to the control.
    struct Placed {
        QString text;
        double x, y;
        ZAR_PLOTLib::VXPlot_LabelParams params;
    };
    std::vector<Placed> placed;
    // The replacement target records each label and then places it as usual. It captures placed by
    // reference, so the default registration is put back at the end of the test.
    RegisterAnnotationTarget(
        QStringLiteral("CSpecView"), kAnnotateSpectrum,
        [&placed](CZarViewWidget& v, const QString& text, double x, double y,
                  ZAR_PLOTLib::VXPlot_LabelParams* p) {
            placed.push_back({text, x, y, *p});
            dynamic_cast<CSpecView&>(v).AddTextLabel(text, x, y, p);
        },
        [](CZarViewWidget& v) { dynamic_cast<CSpecView&>(v).ClearTextLabels(); });

    frame_->ActivateViewOf(spec_);
    frame_->UpdateCommandUI();
    EXPECT_TRUE(frame_->Action(ID_ANNOTATE_ADD_TEXT)->isEnabled());
    EXPECT_TRUE(frame_->Action(ID_ANNOTATE_CLEAR_ALL)->isEnabled());
    frame_->RunCommand(ID_ANNOTATE_ADD_TEXT);
    CAnnotateDialog* dlg = AnnotateDialog();
    ASSERT_TRUE(dlg);
    // OK and Apply stay disabled until a peak is picked.
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    EXPECT_FALSE(dlg->ApplyButton()->isEnabled());

    // A click on the first scan picks its base peak (401, 1100): with three peaks the bracket
    // narrows to two at once and its more intense peak wins.
    ASSERT_EQ(spec_->Spectrum().header.data.nScanNumber, 1);
    const QImage before = specPicture();
    zartest::KeepPicture(before, QStringLiteral("annotated-before"));
    // The click at 351.4 must resolve to the base peak at 401 with intensity 1100.
    spec_->OnSpecLButtonUp(true, 351.4, 0.0);
    EXPECT_EQ(dlg->TargetKind(), kAnnotateSpectrum);
    EXPECT_TRUE(dlg->ApplyButton()->isEnabled());
    dlg->TextEdit()->setText(QStringLiteral("base peak"));
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8987))->click();  // boxed
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8991))->click();  // marked: left
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8999))->click();  // above the graph
    // Apply places one label with the text and the anchor, box and above-graph choices made on the
    // dialog.
    dlg->OnApply();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, QStringLiteral("base peak"));
    EXPECT_DOUBLE_EQ(placed[0].x, 401.0);
    EXPECT_DOUBLE_EQ(placed[0].y, 1100.0);
    EXPECT_EQ(placed[0].params.bAboveGraph, 1);
    EXPECT_EQ(placed[0].params.bBoxed, 1);
    EXPECT_EQ(placed[0].params.bPointer, 0);
    EXPECT_EQ(placed[0].params.eTextXAnchor, ZAR_PLOTLib::LeftX);
    EXPECT_EQ(placed[0].params.eTextYAnchor, ZAR_PLOTLib::CentreY);
    spec_->Control()->RedrawControl();
    const QImage after = spec_->Control()->ControlWindow()->grab().toImage();
    // The label must change more than 20 pixels of the spectrum picture.
    EXPECT_GT(DifferentPixels(before, after), 20);
    zartest::KeepPicture(after, QStringLiteral("annotated-spectrum"));
    zartest::KeepPicture(*dlg, QStringLiteral("annotate-dialog"));

    // Another layout: the spectrum pane went with the old one; Apply places nothing and the
    // dialog waits for a new pick.
    switchTo(ViewType::Pepmatch);
    // The spectrum pane no longer exists, so Apply adds nothing and becomes disabled.
    dlg->OnApply();
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_FALSE(dlg->ApplyButton()->isEnabled());
    // A pick reported while a pane that takes no labels is active leaves no target.
    auto* layout = dynamic_cast<CSplitterLayoutView*>(frame_->CurrentView());
    ASSERT_TRUE(layout);
    frame_->ActivateViewOf(layout->FindPane(QStringLiteral("CPepmatchView")));
    // A pick reported while the pepmatch pane is active leaves no target, so Apply places nothing.
    UpdateAnnotateDialog(500.0, 10.0);
    EXPECT_EQ(dlg->TargetKind(), kAnnotateNoTarget);
    dlg->OnApply();
    EXPECT_EQ(placed.size(), 1u);
    // Back in the plot layout a new pick labels the new pane.
    switchTo(ViewType::Plot);
    spec_ = pane<CSpecView>("CSpecView");
    ASSERT_TRUE(spec_);
    frame_->ActivateViewOf(spec_);
    // Moving the current scan to scan 2 and sending the scan-range hint makes the new spectrum
    // pane show that scan. The click at 160.0 then resolves to the peak at 152 with intensity 500.
    doc_->GetCurrentResults()->GetCurrentUserResult()->currentScanPosition =
        doc_->ScanToRetentionTime(2);
    doc_->UpdateAllViews(nullptr, kHintScanRange);
    spec_->OnSpecLButtonUp(true, 160.0, 0.0);
    dlg->OnApply();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_DOUBLE_EQ(placed[1].x, 152.0);
    EXPECT_DOUBLE_EQ(placed[1].y, 500.0);
    frame_->RunCommand(ID_ANNOTATE_CLEAR_ALL);
    // Close deletes the dialog later. After the flush, AnnotateDialog reports none.
    qobject_cast<QPushButton*>(dlg->GetDlgItem(2))->click();  // Close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AnnotateDialog(), nullptr);
    // Restores the plain spectrum target, so the recording lambda is no longer reachable.
    RegisterAnnotationTarget<CSpecView>("CSpecView", kAnnotateSpectrum);
}

TEST_F(DisplayDialogsTest, APeakAtZeroEnablesNothingAndTheTraceTakesLabels) {
    frame_->ActivateViewOf(spec_);
    frame_->RunCommand(ID_ANNOTATE_ADD_TEXT);
    CAnnotateDialog* dlg = AnnotateDialog();
    ASSERT_TRUE(dlg);
    // A pick at zero keeps the spectrum as target but leaves OK disabled.
    UpdateAnnotateDialog(0.0, 0.0);
    EXPECT_EQ(dlg->TargetKind(), kAnnotateSpectrum);
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    // A click on a trace names the trace pane.
    frame_->ActivateViewOf(trace_);
    // A click in the trace pane switches the target to the trace and enables OK.
    trace_->OnChroLButtonUp(0, 0, true, doc_->ScanToRetentionTime(3), 0.0);
    EXPECT_EQ(dlg->TargetKind(), kAnnotateTrace);
    EXPECT_TRUE(dlg->OkButton()->isEnabled());
    dlg->TextEdit()->setText(QString());  // an empty text is an empty label
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8987))->click();  // boxed
    // The guarded pointer becomes null only if the dialog is destroyed, which tells hiding apart
    // from deletion.
    QPointer<CAnnotateDialog> watched(dlg);
    qobject_cast<QPushButton*>(dlg->GetDlgItem(1))->click();  // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK hides the dialog and keeps it: the next Add Text shows it with its choices.
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(AnnotateDialog(), dlg);
    EXPECT_FALSE(dlg->isVisible());
    frame_->ActivateViewOf(spec_);
    frame_->RunCommand(ID_ANNOTATE_ADD_TEXT);
    EXPECT_EQ(AnnotateDialog(), dlg);
    EXPECT_TRUE(dlg->isVisible());
    // The boxed choice made before OK is still checked when the dialog shows again.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8987))->isChecked());
    // Close releases it.
    qobject_cast<QPushButton*>(dlg->GetDlgItem(2))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(AnnotateDialog(), nullptr);
}

TEST_F(DisplayDialogsTest, AnnotateIsOfferedOnlyForPanesThatTakeLabels) {
    frame_->ActivateViewOf(spec_);
    frame_->UpdateCommandUI();
    EXPECT_TRUE(frame_->Action(ID_ANNOTATE_ADD_TEXT)->isEnabled());
    switchTo(ViewType::Pepmatch);
    auto* layout = dynamic_cast<CSplitterLayoutView*>(frame_->CurrentView());
    ASSERT_TRUE(layout);
    CZarViewWidget* pepmatch = layout->FindPane(QStringLiteral("CPepmatchView"));
    CZarViewWidget* pepmatchSpec = layout->FindPane(QStringLiteral("CPepmatchSpecView"));
    ASSERT_TRUE(pepmatch && pepmatchSpec);
    frame_->ActivateViewOf(pepmatch);
    frame_->UpdateCommandUI();
    // With the pepmatch pane active, Add Text is disabled. With the pepmatch spectrum pane active,
    // it is enabled, and that pane's annotation kind is kAnnotatePepmatchSpectrum.
    EXPECT_FALSE(frame_->Action(ID_ANNOTATE_ADD_TEXT)->isEnabled());
    frame_->ActivateViewOf(pepmatchSpec);
    frame_->UpdateCommandUI();
    EXPECT_TRUE(frame_->Action(ID_ANNOTATE_ADD_TEXT)->isEnabled());
    EXPECT_EQ(AnnotationKindOf(pepmatchSpec), kAnnotatePepmatchSpectrum);
    zartest::KeepPicture(*frame_, QStringLiteral("frame-pepmatch"));
}
