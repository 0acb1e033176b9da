// The trace pane at a results load: the results layout takes the pane of the run's layout over,
// with the traces its controls hold, instead of handing the run's traces to new controls; a run
// opened anew gets a pane of its own.

#include "app/MainFrame.h"
#include "document/ZarMessages.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/messages/Messages.h"
#include "spectrumviews/views/TraceView.h"

#include "tests/spectrumviews/views/ViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace zar;

namespace {

struct KeptTracesRun {
    static constexpr const char* kName = "kept-traces.mzML";
    static bool Write(const QString& path) { return viewstest::WriteSmallRun(path, 12); }
};

class ResultsLayoutTracesTest : public viewstest::PaneSuite<KeptTracesRun> {};

// The result tables' panes, which the views of this folder do not provide.
class KeptTracesTableStandIn : public CZarViewWidget {
  public:
    explicit KeptTracesTableStandIn(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }

  private:
    const char* name_;
};

// The stand-ins while it lives.
class KeptTracesTables {
  public:
    KeptTracesTables() {
        for (const char* cls : kClasses)
            RegisterViewClass(QString::fromLatin1(cls),
                              [cls](QWidget*) { return new KeptTracesTableStandIn(cls); });
    }
    ~KeptTracesTables() {
        for (const char* cls : kClasses) RegisterViewClass(QString::fromLatin1(cls), nullptr);
    }

  private:
    static constexpr const char* kClasses[] = {"CSummaryView", "CConsensusView"};
};

CTraceView* KeptTracesPane(CMainFrame& frame) {
    auto* layout = qobject_cast<CSplitterLayoutView*>(frame.CurrentView());
    return layout ? dynamic_cast<CTraceView*>(layout->FindPane(QStringLiteral("CTraceView")))
                  : nullptr;
}

}  // namespace

TEST_F(ResultsLayoutTracesTest, AResultsLoadKeepsTheTraceControlsAndANewRunMakesThemAnew) {
    const KeptTracesTables tables;
    {
        CMainFrame frame(doc_.get());
        frame.resize(900, 700);
        frame.show();
        OpenRun();
        ASSERT_EQ(frame.CurrentViewType(), ViewType::Plot);
        QPointer<CTraceView> trace = KeptTracesPane(frame);
        ASSERT_TRUE(trace);
        QPointer<CChro> control = trace->SlotControl(0);
        ASSERT_TRUE(control && trace->SlotControl(1));

        PostMessage(&frame, kMsgSorvexResultsLoaded);
        ASSERT_TRUE(zartest::WaitFor([&] { return frame.CurrentViewType() == ViewType::Summary; }));
        QCoreApplication::processEvents();  // the plot layout goes
        ASSERT_TRUE(trace) << "the run's trace pane went with its layout";
        EXPECT_EQ(KeptTracesPane(frame), trace.data());
        EXPECT_EQ(trace->SlotControl(0), control.data()) << "the traces were handed over again";
        EXPECT_TRUE(trace->isVisible());
        EXPECT_EQ(trace->CountText(), QStringLiteral("Number of traces: 2"));

        // The run opened again: its traces are read anew, and shown by a pane of their own.
        OpenRun();
        ASSERT_TRUE(zartest::WaitFor([&] { return trace.isNull(); }));
        CTraceView* fresh = KeptTracesPane(frame);
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->SlotControl(0));
    }
}
