// The Info Bar's sheet and pages, and every message the main frame hands to them.

#include "app/infobar/DtaListGrid.h"
#include "app/infobar/ResizableSheet.h"
#include "app/infobar/ZarmassResultsGrid.h"
#include "tests/app/infobar/InfoBarTestSupport.h"

#include "document/DtaListRows.h"
#include "document/ZarMessages.h"
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace zar;
using namespace infobartest;

namespace {

// post() puts a message on the frame's queue with its two parameters and an optional payload. It
// then processes events, so the page has handled the message before the test looks.
class InfoBarTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    FrameWithBar f_;
    CResizableSheet& sheet() { return *f_.bar().GetSheet(); }
    void post(unsigned message, WPARAM w = 0, LPARAM l = 0, std::any payload = {}) {
        PostMessage(&f_.frame(), message, w, l, std::move(payload));
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Each page's caption is both its tab's tooltip and its window title, and its image is its index.
// Every tab is at least 22 by 18 and the same size as the first. The Dta page is active from the
// start.
TEST_F(InfoBarTest, ThreePagesWithImagesOnFixedWidthTabs) {
    ASSERT_EQ(sheet().GetPageCount(), 3);
    const char* captions[] = {"Dta files", "MSn Browser", "ZARMASS Results"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sheet().tabToolTip(i), QString::fromLatin1(captions[i]));
        EXPECT_EQ(sheet().GetPage(i)->windowTitle(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(sheet().ImageOfPage(i), static_cast<unsigned>(i));
        EXPECT_FALSE(sheet().tabIcon(i).isNull()) << i;
        EXPECT_GE(sheet().tabBar()->tabRect(i).width(), 22) << i;
        EXPECT_GE(sheet().tabBar()->tabRect(i).height(), 18) << i;
        EXPECT_EQ(sheet().tabBar()->tabRect(i).size(), sheet().tabBar()->tabRect(0).size())
            << "fixed width";
    }
    EXPECT_EQ(sheet().GetActiveIndex(), 0);
    // Only the page shown so far has its window.
    EXPECT_TRUE(f_.bar().DtaListPage().HasWindow());
    EXPECT_FALSE(f_.bar().MSnListPage().HasWindow());
    EXPECT_FALSE(f_.bar().ZarmassPage().HasWindow());
}

// Ids 100, 101 and 102 show pages 0, 1 and 2. Ids 103, 99 and 67 leave page 2 active. Once shown,
// the MSn and ZARMASS pages have their windows.
TEST_F(InfoBarTest, ShowPageByIdAndOthersIgnored) {
    struct Case {
        int id;
        int active;
    } cases[] = {{101, 1}, {102, 2}, {103, 2}, {99, 2}, {67, 2}, {100, 0}};
    for (const Case& c : cases) {
        f_.bar().ShowPage(c.id);
        EXPECT_EQ(sheet().GetActiveIndex(), c.active) << c.id;
    }
    EXPECT_TRUE(f_.bar().MSnListPage().HasWindow());
    EXPECT_TRUE(f_.bar().ZarmassPage().HasWindow());
}

TEST_F(InfoBarTest, AddingAPresentPageAndRemovingTheFirst) {
    CResizableSheet& s = sheet();
    // Adding a page that is already there returns its index, 1, and keeps image 1 rather than 7.
    // The count stays 3.
    EXPECT_EQ(s.AddPage(&f_.bar().MSnListPage(), 7), 1);
    EXPECT_EQ(s.ImageOfPage(1), 1u) << "the image stays as it was";
    EXPECT_EQ(s.GetPageCount(), 3);
    // Removing page 0 shifts the rest down with their images, 1 and 2.
    s.RemovePage(0);
    ASSERT_EQ(s.GetPageCount(), 2);
    EXPECT_EQ(s.ImageOfPage(0), 1u);
    EXPECT_EQ(s.ImageOfPage(1), 2u);
    EXPECT_EQ(s.GetPage(0), &f_.bar().MSnListPage());
    // A page without an image, and images that do not load.
    EXPECT_EQ(s.AddPage(&f_.bar().DtaListPage(), CResizableSheet::kNoImage), 2);
    EXPECT_TRUE(s.tabIcon(2).isNull());
    // Image ids that do not load leave every tab without an icon, including the two that had one.
    s.SetImageList({1, 2, 3}, 16, 16, QColor(255, 0, 255));
    for (int i = 0; i < s.GetPageCount(); ++i) EXPECT_TRUE(s.tabIcon(i).isNull()) << i;
}

TEST_F(InfoBarTest, EveryForwardedMessageReachesItsPage) {
    CDtaListPage& dta = f_.bar().DtaListPage();
    CZarmassPage& zarmass = f_.bar().ZarmassPage();
    CDtaListGrid& dtaGrid = *dta.Grid();

    // For the count, wParam carries it. For names and times, lParam is the row, wParam the seconds
    // and the payload the name. A .dta name is listed as .out.
    post(kMsgDtaCount, 600);
    EXPECT_EQ(dtaGrid.GetRowCount(), 600);
    post(kMsgDtaFileName, 0, 1, QStringLiteral("demo.0100.0100.2.dta"));
    post(kMsgDtaSearchTime, 40000, 1);
    EXPECT_EQ(dtaGrid.GetValueRowCol(1, 0), QStringLiteral("demo.0100.0100.2.out"));
    EXPECT_EQ(dtaGrid.GetValueRowCol(1, 1), QStringLiteral("100, +2"));
    EXPECT_EQ(dtaGrid.GetDisplayTextRowCol(1, 2), QStringLiteral("40000"));
    // A batch from a results load, its rows' texts made where it was.
    DtaListRows batch;
    batch.firstRow = 2;
    batch.rows = {MakeDtaListRow(QStringLiteral("demo.0200.0201.3.out"), 12),
                  MakeDtaListRow(QStringLiteral("demo.0300.0300.1.out"), 7)};
    post(kMsgDtaRows, 0, 0, batch);
    EXPECT_EQ(dtaGrid.GetValueRowCol(2, 0), QStringLiteral("demo.0200.0201.3.out"));
    EXPECT_EQ(dtaGrid.GetValueRowCol(2, 1), QStringLiteral("200 - 201, +3"));
    EXPECT_EQ(dtaGrid.GetDisplayTextRowCol(2, 2), QStringLiteral("12"));
    EXPECT_EQ(dtaGrid.GetValueRowCol(3, 1), QStringLiteral("300, +1"));
    EXPECT_EQ(dtaGrid.GetDisplayTextRowCol(3, 2), QStringLiteral("7"));
    post(kMsgDtaRows, 0, 0, QStringLiteral("no batch"));  // nothing, and no crash
    post(kMsgDtaListClear);
    EXPECT_TRUE(dtaGrid.GetValueRowCol(1, 1).isEmpty());
    EXPECT_TRUE(dtaGrid.GetValueRowCol(3, 1).isEmpty());
    EXPECT_EQ(dtaGrid.GetValueRowCol(0, 1), QStringLiteral("Scans, Charge")) << "titles stay";

    // The deconvolution brings its page to the front.
    post(kMsgZarmassCalculated);
    EXPECT_EQ(sheet().GetActiveIndex(), 2);
    CZarmassResultsGrid& grid = *zarmass.Grid();
    post(kMsgZarmassClear);
    // Info's wParam shows in hundredths (44512 as 445.12) and results' wParam as it is, both at
    // row lParam. The grid holds 250 rows, so row 251 changes nothing.
    post(kMsgZarmassInfo, 44512, 1);
    post(kMsgZarmassResults, 17, 1);
    post(kMsgZarmassInfo, 99999, 251);
    post(kMsgZarmassResults, 3, 251);
    EXPECT_EQ(grid.GetDisplayTextRowCol(1, 1), QStringLiteral("445.12"));
    EXPECT_EQ(grid.GetDisplayTextRowCol(1, 2), QStringLiteral("17"));
    EXPECT_EQ(grid.GetRowCount(), 250) << "row 251 is ignored";
    post(kMsgZarmassClear);
    EXPECT_TRUE(grid.GetValueRowCol(1, 1).isEmpty());

    // An update keeps the ZARMASS page in front.
    post(kMsgZarmassUpdated, 0, 1);
    EXPECT_EQ(sheet().GetActiveIndex(), 2);

    // A reset clears the pages.
    f_.bar().ShowPage(100);
    post(kMsgDtaFileName, 0, 2, QStringLiteral("demo.0200.0201.3.dta"));
    post(kMsgZarmassInfo, 50000, 2);
    // A change of user traces clears both pages, the ZARMASS one too while the Dta page is shown,
    // and leaves no refresh waiting.
    post(kMsgUserTracesChanged);
    EXPECT_TRUE(dtaGrid.GetValueRowCol(2, 1).isEmpty());
    EXPECT_TRUE(grid.GetValueRowCol(2, 1).isEmpty())
        << "a page with its window is cleared at once, shown or not";
    EXPECT_FALSE(zarmass.RefreshPending());
}

// A refresh asked of a page without its window waits. Showing the page with id 102 makes its
// window, runs the refresh and ends the wait, leaving an empty grid.
TEST_F(InfoBarTest, ClearsBeforeAPageHasItsWindowAreDroppedRefreshesWait) {
    CZarmassPage& zarmass = f_.bar().ZarmassPage();
    ASSERT_FALSE(zarmass.HasWindow());
    // The fixture's File > New reset the bar: that refresh waits already, and clears and values
    // given to a page without its window change nothing of it.
    const bool waiting = zarmass.RefreshPending();
    // Neither a clear nor a value changes whether a refresh waits.
    f_.bar().ClearZarmassPage();
    f_.bar().SetZarmassInfo(1, 1.0);
    EXPECT_EQ(zarmass.RefreshPending(), waiting);
    f_.bar().RefreshZarmassPage();
    EXPECT_TRUE(zarmass.RefreshPending());
    f_.bar().ShowPage(102);
    EXPECT_FALSE(zarmass.RefreshPending());
    ASSERT_NE(zarmass.Grid(), nullptr);
    EXPECT_TRUE(zarmass.Grid()->GetValueRowCol(1, 1).isEmpty());
}
