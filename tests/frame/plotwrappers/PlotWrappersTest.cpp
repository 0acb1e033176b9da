// The control windows create their controls by ProgID, fail like the framework when a control
// is not registered, and raise CComError for every failing call.

#include "frame/plotwrappers/PlotWrappers.h"
#include "frame/plotwrappers/SpecToolBar.h"

#include "tests/frame/PlotServerTestSupport.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;
using namespace ZAR_PLOTLib;

// The registry cache is reset before and after the test, so no ProgID lookup cached here or in
// another test carries over.
TEST(PlotWrappersTest, CreateFailsWithoutRegistration) {
    zartest::ScopedConfigDir config;
    ResetRegistryCache();
    QWidget host;
    CSpec spec;
    EXPECT_FALSE(spec.Create(&host, QRect(0, 0, 50, 50), 0));
    // CO_E_CLASSSTRING is the COM result for a class string that cannot be resolved, which is what
    // an unregistered ProgID gives.
    EXPECT_EQ(spec.CreateResult(), CO_E_CLASSSTRING);
    // After a failed Create the wrapper holds no interface, and that is why the following Call has
    // nothing to forward to.
    EXPECT_FALSE(spec.Interface());
    // Calls without a control raise, carrying E_POINTER.
    try {
        spec.Call(&ISpec::Initialize);
        FAIL() << "no exception";
    } catch (const CComError& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    CChro chro;
    // A nonzero control ID fails the same way as ID 0, and a typed setter such as SetShowFocusRect
    // raises like Call does.
    EXPECT_FALSE(chro.Create(&host, QRect(0, 0, 50, 50), 8546));
    EXPECT_THROW(chro.SetShowFocusRect(true), CComError);
    ResetRegistryCache();
}

TEST(PlotWrappersTest, TheFirstControlThatCannotBeMadeTellsTheUserWhyOnce) {
    zartest::ScopedConfigDir config;
    ResetRegistryCache();
    // The once-only notice is cleared at the start and end, so a failure in an earlier test cannot
    // use up the single message box this test counts.
    CPlotControlWnd::ResetCreateFailureNotice();
    zartest::MessageBoxCapture boxes;
    QWidget host;
    CChro first, second;
    CSpec third;
    EXPECT_FALSE(first.Create(&host, QRect(0, 0, 50, 50), 0));
    EXPECT_FALSE(second.Create(&host, QRect(0, 0, 50, 50), 0));
    EXPECT_FALSE(third.Create(&host, QRect(0, 0, 50, 50), 0));
    // Three failed creations across two classes give exactly one box, and it names the first
    // ProgID tried, the Chro one.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("\"Zar_Plot.Chro.1\"")));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("not registered")));
    // A library that cannot be loaded is named.
    EXPECT_TRUE(
        CPlotControlWnd::CreateFailureText(QStringLiteral("Zar_Plot.Spec.1"), CO_E_DLLNOTFOUND)
            .contains(QStringLiteral("could not be created")));
    // Clearing the notice again keeps later tests from starting with it already spent.
    CPlotControlWnd::ResetCreateFailureNotice();
    ResetRegistryCache();
}

class RegisteredWrappersTest : public ::testing::Test {
  protected:
    // One registered server is shared by every test in the suite and torn down once after the
    // last.
    static void SetUpTestSuite() { server_ = std::make_unique<plottest::RegisteredPlotServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    static inline std::unique_ptr<plottest::RegisteredPlotServer> server_;
};

TEST_F(RegisteredWrappersTest, ControlsAreCreatedAndFailingCallsRaise) {
    // If registration did not succeed, the ASSERT stops the test before any Create is tried.
    ASSERT_TRUE(server_->ok());
    QWidget host;
    host.resize(300, 200);
    CSpec spec;
    ASSERT_TRUE(spec.Create(&host, QRect(10, 10, 200, 100), 0));
    ASSERT_TRUE(spec.Interface());
    ASSERT_TRUE(spec.ControlWindow());
    // The control window is a child of the wrapper and takes only the rect's size; the (10, 10)
    // offset does not show up in its size.
    EXPECT_EQ(spec.ControlWindow()->parentWidget(), &spec);
    EXPECT_EQ(spec.ControlWindow()->size(), QSize(200, 100));
    // Members that need the graph fail before Initialize: the wrapper raises E_FAIL.
    VXPlot_SpecStyle style{};
    // SetStyle needs the graph, which Initialize has not yet built, so the control's failure comes
    // back as E_FAIL.
    try {
        spec.Call(&ISpec::SetStyle, &style);
        FAIL() << "no exception";
    } catch (const CComError& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
    }
    EXPECT_NO_THROW(spec.Call(&ISpec::Initialize));
    // Even after Initialize, a null out-pointer still makes the call fail and raise.
    EXPECT_THROW(spec.Call(&ISpec::get_DataValid, static_cast<std::int32_t*>(nullptr)), CComError);

    CChro chro;
    ASSERT_TRUE(chro.Create(&host, QRect(0, 0, 100, 50), 8546));
    ASSERT_NO_THROW(chro.Call(&IChro::Initialize));
    chro.SetShowFocusRect(true);
    std::int32_t shown = 0;
    // The boolean set above reads back as the 32-bit integer 1.
    chro.Call(&IChro::get_ShowFocusRect, &shown);
    EXPECT_EQ(shown, 1);

    CDenovoPlot denovo;
    EXPECT_TRUE(denovo.Create(&host, QRect(0, 0, 50, 50), 0));
    // Destroy drops the interface, so Interface() is false afterwards.
    denovo.Destroy();
    EXPECT_FALSE(denovo.Interface());
}

TEST_F(RegisteredWrappersTest, EventsReachTheirHandlers) {
    ASSERT_TRUE(server_->ok());
    QWidget host;
    CSpec spec;
    ASSERT_TRUE(spec.Create(&host, QRect(0, 0, 100, 100), 0));
    int right = 0;
    // The handler is registered before the key press, and the press goes to the control window
    // rather than to the wrapper.
    spec.OnEvent(SpecEvents::kSpecRightKeyPressed, [&](const DispArgs&) { ++right; });
    QTest::keyClick(spec.ControlWindow(), Qt::Key_Right);
    EXPECT_EQ(right, 1);
}

TEST(SpecToolBarTest, HiddenBarDoesNoUpdateWork) {
    QWidget parent;
    // The parent owns the bar and deletes it.
    CSpecToolBar* bar = new CSpecToolBar(&parent);
    int asked = 0;
    auto enabled = [&](int id) {
        ++asked;
        return id == CSpecToolBar::kNextScan;
    };
    // While the parent is hidden, the update returns false without asking the callback at all.
    EXPECT_FALSE(bar->OnIdleUpdateCmdUI(enabled));
    EXPECT_EQ(asked, 0);
    parent.show();
    EXPECT_TRUE(bar->OnIdleUpdateCmdUI(enabled));
    // Once the parent is shown, the callback is asked twice, and only kNextScan answers true.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(bar->Button(CSpecToolBar::kPreviousScan)->isEnabled());
    EXPECT_TRUE(bar->Button(CSpecToolBar::kNextScan)->isEnabled());
}
