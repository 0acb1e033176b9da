/*
 * Tests of the results window, its form views and ShowOut page. They check that worker messages
 * reach only the view shown, or the view whose address a message carries. They also cover how
 * descriptors and view commands choose a page, the toolbar's two combos, window titles, which page
 * commands are enabled, ShowOut's hit list, row count and printing, and where the window opens.
 * RoutingFixture builds each window with recording FakeViews from registered factories and clears
 * those factories once the window exists.
 */
#include "tests/resultviews/views/ResultViewsTestSupport.h"

#include "document/ZarMessages.h"
#include "frame/FrameCommands.h"
#include "frame/ProgramPrinter.h"
#include "frame/ResultsFormView.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/ShowOutView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <set>

using namespace zar;

namespace {

// A form view that records what reaches it.
struct FakeView : CResultsFormView {
    // The log is not owned: it belongs to the fixture, and each view appends to it with its own
    // name.
    FakeView(CResultsFormHost* owner, QStringList* log, QString name)
        : CResultsFormView(owner, nullptr), log_(log), name_(std::move(name)) {}
    // Logging the view type as a number lets a test tell which descriptor reached the view, e.g.
    // "blast: Display 1".
    void Display(const SelectedResult& r) override {
        note(QString("Display %1").arg(ToInt(r.viewType)));
    }
    void SetSequenceRecord(WPARAM) override { note("SetSequenceRecord"); }
    void ShowPeptide(WPARAM) override { note("ShowPeptide"); }
    void ShowCoverage(WPARAM) override { note("ShowCoverage"); }
    void SetRowCount(WPARAM w, LPARAM) override { note(QString("SetRowCount %1").arg(w)); }
    void SetIonsValue(double v) override { note(QString("SetIonsValue %1").arg(v)); }
    void SetMassList(WPARAM, LPARAM l) override { note(QString("SetMassList %1").arg(l)); }
    void DeleteSearch() override { note("DeleteSearch"); }
    void UpdateData() override { note("UpdateData"); }
    void ReadingFrameChanged(const SelectedResult& r) override {
        note(QString("Frame %1").arg(r.readingFrame));
    }
    // The name prefix tells which of the seven fakes got a call, since several can hold the same
    // message handler.
    void note(const QString& what) { *log_ << name_ + ": " + what; }
    QStringList* log_;
    QString name_;
};

struct RoutingFixture : ::testing::Test {
    QStringList log;
    // Declared after log, so the window and its views are destroyed first and never write to a log
    // that has gone.
    std::unique_ptr<CResultsWindow> window;
    void SetUp() override {
        // Each type is paired with the short name that prefixes its fake's log entries.
        const std::pair<ResultsViewType, const char*> types[] = {
            {ResultsViewType::Blast, "blast"},       {ResultsViewType::Retrieve, "retrieve"},
            {ResultsViewType::DisplayIons, "ions"},  {ResultsViewType::Coverage, "coverage"},
            {ResultsViewType::SearchInfo, "search"}, {ResultsViewType::SelectIons, "select"},
            {ResultsViewType::Xpress, "xpress"}};
        for (const auto& [type, name] : types) {
            const QString n = QString::fromLatin1(name);
            // The factory captures the fixture by pointer, so a view must not be built after the
            // fixture is gone.
            RegisterResultsFormView(
                type, [this, n](CResultsFormHost* owner) { return new FakeView(owner, &log, n); });
        }
        // The window is built while the fake factories are registered; clearing them right after
        // keeps windows built by other tests from getting fakes that write to this fixture's log.
        window = std::make_unique<CResultsWindow>();
        for (const auto& [type, name] : types) RegisterResultsFormView(type, {});
    }
    // Display defaults to 1. With 0, a descriptor may only bring a page forward, as the second
    // test shows.
    void Show(ResultsViewType type, int display = 1) {
        SelectedResult r;
        r.kind = ResultKind::Sorvex;
        r.viewType = type;
        r.display = display;
        window->DisplayResult(r);
    }
    // Clearing first makes the returned list hold only what this message caused. The checks rely
    // on the message being handled before SendMessage returns.
    QStringList Deliver(unsigned msg, WPARAM w = 0, LPARAM l = 0) {
        log.clear();
        SendMessage(window.get(), msg, w, l);
        return log;
    }
};

TEST_F(RoutingFixture, WorkerMessagesReachOnlyTheShownView) {
    Show(ResultsViewType::Retrieve);
    EXPECT_EQ(Deliver(kMsgSequenceRecord), QStringList{"retrieve: SetSequenceRecord"});
    EXPECT_EQ(Deliver(kMsgSequencePeptide), QStringList{"retrieve: ShowPeptide"});
    EXPECT_EQ(Deliver(kMsgSequenceCoverage), QStringList{});
    EXPECT_EQ(Deliver(kMsgRowCount, 12, 0), QStringList{"retrieve: SetRowCount 12"});
    // The LPARAM of a row count picks its page: 0 is taken by Retrieve (and later DisplayIons), 1
    // by Coverage. With Retrieve shown, 1 is dropped.
    EXPECT_EQ(Deliver(kMsgRowCount, 12, 1), QStringList{});

    Show(ResultsViewType::Coverage);
    EXPECT_EQ(Deliver(kMsgSequenceRecord), QStringList{"coverage: SetSequenceRecord"});
    EXPECT_EQ(Deliver(kMsgSequencePeptide), QStringList{});  // dropped while coverage is shown
    EXPECT_EQ(Deliver(kMsgSequenceCoverage), QStringList{"coverage: ShowCoverage"});
    // With Coverage shown, the same count with LPARAM 1 now arrives.
    EXPECT_EQ(Deliver(kMsgRowCount, 3, 1), QStringList{"coverage: SetRowCount 3"});

    Show(ResultsViewType::DisplayIons);
    EXPECT_EQ(Deliver(kMsgRowCount, 2, 0), QStringList{"ions: SetRowCount 2"});
    EXPECT_EQ(Deliver(kMsgIonsValue, 7), QStringList{"ions: SetIonsValue 7"});
    EXPECT_EQ(Deliver(kMsgIonsMassList, 0, 4), QStringList{"ions: SetMassList 4"});
    EXPECT_EQ(Deliver(kMsgSequenceRecord), QStringList{});

    // The end of a search goes to the view that started it, shown or not.
    const WPARAM blast = reinterpret_cast<WPARAM>(window->View(CResultsWindow::kSlotBlast));
    const WPARAM coverage = reinterpret_cast<WPARAM>(window->View(CResultsWindow::kSlotCoverage));
    // The WPARAM is the address of a view from View(slot). A value that matches no view, such as
    // 12345, reaches no one.
    EXPECT_EQ(Deliver(kMsgDatabaseSearchEnded, blast), QStringList{"blast: DeleteSearch"});
    EXPECT_EQ(Deliver(kMsgDatabaseSearchEnded, coverage), QStringList{"coverage: DeleteSearch"});
    EXPECT_EQ(Deliver(kMsgDatabaseSearchEnded, 12345), QStringList{});
    EXPECT_EQ(Deliver(kMsgCoverageUpdate, coverage), QStringList{"coverage: UpdateData"});
    // Only the Coverage view takes a coverage update, even when the message names the Blast view.
    EXPECT_EQ(Deliver(kMsgCoverageUpdate, blast), QStringList{});

    // The WPARAM alone switches the output-file combo on (1) or off (0).
    Deliver(kMsgOutputFileEnable, 1);
    EXPECT_TRUE(window->OutputFileCombo()->isEnabled());
    Deliver(kMsgOutputFileEnable, 0);
    EXPECT_FALSE(window->OutputFileCombo()->isEnabled());
}

TEST_F(RoutingFixture, DescriptorsAndCommandsPickTheView) {
    Show(ResultsViewType::Blast);
    EXPECT_EQ(window->ShownType(), ResultsViewType::Blast);
    EXPECT_EQ(log.last(), "blast: Display 1");
    // Display 0 with type 5 shows nothing new; with type 8 brings select ions forward only.
    log.clear();
    // Type DisplayIons with display 0 leaves Blast shown; SelectIons with display 0 is shown but
    // gets no Display call, so the log stays empty.
    Show(ResultsViewType::DisplayIons, 0);
    EXPECT_EQ(window->ShownType(), ResultsViewType::Blast);
    Show(ResultsViewType::SelectIons, 0);
    EXPECT_EQ(window->ShownType(), ResultsViewType::SelectIons);
    EXPECT_TRUE(log.isEmpty());
    // A view command re-runs the look-up for a descriptor with display 1.
    Show(ResultsViewType::SearchInfo);
    log.clear();
    // Command 9316 brings Blast back with a fresh "Display 1" and checks its action, unchecking
    // 9322's.
    window->OnViewCommand(9316);
    EXPECT_EQ(window->ShownType(), ResultsViewType::Blast);
    EXPECT_EQ(log, QStringList{"blast: Display 1"});
    EXPECT_TRUE(window->Action(9316)->isChecked());
    EXPECT_FALSE(window->Action(9322)->isChecked());
    // Another reading frame while search parameters are shown is only stored.
    Show(ResultsViewType::SearchInfo);
    log.clear();
    // The stored frame is the combo index plus one: index 2 stores 3, and index 1 reaches the
    // Coverage view as "Frame 2".
    window->OnReadingFrameChanged(2);
    EXPECT_EQ(window->ReadingFrame(), 3);
    EXPECT_TRUE(log.isEmpty());
    Show(ResultsViewType::Coverage);
    log.clear();
    window->OnReadingFrameChanged(1);
    EXPECT_EQ(log, QStringList{"coverage: Frame 2"});
}

TEST_F(RoutingFixture, TheOutputFileListIsOfferedOnlyWhenItHoldsFiles) {
    // Whether the bar offers a combo, in its row or in its overflow when the window is narrow.
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ResultsToolBar"));
    ASSERT_NE(bar, nullptr);
    // A toolbar shows or hides the action that wraps a widget, so the lambda reads visibility from
    // that action. This holds whether the combo sits in the row or in the overflow.
    const auto offered = [bar](QWidget* combo) {
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == combo) return a->isVisible();
        return false;
    };
    QComboBox* combo = window->OutputFileCombo();
    EXPECT_TRUE(offered(window->ReadingFrameCombo()));
    EXPECT_FALSE(offered(combo)) << "no empty box";
    // Hits 4 and 9 with 9 current give two items showing "9"; resetting hides the combo again.
    window->FillToolBarCombo({HitNumber(4), HitNumber(9)}, HitNumber(9));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("9"));
    EXPECT_TRUE(offered(combo));
    window->ResetToolBarCombo();
    EXPECT_FALSE(offered(combo));
}

TEST(ResultsWindowTest, ReadingFrameNamesAreThePiecesBeforeEachSemicolon) {
    // Only a piece followed by a semicolon counts: "a;b" gives just "a", because "b" has no
    // semicolon after it.
    EXPECT_EQ(CResultsWindow::ReadingFrameNames("a;b;"), (QStringList{"a", "b"}));
    EXPECT_EQ(CResultsWindow::ReadingFrameNames("a;b"), (QStringList{"a"}));
    EXPECT_EQ(CResultsWindow::ReadingFrameNames(""), QStringList{});
    zartest::ScopedConfigDir config;
    CResultsWindow window;
    // A default window lists six frame names, the fourth (index 3) being "1 reverse".
    EXPECT_EQ(window.ReadingFrameCombo()->count(), 6);
    EXPECT_EQ(window.ReadingFrameCombo()->itemText(3), "1 reverse");
}

// Shows a hit of the loaded Sorvex results on a page of the results window.
CResultsWindow* ShowHitOnPage(rvtest::Program& p, ResultsViewType viewType, int hit) {
    SelectedResult r;
    r.kind = ResultKind::Sorvex;
    r.viewType = viewType;
    r.hit = HitNumber(hit);
    // Returns null when the document refuses the request; otherwise it returns the one results
    // window the program keeps.
    return p.doc->ShowResultsWindow(r) ? GetResultsWindow() : nullptr;
}

TEST(ResultsWindowTest, CloseHidesAndTheNextRequestShowsItAgain) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    // This descriptor is used only for the second request after close, to prove the same window
    // comes back showing hit 3.
    SelectedResult r;
    r.kind = ResultKind::Sorvex;
    r.viewType = ResultsViewType::ShowOut;
    r.hit = HitNumber(2);
    CResultsWindow* window = ShowHitOnPage(p, ResultsViewType::ShowOut, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    r.hit = HitNumber(3);
    ASSERT_TRUE(p.doc->ShowResultsWindow(r));
    EXPECT_EQ(GetResultsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ShowOut()->GetShownHit(), HitNumber(3));
}

// ShowOut of a protein offers each of its hits once, by number, and shows the first it names:
// a protein holds rows of one hit in several ranks, and a number that names no hit leads here.
TEST(ResultsWindowTest, ShowOutOfAProteinOffersEachOfItsHitsOnceInOrder) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    ProteinArray& proteins = p.doc->GetSorvexResults()->GetProteins();
    ASSERT_FALSE(proteins.empty());
    CProteinRecord& protein = *proteins.front();
    std::vector<HitNumber> held;
    for (const auto& list : protein.hitNumbersByRank)
        held.insert(held.end(), list.begin(), list.end());
    ASSERT_FALSE(held.empty());
    const HitNumber first = held.front();
    // Rank 0 gains a default number in front, then every held hit again in reverse; the last rank
    // gains the first hit again. E.g. ranks {3},{5} become {0,3,5,3},{5,3}.
    protein.hitNumbersByRank[0].insert(protein.hitNumbersByRank[0].begin(), HitNumber());
    protein.hitNumbersByRank[0].insert(protein.hitNumbersByRank[0].end(), held.rbegin(),
                                       held.rend());
    protein.hitNumbersByRank.back().push_back(first);
    // The 0 stands for the default number put in front. A std::set drops repeats and sorts, so
    // {3,5} expects "0","3","5".
    std::set<int> numbers{0};
    for (HitNumber number : held) numbers.insert(number.value());
    QStringList expected;
    for (int number : numbers) expected << QString::number(number);

    CResultsWindow window;
    CShowOutView& view = *window.ShowOut();
    view.OnInitialUpdate();
    view.ShowOutForEntry(ResultKind::Sorvex, 0);
    QComboBox* combo = window.OutputFileCombo();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    EXPECT_EQ(offered, expected);
    // The default number leads rank 0, yet the page shows the first hit, since the leading number
    // names none.
    EXPECT_EQ(combo->currentText(), QString::number(first.value()));
    EXPECT_EQ(view.GetShownHit(), first);
}

TEST(ResultsWindowTest, ShowOutGridKeepsItsLargestRowCount) {
    rvtest::Program p;
    // One file with 120 hit lines, one with 3.
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    QFile in(p.Folder() + "/run.0100.0100.1.out");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    in.close();
    // This line is added 600 times after the line that ends with "K.AAAAWWWWR.-", giving hit 1 far
    // more lines than the grid shows.
    const QString line =
        "  4.   4 /  9  1046.0000  0.5000  1.0000  100.0   5/18  sp|P00009|MANY_TEST       "
        "K.MMMMK.R\n";
    QString many;
    for (int i = 0; i < 600; ++i) many += line;
    text.replace("K.AAAAWWWWR.-\n", "K.AAAAWWWWR.-\n" + many);
    QFile out(p.Folder() + "/run.0100.0100.1.out");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    out.close();
    ASSERT_TRUE(p.Load());
    CResultsWindow window;
    CShowOutView& view = *window.ShowOut();
    view.OnInitialUpdate();
    view.FillFromOutFile(ResultKind::Sorvex, HitNumber(1), 0);
    // The fill stops at the display cap, and row 500 still holds a copied line's "5/18".
    EXPECT_EQ(view.RowCount(), CSearchResults::kMaxDisplayRecords);
    EXPECT_EQ(view.Grid()->GetValueRowCol(500, 9), "5/18");
    view.FillFromOutFile(ResultKind::Sorvex, HitNumber(2), 0);
    // Hit 2 has fewer lines, but the grid keeps its 500 rows. Only hit 2's lines fill it, and row
    // 3 onward is left blank.
    EXPECT_EQ(view.RowCount(), 500);
    EXPECT_EQ(view.Grid()->GetValueRowCol(2, 2), "K.SSSSR.A");
    EXPECT_TRUE(view.Grid()->GetValueRowCol(3, 2).isEmpty());
    // A kind the window does not know does nothing at all.
    view.FillFromOutFile(static_cast<ResultKind>(7), HitNumber(1), 0);
    // An unknown kind leaves even the stored kind at Sorvex.
    EXPECT_EQ(view.GetResultKind(), ResultKind::Sorvex);
}

TEST(ResultsWindowTest, ShowOutPrintsItsTableToAPdf) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    CResultsWindow* window = ShowHitOnPage(p, ResultsViewType::ShowOut, 2);
    ASSERT_NE(window, nullptr);
    QAction* print = window->Action(ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled()) << "File > Print is always offered for ShowOut";
    QTemporaryDir dir;
    // The output name is just the folder, so the test finds the written file by listing the folder
    // and expects exactly one.
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(dir.path() + QStringLiteral("/"));
    {
        // Accepts the print dialog that triggering Print opens; seen() proves the dialog came up.
        zartest::ModalDialogAnswer accept("QPrintDialog");
        print->trigger();
        EXPECT_TRUE(accept.seen());
    }
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(',').toStdString();
    // The few hits of one spectrum: one page, not the grid's spare rows nor columns apart.
    EXPECT_EQ(zartest::PdfPageCount(dir.filePath(pdfs[0])), 1);
    window->close();
}

}  // namespace

namespace {

// A page that names what it shows, as the display-ions page does.
struct TitledView : CResultsFormView {
    using CResultsFormView::CResultsFormView;
    void Display(const SelectedResult& r) override {
        // The title carries the descriptor's peptide, so the test can tell this page's title from
        // the window's own.
        SetTitle(QStringLiteral("DisplayIons - ") + r.peptide);
    }
};

// The factory is registered before the program builds its window and cleared once the window
// exists, so only that window gets TitledView.
TEST(ResultsWindowTest, TheTitleNamesTheShownView) {
    RegisterResultsFormView(ResultsViewType::DisplayIons,
                            [](CResultsFormHost* owner) { return new TitledView(owner, nullptr); });
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    SelectedResult r;
    r.kind = ResultKind::Sorvex;
    r.viewType = ResultsViewType::DisplayIons;
    r.hit = HitNumber(2);
    r.peptide = QStringLiteral("PEPTIDEK");
    ASSERT_TRUE(p.doc->ShowResultsWindow(r));
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window, nullptr);
    RegisterResultsFormView(ResultsViewType::DisplayIons, {});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DisplayIons - PEPTIDEK"));
    const struct {
        int command;
        const char* title;
    } steps[] = {
        {9318, "ShowOut - run.0101.0101.2.out"},
        {9322, "TurboSORVEX Results - Search Parameters"},  // a page without a title of its own
        {9320, "DisplayIons - PEPTIDEK"},
        {9318, "ShowOut - run.0101.0101.2.out"},
    };
    // Each command switches pages and the title follows. 9318 shows ShowOut, 9320 the titled page,
    // and 9322 a page without its own title, which gets the window's title.
    for (const auto& s : steps) {
        window->OnViewCommand(s.command);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(s.title)) << s.command;
    }
}

// All factories are cleared, then only DisplayIons is registered. So only 9318 (ShowOut, always
// built) and 9320 (DisplayIons) may be enabled.
TEST(ResultsWindowTest, OnlyPagesThatExistAreOffered) {
    for (ResultsViewType type :
         {ResultsViewType::Blast, ResultsViewType::Retrieve, ResultsViewType::DisplayIons,
          ResultsViewType::Coverage, ResultsViewType::SearchInfo, ResultsViewType::SelectIons,
          ResultsViewType::Xpress})
        RegisterResultsFormView(type, {});
    RegisterResultsFormView(ResultsViewType::DisplayIons,
                            [](CResultsFormHost* owner) { return new TitledView(owner, nullptr); });
    CResultsWindow window;
    RegisterResultsFormView(ResultsViewType::DisplayIons, {});
    SelectedResult r;
    r.kind = ResultKind::Sorvex;
    r.viewType = ResultsViewType::ShowOut;
    window.DisplayResult(r);
    const struct {
        int command;
        bool enabled;
    } commands[] = {{9318, true},  {9320, true},  {9316, false}, {9317, false},
                    {9321, false}, {9322, false}, {9323, false}, {9319, false}};
    for (const auto& c : commands)
        EXPECT_EQ(window.Action(c.command)->isEnabled(), c.enabled) << c.command;
}

TEST(ResultsWindowTest, OpensInsideTheScreen) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    const QRect area = p.frame->screen()->availableGeometry();
    // The main window mostly beyond the right and bottom edges of the screen.
    p.frame->move(area.right() - 150, area.bottom() - 100);
    // With the main window almost off the bottom-right corner, the results window must still open
    // wholly inside the available area.
    SelectedResult r;
    r.kind = ResultKind::Sorvex;
    r.viewType = ResultsViewType::ShowOut;
    ASSERT_TRUE(p.doc->ShowResultsWindow(r));
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    // Shown again after it was moved off the screen: back inside.
    window->close();
    // The window is closed first and then moved far off the top-left; showing it again must bring
    // it back inside.
    window->move(area.left() - 500, area.top() - 300);
    ASSERT_TRUE(p.doc->ShowResultsWindow(r));
    EXPECT_TRUE(area.contains(window->frameGeometry()));
}

}  // namespace
