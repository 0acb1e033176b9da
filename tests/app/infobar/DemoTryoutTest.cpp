// The Info Bar as a new user meets it on the demo data: the program wired as its entry wires it
// (WireProgram's parts), the run opened, its results read, each page looked at. The pictures go to
// the folder ZAR_TEST_PICTURES names, when it is given.

#include "app/MainFrame.h"
#include "app/infobar/InfoBar.h"
#include "app/infobar/MSnListGrid.h"
#include "app/infobar/ResizableSheet.h"
#include "app/infobar/ZarmassResultsGrid.h"
#include "app/program/WireProgram.h"
#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/ViewFactory.h"
#include "platform/com/ComRegistry.h"
#include "platform/messages/Messages.h"
#include "platform/registry/RegKey.h"
#include "resultviews/views/RegisterResultViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace zar;
using namespace infobartest;

namespace {

// The frame commands something answers now: what wiring the program adds is taken back after the
// test by what it was before.
std::set<int> TryoutCommandsAnswered() {
    std::set<int> answered;
    for (int id = 0; id <= 0xFFFF; ++id)
        if (HasFrameCommand(id)) answered.insert(id);
    return answered;
}

}  // namespace

#ifdef ZAR_PLOT_LIBRARY
TEST(InfoBarTryout, EachPageOnTheDemoData) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    ResetRegistryCache();
    ASSERT_EQ(RegisterServerLibrary(QFileInfo(QStringLiteral(ZAR_PLOT_LIBRARY)).absoluteFilePath(),
                                    false),
              S_OK);
    QString error;
    const QString demo = DemoFolder(&error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();

    const std::set<int> answeredBefore = TryoutCommandsAnswered();
    RegisterProgramPanes();
    {
        CZarDoc doc;
        const auto frame = std::make_unique<CMainFrame>(&doc);
        ASSERT_TRUE(PlugSubsystemsInto(*frame));
        auto* bar = dynamic_cast<CInfoBar*>(frame->GetInfoBar());
        ASSERT_NE(bar, nullptr);
        frame->resize(1280, 820);
        frame->show();
        doc.OnNewDocument();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(doc.OnOpenDocument(demo + QStringLiteral("/demo.mzML")));
        ASSERT_TRUE(OpenSorvexResults(*frame, demo + QStringLiteral("/results")));
        ASSERT_TRUE(WaitFor([&] { return !frame->IsLoadingResults(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(doc.GetViewType(), ViewType::Summary);
        EXPECT_FALSE(bar->DtaListPage().Grid()->GetValueRowCol(1, 1).isEmpty());
        zartest::KeepPicture(*frame, QStringLiteral("tryout-dta-files"));

        bar->ShowPage(CInfoBar::kMSnBrowserPage);
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar->MSnListPage().Rows().empty());
        // A label wider than the bar can be scrolled into view.
        const CMSnListGrid& msnGrid = *bar->MSnListPage().Grid();
        if (msnGrid.GetColWidth(1) > msnGrid.viewport()->width()) {
            EXPECT_TRUE(msnGrid.horizontalScrollBar()->isVisible());
        }
        zartest::KeepPicture(*frame, QStringLiteral("tryout-msn-browser"));

        // What the deconvolution posts for the intact protein's charge states.
        PostMessage(frame.get(), kMsgZarmassClear);
        const double mass = 16951.5;
        for (int z = 12, row = 1; z <= 22; ++z, ++row) {
            PostMessage(frame.get(), kMsgZarmassInfo,
                        static_cast<WPARAM>((mass + z * 1.00728) / z * 100.0 + 0.5), row);
            PostMessage(frame.get(), kMsgZarmassResults, static_cast<WPARAM>(z), row);
        }
        bar->ShowPage(CInfoBar::kZarmassResultsPage);
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar->ZarmassPage().Grid()->GetValueRowCol(11, 1).isEmpty());
        zartest::KeepPicture(*frame, QStringLiteral("tryout-zarmass"));
    }
    // The panes and the commands of the program stay with this test.
    for (const QString& cls : RegisteredViewClasses()) RegisterViewClass(cls, nullptr);
    for (const int id : TryoutCommandsAnswered())
        if (!answeredBefore.count(id)) UnregisterFrameCommand(id);
    ResetRegistryCache();
}
#endif
