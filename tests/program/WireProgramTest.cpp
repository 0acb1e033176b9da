// The program put together as its entry does it, in a settings folder of its own: every
// subsystem's layouts, commands and windows are plugged in, the plotting server beside the
// program is found, and what the settings store finds wrong is shown.

#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/program/WireProgram.h"
#include "frame/FrameCommands.h"
#include "frame/ResultsFormView.h"
#include "frame/ViewFactory.h"
#include "frame/plotwrappers/PlotControlWnd.h"
#include "platform/registry/RegKey.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// One command of each subsystem's plug-in call.
constexpr int kSubsystemCommands[] = {
    ID_ACTION_XPRESS,         ID_ACTION_DENOVO,         ID_TOOLS_FASTA_INDEX,
    ID_ACTION_ZARMASS,        ID_TOOLS_SEQUENCE_EDITOR, ID_OPEN_SORVEX_RESULTS,
    ID_OPTIONS_CONFIGURATION, ID_ACTION_SORVEX_SEARCH,
};

// What an earlier test of this process plugged in is taken out again, so that only this
// wiring can put it back.
void ForgetWhatWasPluggedIn() {
    for (const QString& name : RegisteredViewClasses()) RegisterViewClass(name, nullptr);
    for (int id : kSubsystemCommands) UnregisterFrameCommand(id);
    for (int type = 1; type <= kMaxResultsViewType; ++type)
        RegisterResultsFormView(static_cast<ResultsViewType>(type), nullptr);
}

class WireProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistryCache(); }
    void TearDown() override { ResetRegistryCache(); }

    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
};

}  // namespace

TEST_F(WireProgramTest, EverySubsystemIsPluggedIntoTheWindow) {
    ForgetWhatWasPluggedIn();
    CZarApp app;
    ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(frame->GetInfoBar(), nullptr);
    for (int type = 0; type <= kMaxViewType; ++type) {
        const auto viewType = static_cast<ViewType>(type);
        if (CMainFrame::ViewClassForType(viewType).isEmpty()) continue;
        EXPECT_TRUE(CMainFrame::CanShowViewType(viewType)) << "view type " << type;
    }
    for (int id : kSubsystemCommands) EXPECT_TRUE(HasFrameCommand(id)) << "command " << id;
    // The results window's pages of the result tables and of the spectrum views.
    EXPECT_TRUE(FindResultsFormView(ResultsViewType::Blast));
    EXPECT_TRUE(FindResultsFormView(ResultsViewType::DisplayIons));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(WireProgramTest, ASwitchThatEndsTheProgramLeavesNoWindow) {
    CZarApp app;
    EXPECT_EQ(WireProgram(app, {QStringLiteral("/q")}), StartOutcome::Ended);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

// A new user's settings know no plotting server: the program finds the one beside it and draws.
TEST_F(WireProgramTest, AFreshSettingsFolderFindsThePlottingServer) {
    ASSERT_TRUE(QFileInfo::exists(PlotServerPath())) << PlotServerPath().toStdString();
    CPlotControlWnd::ResetCreateFailureNotice();
    CZarApp app;
    ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->OnChooseView(ViewType::Plot, true));
    ASSERT_TRUE(zartest::WaitFor([&] {
        for (const CPlotControlWnd* plot : frame->findChildren<CPlotControlWnd*>())
            if (plot->HasControl()) return true;
        return !boxes.shown().empty();
    }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

// The store's troubles found while the window starts are shown in the program's message box.
TEST_F(WireProgramTest, SettingsFoundDamagedAtStartAreShown) {
    const QString path = RegistryFilePath(RegRoot::CurrentUser);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{ broken");
    }
    (void)TakeRegistryStatuses();
    SetRegistryStatusNotifier({});
    CZarApp app;
    ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
    // Told on the window's thread, in the turn of the events queued while it started.
    zartest::FlushPostedEvents();
    EXPECT_TRUE(boxes.texts().join(u'\n').contains(QStringLiteral("damaged")))
        << boxes.texts().join(u'\n').toStdString();
}
