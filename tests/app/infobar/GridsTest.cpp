// The grids of the Info Bar's pages: neither lets the user edit a cell, and a click on a named
// row of the Dta files page shows that file's output.

#include "app/infobar/DtaListGrid.h"
#include "app/infobar/MSnListGrid.h"
#include "app/infobar/ZarmassResultsGrid.h"

#include "tests/frame/GridTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;
using namespace gridtest;

TEST(GridMayEdit, MatrixOfTheGrids) {
    std::vector<MayEditCase> cases;
    cases.push_back({"msn list", std::make_unique<CMSnListGrid>(), {}});
    cases.push_back({"dta list", std::make_unique<CDtaListGrid>(), {}});
    cases.push_back({"zarmass results", std::make_unique<CZarmassResultsGrid>(), {}});
    ExpectEditableCells(cases);
}

TEST(DtaListGrid, ClickOnANamedRowShowsItsOutputFile) {
    struct Owner : CDtaListGridOwner {
        QStringList shown;
        void ShowOutputFile(const QString& name) override { shown.append(name); }
    } owner;
    auto grid = ShownGrid<CDtaListGrid>(3, 2);
    grid->SetGridOwner(&owner);
    grid->SetValueRange(1, 0, QStringLiteral("run.0100.0100.2.out"));
    grid->SetValueRange(1, 2, QStringLiteral("done"));
    grid->SetValueRange(2, 0, QStringLiteral("run.0101.0101.2.out"));
    ClickCell(*grid, 1, 1);
    ClickCell(*grid, 2, 1);  // column 2 empty: nothing
    ClickCell(*grid, 1, 2);  // column 2: nothing
    EXPECT_EQ(owner.shown, QStringList{QStringLiteral("run.0100.0100.2.out")});
}
