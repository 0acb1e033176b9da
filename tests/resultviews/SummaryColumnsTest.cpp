/*
 * Checks how the summary table's columns are laid out in its two layouts, Full and ScoreOnly. For
 * each case it checks four things: which column sits at a column number, the page a click on that
 * column opens, the sort key its title gives, and that SummaryColumnNumber maps the column back to
 * the same number. The checks after the table cover the lookups in reverse: the number a column
 * lacking from a layout gets, the layout a column count picks, and each layout's size.
 */
#include "resultviews/SummaryColumns.h"

#include "document/SearchResults.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zar;

namespace {

using C = SummaryColumn;
using V = ResultsViewType;

// Every column of both layouts: what it holds, the page its click opens and its title's sort key.
TEST(SummaryColumnsTest, EachLayoutNamesItsColumns) {
    // An empty optional: a click on such a column opens no page.
    constexpr std::optional<V> none;
    const struct Case {
        SummaryLayout layout;
        int col;
        C column;
        std::optional<V> view;
        // A sort key of -1 means the column's title sorts nothing, as for Charge and Database.
        int sortKey;
    } cases[] = {
        {SummaryLayout::Full, 1, C::Scans, V::SearchInfo, kSortFileInformation},
        {SummaryLayout::Full, 2, C::MassToCharge, V::ShowOut, kSortHitMass},
        {SummaryLayout::Full, 3, C::Charge, none, -1},
        {SummaryLayout::Full, 4, C::Sequence, none, kSortPeptide},
        {SummaryLayout::Full, 5, C::Reference, V::Retrieve, kSortReference},
        {SummaryLayout::Full, 6, C::Database, none, -1},
        {SummaryLayout::Full, 7, C::XCorr, none, kSortCorrelation},
        {SummaryLayout::Full, 8, C::DeltaCn, none, kSortDeltaCorrelation},
        {SummaryLayout::Full, 9, C::Sp, none, kSortPreliminaryScore},
        {SummaryLayout::Full, 10, C::RSp, none, kSortPreliminaryRank},
        {SummaryLayout::Full, 11, C::Ions, V::DisplayIons, kSortIonsRatio},
        {SummaryLayout::Full, 12, C::Count, V::Blast, kSortFurtherReferences},
        {SummaryLayout::Full, 13, C::ProteinMass, none, kSortProteinMass},
        {SummaryLayout::Full, 14, C::Xpress, V::Xpress, kSortQuantitationRatio},
        {SummaryLayout::Full, 15, C::None, none, -1},
        {SummaryLayout::Full, 0, C::None, none, -1},
        {SummaryLayout::ScoreOnly, 6, C::Database, none, -1},
        {SummaryLayout::ScoreOnly, 7, C::Score, none, kSortCorrelation},
        {SummaryLayout::ScoreOnly, 8, C::Ions, V::DisplayIons, kSortIonsRatio},
        {SummaryLayout::ScoreOnly, 9, C::Count, V::Blast, kSortFurtherReferences},
        {SummaryLayout::ScoreOnly, 10, C::ProteinMass, none, kSortProteinMass},
        {SummaryLayout::ScoreOnly, 11, C::Xpress, V::Xpress, kSortQuantitationRatio},
        {SummaryLayout::ScoreOnly, 12, C::None, none, -1},
    };
    for (const Case& c : cases) {
        // Names the failing case, for example "score 7" for the ScoreOnly Score column.
        SCOPED_TRACE(testing::Message()
                     << (c.layout == SummaryLayout::Full ? "full " : "score ") << c.col);
        EXPECT_EQ(SummaryColumnAt(c.layout, c.col), c.column);
        EXPECT_EQ(SummaryColumnView(c.column), c.view);
        EXPECT_EQ(SummaryColumnSortKey(c.column), c.sortKey);
        // Skipped for None because every number outside a layout, 0 or 15 in Full, maps to None,
        // while None itself maps back to 0.
        if (c.column != C::None) {
            EXPECT_EQ(SummaryColumnNumber(c.layout, c.column), c.col);
        }
    }
    // A column that is not in the layout has number 0, as XCorr does in ScoreOnly.
    EXPECT_EQ(SummaryColumnNumber(SummaryLayout::ScoreOnly, C::XCorr), 0);
    EXPECT_EQ(SummaryColumnNumber(SummaryLayout::Full, C::Score), 0);
    EXPECT_EQ(SummaryColumnNumber(SummaryLayout::Full, C::None), 0);
    // The layout follows from the count of columns: 11 gives ScoreOnly and 14 gives Full, matching
    // the sizes checked below.
    EXPECT_EQ(SummaryLayoutOfColumnCount(11), SummaryLayout::ScoreOnly);
    EXPECT_EQ(SummaryLayoutOfColumnCount(14), SummaryLayout::Full);
    EXPECT_EQ(SummaryLayoutColumns(SummaryLayout::Full).size(), 14u);
    EXPECT_EQ(SummaryLayoutColumns(SummaryLayout::ScoreOnly).size(), 11u);
}

}  // namespace
