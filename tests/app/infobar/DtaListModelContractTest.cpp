// The "Dta files" list's model under Qt's model checker: grown row by row past its first rows,
// counted anew, cleared, and filled from a results folder while the folder is read.

#include "app/infobar/DtaListGrid.h"
#include "app/infobar/DtaListPage.h"
#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/support/ModelContract.h"
#include "tests/support/TestSupport.h"

#include "document/hub/ZarDoc.h"
#include "resultviews/views/RegisterResultViews.h"

#include <gtest/gtest.h>

using namespace zar;
using namespace infobartest;

TEST(DtaListModelContract, GrownCountedClearedAndFilledFromAFolderItKeepsTheContract) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    FrameWithBar f;
    CDtaListPage& page = f.bar().DtaListPage();
    zartest::ModelContractWatch watch(page.Grid()->GetModel());

    page.SetEntry(523, QStringLiteral("a.5.6.2.dta"));
    page.SetTime(587, 12.0);
    page.SetEntry(1, QStringLiteral("a.1.1.1.dta"));
    page.SetTime(1, 3.0);
    page.SetCount(20);
    page.SetCount(800);
    page.ClearList();
    EXPECT_TRUE(watch.faults().isEmpty()) << "grown, counted and cleared:\n" << watch.text();

    QString error;
    const QString demo = DemoFolder(&error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    ASSERT_TRUE(f.doc().OnOpenDocument(demo + QStringLiteral("/demo.mzML")));
    ASSERT_TRUE(OpenSorvexResults(f.frame(), demo + QStringLiteral("/results")));
    ASSERT_TRUE(WaitFor([&] { return !f.frame().IsLoadingResults(); }));
    EXPECT_FALSE(page.Grid()->GetValueRowCol(1, 0).isEmpty());
    page.Refresh();
    EXPECT_TRUE(watch.faults().isEmpty()) << "filled from a folder:\n" << watch.text();
}
