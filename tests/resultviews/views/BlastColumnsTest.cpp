// The BLAST grid reads the rows its view writes by the columns' names: a click on a filled cell of
// the table retrieves the row's protein by its reference, a press keeps the row's sequence for
// the clipboard, and a cell beyond the table's columns opens nothing.

#include "resultviews/views/BlastGrid.h"

#include "tests/frame/GridTestSupport.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(BlastColumns, AClickRetrievesTheRowsReferenceAndAPressKeepsItsSequence) {
    gridtest::Services services;
    struct Owner : CBlastGridOwner {
        ResultKind GetResultKind() const override { return ResultKind::Sorvex; }
        HitNumber GetShownHit() const override { return HitNumber(7); }
    } owner;
    // One column more than the table has, filled too.
    const int beyond = kBlastColumnCount + 1;
    auto grid = gridtest::ShownGrid<CBlastGrid>(2, beyond);
    grid->SetGridOwner(&owner);
    grid->SetValueRange(1, BlastColumnNumber(BlastColumn::Reference),
                        QStringLiteral("sp|P02769|ALBU_BOVIN"));
    grid->SetValueRange(1, BlastColumnNumber(BlastColumn::Sequence),
                        QStringLiteral("MKWVTFISLLLLFSSAYSR"));
    grid->SetValueRange(1, BlastColumnNumber(BlastColumn::Mass), 2199.17);
    grid->SetValueRange(1, BlastColumnNumber(BlastColumn::Position), QStringLiteral("1-19"));
    grid->SetValueRange(1, beyond, QStringLiteral("not the table's"));
    for (const BlastColumn column : {BlastColumn::Position, BlastColumn::Mass}) {
        services.requests.clear();
        gridtest::ClickCell(*grid, 1, BlastColumnNumber(column));
        ASSERT_EQ(services.requests.size(), 1u) << BlastColumnNumber(column);
        EXPECT_EQ(services.requests[0].viewType, ResultsViewType::Retrieve);
        EXPECT_EQ(services.requests[0].reference, QStringLiteral("sp|P02769|ALBU_BOVIN"));
        EXPECT_EQ(services.requests[0].hit, HitNumber(7));
        EXPECT_EQ(grid->PressedText(), QStringLiteral("MKWVTFISLLLLFSSAYSR"));
    }
    services.requests.clear();
    gridtest::ClickCell(*grid, 1, beyond);
    EXPECT_TRUE(services.requests.empty());
}
