// The deconvolution sheet and its pages: buttons, forwarding to the active page, the mass
// grids and their menu, tracked ranges, the adduct and the ion rows for the Info Bar, closing
// and reopening from the main window.

#include "tests/interpretation/views/ZarmassViewsTestSupport.h"

#include "frame/FrameCommands.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "interpretation/ZarmassDeconvolution.h"
#include "interpretation/views/RegisterZarmassViews.h"
#include "interpretation/views/SelectPeaksDlg.h"
#include "interpretation/views/ZarmassCalcGrid.h"
#include "interpretation/views/ZarmassCalcPage.h"
#include "interpretation/views/ZarmassDeconvolutionPage.h"
#include "interpretation/views/ZarmassPropertySheet.h"
#include "interpretation/views/ZarmassSmoothPage.h"
#include "platform/controls/NumericEditCtrl.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/TraceView.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;
using namespace zarmassviewstest;

namespace {

// A sheet set up as the main window makes it, without a window of its own yet.
struct Sheet {
    // No parent widget, so the sheet stands alone as a top-level window.
    CZarmassPropertySheet sheet{CZarmassPropertySheet::kCaptionId, nullptr, 0};
    Sheet() { sheet.Create(); }
};

}  // namespace

TEST(ZarmassSheet, OnlyClosesAndHelpsAndStartsOnTheCalculationPage) {
    Sheet s;
    CZarmassPropertySheet& sheet = s.sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("ZARMASS"));
    // Three pages, in the order of the indexes 0, 1 and 2 used by SetActivePage.
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0)->windowTitle(), QStringLiteral("Calculation"));
    EXPECT_EQ(sheet.GetPage(1)->windowTitle(), QStringLiteral("Deconvolution"));
    EXPECT_EQ(sheet.GetPage(2)->windowTitle(), QStringLiteral("Smoothing and Averaging"));
    EXPECT_TRUE(sheet.IsCalculationPageActive());
    EXPECT_FALSE(sheet.IsDeconvolutionPageActive());
    auto* box = sheet.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    sheet.show();
    // The Ok button is hidden, and Cancel is relabelled as Close.
    EXPECT_FALSE(box->button(QDialogButtonBox::Ok)->isVisible());
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("&Close"));
    EXPECT_EQ(box->button(QDialogButtonBox::Help)->text(), QStringLiteral("&Help"));
    // No values yet: nothing to calculate.
    EXPECT_FALSE(sheet.CalcPage()->AutomaticButton()->isEnabled());
    EXPECT_FALSE(sheet.CalcPage()->ManualButton()->isEnabled());
    EXPECT_FALSE(sheet.CalcPage()->ConvoluteButton()->isEnabled());
    // Deconvolute is available from the start, while Average waits for a transform.
    EXPECT_TRUE(sheet.DeconvolutionPage()->DeconvoluteButton()->isEnabled());
    EXPECT_FALSE(sheet.DeconvolutionPage()->AverageButton()->isEnabled());
    // Row 0 holds the column headings, such as "Mass (u)" in column 1, so values start at row 1.
    EXPECT_EQ(sheet.CalcPage()->Grid()->GetRowCount(), 20);
    EXPECT_EQ(sheet.CalcPage()->Grid()->GetValueRowCol(0, 1), QStringLiteral("Mass (u)"));
}

TEST(ZarmassSheet, APickedMassGoesToTheActivePage) {
    // The Smoothing page passes picks on to the Deconvolution page.
    const struct {
        int page;
        bool toCalculation;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        Sheet s;
        s.sheet.SetActivePage(c.page);
        // 998.1349 is stored as 998.13.
        s.sheet.SetSelectedMass(998.1349);
        CZarmassPageBase* to = c.toCalculation ? static_cast<CZarmassPageBase*>(s.sheet.CalcPage())
                                               : s.sheet.DeconvolutionPage();
        CZarmassPageBase* other = c.toCalculation
                                      ? static_cast<CZarmassPageBase*>(s.sheet.DeconvolutionPage())
                                      : s.sheet.CalcPage();
        ASSERT_EQ(to->CountValues(), 1) << c.page;
        EXPECT_EQ(other->CountValues(), 0) << c.page;
        EXPECT_DOUBLE_EQ(to->GridMasses()[0], 998.13) << "rounded to 0.01";
        // After one value in row 1, the next pick goes to row 2.
        EXPECT_EQ(to->NextRow(), 2);
    }
}

TEST(ZarmassSheet, CalculationButtonsFollowTheNumberOfValues) {
    Sheet s;
    CZarmassCalcPage* page = s.sheet.CalcPage();
    s.sheet.SetSelectedMass(1000.0);
    // One value enables only Convolute.
    EXPECT_TRUE(page->ConvoluteButton()->isEnabled()) << "one value: its parent mass";
    EXPECT_FALSE(page->AutomaticButton()->isEnabled());
    // A second value swaps this: Automatic and Manual are enabled and Convolute is not.
    s.sheet.SetSelectedMass(1060.0);
    EXPECT_FALSE(page->ConvoluteButton()->isEnabled());
    EXPECT_TRUE(page->AutomaticButton()->isEnabled());
    EXPECT_TRUE(page->ManualButton()->isEnabled());
    // A 21st mass overwrites row 20.
    for (int i = 0; i < 19; ++i) s.sheet.SetSelectedMass(1100.0 + i);
    EXPECT_EQ(page->CountValues(), 20);
    EXPECT_DOUBLE_EQ(page->GridMasses().back(), 1118.0);
    EXPECT_EQ(page->NextRow(), 20);
    // A value typed into the grid counts as well (the grid tells the sheet).
    page->OnClearAll();
    EXPECT_EQ(page->CountValues(), 0);
    EXPECT_FALSE(page->AutomaticButton()->isEnabled());
    // A value written straight into row 3 is counted once EnableCalculation recounts, and one
    // value enables Convolute.
    page->Grid()->SetValueRange(3, 1, 1500.0);
    s.sheet.EnableCalculation();
    EXPECT_TRUE(page->ConvoluteButton()->isEnabled());
}

TEST(ZarmassSheet, GridMenuDeletesAndRefreshes) {
    zartest::MessageBoxCapture boxes;
    Sheet s;
    CZarmassCalcPage* page = s.sheet.CalcPage();
    // Deleting from an empty grid shows no message.
    page->OnDelete();
    EXPECT_TRUE(boxes.texts().isEmpty()) << "an empty grid deletes nothing";
    for (double m : {800.0, 900.0, 1000.0}) s.sheet.SetSelectedMass(m);
    page->Grid()->SetCurrentCell(0, 0);
    // The current index is cleared, so no cell is selected and OnDelete asks for one.
    page->Grid()->selectionModel()->clearCurrentIndex();
    page->OnDelete();
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Please select one of the cells in the grid")});
    EXPECT_EQ(page->CountValues(), 3);
    page->Grid()->SetCurrentCell(1, 1);
    // Deleting 800 in row 1 moves the rest up, leaving 900 and 1000 and a next row of 3.
    page->OnDelete();
    EXPECT_EQ(page->GridMasses(), (std::vector<double>{900.0, 1000.0}));
    EXPECT_EQ(page->NextRow(), 3);
    // Refresh packs the values from row 1, rounded to 0.01.
    page->Grid()->SetValueRange(9, 1, QStringLiteral("1234.5678"));
    page->OnRefresh();
    EXPECT_EQ(page->Grid()->GetValueRowCol(3, 1), QStringLiteral("1234.57"));
    EXPECT_EQ(page->CountValues(), 3);
    page->OnClearAll();
    EXPECT_EQ(page->CountValues(), 0);
    // After Clear All the next pick goes back to row 1.
    EXPECT_EQ(page->NextRow(), 1);
}

TEST(ZarmassSheet, TrackedRangeOnlyWhileTrackIsChecked) {
    Sheet s;
    CZarmassCalcPage* page = s.sheet.CalcPage();
    double low = 0.0, high = 0.0;
    // Rounded into the Original spectrum edit as 900.12-1100.46.
    s.sheet.SetTrackedMassRange(900.123, 1100.456);
    ASSERT_TRUE(page->OriginalEdit()->GetRange(low, high));
    EXPECT_DOUBLE_EQ(low, 900.12);
    EXPECT_DOUBLE_EQ(high, 1100.46);
    page->TrackBox()->setChecked(false);
    // With Track unchecked, the range is ignored and the edit keeps 900.12.
    s.sheet.SetTrackedMassRange(500.0, 600.0);
    ASSERT_TRUE(page->OriginalEdit()->GetRange(low, high));
    EXPECT_DOUBLE_EQ(low, 900.12);
    // Set while another page is active: it reaches the Deconvolution page.
    s.sheet.SetActivePage(1);
    s.sheet.SetTrackedMassRange(700.0, 1500.0);
    ASSERT_TRUE(s.sheet.DeconvolutionPage()->OriginalEdit()->GetRange(low, high));
    EXPECT_DOUBLE_EQ(high, 1500.0);
    // The run's ranges: the first pair is shown, the second kept for an empty edit.
    page->SetSpectrumRanges(100.004, 2000.006, 300.0, 1800.0);
    ASSERT_TRUE(page->OriginalEdit()->GetRange(low, high));
    // 100.004 is shown as 100.0 and 2000.006 as 2000.01.
    EXPECT_DOUBLE_EQ(low, 100.0);
    EXPECT_DOUBLE_EQ(high, 2000.01);
    // The second pair's low end is kept as the input low.
    EXPECT_DOUBLE_EQ(page->InputLow(), 300.0);
}

TEST(ZarmassPages, AdductEntriesReadAsTheirMasses) {
    const QStringList entries = ZarmassAdductEntries();
    ASSERT_EQ(entries.size(), 8);
    const double expected[] = {1.008, -1.008, 17.030, -17.030, 22.990, -22.990, 39.098, -39.098};
    for (int i = 0; i < 8; ++i) {
        double adduct = 0.0;
        ASSERT_TRUE(ParseAdductText(entries[i], adduct)) << entries[i].toStdString();
        // The parsed value equals the expected mass after a round trip through float, so the parse
        // goes through float precision.
        EXPECT_EQ(adduct, static_cast<double>(static_cast<float>(expected[i])))
            << entries[i].toStdString();
    }
    // A text that does not parse leaves adduct at its earlier 5.0.
    double adduct = 5.0;
    EXPECT_FALSE(ParseAdductText(QStringLiteral("+ Proton"), adduct));
    EXPECT_EQ(adduct, 5.0);
}

TEST(ZarmassPages, IonRowsCarryTheRoundedMz) {
    // m/z x 100 is rounded, not cut: 445.12 is stored as 445.1199999...
    EXPECT_EQ(IonRowMz(445.12), 44512u);
    // 998.125 × 100 = 99812.5, which is rounded up to 99813.
    EXPECT_EQ(IonRowMz(998.125), 99813u);
    // 77151.49 is rounded down to 77151.
    EXPECT_EQ(IonRowMz(771.5149), 77151u);
}

TEST(ZarmassPages, AFailedFitShowsNoWeight) {
    zartest::MessageBoxCapture boxes;
    CZarmassDeconvolution engine;
    ZarmassParams params;
    params.adduct = 1.0;
    params.count = 2;
    // (17000 + 17) / 17 = 1001.0 and (17000 + 16) / 16 = 1063.5.
    params.mz[0] = 1001.0;  // 17000 u at charges 17 and 16
    params.mz[1] = 1063.5;
    const std::vector<PeakRecord> peaks = {{1001.0, 10.0, 0, 0}, {1063.5, 12.0, 0, 0}};
    ASSERT_TRUE(engine.SetInputPeaks(params, peaks, ZarmassScanInfo()));
    ASSERT_TRUE(engine.CalculateMW(kZarmassModeManual).ok());
    // Both ions agree on 17000, so the spread is 0.
    EXPECT_EQ(AverageMwText(engine), QStringLiteral("Avg MW: 17000.00 +/- 0.00"));
    // A charge ratio far from a whole number: no fit, and no weight shown.
    params.mz[1] = 1061.6;  // a ratio of 17.5
    ASSERT_TRUE(engine.SetInputPeaks(params, peaks, ZarmassScanInfo()));
    const Status failed = engine.CalculateMW(kZarmassModeManual);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.text, QStringLiteral("Unable to calculate the molecular weight"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the page that asked shows it";
    // After the failed fit the label keeps only its "Avg MW:" prefix.
    EXPECT_EQ(AverageMwText(engine), QStringLiteral("Avg MW:"));
}

TEST(ZarmassPages, AnUnreadableScanIsSaidAndNothingIsCalculated) {
    zartest::MessageBoxCapture boxes;
    CZarDoc doc;  // no run open
    QWidget owner;
    zartest::MessageTrap trap(&owner, {kMsgZarmassCalculated, kMsgZarmassClear, kMsgZarmassInfo});
    CZarmassPropertySheet sheet(CZarmassPropertySheet::kCaptionId, &owner, 0);
    sheet.Create();
    // A weight is set beforehand, so the test can see whether a failed read leaves it alone.
    sheet.SetMwText(QStringLiteral("Avg MW: 1.00 +/- 0.00"));
    sheet.SetSelectedMass(1000.0);
    sheet.SetSelectedMass(1060.0);
    // Each handler reports the failed read once, which makes two boxes in all.
    sheet.CalcPage()->OnAutomatic();
    sheet.DeconvolutionPage()->OnDeconvolute();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Failed to read spectrum from raw file."),
                           QStringLiteral("Failed to read spectrum from raw file.")}));
    // Neither handler sent a calculated, clear or info message.
    EXPECT_TRUE(trap.caught().empty());
    EXPECT_FALSE(sheet.DeconvolutionPage()->IsTransformRunning());
    // No peaks were identified.
    EXPECT_TRUE(doc.GetZarmassDeconvolution()->GetIdentifiedPeaks().empty());
}

// Where the Select Peak(s) dialog is moved to: its frame level with the owner's frame (inside
// the desktop) and half its width right of the owner's left edge. A dialog the desktop has not
// framed yet is moved by its inside, the frame the owner has above and left of it.
TEST(ZarmassPages, SelectPeaksFrameStandsLevelWithItsOwner) {
    // The owner's frame adds 1 px on each side, 20 px on top and 1 px at the bottom: 119 against
    // 120, 140 against 160, and 761 against 760.
    const QRect ownerFrame(119, 140, 802, 621), ownerInside(120, 160, 800, 600);
    const QRect desktop(0, 0, 1600, 1000);
    // An unframed 283 × 66 dialog counts as 285 × 87 once the owner's frame widths are added, so
    // half its width is 142 and its height is 87.
    const QRect framed(0, 0, 285, 87), inside(1, 20, 283, 66), unframed(0, 0, 283, 66);
    const struct Case {
        const char* what;
        QRect ownerFrame, ownerInside, frame, inside;
        QPoint moveTo;
    } cases[] = {
        {"framed", ownerFrame, ownerInside, framed, inside, {119 + 142, 140}},
        {"not framed yet", ownerFrame, ownerInside, unframed, unframed, {119 + 142 + 1, 140 + 20}},
        {"owner near the bottom",
         ownerFrame.translated(0, 830),
         ownerInside.translated(0, 830),
         unframed,
         unframed,
         {119 + 142 + 1, 1000 - 87 + 20}},
        {"owner above the desktop",
         ownerFrame.translated(0, -400),
         ownerInside.translated(0, -400),
         framed,
         inside,
         {119 + 142, 0}},
    };
    // Near the bottom, the dialog's frame top is held to 1000 - 87 = 913, plus 20 for an unframed
    // inside; above the desktop, the top is held to 0.
    for (const Case& c : cases)
        EXPECT_EQ(SelectPeaksMoveTarget(c.ownerFrame, c.ownerInside, c.frame, c.inside, desktop),
                  c.moveTo)
            << c.what;
}

// On the screen: the dialog's frame stands level with its owner's.
TEST(ZarmassPages, SelectPeaksOpensLevelWithItsOwner) {
    CZarDoc doc;
    QWidget owner;
    owner.setGeometry(120, 160, 800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CZarmassPropertySheet sheet(CZarmassPropertySheet::kCaptionId, &owner, 0);
    sheet.Create();
    CSelectPeaksDlg dialog(&sheet);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect ownerFrame = owner.frameGeometry();
    const QRect frame = dialog.frameGeometry();
    ASSERT_NE(ownerFrame, owner.geometry()) << "the desktop draws frames";
    EXPECT_EQ(frame.top(), ownerFrame.top());
    // The dialog's frame stands half its own width right of the owner's frame.
    EXPECT_EQ(frame.left(), ownerFrame.left() + frame.width() / 2);
}

TEST(ZarmassSheet, ClosingReleasesItAndTheCommandMakesANewOne) {
    ZarmassFrame f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(HasFrameCommand(ID_ACTION_ZARMASS));
    // The command makes the sheet, shows it and gives it to the frame.
    ASSERT_TRUE(RunFrameCommand(ID_ACTION_ZARMASS, f.frame()));
    QPointer<CZarmassPropertySheet> sheet =
        dynamic_cast<CZarmassPropertySheet*>(f.frame().GetZarmassSheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The run's range and scans reached the pages.
    double low = 0.0, high = 0.0;
    ASSERT_TRUE(sheet->CalcPage()->OriginalEdit()->GetRange(low, high));
    EXPECT_GT(high, low);
    // The smoothing page knows the run's last scan, which is above 100 here.
    EXPECT_GT(sheet->SmoothPage()->LastScan(), 100);

    // Opening again keeps the sheet and empties its grids.
    sheet->SetSelectedMass(1000.0);
    ASSERT_TRUE(RunFrameCommand(ID_ACTION_ZARMASS, f.frame()));
    // The second command reuses the same sheet instead of making a new one.
    EXPECT_EQ(f.frame().GetZarmassSheet(), static_cast<CZarmassSheetTarget*>(sheet.data()));
    EXPECT_EQ(sheet->CalcPage()->CountValues(), 0);

    // Close: the frame lets go and the sheet goes.
    sheet->reject();
    EXPECT_EQ(f.frame().GetZarmassSheet(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer turns null once the deferred delete has run.
    EXPECT_TRUE(sheet.isNull());
    // With the old sheet gone, the command makes a new one.
    ASSERT_TRUE(RunFrameCommand(ID_ACTION_ZARMASS, f.frame()));
    EXPECT_NE(f.frame().GetZarmassSheet(), nullptr);
}

TEST(ZarmassSheet, PlacedBesideTheMainWindowInsideTheDesktop) {
    QWidget owner;
    owner.resize(300, 200);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect desktop = screen->availableGeometry();
    // Near the right edge of the desktop: the sheet cannot stand beside it.
    owner.move(desktop.right() - 250, desktop.top() + 40);
    owner.show();
    CZarmassPropertySheet sheet(CZarmassPropertySheet::kCaptionId, &owner, 0);
    sheet.Create();
    sheet.show();
    // The sheet's frame is moved left until its right edge meets the desktop's right edge.
    EXPECT_EQ(sheet.frameGeometry().right(), desktop.right());
    // Its top matches the owner's frame top unless that would carry the sheet past the bottom of
    // the desktop.
    EXPECT_EQ(sheet.frameGeometry().top(),
              std::min(owner.frameGeometry().top(),
                       desktop.bottom() + 1 - sheet.frameGeometry().height()));
}

TEST(ZarmassRegistration, TheMenusOfferTheSheetWhereTheyMay) {
    ZarmassFrame f;
    ASSERT_TRUE(f.ok());
    // Actions > ZARMASS in the plot layout, and the spectrum pane's item.
    f.frame().UpdateCommandUI();
    ASSERT_TRUE(f.frame().Action(ID_ACTION_ZARMASS));
    EXPECT_TRUE(f.frame().Action(ID_ACTION_ZARMASS)->isEnabled());
    auto* plot = qobject_cast<CSplitterLayoutView*>(f.frame().CurrentView());
    ASSERT_TRUE(plot);
    auto* spec = dynamic_cast<CSpecView*>(plot->FindPane(QStringLiteral("CSpecView")));
    ASSERT_TRUE(spec);
    // Reports whether the item with the wanted id is enabled; a menu without that item gives
    // false.
    const auto itemEnabled = [](QMenu* menu, int wanted) {
        bool enabled = false;
        ForEachCommandItem(menu, [&](QAction* a, int id) {
            if (id == wanted) enabled = a->isEnabled();
        });
        return enabled;
    };
    EXPECT_TRUE(itemEnabled(spec->BuildContextMenu().get(), ID_PLOT_ZARMASS));
    // The trace pane offers it in the Zarmass layout.
    ASSERT_TRUE(f.frame().OnChooseView(ViewType::Zarmass, false));
    f.frame().UpdateCommandUI();
    EXPECT_TRUE(f.frame().Action(ID_ACTION_ZARMASS)->isEnabled());
    auto* layout = qobject_cast<CSplitterLayoutView*>(f.frame().CurrentView());
    ASSERT_TRUE(layout);
    auto* trace = dynamic_cast<CTraceView*>(layout->FindPane(QStringLiteral("CTraceView")));
    ASSERT_TRUE(trace);
    EXPECT_TRUE(itemEnabled(trace->BuildContextMenu().get(), ID_PLOT_ZARMASS));
    // The menu item opens the sheet.
    trace->OnCommand(ID_PLOT_ZARMASS);
    EXPECT_NE(f.frame().GetZarmassSheet(), nullptr);
}

TEST(ZarmassRegistration, TheLayoutAndTheCommandBecomeAvailable) {
    RegisterSpectrumViews();
    // After registration both Zarmass pane classes, the Zarmass layout and the ZARMASS command are
    // available.
    RegisterZarmassViews();
    EXPECT_TRUE(IsViewClassRegistered(QStringLiteral("CZarmassSpecView")));
    EXPECT_TRUE(IsViewClassRegistered(QStringLiteral("CZarmassDeconvView")));
    EXPECT_TRUE(CMainFrame::CanShowViewType(ViewType::Zarmass));
    EXPECT_TRUE(HasFrameCommand(ID_ACTION_ZARMASS));
}
