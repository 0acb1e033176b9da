// File > Open of a run and, while the run still opens, File > Open Multiple Results > OK: the
// results' view is the one the user sees when both are done, whichever ends first; the other way
// round, the run's. The open's worker is held at its end, and the load's closing messages held
// back, so that each order happens every time.

#include "app/MainFrame.h"
#include "app/RunOpenDlg.h"
#include "app/ZarApp.h"
#include "app/program/WireProgram.h"
#include "document/MultiConsensusResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "platform/messages/Messages.h"
#include "resultviews/views/MultiConsensusView.h"
#include "resultviews/views/RegisterResultViews.h"
#include "tools/demo/DemoWriter.h"

#include "tests/support/TestSupport.h"

#include <QEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <tuple>
#include <vector>

using namespace zar;

namespace {

// The demo data set of a short run, written once for the program.
const QString& RaceDemoFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        DemoSettings settings;
        settings.runMinutes = 8.0;
        settings.firstElution = 1.5;
        settings.lastElution = 7.0;
        settings.intactMinutes = 7.5;
        const QString target = dir.filePath(QStringLiteral("demo"));
        QString error;
        return WriteDemoFolder(target, MakeDemoRun(settings), false, error) ? target : QString();
    }();
    return folder;
}

// The open's worker waits, once it has read the run, until the test lets it end.
class OpenGate {
  public:
    OpenGate() {
        CRunOpenDlg::SetAfterReading([this] {
            std::unique_lock lock(mutex_);
            reached_ = true;
            wake_.wait(lock, [this] { return released_; });
        });
    }
    ~OpenGate() {
        Release();
        CRunOpenDlg::SetAfterReading({});
    }
    bool Reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool reached_ = false;
    bool released_ = false;
};

// Holds back the load's closing messages to the main window (its results loaded, its end)
// until Release posts them again, in their order.
class LoadEndHold : public QObject {
  public:
    explicit LoadEndHold(QObject& frame) : frame_(frame) { frame_.installEventFilter(this); }
    ~LoadEndHold() override { frame_.removeEventFilter(this); }
    bool HeldBoth() const { return held_.size() == 2; }
    void Release() {
        holding_ = false;
        for (const auto& [message, w, l] : held_) PostMessage(&frame_, message, w, l);
        held_.clear();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!holding_ || watched != &frame_ || event->type() != MessageEvent::eventType())
            return false;
        const auto* m = static_cast<MessageEvent*>(event);
        if (m->message() != kMsgMultipleResultsLoaded && m->message() != kMsgResultsLoadEnded)
            return false;
        held_.emplace_back(m->message(), m->wParam(), m->lParam());
        return true;
    }

  private:
    QObject& frame_;
    bool holding_ = true;
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> held_;
};

enum class EndsFirst { Results, Run };

void OpenRunAskingForResults(EndsFirst first) {
    const QString demo = RaceDemoFolder();
    ASSERT_FALSE(demo.isEmpty());
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    CZarApp app;
    ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
    CMainFrame* frame = app.GetMainFrame();
    CZarDoc* doc = app.GetDocument();
    doc->GetMultiConsensusResults()->GetResultList() = {
        {QString(), demo + QStringLiteral("/results")},
        {QString(), demo + QStringLiteral("/results2")}};
    OpenGate gate;
    std::unique_ptr<LoadEndHold> hold;
    if (first == EndsFirst::Run) hold = std::make_unique<LoadEndHold>(*frame);

    bool asked = false;
    bool loadEnded = false;
    // In the open's wait, once the run is read: File > Open Multiple Results > OK.
    QTimer::singleShot(0, frame, [&] {
        if (!zartest::WaitFor([&] { return gate.Reached(); })) {
            gate.Release();
            return;
        }
        asked = OpenMultipleResults(*frame);
        if (first == EndsFirst::Results)
            loadEnded = zartest::WaitFor([&] { return !frame->IsLoadingResults(); }) &&
                        frame->CurrentViewType() == ViewType::MultiConsensus;
        else
            loadEnded = zartest::WaitFor([&] { return hold->HeldBoth(); });
        gate.Release();
    });
    const QString run = demo + QStringLiteral("/demo.mzML");
    ASSERT_TRUE(frame->OpenRun(run));
    ASSERT_TRUE(asked);
    ASSERT_TRUE(loadEnded);
    if (first == EndsFirst::Run) {
        EXPECT_EQ(frame->CurrentViewType(), ViewType::Plot) << "the load's end not yet taken";
        hold->Release();
    }
    ASSERT_TRUE(zartest::WaitFor([&] { return !frame->IsLoadingResults(); }));
    zartest::FlushPostedEvents();

    EXPECT_EQ(doc->GetRawFilePath(), run);
    EXPECT_EQ(frame->CurrentViewType(), ViewType::MultiConsensus);
    const auto* table = frame->findChild<CMultiConsensusView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_GT(table->RowEntryCount(), 0) << "the table shows the results";
    EXPECT_GT(doc->GetMultiConsensusResults()->GetHitCount(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    zartest::KeepPicture(*frame, first == EndsFirst::Results ? QStringLiteral("race-results-first")
                                                             : QStringLiteral("race-run-first"));
}

}  // namespace

TEST(RunOpenRace, ResultsAskedWhileARunOpensAndLoadedFirstStayShown) {
    OpenRunAskingForResults(EndsFirst::Results);
}

TEST(RunOpenRace, ResultsAskedWhileARunOpensAndLoadedAfterItAreShown) {
    OpenRunAskingForResults(EndsFirst::Run);
}

namespace {

// File > Open Multiple Results > OK and then at once File > Open of the run: the run was asked
// for last, so its view is the one the user sees when both are done, whichever ends first; the
// combined results are loaded all the same, their table there to be chosen.
void AskForResultsThenOpenRun(EndsFirst first) {
    const QString demo = RaceDemoFolder();
    ASSERT_FALSE(demo.isEmpty());
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    CZarApp app;
    ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
    CMainFrame* frame = app.GetMainFrame();
    CZarDoc* doc = app.GetDocument();
    doc->GetMultiConsensusResults()->GetResultList() = {
        {QString(), demo + QStringLiteral("/results")},
        {QString(), demo + QStringLiteral("/results2")}};
    OpenGate gate;
    std::unique_ptr<LoadEndHold> hold;
    if (first == EndsFirst::Run) hold = std::make_unique<LoadEndHold>(*frame);
    ASSERT_TRUE(OpenMultipleResults(*frame));
    ASSERT_TRUE(frame->IsLoadingResults());

    bool loadEnded = false;
    // In the open's wait, once the run is read: the load ends first, or is held at its end.
    QTimer::singleShot(0, frame, [&] {
        if (!zartest::WaitFor([&] { return gate.Reached(); })) {
            gate.Release();
            return;
        }
        if (first == EndsFirst::Results)
            loadEnded = zartest::WaitFor([&] { return !frame->IsLoadingResults(); }) &&
                        frame->CurrentViewType() == ViewType::MultiConsensus;
        else
            loadEnded = zartest::WaitFor([&] { return hold->HeldBoth(); });
        gate.Release();
    });
    const QString run = demo + QStringLiteral("/demo.mzML");
    ASSERT_TRUE(frame->OpenRun(run));
    ASSERT_TRUE(loadEnded);
    if (first == EndsFirst::Run) hold->Release();
    ASSERT_TRUE(zartest::WaitFor([&] { return !frame->IsLoadingResults(); }));
    zartest::FlushPostedEvents();

    EXPECT_EQ(doc->GetRawFilePath(), run);
    EXPECT_EQ(frame->CurrentViewType(), ViewType::Plot) << "the run, asked for last";
    EXPECT_GT(doc->GetMultiConsensusResults()->GetHitCount(), 0) << "the results loaded";
    // The combined table is there to be chosen, and shows them.
    frame->OnChooseView(ViewType::MultiConsensus, true);
    EXPECT_EQ(frame->CurrentViewType(), ViewType::MultiConsensus);
    const auto* table = frame->findChild<CMultiConsensusView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->RowEntryCount(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

}  // namespace

TEST(RunOpenRace, ARunOpenedAfterResultsWereAskedForIsShownWhenTheResultsEndFirst) {
    AskForResultsThenOpenRun(EndsFirst::Results);
}

TEST(RunOpenRace, ARunOpenedAfterResultsWereAskedForIsShownWhenTheRunEndsFirst) {
    AskForResultsThenOpenRun(EndsFirst::Run);
}
