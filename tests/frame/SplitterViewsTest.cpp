// The layouts of the main window: rows that keep their shares of the height, layouts by view
// type and class, and panes left out when nobody provides their view.

#include "frame/SplitterViews.h"

#include "frame/ViewFactory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetWatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;

namespace {

class StandInView : public CZarViewWidget {
  public:
    explicit StandInView(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }
    void OnInitialUpdate() override { ++initialised; }
    int initialised = 0;

  private:
    const char* name_;
};

// Stand-ins for the given view classes while it lives.
class StandIns {
  public:
    explicit StandIns(std::vector<const char*> classes) : classes_(std::move(classes)) {
        for (const char* cls : classes_)
            RegisterViewClass(QString::fromLatin1(cls),
                              [cls](QWidget*) { return new StandInView(cls); });
    }
    ~StandIns() {
        for (const char* cls : classes_) RegisterViewClass(QString::fromLatin1(cls), nullptr);
    }

  private:
    std::vector<const char*> classes_;
};

}  // namespace

TEST(SplitterRows, HeightsAreTruncatedShares) {
    EXPECT_EQ(SplitterRowHeights(601, {25, 45, 30}), (std::vector<int>{150, 270, 180}));
    EXPECT_EQ(SplitterRowHeights(0, {25, 45, 30}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(SplitterRowHeights(99, {40, 60}), (std::vector<int>{39, 59}));
    for (int cy : {1, 7, 333, 1000, 1001}) {
        const std::vector<int> rows = SplitterRowHeights(cy, {25, 45, 30});
        EXPECT_LE(rows[0] + rows[1] + rows[2], cy);
        EXPECT_GE(rows[0] + rows[1] + rows[2], cy - 2);
    }
}

TEST(SplitterRows, LayoutsByViewType) {
    EXPECT_STREQ(LayoutForViewType(ViewType::Summary)->className, "CSummarySplitterView");
    EXPECT_EQ(LayoutForViewType(ViewType::Summary)->panes.size(), 3u);
    EXPECT_EQ(LayoutForViewType(ViewType::MultiConsensus), nullptr);
    EXPECT_EQ(LayoutForViewType(static_cast<ViewType>(3)), nullptr);
    EXPECT_EQ(LayoutByClassName(QStringLiteral("CVerticalSplitterView"))->orientation,
              Qt::Horizontal);
    EXPECT_EQ(LayoutByClassName(QStringLiteral("CNoSuchSplitterView")), nullptr);
}

TEST(SplitterRows, SummaryRowsKeepTheirShares) {
    const StandIns views({"CTraceView", "CSummaryView", "CConsensusView"});
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Summary));
    layout.resize(800, 601);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    QCoreApplication::processEvents();
    const QList<int> sizes = layout.Splitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // The bars between the rows take a few pixels of the height.
    const int bars = 2 * layout.Splitter()->handleWidth();
    EXPECT_NEAR(sizes[0], 150, bars);
    EXPECT_NEAR(sizes[1], 270, bars);
    EXPECT_NEAR(sizes[2], 180, bars);
    // Dragging a bar lasts only until the next resize.
    layout.Splitter()->setSizes({300, 150, 150});
    layout.resize(800, 400);
    QCoreApplication::processEvents();
    EXPECT_NEAR(layout.Splitter()->sizes()[0], 100, bars);
}

// A layout is whole when every pane, nested layouts' too, is provided; a pane nobody provides is
// left out and its share goes to the others.
TEST(SplitterViews, APaneNobodyProvidesIsLeftOutAndNamed) {
    const StandIns views({"CTraceView", "CDenovoView", "CDenovoScatterView"});
    EXPECT_FALSE(CanMakeWholeView(QStringLiteral("CDenovoSplitterView")))
        << "the nested layout lacks its spectrum pane";
    EXPECT_FALSE(CanMakeWholeView(QStringLiteral("CVerticalSplitterView")));
    EXPECT_TRUE(CanMakeWholeView(QStringLiteral("CDenovoView")));
    EXPECT_FALSE(CanMakeWholeView(QStringLiteral("CNoSuchView")));
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Denovo));
    ASSERT_EQ(layout.Panes().size(), 3u) << "the nested layout stands, with what it has";
    EXPECT_TRUE(layout.MissingPanes().isEmpty());
    auto* nested = qobject_cast<CSplitterLayoutView*>(layout.Panes()[2]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->MissingPanes(), QStringList{QStringLiteral("CDenovoSpecView")});
    EXPECT_EQ(nested->Panes().size(), 1u);
    // Found through the nesting; a missing one is not found.
    CZarViewWidget* scatter = layout.FindPane(QStringLiteral("CDenovoScatterView"));
    ASSERT_NE(scatter, nullptr);
    EXPECT_EQ(scatter, nested->Panes()[0]);
    EXPECT_EQ(layout.FindPane(QStringLiteral("CDenovoSpecView")), nullptr);
}

TEST(SplitterViews, MissingPanesGiveTheirShareToTheOthers) {
    const StandIns views({"CTraceView", "CSummaryView"});
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Summary));
    EXPECT_EQ(layout.MissingPanes(), QStringList{QStringLiteral("CConsensusView")});
    layout.resize(800, 700);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    QCoreApplication::processEvents();
    const QList<int> sizes = layout.Splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // 25 and 45 of 70: 250 and 450 of 700.
    const int bars = 2 * layout.Splitter()->handleWidth();
    EXPECT_NEAR(sizes[0], 250, bars);
    EXPECT_NEAR(sizes[1], 450, bars);
}

// A change of the document repaints the panes that ask for it, not the whole layout: a table
// that kept its rows through a filter is not painted again.
TEST(SplitterViews, AChangeRepaintsOnlyThePanesThatAskForIt) {
    struct QuietView : StandInView {
        using StandInView::StandInView;
        void OnUpdate(CZarView*, int) override {}  // nothing of it changed
    };
    RegisterViewClass(QStringLiteral("CTraceView"),
                      [](QWidget*) { return new QuietView("CTraceView"); });
    const StandIns views({"CSpecView"});
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Plot));
    layout.OnInitialUpdate();
    layout.resize(600, 400);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    ASSERT_EQ(layout.Panes().size(), 2u);
    zartest::FlushPostedEvents();
    zartest::PaintCounter quiet(layout.Panes()[0]);
    zartest::PaintCounter asking(layout.Panes()[1]);
    // As the document tells its views: the layout and each pane.
    layout.OnUpdate(nullptr, 0);
    for (CZarViewWidget* pane : layout.Panes()) pane->OnUpdate(nullptr, 0);
    zartest::FlushPostedEvents();
    EXPECT_EQ(quiet.painted(), 0) << "a pane that asked for nothing was painted again";
    EXPECT_GT(asking.painted(), 0);
    RegisterViewClass(QStringLiteral("CTraceView"), nullptr);
}

TEST(SplitterViews, EachPaneIsInitialisedOnce) {
    const StandIns views({"CTraceView", "CSpecView"});
    CSplitterLayoutView layout(*LayoutForViewType(ViewType::Plot));
    layout.OnInitialUpdate();
    layout.OnInitialUpdate();
    ASSERT_EQ(layout.Panes().size(), 2u);
    for (CZarViewWidget* pane : layout.Panes())
        EXPECT_EQ(static_cast<StandInView*>(pane)->initialised, 1) << pane->ViewClassName();
}

TEST(SplitterViews, ALayoutMadeInPlaceOfAnotherTakesItsTracePaneOver) {
    const StandIns views({"CTraceView", "CSpecView", "CSummaryView", "CConsensusView"});
    auto plot = std::make_unique<CSplitterLayoutView>(*LayoutForViewType(ViewType::Plot));
    plot->resize(800, 600);
    plot->show();
    plot->OnInitialUpdate();
    QPointer<CZarViewWidget> trace = plot->FindPane(QStringLiteral("CTraceView"));
    QPointer<CZarViewWidget> spec = plot->FindPane(QStringLiteral("CSpecView"));
    ASSERT_TRUE(trace && spec);

    auto summary = std::make_unique<CSplitterLayoutView>(*LayoutForViewType(ViewType::Summary),
                                                         nullptr, plot.get());
    summary->resize(800, 600);
    summary->show();
    summary->OnInitialUpdate();
    // The same pane, initialised once, shown in its row of the new layout; the old layout has
    // it no more, and its other panes are its own.
    ASSERT_EQ(summary->Panes().size(), 3u);
    EXPECT_EQ(summary->Panes()[0], trace.data());
    EXPECT_TRUE(summary->TookOver(trace));
    EXPECT_FALSE(summary->TookOver(summary->Panes()[1]));
    EXPECT_EQ(static_cast<StandInView*>(trace.data())->initialised, 1);
    EXPECT_EQ(static_cast<StandInView*>(summary->Panes()[1])->initialised, 1);
    EXPECT_TRUE(trace->isVisible());
    EXPECT_EQ(plot->FindPane(QStringLiteral("CTraceView")), nullptr);
    ASSERT_EQ(plot->Panes().size(), 1u);
    plot.reset();
    EXPECT_FALSE(spec);
    ASSERT_TRUE(trace) << "the old layout's end is not the pane's";
    QCoreApplication::processEvents();
    EXPECT_GT(trace->height(), 0);

    // Without a layout to take it from, the pane is made anew.
    CSplitterLayoutView fresh(*LayoutForViewType(ViewType::Summary));
    EXPECT_NE(fresh.FindPane(QStringLiteral("CTraceView")), trace.data());
    EXPECT_FALSE(fresh.TookOver(fresh.FindPane(QStringLiteral("CTraceView"))));
}
