// The cell store as every table view sees it: Qt's model checker watches each change a table goes
// through (filling, sorting, filtering by a new row source, rows inserted and removed, columns
// laid out anew, locked resets) and stops the program at the first signal or answer that breaks
// the model contract, so that no view is told something its model does not hold.

#include "platform/grid/GridModel.h"

#include <QAbstractItemModelTester>
#include <QFont>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zar;

namespace {

// Rows formatted on demand: a number in column 1, a text in column 2, the row header in column 0.
class NumberedRows : public CGXRowSource {
  public:
    NumberedRows(int count, int start) : count_(count), start_(start) {}
    int RowCount() const override { return count_; }
    CGXCellValue Cell(int row, int col) const override {
        const int n = start_ + row;
        if (col == 1) return CGXCellValue::Number(n);
        if (col == 2) return CGXCellValue::Text(QStringLiteral("row %1").arg(n));
        if (col == 0) return CGXCellValue::Text(QString::number(n));
        return {};
    }

  private:
    int count_;
    int start_;
};

// A model under the checker, which aborts the program on the first fault it sees.
struct CheckedModel {
    CGXGridModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

void Fill(CGXGridModel& model, int rows, int cols) {
    model.SetColCount(cols);
    model.SetRowCount(rows);
    for (int c = 1; c <= cols; ++c) model.SetValue(0, c, QStringLiteral("Title %1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        model.SetNumber(r, 1, 100.0 + r);
        for (int c = 2; c <= cols; ++c)
            model.SetValue(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

QString Shown(const CGXGridModel& model, int row, int col) {
    return model.data(model.index(row - 1, col - 1), Qt::DisplayRole).toString();
}

}  // namespace

TEST(GridModelTester, FillingEditingAndStylingKeepTheContract) {
    CheckedModel m;
    Fill(m.model, 6, 3);
    m.model.SetValue(0, 0, QStringLiteral("corner"));
    m.model.SetValue(3, 0, QStringLiteral("header"));
    m.model.ClearValue(2, 2);
    m.model.ClearRange(0, 0, 2, 3);
    m.model.ClearRange(6, 1, 100, 100);  // clipped to the table
    m.model.SetStyle(CGXRange::cells(1, 1, 3, 2),
                     CGXStyle().setBold(true).setToolTip(QStringLiteral("tip")));
    m.model.SetStyle(CGXRange::rows(2, 2), CGXStyle().setTextColor(Qt::red));
    m.model.SetStyle(CGXRange::cols(3, 3), CGXStyle().setInterior(Qt::yellow));
    m.model.SetStyle(CGXRange::cells(1, 3, 1, 3),
                     CGXStyle().setAlignment(Qt::AlignHCenter | Qt::AlignTop));
    m.model.SetCoveredCells(1, 1, 2, 2);
    m.model.SetCoveredCells(0, 1, 0, 3);
    m.model.ClearCoveredCells();
    m.model.ClearStyles();
    EXPECT_EQ(m.model.rowCount(), 6);
    EXPECT_EQ(m.model.columnCount(), 3);
    EXPECT_EQ(Shown(m.model, 5, 2), QStringLiteral("r5c2"));
}

TEST(GridModelTester, RowsInsertedRemovedAndCountedKeepTheContract) {
    CheckedModel m;
    Fill(m.model, 5, 3);
    m.model.InsertRows(1, 2);   // at the top
    m.model.InsertRows(4, 3);   // in the middle
    m.model.InsertRows(99, 1);  // past the end: appended
    EXPECT_EQ(m.model.rowCount(), 11);
    EXPECT_EQ(Shown(m.model, 3, 2), QStringLiteral("r1c2"));
    m.model.RemoveRows(4, 6);
    m.model.RemoveRows(0, 1);  // clipped to row 1
    m.model.RemoveRows(50, 60);
    EXPECT_EQ(m.model.rowCount(), 7);
    m.model.SetRowCount(12);
    m.model.SetRowCount(2);
    m.model.SetRowCount(0);
    m.model.SetRowCount(3);
    EXPECT_EQ(m.model.rowCount(), 3);
    EXPECT_EQ(Shown(m.model, 1, 2), QString());
}

TEST(GridModelTester, ColumnsLaidOutAnewKeepTheContract) {
    CheckedModel m;
    Fill(m.model, 4, 5);
    m.model.SetColCount(2);
    m.model.SetColCount(7);
    m.model.SetColCount(0);
    EXPECT_EQ(m.model.columnCount(), 0);
    m.model.SetRowCount(0);
    Fill(m.model, 3, 4);
    EXPECT_EQ(Shown(m.model, 3, 4), QStringLiteral("r3c4"));
}

TEST(GridModelTester, SortingRearrangesTheRowsWithinTheContract) {
    CheckedModel m;
    Fill(m.model, 6, 3);
    m.model.RearrangeRows({6, 5, 4, 3, 2, 1});
    EXPECT_EQ(Shown(m.model, 1, 2), QStringLiteral("r6c2"));
    m.model.RearrangeRows({2, 0, 1});  // fewer rows named: the rest emptied
    EXPECT_EQ(Shown(m.model, 1, 2), QStringLiteral("r5c2"));
    EXPECT_EQ(Shown(m.model, 4, 2), QString());
    m.model.RearrangeRows({});
}

TEST(GridModelTester, FilteringByANewRowSourceKeepsTheContract) {
    CheckedModel m;
    m.model.SetColCount(2);
    m.model.SetValue(0, 1, QStringLiteral("m/z"));
    // The whole set, then a filter that keeps fewer rows, then none, as the tables lay them out:
    // a new source and row count while the updates are locked.
    const auto show = [&m](int rows, int start) {
        m.model.LockUpdate(true);
        m.model.SetRowCount(rows);
        m.model.SetRowSource(std::make_shared<NumberedRows>(rows, start));
        m.model.LockUpdate(false);
    };
    show(40, 0);
    EXPECT_EQ(Shown(m.model, 40, 2), QStringLiteral("row 40"));
    show(12, 100);
    EXPECT_EQ(Shown(m.model, 1, 2), QStringLiteral("row 101"));
    // A new order of the same rows, given unlocked as the XPRESS column is.
    m.model.SetRowSource(std::make_shared<NumberedRows>(12, 500));
    EXPECT_EQ(Shown(m.model, 12, 1), QStringLiteral("512"));
    // A source of more rows than the table shows, and of fewer.
    m.model.SetRowSource(std::make_shared<NumberedRows>(30, 0));
    m.model.SetRowSource(std::make_shared<NumberedRows>(5, 0));
    EXPECT_EQ(Shown(m.model, 6, 2), QString());
    show(0, 0);
    m.model.SetRowSource(nullptr);
    EXPECT_EQ(m.model.rowCount(), 0);
}

TEST(GridModelTester, LockedChangesAreOneResetWithinTheContract) {
    CheckedModel m;
    Fill(m.model, 5, 3);
    m.model.LockUpdate(true);
    m.model.LockUpdate(true);  // nested
    Fill(m.model, 9, 4);
    m.model.InsertRows(2, 2);
    m.model.RemoveRows(1, 1);
    m.model.RearrangeRows({3, 2, 1});
    m.model.LockUpdate(false);
    EXPECT_TRUE(m.model.IsUpdateLocked());
    m.model.LockUpdate(false);
    m.model.LockUpdate(false);  // one unlock too many changes nothing
    EXPECT_FALSE(m.model.IsUpdateLocked());
    EXPECT_EQ(m.model.rowCount(), 10);
    EXPECT_EQ(m.model.columnCount(), 4);
}

TEST(GridModelTester, SourcedRowsInsertedAndRemovedKeepTheContract) {
    CheckedModel m;
    m.model.SetColCount(2);
    m.model.SetRowCount(8);
    m.model.SetRowSource(std::make_shared<NumberedRows>(8, 0));
    m.model.InsertRows(3, 2);
    // The source's rows stay where they were.
    EXPECT_EQ(m.model.rowCount(), 10);
    EXPECT_EQ(Shown(m.model, 3, 2), QStringLiteral("row 3"));
    EXPECT_EQ(Shown(m.model, 9, 2), QString());
    m.model.RemoveRows(5, 6);
    EXPECT_EQ(Shown(m.model, 5, 2), QStringLiteral("row 5"));
    m.model.InsertRows(9, 2);  // after the source's rows: an insertion
    m.model.SetRowCount(12);
    m.model.SetRowCount(4);
    EXPECT_EQ(m.model.rowCount(), 4);
}
