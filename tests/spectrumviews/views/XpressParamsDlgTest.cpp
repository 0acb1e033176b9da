// The XPRESS Parameters dialog and the recalculation it starts: the residue and tolerance for
// this session, every hit's ratio measured again on a worker with its progress and Cancel in
// the status bar, one recalculation at a time, and Actions > XPRESS.

#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "spectrumviews/views/XpressParamsDlg.h"
#include "spectrumviews/views/XpressRecalculation.h"

#include "app/MainFrame.h"
#include "document/Settings.h"
#include "document/SorvexResults.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "platform/controls/NumericEditCtrl.h"
#include "resultviews/views/RegisterResultViews.h"
#include "spectrumviews/XpressQuant.h"

#include "tests/spectrumviews/views/ViewsTestSupport.h"
#include "tests/spectrumviews/views/XpressTestRun.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <map>
#include <thread>

using namespace zar;
using namespace xpresstest;

namespace {

// Holds the worker after its first hit until the test lets it go on.
struct HeldPass {
    // Set on the worker thread when the observer sees its first processed hit, and polled from the
    // test thread through waitForFirstHit; it is atomic because two threads share it.
    std::atomic<bool> reached{false};
    // Written by the test thread, or by the helper thread in the main-window test. Until it is
    // true, the worker spins in the observer, sleeping 1 ms per turn.
    std::atomic<bool> released{false};

    // The lambda captures this, so the HeldPass must outlive every pass that calls it. It ignores
    // the second argument and returns true for every hit.
    CXpressRecalculation::HitObserver observer() {
        return [this](int processed, int) {
            // Only the call for the first processed hit blocks, so a pass is held once, with
            // exactly one hit measured; later hits go straight through.
            if (processed == 1) {
                reached = true;
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        };
    }
    // False when the worker never reaches its first hit within kWorkWaitMs, for example when OK
    // started no pass.
    bool waitForFirstHit() {
        return zartest::WaitFor([this] { return reached.load(); }, zartest::kWorkWaitMs);
    }
};

class XpressParamsDlgTest : public XpressRunTest {
  protected:
    // The base class writes the run and its results folder into a temporary folder and registers
    // the plotting server once for the suite; the spectrum views are registered after that.
    static void SetUpTestSuite() {
        XpressRunTest::SetUpTestSuite();
        // The main window shows the plot layout when the run opens.
        RegisterSpectrumViews();
    }
    // The observer is cleared so a hold cannot reach the next test. Auto-calculate is reset
    // because one test turns it on. The frame was built on doc_.get(), so it goes before the
    // document it points to.
    void TearDown() override {
        CXpressRecalculation::SetHitObserver({});
        SetXpressAutoCalculate(0);
        frame_.reset();
        doc_.reset();
    }

    // The run open and its results read with XPRESS on; the main window made.
    void load(double difference = 8.0, double tolerance = 1.5) {
        // The registry settings are written before the document and frame exist, each test with
        // its own difference and tolerance.
        WriteXpressSettings(difference, tolerance);
        doc_ = std::make_unique<CZarDoc>();
        frame_ = std::make_unique<CMainFrame>(doc_.get());
        ASSERT_TRUE(OpenAndRead(*doc_));
    }

    CSorvexResults& set() { return *doc_->GetSorvexResults(); }

    // Keyed by each hit's peptide string, so two maps compare whole passes whatever the hit order.
    // Note that operator[] on a string no hit has returns a fresh 0.0 rather than failing.
    std::map<QString, double> ratios() {
        std::map<QString, double> r;
        for (int i = 0; i < set().GetHitCount(); ++i)
            r[set().GetHit(i)->peptide] = set().GetHit(i)->quantitationRatio;
        return r;
    }

    // Tests write a sentinel such as 0.123 so they can tell which hits a later pass rewrote; exact
    // comparisons with it hold because it is assigned, not computed.
    void setEveryRatio(double value) {
        for (int i = 0; i < set().GetHitCount(); ++i) set().GetHit(i)->quantitationRatio = value;
    }

    // The recalculation tied to this frame's status bar, so frame_ must exist.
    CXpressRecalculation& recalculation() { return CXpressRecalculation::Of(*frame_); }

    // OK on the dialog with the values it shows; the pass then waits after its first hit.
    bool okHeldAfterTheFirstHit(HeldPass& held) {
        // Installed before OnOK so the worker already has it when it reaches the first hit.
        CXpressRecalculation::SetHitObserver(held.observer());
        CXpressParamsDlg dialog(frame_.get());
        dialog.EnsureInitialized();
        dialog.OnOK();
        // False when OK started no pass.
        return held.waitForFirstHit();
    }

    // Message boxes are captured rather than shown, so tests can count and read them.
    zartest::MessageBoxCapture boxes_;
    std::unique_ptr<CZarDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace

TEST_F(XpressParamsDlgTest, ItStartsFromTheDocumentAndCloseChangesNothing) {
    load();
    doc_->SetXpressTolerance(0.75);
    CXpressParamsDlg dialog(frame_.get());
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("XPRESS Parameters"));
    EXPECT_EQ(dialog.ResidueEdit()->text(), QStringLiteral("C"));
    // The document holds 0.75, but the edit shows one decimal only.
    EXPECT_EQ(dialog.ToleranceEdit()->text(), QStringLiteral("0.8"));  // one decimal shown
    // Looking the control up by its id gives the same edit the accessor returns.
    EXPECT_EQ(dialog.GetDlgItem(CXpressParamsDlg::kResidueEditId), dialog.ResidueEdit());
    dialog.ResidueEdit()->setText(QStringLiteral("K"));
    // Rejecting after an edit leaves the document's residue and tolerance as they were, and starts
    // no pass.
    dialog.reject();
    EXPECT_EQ(doc_->GetXpressResidue(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(doc_->GetXpressTolerance(), 0.75);
    EXPECT_FALSE(CXpressRecalculation::IsRunning());
}

// Without a main window no pass can show its progress: the typed values are kept all the same,
// for the results read later in the session.
TEST_F(XpressParamsDlgTest, WithoutAMainWindowOkKeepsTheTypedValues) {
    // No load() here, so no frame is made and no results are read.
    WriteXpressSettings(8.0, 1.5);
    doc_ = std::make_unique<CZarDoc>();
    ASSERT_EQ(CFrameServices::Get(), nullptr);
    CXpressParamsDlg dialog(nullptr);
    dialog.EnsureInitialized();
    dialog.ResidueEdit()->setText(QStringLiteral("K"));
    dialog.ToleranceEdit()->setText(QStringLiteral("2.5"));
    // QLineEdit::setText clears the modified flag, so the test sets it again as typing would; the
    // unchanged-values test shows an unmodified tolerance edit leaves the document's value alone.
    dialog.ToleranceEdit()->setModified(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(doc_->GetXpressResidue(), QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(doc_->GetXpressTolerance(), 2.5);
    EXPECT_FALSE(CXpressRecalculation::IsRunning());
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
}

TEST_F(XpressParamsDlgTest, TheResidueIsOneLetter) {
    load();
    // The text put in the edit, whether UpdateData accepts it, and the residue the dialog holds
    // afterwards.
    struct Case {
        const char* typed;
        bool taken;
        const char* residue;
    };
    // Lowercase k is taken and upper-cased. The refused entries leave C in place and raise one
    // message box each.
    const Case cases[] = {{"K", true, "K"},  {"k", true, "K"}, {"", false, "C"}, {"1", false, "C"},
                          {"*", false, "C"}, {"J", false, "C"}};  // J is no residue
    for (const Case& c : cases) {
        // Cleared per case so each case counts only its own box.
        boxes_.clear();
        CXpressParamsDlg dialog(frame_.get());
        dialog.EnsureInitialized();
        dialog.ResidueEdit()->setText(QString::fromLatin1(c.typed));
        // UpdateData(true) reads and checks the edit without pressing OK.
        EXPECT_EQ(dialog.UpdateData(true), c.taken) << c.typed;
        EXPECT_EQ(dialog.Residue(), QLatin1String(c.residue)) << c.typed;
        EXPECT_EQ(boxes_.texts().size(), c.taken ? 0 : 1) << c.typed;
    }
    // What can be typed at all.
    CXpressParamsDlg dialog(frame_.get());
    dialog.EnsureInitialized();
    dialog.ResidueEdit()->clear();
    // Key by key, the 7 is not taken, and after c the edit holds no second letter. Case stays as
    // typed here; upper-casing happens when the value is read.
    QTest::keyClicks(dialog.ResidueEdit(), QStringLiteral("7cw"));
    EXPECT_EQ(dialog.ResidueEdit()->text(), QStringLiteral("c"));
}

TEST_F(XpressParamsDlgTest, OkMeasuresEveryHitAgainWithTheNewResidueAndTolerance) {
    // A mass difference of 6.0, the difference SAMPLEK's heavy form carries in the test run.
    load(6.0);
    // With residue C at load, SAMPLEK has no labelled residue and gets 0.0.
    EXPECT_DOUBLE_EQ(ratios()[QStringLiteral("R.SAMPLEK.A")], 0.0);  // not labelled on C
    CXpressParamsDlg dialog(frame_.get());
    dialog.EnsureInitialized();
    dialog.ResidueEdit()->setText(QStringLiteral("K"));
    dialog.ToleranceEdit()->setText(QStringLiteral("0.5"));
    dialog.ToleranceEdit()->setModified(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(doc_->GetXpressResidue(), QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(doc_->GetXpressTolerance(), 0.5);
    // OnOK returns while the pass runs on the worker, so it is still running here and its
    // status-bar widget is shown.
    ASSERT_TRUE(CXpressRecalculation::IsRunning());
    EXPECT_FALSE(recalculation().isHidden());
    EXPECT_EQ(recalculation().Text()->text(), QStringLiteral("Calculating Xpress ratios..."));
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
    EXPECT_TRUE(recalculation().isHidden());
    // Shown only after a pass that was not cancelled (compare the Cancel test).
    EXPECT_EQ(frame_->statusBar()->currentMessage(), QStringLiteral("Finished!"));
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();

    // As the engine measures each hit with K and 0.5 m/z.
    CXpressQuant engine(6.0, QStringLiteral("K"), kScanWindow);
    ASSERT_TRUE(engine.OpenRawFile(doc_->GetRawFilePath()));
    engine.SetMassTolerance(0.5);
    for (int i = 0; i < set().GetHitCount(); ++i) {
        // The check quantifies a copy, so the document's hit stays as the pass left it.
        SearchHitRecord copy = *set().GetHit(i);
        engine.QuantifyHit(copy);
        // Exact equality holds because the same engine works on the same data.
        EXPECT_EQ(set().GetHit(i)->quantitationRatio, copy.quantitationRatio)
            << copy.peptide.toStdString();
    }
    EXPECT_DOUBLE_EQ(ratios()[QStringLiteral("R.SAMPLEK.A")], -0.5);
    // This peptide has no K, so nothing is labelled and the ratio stays 0.0.
    EXPECT_EQ(ratios()[QStringLiteral("K.PEPTIDEWR.A")], 0.0);  // no K
}

TEST_F(XpressParamsDlgTest, OkWithUnchangedValuesMatchesTheLoadTimePass) {
    // The dialog shows one decimal only, so it cannot show 1.25 exactly.
    load(8.0, 1.25);  // a tolerance with more digits than the dialog shows
    const std::map<QString, double> atLoad = ratios();
    EXPECT_DOUBLE_EQ(atLoad.at(QStringLiteral("K.PEPCTIDEK.R")), 0.5);
    // The sentinel makes the equality at the end prove the pass rewrote every hit.
    setEveryRatio(0.123);
    CXpressParamsDlg dialog(frame_.get());
    dialog.EnsureInitialized();
    dialog.OnOK();
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
    // The tolerance edit was never marked modified, so the document keeps 1.25 rather than the
    // shorter value shown, and the ratios match the load-time pass.
    EXPECT_DOUBLE_EQ(doc_->GetXpressTolerance(), 1.25);
    EXPECT_EQ(ratios(), atLoad);
}

TEST_F(XpressParamsDlgTest, CancelInTheStatusBarKeepsTheRatiosNotYetMeasured) {
    load();
    setEveryRatio(0.123);
    HeldPass held;
    ASSERT_TRUE(okHeldAfterTheFirstHit(held));
    ASSERT_TRUE(recalculation().CancelButton()->isEnabled());
    // The click lands while the worker is blocked after hit one. Releasing only afterwards means
    // the pass sees the cancel before it reaches hit two.
    QTest::mouseClick(recalculation().CancelButton(), Qt::LeftButton);
    held.released = true;
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
    EXPECT_NE(frame_->statusBar()->currentMessage(), QStringLiteral("Finished!"));
    // The first hit has its ratio; every other hit keeps its old value.
    int measured = 0;
    for (int i = 0; i < set().GetHitCount(); ++i) {
        if (set().GetHit(i)->quantitationRatio != 0.123) ++measured;
        if (i > 0) {
            EXPECT_EQ(set().GetHit(i)->quantitationRatio, 0.123) << i;
        }
    }
    // Only hit 0 was measured before the hold. This assumes its new ratio is not itself 0.123.
    EXPECT_EQ(measured, 1);
}

TEST_F(XpressParamsDlgTest, ASecondRecalculationIsRefusedWhileOneRuns) {
    load();
    HeldPass held;
    ASSERT_TRUE(okHeldAfterTheFirstHit(held));

    // A second dialog opened while the first pass is held at its first hit.
    CXpressParamsDlg second(frame_.get());
    second.EnsureInitialized();
    second.ResidueEdit()->setText(QStringLiteral("K"));
    second.OnOK();
    ASSERT_EQ(boxes_.texts().size(), 1);
    EXPECT_TRUE(boxes_.texts()[0].startsWith(
        QStringLiteral("The XPRESS ratios are already being recalculated")));
    // A refused OK changes no document value and leaves the dialog open.
    EXPECT_NE(second.result(), QDialog::Accepted);  // still open with what was typed
    EXPECT_EQ(doc_->GetXpressResidue(), QStringLiteral("C"));
    // Starting directly is refused too, while the held pass runs.
    EXPECT_FALSE(recalculation().Start(*doc_));
    held.released = true;
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
    EXPECT_FALSE(CXpressRecalculation::IsRunning());
    // Free again.
    CXpressRecalculation::SetHitObserver({});
    // Accepted once the earlier pass has ended.
    EXPECT_TRUE(recalculation().Start(*doc_));
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
}

TEST_F(XpressParamsDlgTest, ClosingTheMainWindowDuringAPassStopsIt) {
    load();
    HeldPass held;
    CXpressRecalculation::SetHitObserver(held.observer());
    ASSERT_TRUE(recalculation().Start(*doc_));
    ASSERT_TRUE(held.waitForFirstHit());
    // The release comes 50 ms later, so the worker is still blocked when the frame starts to go.
    // Without this thread, the frame's wait for the worker could never end, since the test thread
    // itself is inside the reset.
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.released = true;
    });
    frame_.reset();  // cancels and joins the worker
    // Joined before held leaves scope, because the lambda refers to it.
    release.join();
    EXPECT_FALSE(CXpressRecalculation::IsRunning());
}

TEST_F(XpressParamsDlgTest, ActionsXpressOpensTheDialog) {
    load();
    RegisterResultViews(*frame_);
    // The enabled state of actions is refreshed only by UpdateCommandUI, so it is called again
    // after each layout change.
    frame_->UpdateCommandUI();
    EXPECT_FALSE(frame_->Action(ID_ACTION_XPRESS)->isEnabled());  // not in the plot layout
    ASSERT_TRUE(frame_->OnChooseView(ViewType::Summary, true));
    frame_->UpdateCommandUI();
    ASSERT_TRUE(frame_->Action(ID_ACTION_XPRESS)->isEnabled());
    // The dialog, found by its class name, is answered with false. The check below shows no pass
    // starts from that answer.
    zartest::ModalDialogAnswer answer("zar::CXpressParamsDlg", false);
    frame_->RunCommand(ID_ACTION_XPRESS);
    EXPECT_TRUE(answer.seen());
    EXPECT_FALSE(CXpressRecalculation::IsRunning());
}

TEST_F(XpressParamsDlgTest, HelpOpensTheDialogsPage) {
    load();
    zartest::ShellOpenCapture shell;
    CXpressParamsDlg dialog(frame_.get());
    // Help works without EnsureInitialized and raises no message box.
    dialog.OnHelp();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
    // Exactly one URL goes to the shell, and its path ends with the dialog's help page.
    ASSERT_EQ(shell.urls().size(), 1u);
    EXPECT_TRUE(shell.urls()[0].path().endsWith(QStringLiteral("/9137.html")));
}

TEST_F(XpressParamsDlgTest, ResultsOpenedLaterInTheSessionUseTheDialogsValues) {
    // Difference 6.0, so SAMPLEK's K pair can be found once the residue is K.
    load(6.0);
    RegisterResultViews(*frame_);
    CXpressParamsDlg dialog(frame_.get());
    dialog.EnsureInitialized();
    dialog.ResidueEdit()->setText(QStringLiteral("K"));
    dialog.OnOK();
    ASSERT_TRUE(zartest::WaitUntilDone(&recalculation(), zartest::kWorkWaitMs));
    // Sentinel, so the values after the reload come from the load's own pass.
    setEveryRatio(0.123);

    // File > Open TurboSORVEX Results with XPRESS on: the pass of the load labels K too.
    SetXpressAutoCalculate(1);
    // Results are read in the background; the test waits until the frame stops loading.
    ASSERT_TRUE(OpenSorvexResults(*frame_, folder_));
    ASSERT_TRUE(
        zartest::WaitFor([this] { return !frame_->IsLoadingResults(); }, zartest::kWorkWaitMs));
    ASSERT_FALSE(frame_->IsLoadingResults());
    // The dialog's residue holds for this session only; the stored settings still say C.
    EXPECT_EQ(GetXpressResidue(), QStringLiteral("C"));  // the settings keep theirs
    // The reloaded results were quantified with the dialog's K, so SAMPLEK gets a ratio again.
    EXPECT_DOUBLE_EQ(ratios()[QStringLiteral("R.SAMPLEK.A")], -0.5);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
}
