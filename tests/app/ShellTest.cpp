/*
 * Tests the program's shell: how switches on the command line are read, what CZarApp does at
 * start, and how the main frame switches its view layouts and tells the views by hints. They also
 * cover the messages posted to the frame, which commands it enables, sequence files, recent files,
 * where the window is placed, failed opens and dropped files, and how the start-up picture is read
 * and shown. FrameTest registers a recording HintView for every view class before it builds the
 * document and the frame, so each layout is made of views whose hints can be read back. A posted
 * message acts only once QCoreApplication::processEvents runs, so each test that posts runs the
 * events before it checks anything. The bitmap tests build packed bitmaps by hand (a 40-byte
 * information header, a colour table, then rows padded to four bytes) to drive FindBitmapBits,
 * BitmapColorCount and BitmapToImage.
 */
#include "app/BitmapFile.h"
#include "app/BitmapView.h"
#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/ZarCommandLine.h"
#include "databases/views/PepmapGrid.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/MassmapGrid.h"
#include "resultviews/views/SummaryGrid.h"

#include "document/MultiConsensusResults.h"
#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "platform/rawfile/RunFileWriter.h"
#include "tests/frame/GridTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

using namespace zar;

namespace {

// Splits a command line on single spaces. The empty line is handled apart because splitting ""
// gives a list with one empty string, which the parser would read as one argument.
QStringList args(const char* line) {
    return line[0] ? QString::fromLatin1(line).split(QLatin1Char(' ')) : QStringList();
}

// A view that records the hints it hears.
class HintView : public CZarViewWidget {
  public:
    // Keeps the pointer, not a copy, so the name must outlive the view; the string literals used
    // here do.
    explicit HintView(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }
    // Appends every hint in the order it is heard; the tests mostly read the last one or clear the
    // list before an action.
    void OnUpdate(CZarView*, int hint) override { hints.push_back(hint); }
    std::vector<int> hints;

  private:
    const char* name_;
};

// Records what the main frame hands the Info Bar.
struct FakeInfoBar : CInfoBarTarget {
    // Each call's first-row value and number, so a test can check how the frame turned a message's
    // parameters into them.
    std::vector<std::pair<int, double>> zarmassInfo;
    std::vector<std::pair<int, QString>> dtaList;
    int pages = 0;
    void ShowPage(int) override { ++pages; }
    void SetDtaCount(int) override {}
    void ClearDtaListPage() override {}
    void SetDtaList(int row, const QString& name) override { dtaList.emplace_back(row, name); }
    void SetDtaInfo(int, double) override {}
    // Numbers the rows of a batch one after another from firstRow. A batch of rows and single
    // SetDtaList calls both end up in dtaList as (row, name) pairs.
    void SetDtaRows(const DtaListRows& rows) override {
        int row = rows.firstRow;
        for (const DtaListRow& entry : rows.rows) dtaList.emplace_back(row++, entry.name);
    }
    void SetZarmassInfo(int first, double value) override {
        zarmassInfo.emplace_back(first, value);
    }
    void SetZarmassResults(int, int) override {}
    void ClearZarmassPage() override {}
    void Reset() override {}
    void UpdateMSnListPage() override {}
    void UpdateMSnTimeRange(double, double) override {}
    void ParseScanList() override {}
};

// A run of four spectra with scan numbers 1 to 4, retention times 1.0 to 4.0 and two peaks each.
// The write's result is not asserted here; the tests that use it assert that the returned path
// opens.
QString writeSmallRun(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("small.mzML"));
    QString error;
    WriteRunFile(
        path, 4,
        [](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = 1.0 + i;
            s.mz = {400.0, 500.0};
            s.intensity = {10.0, 20.0};
            return s;
        },
        error);
    return path;
}

}  // namespace

// ---- command line ----

TEST(CommandLine, SwitchesAsTheProgramReadsThem) {
    // The values the parser should reach for one line. r and b are the texts after /r and /b (""
    // when absent), and br is -1 when /br is not given.
    struct Case {
        const char* line;
        int p, q, verbose, unregister;
        const char* r;
        const char* b;
        int br;
    } cases[] = {
        {"", 0, 0, 0, 0, "", "", -1},
        {"/q", 0, 1, 0, 0, "", "", -1},
        {"/p", 1, 0, 0, 0, "", "", -1},
        {"/pf", 1, 0, 0, 0, "", "", -1},
        {"/unregserver /q", 0, 0, 0, 1, "", "", -1},
        {"/r /data/run1 /q", 0, 1, 0, 0, "/data/run1", "", -1},
        {"/r/data/run2", 0, 0, 0, 0, "/data/run2", "", -1},
        {"/unregister /V", 0, 0, 1, 1, "", "", -1},
        {"/VERBOSE", 0, 0, 1, 0, "", "", -1},
        {"/b name", 0, 0, 0, 0, "", "name", -1},
        {"/br5", 0, 0, 0, 0, "", "", 5},
        {"/br 7", 0, 0, 0, 0, "", "", 7},
        {"/r /q", 0, 1, 0, 0, "/q", "", -1},
    };
    // Each line gets a fresh parser. Glued and separate values read alike: "/br5" gives 5 and "/br
    // 7" gives 7. A switch after /r is taken as its value: "/r /q" gives rValue "/q" and leaves
    // qFlag at 0. Every case keeps valid at 1 and action at 0.
    for (const Case& c : cases) {
        CZarCommandLineInfo info;
        info.arguments = args(c.line);
        info.Parse();
        EXPECT_EQ(info.pFlag, c.p) << c.line;
        EXPECT_EQ(info.qFlag, c.q) << c.line;
        EXPECT_EQ(info.verboseFlag, c.verbose) << c.line;
        EXPECT_EQ(info.unregisterFlag, c.unregister) << c.line;
        EXPECT_EQ(info.rValue, QString::fromLatin1(c.r)) << c.line;
        EXPECT_EQ(info.bValue, QString::fromLatin1(c.b)) << c.line;
        EXPECT_EQ(info.brValue, c.br) << c.line;
        EXPECT_EQ(info.valid, 1);
        EXPECT_EQ(info.action, 0);
    }
    // pfFlag has no column in the table, so "/pf" is checked apart; the cases above show it sets
    // pFlag as well.
    CZarCommandLineInfo pf;
    pf.arguments = args("/pf");
    pf.Parse();
    EXPECT_EQ(pf.pfFlag, 1);
}

// Each quiet line makes InitInstance return false with no main frame made. No arguments at all
// show the frame in the Bitmap layout, whose view is CBitmapView.
TEST(ZarApp, QuietSwitchesEndBeforeTheWindowShows) {
    for (const char* line : {"/q", "/p", "/pf", "/r /tmp/x /q"}) {
        CZarApp app;
        EXPECT_FALSE(app.InitInstance(args(line))) << line;
        EXPECT_EQ(app.GetMainFrame(), nullptr) << line;
    }
    CZarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_EQ(app.GetDocument()->GetViewType(), ViewType::Bitmap);
    EXPECT_STREQ(app.GetMainFrame()->CurrentView()->ViewClassName(), "CBitmapView");
}

TEST(ZarApp, UnregisterEndsWithoutAWindow) {
    // Records any message box that the unregistering start may show.
    zartest::MessageBoxCapture boxes;
    CZarApp app;
    EXPECT_FALSE(app.InitInstance(args("/unregserver /q")));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

// The four page margins a new CZarApp starts with, in the order Margins() gives them.
TEST(ZarApp, MarginsStartAsTheProgramKeepsThem) {
    CZarApp app;
    EXPECT_EQ(app.Margins()[0], 500);
    EXPECT_EQ(app.Margins()[1], 750);
    EXPECT_EQ(app.Margins()[2], 250);
    EXPECT_EQ(app.Margins()[3], 500);
}

// An id with no help page (424242) makes ShowContextHelp return false and show one box that names
// the id.
TEST(ZarApp, ContextHelpSaysWhenThereIsNoPage) {
    zartest::MessageBoxCapture boxes;
    EXPECT_FALSE(ShowContextHelp(nullptr, 424242));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("424242")));
}

// ---- view switching ----

class FrameTest : public ::testing::Test {
  protected:
    // Every view class of every layout.
    static constexpr const char* kViewClasses[] = {
        "CTraceView",          "CSummaryView",     "CConsensusView",     "CSpecView",
        "CMultiConsensusView", "CZarmassSpecView", "CZarmassDeconvView", "CDenovoView",
        "CDenovoScatterView",  "CDenovoSpecView",  "CPepmatchView",      "CPepmatchSpecView",
        "CPepmapView",         "CMassmapView"};
    // The factories are registered before the frame exists, so even its first layout is built from
    // HintViews. Every view made is kept in made, including views a later switch deletes.
    void SetUp() override {
        for (const char* cls : kViewClasses) {
            RegisterViewClass(QString::fromLatin1(cls), [this, cls](QWidget*) {
                auto* v = new HintView(cls);
                made.push_back(v);
                return v;
            });
        }
        doc = std::make_unique<CZarDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        frame->resize(800, 601);
        frame->show();
        doc->OnNewDocument();
    }
    // The frame was built with doc.get(), so it goes before the document. The factories are then
    // removed so that no later test builds these recording views.
    void TearDown() override {
        frame.reset();
        doc.reset();
        for (const char* cls : kViewClasses) RegisterViewClass(QString::fromLatin1(cls), nullptr);
    }
    // Hints heard by the views that still exist.
    std::vector<int> hintsOfLiveViews() {
        // Searches the frame's children rather than made, so that views deleted by a layout switch
        // no longer count.
        std::vector<int> all;
        for (CZarViewWidget* w : frame->findChildren<CZarViewWidget*>())
            if (auto* v = dynamic_cast<HintView*>(w))
                all.insert(all.end(), v->hints.begin(), v->hints.end());
        return all;
    }
    std::unique_ptr<CZarDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    std::vector<HintView*> made;
};

// The layout number, whether choosing it succeeds, the hint the views should hear and the class of
// the frame's current view. Numbers 2, 3, 4, 12 and -1 name no layout and are refused.
TEST_F(FrameTest, ViewTypesAndTheirHints) {
    struct Case {
        int type;
        bool ok;
        int hint;
        const char* viewClass;
    } cases[] = {{1, true, 51, "CPlotSplitterView"},
                 {5, true, 52, "CSummarySplitterView"},
                 {6, true, 53, "CZarmassSplitterView"},
                 {7, true, 55, "CDenovoSplitterView"},
                 {8, true, 56, "CPepmatchSplitterView"},
                 {9, true, 57, "CPepmapSplitterView"},
                 {10, true, 58, "CMassmapSplitterView"},
                 {11, true, 59, "CMultiConsensusView"},
                 {0, true, 50, "CBitmapView"},
                 {2, false, -1, nullptr},
                 {3, false, -1, nullptr},
                 {4, false, -1, nullptr},
                 {12, false, -1, nullptr},
                 {-1, false, -1, nullptr}};
    for (const Case& c : cases) {
        // The numbers are the stored ones: each names its layout.
        const ViewType type = static_cast<ViewType>(c.type);
        const ViewType before = doc->GetViewType();
        EXPECT_EQ(frame->OnChooseView(type, false), c.ok) << c.type;
        // Lets any queued work of the switch run before the checks.
        QCoreApplication::processEvents();
        // A refused number leaves the document's layout as it was.
        if (!c.ok) {
            EXPECT_EQ(doc->GetViewType(), before) << c.type;
            continue;
        }
        EXPECT_EQ(doc->GetViewType(), type);
        EXPECT_STREQ(frame->CurrentView()->ViewClassName(), c.viewClass);
        EXPECT_EQ(CMainFrame::HintForViewType(type), c.hint);
        const std::vector<int> hints = hintsOfLiveViews();
        // Only checked when some live view heard a hint. The Bitmap layout's CBitmapView is not a
        // HintView, so it can leave the list empty.
        if (!hints.empty()) {
            EXPECT_EQ(hints.back(), c.hint) << c.type;
        }
    }
}

// Choosing the layout already shown, without force, keeps the same view object and sends no new
// hint; with force the layout is rebuilt and a new view is current.
TEST_F(FrameTest, SameTypeWithoutForceChangesNothing) {
    ASSERT_TRUE(frame->OnChooseView(ViewType::Summary, false));
    CZarViewWidget* shown = frame->CurrentView();
    const std::vector<int> before = hintsOfLiveViews();
    EXPECT_TRUE(frame->OnChooseView(ViewType::Summary, false));
    EXPECT_EQ(frame->CurrentView(), shown);
    EXPECT_EQ(hintsOfLiveViews(), before);
    EXPECT_TRUE(frame->OnChooseView(ViewType::Summary, true));
    EXPECT_NE(frame->CurrentView(), shown) << "force rebuilds the layout";
}

TEST_F(FrameTest, FailedReplacementKeepsTheTypeAndTheView) {
    zartest::MessageBoxCapture boxes;
    // With no factory for the multi-consensus view, that layout cannot be built. The switch fails
    // with one box, and the summary layout and its view stay.
    RegisterViewClass(QStringLiteral("CMultiConsensusView"), nullptr);
    ASSERT_TRUE(frame->OnChooseView(ViewType::Summary, false));
    CZarViewWidget* shown = frame->CurrentView();
    EXPECT_FALSE(frame->OnChooseView(ViewType::MultiConsensus, false));
    EXPECT_EQ(doc->GetViewType(), ViewType::Summary);
    EXPECT_EQ(frame->CurrentView(), shown);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("problem creating a view in CMainFrame::OnChooseView()")});
}

// Each case removes one view class that a layout needs. The view command is then disabled and does
// nothing, and a direct OnChooseView is refused with a box while the layout stays Plot, the layout
// that opening the run set.
TEST_F(FrameTest, AViewCommandNeedsEveryViewOfItsLayout) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(doc->OnOpenDocument(writeSmallRun(dir)));
    const struct {
        int command;
        ViewType type;
        const char* missing;  // a view class of the layout that no subsystem provides
    } cases[] = {
        {ID_VIEW_MULTI_CONSENSUS, ViewType::MultiConsensus, "CMultiConsensusView"},
        {ID_VIEW_DENOVO, ViewType::Denovo, "CDenovoSpecView"},  // a pane of the nested layout
        {ID_VIEW_ZARMASS, ViewType::Zarmass, "CZarmassDeconvView"},
        {ID_VIEW_SORVEX_SUMMARY, ViewType::Summary, "CConsensusView"},
        {ID_VIEW_MASSMAP, ViewType::Massmap, "CMassmapView"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        frame->UpdateCommandUI();
        EXPECT_TRUE(frame->Action(c.command)->isEnabled());
        RegisterViewClass(QString::fromLatin1(c.missing), nullptr);
        frame->UpdateCommandUI();
        EXPECT_FALSE(frame->Action(c.command)->isEnabled());
        EXPECT_FALSE(CMainFrame::CanShowViewType(c.type));
        // The command does nothing; a switch asked for otherwise is refused, not shown by halves.
        CZarViewWidget* shown = frame->CurrentView();
        frame->RunCommand(c.command);
        EXPECT_EQ(frame->CurrentView(), shown);
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_FALSE(frame->OnChooseView(c.type, false));
        EXPECT_EQ(frame->CurrentView(), shown);
        EXPECT_EQ(doc->GetViewType(), ViewType::Plot);
        EXPECT_EQ(
            boxes.texts(),
            QStringList{QStringLiteral("problem creating a view in CMainFrame::OnChooseView()")});
        boxes.clear();
        RegisterViewClass(QString::fromLatin1(c.missing), [this](QWidget*) {
            auto* v = new HintView("CStandIn");
            made.push_back(v);
            return v;
        });
    }
    // The Bitmap layout can always be shown, and number 3 never, as it names no layout.
    EXPECT_TRUE(CMainFrame::CanShowViewType(ViewType::Bitmap));
    EXPECT_FALSE(CMainFrame::CanShowViewType(static_cast<ViewType>(3)));
}

// In the summary layout the trace view becomes the active one. The multi-consensus layout has no
// trace view, so the view just made stays active.
TEST_F(FrameTest, TraceViewIsActiveInLayouts) {
    ASSERT_TRUE(frame->OnChooseView(ViewType::Summary, false));
    ASSERT_NE(frame->ActiveView(), nullptr);
    EXPECT_STREQ(frame->ActiveView()->ViewClassName(), "CTraceView");
    ASSERT_TRUE(frame->OnChooseView(ViewType::MultiConsensus, false));
    EXPECT_STREQ(frame->ActiveView()->ViewClassName(), "CMultiConsensusView")
        << "no trace view: the new view stays active";
}

// ---- messages ----

TEST_F(FrameTest, ResultsLoadedSwitchesOrOnlyHints) {
    // In another layout, the results-loaded message switches to the summary. Sent again while the
    // summary is shown, it keeps the same view and only sends the summary-layout hint, which is
    // the last one heard because the hints were cleared just before.
    ASSERT_TRUE(frame->OnChooseView(ViewType::Plot, false));
    PostMessage(frame.get(), kMsgSorvexResultsLoaded);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->GetViewType(), ViewType::Summary) << "another layout: switch to the summary";
    CZarViewWidget* shown = frame->CurrentView();
    for (CZarViewWidget* w : frame->findChildren<CZarViewWidget*>())
        if (auto* v = dynamic_cast<HintView*>(w)) v->hints.clear();
    PostMessage(frame.get(), kMsgSorvexResultsLoaded);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->CurrentView(), shown) << "the summary stays; it is only told";
    EXPECT_EQ(hintsOfLiveViews().back(), kHintSummaryLayout);
}

// The fake bar receives what the frame passes on. The Zarmass message (250, 3) becomes the pair
// (3, 2.5): the second parameter is the row and the first is divided by 100. A DTA message with no
// name adds nothing. The summary-cell message sets the hit and column on the frame and the
// selected hit on the document. The XPRESS message in the plot layout leaves the XPRESS entry at
// its default.
TEST_F(FrameTest, DispatchTable) {
    FakeInfoBar bar;
    frame->SetInfoBar(&bar);
    PostMessage(frame.get(), kMsgZarmassInfo, 250, 3);
    PostMessage(frame.get(), kMsgDtaFileName, 0, 7);  // no file name: nothing, nothing freed
    PostMessage(frame.get(), kMsgDtaFileName, 0, 8, QStringLiteral("demo.0100.0100.2.dta"));
    PostMessage(frame.get(), kMsgSummaryCellSelected, 12, 4);
    PostMessage(frame.get(), kMsgXpressUpdated, 3, 1);  // plot layout or none: nothing
    QCoreApplication::processEvents();
    ASSERT_EQ(bar.zarmassInfo.size(), 1u);
    EXPECT_EQ(bar.zarmassInfo[0].first, 3);
    EXPECT_DOUBLE_EQ(bar.zarmassInfo[0].second, 2.5);
    ASSERT_EQ(bar.dtaList.size(), 1u);
    EXPECT_EQ(bar.dtaList[0], std::make_pair(8, QStringLiteral("demo.0100.0100.2.dta")));
    EXPECT_EQ(frame->SummaryCellHit(), HitNumber(12));
    EXPECT_EQ(frame->SummaryCellColumn(), 4);
    EXPECT_EQ(doc->GetSorvexSelectedHit(), HitNumber(12));
    EXPECT_EQ(doc->GetXpressEntry(), HitNumber());
    // The bar is a local of this test while the frame lives on until TearDown, so the frame must
    // not keep a pointer to it.
    frame->SetInfoBar(nullptr);
}

// The grids tell the main window what the user pressed or sorted, with nothing set up but the
// window itself: the summary's hit and column, the peptide-mapping match, the Pepmap digest's
// new order.
TEST_F(FrameTest, TheGridsPressesAndSortsReachTheMainWindow) {
    // Presses and releases at a cell's centre, then runs the events so that what the grid tells
    // the main window arrives before the checks.
    const auto press = [](CGXGridWnd& grid, int row, int col) {
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                          gridtest::CellCenter(grid, row, col));
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                            gridtest::CellCenter(grid, row, col));
        QCoreApplication::processEvents();
    };
    const auto clearHints = [this] {
        for (CZarViewWidget* w : frame->findChildren<CZarViewWidget*>())
            if (auto* v = dynamic_cast<HintView*>(w)) v->hints.clear();
    };

    struct SummaryOwner : CSummaryGridOwner {
        // Row r maps to hit r × 10, so pressing row 2 must report hit 20 rather than the row
        // number.
        HitNumber GetRowHit(int row) const override { return HitNumber(row * 10); }
        QString GetHitSequence(HitNumber) const override { return QStringLiteral("K.PEPTIDE.R"); }
        void SortByColumn(int) override {}
    } summaryOwner;
    auto summary = gridtest::ShownGrid<CSummaryGrid>(3, 14);
    summary->SetGridOwner(&summaryOwner);
    press(*summary, 2, 6);
    EXPECT_EQ(frame->SummaryCellHit(), HitNumber(20));
    EXPECT_EQ(frame->SummaryCellColumn(), 6);
    EXPECT_EQ(doc->GetSorvexSelectedHit(), HitNumber(20));

    struct MatchOwner : CProteinTableGridOwner {
        // Every row is a match of hit 7, so any press counts as a peptide-mapping match.
        bool GetRowInfo(int, ConsensusRowEntry& entry) const override {
            entry = ConsensusRowEntry::Match(HitNumber(7));
            return true;
        }
        void SortByColumn(int, int) override {}
    } matchOwner;
    // The match hint goes to the views of the mass-map layout, so that layout is shown first.
    ASSERT_TRUE(frame->OnChooseView(ViewType::Massmap, false));
    auto massmap = gridtest::ShownGrid<CMassmapGrid>(3, 7);
    massmap->SetGridOwner(&matchOwner);
    clearHints();
    press(*massmap, 3, 5);
    EXPECT_FALSE(hintsOfLiveViews().empty()) << "the views hear of the match";
    // Every hint heard after the press is the mass-map cell hint; nothing else reaches the views.
    for (int hint : hintsOfLiveViews()) EXPECT_EQ(hint, kHintMassmapCellSelected);

    struct DigestOwner : CPepmapGridOwner {
        int PeptideCount() const override { return 3; }
        void SortPeptides(int) override {}
    } digestOwner;
    ASSERT_TRUE(frame->OnChooseView(ViewType::Pepmap, false));
    auto pepmap = gridtest::ShownGrid<CPepmapGrid>(3, 7);
    pepmap->SetGridOwner(&digestOwner);
    clearHints();
    // A click on column 4's title sorts the digest; the Pepmap pane hears the peptides hint.
    gridtest::ClickTitle(*pepmap, 4);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hintsOfLiveViews().empty()) << "the Pepmap pane shows the new order";
    for (int hint : hintsOfLiveViews()) EXPECT_EQ(hint, kHintPepmapPeptides);
}

// The record is changed after posting, yet the document gets "PEPTIDE". So the message holds its
// own copy of the record, made when it was posted.
TEST_F(FrameTest, DenovoSelectionIsCopiedFromTheMessage) {
    DenovoSelectionRecord r{2, 5, QStringLiteral("PEPTIDE")};
    PostMessage(frame.get(), kMsgDenovoCandidateSelected, 0, 0, r);
    r.text = QStringLiteral("changed after posting");
    QCoreApplication::processEvents();
    int a = 0, b = 0;
    QString text;
    doc->GetDenovoSelection(a, b, text);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(text, QStringLiteral("PEPTIDE"));
}

// While the results status dialog is set, the frame counts as loading and refuses a second
// multiple-results open. The command gets an empty handler for this test only.
TEST_F(FrameTest, LoadEndedDeletesTheStatusDialogAndEnablesOpeningAgain) {
    QPointer<QWidget> dialog = new QWidget;
    frame->SetResultsStatusDialog(dialog);
    EXPECT_TRUE(frame->IsLoadingResults());
    RegisterFrameCommand(ID_OPEN_MULTIPLE_RESULTS, [](CFrameServices&) {});
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(ID_OPEN_MULTIPLE_RESULTS)->isEnabled())
        << "no second load while one runs";
    // The load-ended message deletes the dialog (the QPointer becomes null), ends the loading
    // state and enables the command again.
    PostMessage(frame.get(), kMsgResultsLoadEnded);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(frame->IsLoadingResults());
    EXPECT_TRUE(frame->Action(ID_OPEN_MULTIPLE_RESULTS)->isEnabled());
    RegisterFrameCommand(ID_OPEN_MULTIPLE_RESULTS, nullptr);
}

// ---- enabling ----

TEST_F(FrameTest, EnablingFollowsTheRunAndTheLayout) {
    // Empty handlers are registered for these commands for the test, and removed at its end.
    for (int id : {ID_ACTION_XPRESS, ID_ACTION_DENOVO, ID_OPEN_SORVEX_RESULTS})
        RegisterFrameCommand(id, [](CFrameServices&) {});
    frame->UpdateCommandUI();
    // With no run open, only the multi-consensus view and File > Open are enabled among these
    // commands.
    struct Case {
        int id;
        bool enabled;
    } noRun[] = {{ID_VIEW_GENERAL_TRACE, false},  {ID_VIEW_SORVEX_SUMMARY, false},
                 {ID_VIEW_MULTI_CONSENSUS, true}, {ID_RESULTS_WINDOW, false},
                 {ID_SAVE_SEQUENCE_FILE, false},  {ID_ACTION_XPRESS, false},
                 {ID_OPEN_SORVEX_RESULTS, false}, {ID_FILE_OPEN, true}};
    for (const Case& c : noRun)
        EXPECT_EQ(frame->Action(c.id)->isEnabled(), c.enabled) << "no run, command " << c.id;

    QTemporaryDir dir;
    ASSERT_TRUE(doc->OnOpenDocument(writeSmallRun(dir)));
    frame->UpdateCommandUI();
    EXPECT_EQ(doc->GetViewType(), ViewType::Plot);
    EXPECT_TRUE(frame->Action(ID_VIEW_GENERAL_TRACE)->isChecked());
    // With a run open the plot layout is shown and checked. XPRESS stays disabled until the
    // summary layout is chosen, and de novo until its own layout is; leaving the summary disables
    // XPRESS again.
    struct Case2 {
        int id;
        bool enabled;
    } withRun[] = {{ID_VIEW_GENERAL_TRACE, true}, {ID_VIEW_SORVEX_SUMMARY, true},
                   {ID_RESULTS_WINDOW, true},     {ID_ACTION_XPRESS, false},
                   {ID_ACTION_DENOVO, false},     {ID_OPEN_SORVEX_RESULTS, true}};
    for (const Case2& c : withRun)
        EXPECT_EQ(frame->Action(c.id)->isEnabled(), c.enabled) << "run open, command " << c.id;
    ASSERT_TRUE(frame->OnChooseView(ViewType::Summary, false));
    EXPECT_TRUE(frame->Action(ID_ACTION_XPRESS)->isEnabled())
        << "XPRESS only with the summary layout";
    ASSERT_TRUE(frame->OnChooseView(ViewType::Denovo, false));
    EXPECT_TRUE(frame->Action(ID_ACTION_DENOVO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_ACTION_XPRESS)->isEnabled());
    for (int id : {ID_ACTION_XPRESS, ID_ACTION_DENOVO, ID_OPEN_SORVEX_RESULTS})
        RegisterFrameCommand(id, nullptr);
}

// With no results, the request is of kind None with the default select-ions view, display 0 and no
// peptide.
TEST_F(FrameTest, ResultsWindowRequestWithoutResults) {
    const SelectedResult r = frame->ResultsWindowRequest();
    EXPECT_EQ(r.kind, ResultKind::None);
    EXPECT_EQ(r.viewType, ResultsViewType::SelectIons);
    EXPECT_EQ(r.display, 0);
    EXPECT_TRUE(r.peptide.isEmpty());
}

// ---- sequence files ----

TEST_F(FrameTest, SequenceFileRoundTripTakesTheResiduesOnly) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pep"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Line ends and blanks are no residues; a sequence wrapped over lines is read whole.
        f.write("MKWVTFISLL\r\nLLFS SAYS\n");
    }
    // "MKWVTFISLL", "LLFS" and "SAYS" join into 18 residues: the CR, LF and blank are dropped.
    ASSERT_TRUE(frame->OpenSequenceFile(in));
    EXPECT_EQ(doc->GetSequence(), QStringLiteral("MKWVTFISLLLLFSSAYS"));
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Action(ID_SAVE_SEQUENCE_FILE)->isEnabled());
    const QString out = dir.filePath(QStringLiteral("out.pep"));
    ASSERT_TRUE(frame->SaveSequenceFile(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("MKWVTFISLLLLFSSAYS"));
    zartest::MessageBoxCapture boxes;
    const QString missing = dir.filePath(QStringLiteral("missing.pep"));
    // A file that cannot be opened gives one box that starts with the message and the path.
    EXPECT_FALSE(frame->OpenSequenceFile(missing));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith(QStringLiteral("Unable to open the sequence file\n") + missing))
        << "the file is named: " << boxes.texts()[0].toStdString();

    // An empty file is no sequence: the one loaded stays, and the file is named.
    const QString empty = dir.filePath(QStringLiteral("empty.pep"));
    QFile(empty).open(QIODevice::WriteOnly);
    boxes.clear();
    // The sequence read before stays when an empty file is refused.
    EXPECT_FALSE(frame->OpenSequenceFile(empty));
    EXPECT_EQ(doc->GetSequence(), QStringLiteral("MKWVTFISLLLLFSSAYS"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith("The file\n" + empty + "\nholds no sequence: it is empty."))
        << boxes.texts()[0].toStdString();
    // A FASTA entry ended by its stop is read.
    const QString fasta = dir.filePath(QStringLiteral("myoglobin.fasta"));
    {
        QFile f(fasta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(">sp|P68082|MYG_HORSE Myoglobin\nMGLSDGEWQQ\nVLNVWGKVEA*\n");
    }
    // The header line is skipped and the closing '*' dropped: "MGLSDGEWQQ" and "VLNVWGKVEA" give
    // 20 residues.
    ASSERT_TRUE(frame->OpenSequenceFile(fasta));
    EXPECT_EQ(doc->GetSequence(), QStringLiteral("MGLSDGEWQQVLNVWGKVEA"));
    // A save that fails names the file and why.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/out.pep"));
    boxes.clear();
    // The box names the path, then a blank line, then more text; the length check proves a reason
    // follows.
    EXPECT_FALSE(frame->SaveSequenceFile(nowhere));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith("Unable to save the sequence file\n" + nowhere + "\n\n"))
        << boxes.texts()[0].toStdString();
    EXPECT_GT(boxes.texts()[0].size(),
              ("Unable to save the sequence file\n" + nowhere + "\n\n").size())
        << "and why";
}

// Open and Save Sequence File choose in the program's file pickers, which name a file's type
// from its name instead of reading it: a .dta file that starts like a PDF document is no PDF.
TEST_F(FrameTest, SequenceFilesAreChosenInTheFilePickers) {
    // The .dta file's content begins like a PDF. The types recorded show that the pickers name it
    // from its suffix, as "dta File".
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pep"));
    const QString dta = dir.filePath(QStringLiteral("run.0525.0525.3.dta"));
    for (const auto& [path, content] :
         {std::pair{in, "PEPTIDE"}, std::pair{dta, "%PDF-1.4\n1 0 obj\n"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList types;
    // Each answer keeps its own copy of path because it runs later, inside the dialog. types and
    // dta are taken by reference; both outlive the dialogs.
    const auto choose = [&](const QString& path) {
        return [&types, &dta, path](QWidget* dialog) {
            if (const QAbstractFileIconProvider* icons =
                    static_cast<QFileDialog*>(dialog)->iconProvider())
                types << icons->type(QFileInfo(dta));
            zartest::ChooseFileInDialog(dialog, path);
        };
    };
    QStringList filters;
    // Records the open picker's name filters before choosing, so the test can check that *.pep and
    // *.fasta share the first filter.
    zartest::ModalDialogAnswer open("QFileDialog", true, [&](QWidget* dialog) {
        filters = static_cast<QFileDialog*>(dialog)->nameFilters();
        choose(in)(dialog);
    });
    frame->RunCommand(ID_OPEN_SEQUENCE_FILE);
    EXPECT_TRUE(open.seen());
    // FASTA files are listed beside sequence files: both are read.
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().contains("*.pep") && filters.first().contains("*.fasta"))
        << filters.join('|').toStdString();
    EXPECT_EQ(doc->GetSequence(), QStringLiteral("PEPTIDE"));
    // The name chosen has no suffix; the save must write out.pep. Both pickers add one entry to
    // types, hence the two "dta File" entries.
    zartest::ModalDialogAnswer save("QFileDialog", true,
                                    choose(dir.filePath(QStringLiteral("out"))));
    frame->RunCommand(ID_SAVE_SEQUENCE_FILE);
    EXPECT_TRUE(save.seen());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out.pep"))))
        << "the suffix is added";
    EXPECT_EQ(types, QStringList({QStringLiteral("dta File"), QStringLiteral("dta File")}))
        << types.join(QLatin1Char('|')).toStdString();
}

// An open run heads the recent files, and the title uses the file's name with the case it has on
// disk.
TEST_F(FrameTest, OpeningARunAddsItToTheRecentFiles) {
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    const QString run = writeSmallRun(dir);
    ASSERT_TRUE(doc->OnOpenDocument(run));
    EXPECT_EQ(frame->RecentFiles().value(0), run);
    // The name as the file system has it, not "small.mzml".
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("small.mzML - Zarvik Browser"));
}

// Display > Options of a protein table needs its results: without them the sheet has nothing to
// work on and the command would do nothing.
TEST_F(FrameTest, DisplayOptionsNeedsTheResultsOfItsLayout) {
    // Display > Options is enabled only in the summary layout of these four until multi-consensus
    // results exist. Initializing them, even empty, enables it in the multi-consensus layout, the
    // last one chosen.
    RegisterFrameCommand(ID_DISPLAY_OPTIONS, [](CFrameServices&) {});
    QTemporaryDir dir;
    ASSERT_TRUE(doc->OnOpenDocument(writeSmallRun(dir)));
    const struct {
        ViewType type;
        bool enabled;
    } cases[] = {{ViewType::Plot, false},
                 {ViewType::Summary, true},
                 {ViewType::Massmap, false},
                 {ViewType::MultiConsensus, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame->OnChooseView(c.type, false)) << ToInt(c.type);
        frame->UpdateCommandUI();
        EXPECT_EQ(frame->Action(ID_DISPLAY_OPTIONS)->isEnabled(), c.enabled)
            << "layout " << ToInt(c.type);
    }
    ASSERT_TRUE(doc->GetMultiConsensusResults()->Initialize());
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Action(ID_DISPLAY_OPTIONS)->isEnabled()) << "with its (empty) results";
    RegisterFrameCommand(ID_DISPLAY_OPTIONS, nullptr);
}

// The main window opens where, and as large as, it was when it closed last.
TEST(MainFramePlacement, SizeAndPlaceAreKeptAcrossRestarts) {
    // With nothing kept, the frame starts at 1200 × 820 and RestorePlacement returns false. The
    // geometry at closing is what the next frame opens with.
    zartest::ScopedConfigDir config;
    CZarDoc doc;
    QRect kept;
    {
        CMainFrame frame(&doc);
        EXPECT_FALSE(frame.RestorePlacement()) << "none kept yet";
        EXPECT_EQ(frame.size(), QSize(1200, 820));
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.setGeometry(130, 90, 910, 640);
        QCoreApplication::processEvents();
        kept = frame.geometry();
        frame.close();
    }
    CMainFrame next(&doc);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.geometry(), kept);
}

// Three files that cannot be read as runs: the valid run cut in half, plain text, and an empty
// file. Each failed open shows exactly one box and leaves the open run, its reader, the layout,
// the view, the title, the commands and the recent files as they were.
TEST_F(FrameTest, AFailedOpenLeavesTheOpenRunWorking) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    RegisterFrameCommand(ID_OPEN_SORVEX_RESULTS, [](CFrameServices&) {});
    QTemporaryDir dir;
    const QString run = writeSmallRun(dir);
    ASSERT_TRUE(doc->OnOpenDocument(run));
    CZarViewWidget* shown = frame->CurrentView();
    const QString title = frame->windowTitle();
    QFile whole(run);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const struct {
        const char* name;
        QByteArray content;
    } bad[] = {{"truncated.mzML", bytes.left(bytes.size() / 2)},
               {"notes.mzML", QByteArray("these are notes, not a run\n")},
               {"empty.mzML", QByteArray()}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        const QString path = dir.filePath(QString::fromLatin1(b.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.content);
        f.close();
        boxes.clear();
        EXPECT_FALSE(doc->OnOpenDocument(path));
        EXPECT_EQ(boxes.shown().size(), 1u) << "the user is told";
        // Everything of the open run stays: the document, its reader, the views and the commands.
        EXPECT_EQ(doc->GetRawFilePath(), run);
        EXPECT_GT(doc->GetEntryCount(), 0);
        EXPECT_EQ(doc->GetViewType(), ViewType::Plot);
        EXPECT_EQ(frame->CurrentView(), shown);
        EXPECT_EQ(frame->windowTitle(), title);
        std::vector<CVXDataPeak> peaks;
        EXPECT_TRUE(doc->ReadScan(2, peaks));
        EXPECT_FALSE(peaks.empty());
        frame->UpdateCommandUI();
        EXPECT_TRUE(frame->Action(ID_VIEW_GENERAL_TRACE)->isEnabled());
        EXPECT_TRUE(frame->Action(ID_OPEN_SORVEX_RESULTS)->isEnabled());
        EXPECT_EQ(frame->RecentFiles().value(0), run);
    }
    RegisterFrameCommand(ID_OPEN_SORVEX_RESULTS, nullptr);
}

// Text with no URLs is refused on entering. The list of URLs is accepted, and the document ends on
// the run, the one entry that is a local file that exists; the missing file and the web URL leave
// it there.
TEST_F(FrameTest, ADroppedFileIsOpened) {
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    const QString run = writeSmallRun(dir);
    QMimeData words;
    words.setText(QStringLiteral("not a file"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mzML"))),
                   QUrl::fromLocalFile(run),
                   QUrl(QStringLiteral("https://www.example.org/other.mzML"))});
    const struct {
        QMimeData* data;
        bool accepted;
    } drops[] = {{&words, false}, {&files, true}};
    for (const auto& d : drops) {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, d.data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), d.accepted);
        if (!d.accepted) continue;
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, d.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &drop);
    }
    EXPECT_EQ(doc->GetRawFilePath(), run);
    EXPECT_EQ(doc->GetViewType(), ViewType::Plot);
    EXPECT_TRUE(frame->acceptDrops());
}

// ---- start-up picture ----

namespace {
// A whole .bmp file, with its 14-byte file header, written by Qt's BMP writer.
QByteArray bmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}
}  // namespace

TEST(BitmapFile, ChecksBeforeDrawing) {
    QImage picture(40, 20, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 30));
    const QByteArray file = bmpOf(picture);
    // ReadBitmapStream gives the packed bitmap without the file header; a 24-bit picture has no
    // colour table, so its colour count is 0.
    std::optional<QByteArray> dib = ReadBitmapStream(file);
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(BitmapWidth(*dib), 40);
    EXPECT_EQ(BitmapHeight(*dib), 20);
    EXPECT_EQ(BitmapColorCount(*dib), 0) << "24-bit: no colour table";
    const QImage decoded = BitmapToImage(*dib);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(10, 200, 30));

    // Too short for a header, a wrong signature, and pixel data cut 100 bytes short are all
    // refused.
    EXPECT_FALSE(ReadBitmapStream(QByteArray("BM123")).has_value()) << "shorter than its header";
    EXPECT_FALSE(ReadBitmapStream(QByteArray("XX") + file.mid(2)).has_value()) << "not a bitmap";
    EXPECT_TRUE(BitmapToImage(file.left(file.size() - 100).mid(14)).isNull()) << "cut short";
    // Bytes 4 to 7 are the little-endian width field; they are set to the largest positive 32-bit
    // value, which the decoder must refuse.
    QByteArray huge = *dib;
    huge[4] = '\xFF';
    huge[5] = '\xFF';
    huge[6] = '\xFF';
    huge[7] = '\x7F';
    EXPECT_TRUE(BitmapToImage(huge).isNull()) << "absurd width";
}

// An 8-bit picture with 256 grey entries; the palette takes four bytes per counted colour.
TEST(BitmapFile, PaletteBitmapsCountTheirColours) {
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    for (int i = 0; i < 256; ++i) indexed.setColor(i, qRgb(i, i, i));
    indexed.fill(3);
    const std::optional<QByteArray> dib = ReadBitmapStream(bmpOf(indexed));
    ASSERT_TRUE(dib.has_value());
    EXPECT_GT(BitmapColorCount(*dib), 0);
    EXPECT_EQ(BitmapPaletteSize(*dib), BitmapColorCount(*dib) * 4);
    EXPECT_FALSE(BitmapToImage(*dib).isNull());
}

// A packed bitmap with an information header, `used` colour-table entries (entry i grey level
// i % 256, the entries past 255 red) and every pixel `pixel` (an index, or a blue-green-red
// triple for 24 bits).
QByteArray handMadeBitmap(int bits, std::uint32_t used, std::uint32_t pixel) {
    // Four pixels wide and two high, with 32 the offset of the colours-used field. Each table
    // entry is blue, green, red and a zero byte, so entries past 255 are pure red.
    const int width = 4, height = 2;
    QByteArray dib(40, '\0');
    auto put32 = [&dib](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    dib[12] = 1;
    dib[14] = static_cast<char>(bits);
    put32(32, used);
    for (std::uint32_t i = 0; i < used; ++i) {
        const char grey = static_cast<char>(i % 256);
        const char entry[4] = {i < 256 ? grey : '\0', i < 256 ? grey : '\0',
                               i < 256 ? grey : '\xFF', 0};
        dib.append(entry, 4);
    }
    // Rows are padded to a multiple of four bytes: 8 bits gives ((32 + 31) / 32) × 4 = 4 bytes,
    // and 24 bits gives ((96 + 31) / 32) × 4 = 12 bytes.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                row[x] = static_cast<char>(pixel);
            else
                for (int k = 0; k < 3; ++k)
                    row[3 * x + k] = static_cast<char>((pixel >> (8 * k)) & 0xFF);
        }
        dib.append(row);
    }
    return dib;
}

// The pixels start after the whole table, even past 256 entries: 300 entries put them at 40 + 4 ×
// 300 = 1240. An 8-bit index of 5 reads grey 5. The 24-bit value 0x1E140A is stored as blue 0x0A,
// green 0x14, red 0x1E, so it reads as (30, 20, 10).
TEST(BitmapFile, ColourTablesLongerThan256EntriesKeepThePixelsInPlace) {
    const struct {
        int bits;
        std::uint32_t used;
        std::uint32_t pixel;
        QColor expected;
    } cases[] = {{8, 300, 5, QColor(5, 5, 5)},
                 {8, 200, 7, QColor(7, 7, 7)},
                 {24, 300, 0x1E140A, QColor(30, 20, 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bits, %2 colours").arg(c.bits).arg(c.used).toStdString());
        const QByteArray dib = handMadeBitmap(c.bits, c.used, c.pixel);
        EXPECT_EQ(BitmapColorCount(dib), c.used);
        EXPECT_EQ(FindBitmapBits(dib), 40 + 4 * static_cast<std::int64_t>(c.used));
        const QImage image = BitmapToImage(dib);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(0, 0), c.expected);
        EXPECT_EQ(image.pixelColor(3, 1), c.expected);
    }
    QByteArray absurd = handMadeBitmap(8, 300, 5);
    // The colours-used field set to the largest positive 32-bit value asks for a table far longer
    // than the data, and decoding must fail.
    absurd[32] = absurd[33] = absurd[34] = '\xFF';
    absurd[35] = '\x7F';
    EXPECT_TRUE(BitmapToImage(absurd).isNull()) << "a table larger than the file";
}

// The picture is centred even when it is larger than the view: (400 − 100) / 2 = 150 and (300 −
// 50) / 2 = 125, while a 300 × 200 picture in 100 × 100 starts at (−100, −50).
TEST(BitmapView, PictureIsCentredEvenWhenLarger) {
    EXPECT_EQ(CBitmapView::PictureRect(QSize(400, 300), QSize(100, 50)), QRect(150, 125, 100, 50));
    EXPECT_EQ(CBitmapView::PictureRect(QSize(100, 100), QSize(300, 200)),
              QRect(-100, -50, 300, 200));
}

// A missing file leaves no picture, and the view still paints.
TEST(BitmapView, MissingFileLeavesTheViewEmpty) {
    CBitmapView view;
    view.LoadBitmap(QStringLiteral("/nonexistent/ZarvikBrowser.bmp"));
    EXPECT_FALSE(view.HasBitmap());
    view.resize(200, 100);
    EXPECT_FALSE(view.grab().isNull());
}

// A .bmp file of the hand-made bitmap: the 14-byte file header before it.
bool writeBitmapFile(const QString& path, const QByteArray& dib) {
    // "BM", the total size, four reserved zero bytes and the pixel offset 14 + 40. That offset is
    // right only for bitmaps without a colour table, like the 24-bit ones written here.
    QByteArray file("BM");
    auto put32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put32(static_cast<std::uint32_t>(14 + dib.size()));
    put32(0);
    put32(14 + 40);
    file.append(dib);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

TEST(BitmapView, EveryViewSharesOnePictureUntilTheFileChanges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ZarvikBrowser.bmp"));
    ASSERT_TRUE(writeBitmapFile(path, handMadeBitmap(24, 0, 0xFF0000)));
    CBitmapView first;
    first.LoadBitmap(path);
    CBitmapView second;
    second.LoadBitmap(path);
    ASSERT_TRUE(first.HasBitmap());
    // Both views point at the same pixel memory, so the file was decoded once for both.
    EXPECT_EQ(first.Picture().constBits(), second.Picture().constBits()) << "decoded once";
    EXPECT_EQ(second.Picture().pixelColor(0, 0), QColor(255, 0, 0));

    // Another file in its place (another inode, the same size): read again.
    const QString other = dir.filePath(QStringLiteral("other.bmp"));
    // The replacing file has the same size but another inode, and the third view must read it
    // again: green, not the red kept from before.
    ASSERT_TRUE(writeBitmapFile(other, handMadeBitmap(24, 0, 0x00FF00)));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    CBitmapView third;
    third.LoadBitmap(path);
    ASSERT_TRUE(third.HasBitmap());
    EXPECT_EQ(third.Picture().pixelColor(0, 0), QColor(0, 255, 0));

    // The file gone: no picture, not the one kept.
    ASSERT_TRUE(QFile::remove(path));
    CBitmapView fourth;
    fourth.LoadBitmap(path);
    EXPECT_FALSE(fourth.HasBitmap());
}
