#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include "document/ZarMessages.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/FilterGrid.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsStatusDlg.h"

#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/GuiMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

using namespace zar;

namespace {

// Records the messages posted to it.
struct Recorder : QObject {
    std::vector<unsigned> messages;
    bool event(QEvent* e) override {
        if (e->type() != MessageEvent::eventType()) return QObject::event(e);
        messages.push_back(static_cast<MessageEvent*>(e)->message());
        return true;
    }
    bool ended() const {
        return std::find(messages.begin(), messages.end(), kMsgResultsLoadEnded) != messages.end();
    }
};

std::vector<unsigned> Completion(const std::vector<unsigned>& all) {
    std::vector<unsigned> out;
    for (unsigned m : all)
        if (m == kMsgSorvexResultsLoaded || m == kMsgResultsLoadEnded) out.push_back(m);
    return out;
}

TEST(ResultsStatusDlgTest, SuccessPostsLoadedThenEnded) {
    zartest::ScopedConfigDir config;
    CSorvexResults set;
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(&set, &owner);
    dialog->SetResultsFolder(zartest::DataPath("resultviews/seven"));
    EXPECT_EQ(dialog->windowTitle(), "TurboSORVEX Results Status");
    dialog->Create();
    EXPECT_TRUE(CResultsStatusDlg::IsLoading(&set));
    ASSERT_TRUE(rvtest::WaitFor([&] { return owner.ended(); }));
    EXPECT_EQ(Completion(owner.messages),
              (std::vector<unsigned>{kMsgSorvexResultsLoaded, kMsgResultsLoadEnded}));
    EXPECT_FALSE(CResultsStatusDlg::IsLoading(&set));
    EXPECT_EQ(set.GetHitCount(), 7);
    // The Dta-list messages went to the owner too.
    EXPECT_NE(std::find(owner.messages.begin(), owner.messages.end(), kMsgDtaCount),
              owner.messages.end());
    rvtest::WaitFor([&] { return dialog->ProgressBar()->value() > 0; }, zartest::kWorkWaitMs);
    EXPECT_GT(dialog->ProgressBar()->value(), 0);
    EXPECT_FALSE(dialog->StatusText()->text().isEmpty());
}

TEST(ResultsStatusDlgTest, CancelLeadsOnlyToEnded) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    // Enough files that the worker is still reading when Cancel comes.
    rvtest::CopiesOfOneResult(dir.path(), 400);
    CSorvexResults set;
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(&set, &owner);
    dialog->SetResultsFolder(dir.path());
    dialog->Create();
    dialog->CancelButton()->click();
    EXPECT_TRUE(dialog->IsCancelled());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(rvtest::WaitFor([&] { return owner.ended(); }));
    EXPECT_EQ(Completion(owner.messages), (std::vector<unsigned>{kMsgResultsLoadEnded}));
}

// What the failed load tells is shown on the window's thread (the worker never waits for a box),
// naming the folder.
TEST(ResultsStatusDlgTest, FailedLoadPostsOnlyEndedAndTellsWhyOnTheWindowsThread) {
    zartest::ScopedConfigDir config;
    std::vector<bool> onWindowThread;
    QStringList texts;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        onWindowThread.push_back(QThread::currentThread() == qApp->thread());
        texts << r.text;
        return static_cast<int>(IDOK);
    });
    QTemporaryDir empty;
    CSorvexResults set;
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(&set, &owner);
    dialog->SetResultsFolder(empty.path());
    dialog->Create();
    ASSERT_TRUE(rvtest::WaitFor([&] { return owner.ended() && !texts.isEmpty(); }));
    SetMessageBoxHandler(previous);
    EXPECT_EQ(Completion(owner.messages), (std::vector<unsigned>{kMsgResultsLoadEnded}));
    EXPECT_EQ(onWindowThread, std::vector<bool>{true});
    EXPECT_EQ(texts,
              QStringList{"No '.out' files were found in the results directory\n" + empty.path()});
}

TEST(ResultsStatusDlgTest, DeletingTheDialogMidLoadCancelsAndJoins) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    rvtest::CopiesOfOneResult(dir.path(), 200);
    CSorvexResults set;
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(&set, &owner);
    dialog->SetResultsFolder(dir.path());
    dialog->Create();
    dialog.reset();  // joins the worker
    EXPECT_FALSE(CResultsStatusDlg::IsLoading(&set));
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.ended());
}

// A set whose load hangs where it first makes room for the folder's records, as a worker does
// in a read the system never answers, until the test lets it go.
struct StuckSet : CSorvexResults {
    std::mutex lock;
    std::condition_variable changed;
    bool stuck = false;
    bool released = false;
    void ResizeHitBlock(size_t records) override {
        if (records > 1) {
            std::unique_lock<std::mutex> hold(lock);
            stuck = true;
            changed.notify_all();
            changed.wait(hold, [this] { return released; });
        }
        CSorvexResults::ResizeHitBlock(records);
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
};

TEST(ResultsStatusDlgTest, ClosingNeverWaitsForeverOnAStuckWorker) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    // The worker left behind still holds the set: it lives as long as the program.
    static StuckSet* set = new StuckSet;
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(set, &owner);
    dialog->SetResultsFolder(zartest::DataPath("resultviews/seven"));
    dialog->Create();
    {
        std::unique_lock<std::mutex> hold(set->lock);
        ASSERT_TRUE(set->changed.wait_for(hold, std::chrono::milliseconds(zartest::kWorkWaitMs),
                                          [&] { return set->stuck; }));
    }
    dialog->CancelButton()->click();
    // Should closing wait for the worker, this lets it go after the longest wait for work.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(set->lock);
        if (!set->changed.wait_for(hold, std::chrono::milliseconds(zartest::kWorkWaitMs),
                                   [&] { return set->released; }))
            set->released = true;
        set->changed.notify_all();
    });
    dialog.reset();  // as File > Exit deletes it with the main window
    bool stillStuck = false;
    {
        std::lock_guard<std::mutex> hold(set->lock);
        stillStuck = !set->released;
    }
    set->Release();
    watchdog.join();
    EXPECT_TRUE(stillStuck) << "closing waited until the worker was let go";
    EXPECT_FALSE(CResultsStatusDlg::IsLoading(set));
    // The worker, let go, reports to no one: its window and owner have gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(owner.ended());
}

TEST(ResultsStatusDlgTest, FrameAllowsOneLoadAtATimeAndDeletesTheDialog) {
    rvtest::Program p;
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    ASSERT_TRUE(OpenSorvexResults(*p.frame, p.Folder()));
    EXPECT_TRUE(p.frame->IsLoadingResults());
    // A second load while the first runs is refused.
    EXPECT_FALSE(OpenSorvexResults(*p.frame, p.Folder()));
    ASSERT_TRUE(rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }));
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::Summary);
    EXPECT_EQ(p.Summary()->RowMapLength(), 7);
}

}  // namespace

namespace {

TEST(ResultsStatusDlgTest, ViewsLeaveASetAloneWhileItLoads) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    ASSERT_EQ(p.Summary()->GetRowHit(1), HitNumber(1));
    {
        // A dialog that owns the set and has not finished: the set counts as loading.
        CResultsStatusDlg loading(&p.Set(), nullptr);
        EXPECT_TRUE(CResultsStatusDlg::IsLoading(&p.Set()));
        EXPECT_EQ(p.Summary()->GetRowHit(1), HitNumber());
        ConsensusRowEntry entry;
        EXPECT_FALSE(p.Consensus()->GetRowEntry(1, entry));
        p.doc->SummaryOptions().filterMode = 2;
        p.doc->SummaryOptions().thresholdKind = 9;  // would keep nothing
        p.Refill();
        EXPECT_EQ(p.Summary()->RowMapLength(), 7);
        p.Summary()->SortByColumn(7);
        EXPECT_EQ(p.Set().GetSortKey(), 0);
        // Nor does the options sheet list or write its hits.
        CResultsPropertySheet sheet(CResultsPropertySheet::kCaptionId, nullptr,
                                    CResultsPropertySheet::kSummaryMode);
        sheet.SetFilterMode(4);
        EXPECT_TRUE(sheet.FilterPage()->Grid()->GetValueRowCol(1, 2).isEmpty());
    }
    EXPECT_FALSE(CResultsStatusDlg::IsLoading(&p.Set()));
    EXPECT_EQ(p.Summary()->GetRowHit(1), HitNumber(1));
}

}  // namespace

namespace {

TEST(ResultsStatusDlgTest, WithoutAFolderTheSetReadsItsOwn) {
    zartest::ScopedConfigDir config;
    CSorvexResults set;
    set.SetDirectory(zartest::DataPath("resultviews/seven"));
    Recorder owner;
    auto dialog = std::make_unique<CResultsStatusDlg>(&set, &owner);
    EXPECT_TRUE(dialog->GetResultsFolder().isEmpty());
    dialog->Create();
    ASSERT_TRUE(rvtest::WaitFor([&] { return owner.ended(); }));
    EXPECT_EQ(Completion(owner.messages),
              (std::vector<unsigned>{kMsgSorvexResultsLoaded, kMsgResultsLoadEnded}));
    EXPECT_EQ(set.GetHitCount(), 7);
}

}  // namespace

namespace {

// The program's own message boxes, answered by a user who reads each one and presses OK.
class ShownBoxes {
  public:
    ShownBoxes() : previous_(SetMessageBoxHandler({})) {
        InstallGuiMessageBox();
        QObject::connect(&reader_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                // Read while the load ends: the status dialog goes meanwhile.
                if (++looks_ < 4) continue;
                looks_ = 0;
                texts.append(box->text());
                box->accept();
            }
        });
        reader_.start(50);
    }
    ~ShownBoxes() { SetMessageBoxHandler(previous_); }
    QStringList texts;

  private:
    MessageBoxHandler previous_;
    QTimer reader_;
    int looks_ = 0;
};

// Folders that give no results; each load ends with a message and leaves the program working.
TEST(ResultsStatusDlgTest, BadFoldersEndTheLoadWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;  // runs before the load
        bool removeDuringLoad;
        const char* message;  // the start of the expected message; empty: any message
    } cases[] = {
        {"empty", [](const QString& f) { QDir().mkpath(f); }, false,
         "No '.out' files were found in the results directory"},
        {"one garbage .out",
         [](const QString& f) {
             QDir().mkpath(f);
             QFile file(f + "/run.0100.0100.1.out");
             file.open(QIODevice::WriteOnly);
             file.write("\x01\x02 not a result\n\xff\xfe");
         },
         false, ""},
        {"gone during the load",
         [](const QString& f) {
             QDir().mkpath(f);
             // Enough files that the load is still reading them when the folder goes.
             for (int copy = 0; copy < 300; ++copy)
                 for (const QString& name :
                      QDir(zartest::DataPath("resultviews/seven")).entryList({"*.out"})) {
                     QFile::copy(zartest::DataPath("resultviews/seven/" + name),
                                 f + QStringLiteral("/c%1.%2").arg(copy).arg(name));
                 }
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rvtest::Program p;
        ASSERT_TRUE(p.Load());  // results on the screen before
        ShownBoxes boxes;
        p.frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
        const QString bad = p.dir.path() + QStringLiteral("/bad");
        c.make(bad);
        ASSERT_TRUE(OpenSorvexResults(*p.frame, bad));
        // The status dialog is the active window when the worker's message arrives.
        QApplication::setActiveWindow(
            qobject_cast<QWidget*>(p.frame->findChild<CResultsStatusDlg*>()));
        if (c.removeDuringLoad) QDir(bad).removeRecursively();
        ASSERT_TRUE(rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }));
        ASSERT_TRUE(rvtest::WaitFor([&] { return !boxes.texts.isEmpty(); }, zartest::kWorkWaitMs));
        if (c.message[0]) {
            EXPECT_TRUE(boxes.texts.value(0).startsWith(QString::fromLatin1(c.message)))
                << boxes.texts.value(0).toStdString();
        }
        EXPECT_EQ(p.frame->findChild<CResultsStatusDlg*>(), nullptr);
        EXPECT_FALSE(p.frame->IsLoadingResults()) << "results can be opened again";
        // The table lists what the set now holds (the files read before a failing one stay
        // loaded), never rows of the results the load replaced.
        EXPECT_EQ(p.Summary()->RowMapLength(), p.Set().GetHitCount());
        for (int row = 1; row <= p.Summary()->RowMapLength(); ++row)
            EXPECT_NE(p.Set().FindHit(p.Summary()->GetRowHit(row)), nullptr) << row;
        if (p.Set().GetHitCount() == 0) {
            EXPECT_TRUE(p.Summary()->Grid()->GetValueRowCol(1, 4).isEmpty());
            EXPECT_TRUE(p.Summary()->Grid()->GetValueRowCol(1, 0).isEmpty()) << "no hit number";
            EXPECT_EQ(p.Consensus()->RowEntryCount(), 0);
        }
    }
}

}  // namespace

namespace {

// A load that stops at a bad file: the note above the summary says where, why, and how many of
// the folder's files the table holds; the table's printout and export say it too.
TEST(ResultsStatusDlgTest, AnIncompleteSetSaysWhyAndHowManyFilesItHolds) {
    rvtest::Program p;
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    const QString bad = p.Folder() + "/run.0104.0104.2.out";
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a result\n");
    }
    ASSERT_TRUE(p.Load());
    ASSERT_EQ(p.Set().GetHitCount(), 3);
    EXPECT_EQ(p.Set().FilesRead(), 3);
    EXPECT_EQ(p.Set().FilesListed(), 7);
    const QString note = rvtest::IncompleteNote(p.Summary());
    EXPECT_TRUE(note.startsWith("Incomplete set: the load stopped at " + bad + " ("))
        << note.toStdString();
    EXPECT_TRUE(note.contains(p.Set().IncompleteReason())) << note.toStdString();
    EXPECT_FALSE(p.Set().IncompleteReason().isEmpty());
    EXPECT_TRUE(note.contains("3 of 7 files")) << note.toStdString();
    // Both tables of the set, the summary and its protein table, carry it into their
    // printouts' headers and their exports' title rows.
    for (CGXGridWnd* table :
         std::initializer_list<CGXGridWnd*>{p.Summary()->Grid(), p.Consensus()->Grid()}) {
        SCOPED_TRACE(table->objectName().toStdString());
        EXPECT_EQ(GridCaveat(*table), QStringLiteral("incomplete: 3 of 7 files"));
        zartest::TextRecordingPage page(697, 1024);
        {
            QPainter painter(&page);
            table->PaintPages(painter, QRectF(0, 0, 697, 1024), 96.0, [&page] { page.NextPage(); });
        }
        EXPECT_NE(page.Find(QStringLiteral("Incomplete: 3 of 7 files")), nullptr)
            << page.AllTexts().join(" | ").toStdString();
    }

    // Read whole again: nothing is said.
    QFile::remove(bad);
    QFile::copy(zartest::DataPath("resultviews/seven/run.0104.0104.2.out"), bad);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(rvtest::IncompleteNote(p.Summary()), QString());
    EXPECT_EQ(GridCaveat(*p.Summary()->Grid()), QString());
    EXPECT_EQ(GridCaveat(*p.Consensus()->Grid()), QString());
}

// Results whose spectrum file is gone load and show their match; the line above the tables
// counts them and names the first, and goes once every spectrum is there.
TEST(ResultsStatusDlgTest, ResultsWithoutTheirSpectrumFileAreCountedAboveTheTables) {
    rvtest::Program p;
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    const QStringList outs = QDir(p.Folder()).entryList({"*.out"}, QDir::Files, QDir::Name);
    ASSERT_EQ(outs.size(), 7);
    // Every result but the first two has its spectrum; a spectrum of no result changes nothing.
    for (qsizetype i = 2; i < outs.size(); ++i) {
        QFile dta(p.Folder() + "/" + outs[i].chopped(4) + ".dta");
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n100.1 10\n");
    }
    QFile stray(p.Folder() + "/other.0001.0001.2.dta");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.Set().FilesRead(), 7) << "the results load whole";
    const QString expected = QStringLiteral(
                                 "No spectrum: 2 of the 7 results in %1 (the first: %2) have no "
                                 ".dta file beside them; their Ions cell cannot show their "
                                 "spectrum.")
                                 .arg(QDir::toNativeSeparators(p.Folder()), outs[0]);
    // The line stands above the layout's tables, the summary and its protein table.
    const auto* note = p.Summary()->findChild<QLabel*>(QStringLiteral("SpectraNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), expected);
    EXPECT_EQ(rvtest::IncompleteNote(p.Summary()), QString()) << "the set is whole";

    for (qsizetype i = 0; i < 2; ++i) {
        QFile dta(p.Folder() + "/" + outs[i].chopped(4) + ".dta");
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(p.Load());
    EXPECT_TRUE(p.Summary()->findChild<QLabel*>(QStringLiteral("SpectraNote"))->isHidden());
}

}  // namespace

namespace {

// A result whose file lacks only the line end of its last line (a description after its hits)
// loads whole with the others; the line above the tables counts such files and names the first,
// beside the results without a spectrum file.
TEST(ResultsStatusDlgTest, ResultsWithoutTheirLastLineEndLoadWholeAndAreCounted) {
    rvtest::Program p;
    ASSERT_TRUE(rvtest::CopyFolder(zartest::DataPath("resultviews/seven"), p.Folder()));
    const QStringList outs = QDir(p.Folder()).entryList({"*.out"}, QDir::Files, QDir::Name);
    ASSERT_EQ(outs.size(), 7);
    for (const QString& out : outs) {
        QFile dta(p.Folder() + "/" + out.chopped(4) + ".dta");
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n100.1 10\n");
    }
    ASSERT_TRUE(p.Load());
    const int rows = p.Summary()->RowMapLength();
    for (const qsizetype i : {qsizetype{3}, qsizetype{5}}) {
        QFile file(p.Folder() + "/" + outs[i]);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("  1.  gi|1|sp|P00001|PROA_TEST Protein A");
    }
    QFile::remove(p.Folder() + "/" + outs[0].chopped(4) + ".dta");
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.Set().FilesRead(), 7) << "the results load whole";
    EXPECT_EQ(p.Summary()->RowMapLength(), rows);
    EXPECT_EQ(rvtest::IncompleteNote(p.Summary()), QString()) << "the set is whole";
    const QString folder = QDir::toNativeSeparators(p.Folder());
    const auto* note = p.Summary()->findChild<QLabel*>(QStringLiteral("SpectraNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(),
              QStringLiteral("No spectrum: 1 of the 7 results in %1 (the first: %2) have no .dta "
                             "file beside them; their Ions cell cannot show their spectrum. No "
                             "line end: 2 of the 7 results in %1 (the first: %3) end without a "
                             "line end after their last line; their hits were read whole, and "
                             "that last line (a protein's description) may be cut.")
                  .arg(folder, outs[0], outs[3]));
}

}  // namespace
