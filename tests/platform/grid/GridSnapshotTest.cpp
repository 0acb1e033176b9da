#include "platform/grid/GridModel.h"
#include "platform/grid/GridSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace zar;

namespace {

// Rows 1..count: a text in column 1, a number in column 2, nothing in column 3; `tag` tells one
// source's texts from another's.
class TaggedRows : public CGXRowSource {
  public:
    TaggedRows(int count, QString tag) : count_(count), tag_(std::move(tag)) {}
    int RowCount() const override { return count_; }
    CGXCellValue Cell(int row, int col) const override {
        ++asked;
        switch (col) {
            case 1:
                return CGXCellValue::Text(QStringLiteral("%1 %2").arg(tag_).arg(row));
            case 2:
                return CGXCellValue::Number(row + 0.125);
            default:
                return CGXCellValue();
        }
    }
    mutable std::atomic<int> asked{0};

  private:
    int count_;
    QString tag_;
};

}  // namespace

// The summary formats its rows from a source: the snapshot an export or a printout reads gives
// the source's values and formats, and keeps them while the table takes a new source, rows or
// cells of its own.
TEST(GridSnapshot, ATablesRowSourceIsReadAsTheTableShowedIt) {
    CGXGridModel model;
    model.SetColCount(3);
    model.SetRowCount(4);
    model.SetValue(0, 1, QStringLiteral("Peptide"));
    model.SetStyle(CGXRange::cols(2, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
    model.SetRowSource(std::make_shared<TaggedRows>(3, QStringLiteral("first")));
    model.SetValue(2, 1, QStringLiteral("own"));

    const std::shared_ptr<const CGXGridSnapshot> snapshot = model.TakeSnapshot();
    model.SetRowSource(std::make_shared<TaggedRows>(4, QStringLiteral("second")));
    model.SetValue(1, 1, QStringLiteral("later"));
    model.SetRowCount(1);

    EXPECT_EQ(snapshot->GetRowCount(), 4);
    EXPECT_EQ(snapshot->GetText(0, 1), "Peptide");
    EXPECT_EQ(snapshot->GetText(1, 1), "first 1");
    EXPECT_EQ(snapshot->GetText(2, 1), "own") << "a cell of the table's own wins";
    EXPECT_TRUE(snapshot->IsNumber(3, 2));
    EXPECT_FALSE(snapshot->IsNumber(3, 1));
    EXPECT_DOUBLE_EQ(snapshot->GetNumber(3, 2), 3.125);
    EXPECT_EQ(snapshot->GetDisplayTextRowCol(3, 2), "3.1");
    EXPECT_TRUE(snapshot->IsEmpty(3, 3));
    EXPECT_TRUE(snapshot->IsEmpty(4, 1)) << "past the source's rows";
    EXPECT_EQ(snapshot->GetText(4, 1), "");
}

// Reads of one cell ask the source once, and readers on several threads each get their own cells.
TEST(GridSnapshot, ACellOfTheSourceIsFormattedOnceForItsReadsOnAnyThread) {
    CGXGridModel model;
    model.SetColCount(2);
    model.SetRowCount(2000);
    auto rows = std::make_shared<TaggedRows>(2000, QStringLiteral("r"));
    model.SetRowSource(rows);
    const std::shared_ptr<const CGXGridSnapshot> snapshot = model.TakeSnapshot();
    EXPECT_EQ(rows->asked.load(), 0) << "taking the snapshot formats nothing";
    ASSERT_FALSE(snapshot->IsEmpty(5, 2));
    ASSERT_TRUE(snapshot->IsNumber(5, 2));
    EXPECT_DOUBLE_EQ(snapshot->GetNumber(5, 2), 5.125);
    EXPECT_EQ(rows->asked.load(), 1);

    std::atomic<int> wrong{0};
    const auto read = [&] {
        for (int r = 1; r <= 2000; ++r) {
            if (snapshot->IsEmpty(r, 1) || snapshot->IsNumber(r, 1) ||
                snapshot->GetText(r, 1) != QStringLiteral("r %1").arg(r))
                ++wrong;
            if (!snapshot->IsNumber(r, 2) || snapshot->GetNumber(r, 2) != r + 0.125) ++wrong;
        }
    };
    std::thread a(read), b(read);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A snapshot holds every stored cell as the model held it, whether its column holds a value in
// every row, in a few rows only (a table of a row source stores almost none) or in none, and
// keeps them when the model changes after.
TEST(GridSnapshot, StoredCellsOfFullAndSparseColumnsReadAsTheModelHeldThem) {
    constexpr int kRows = 5000;
    CGXGridModel model;
    model.SetColCount(4);
    model.SetRowCount(kRows);
    model.SetStyle(CGXRange::cells(7, 2, 7, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 2));
    for (int r = 0; r <= kRows; ++r) {
        model.SetValue(r, 0, QStringLiteral("row %1").arg(r));  // row headers: every row
        model.SetNumber(r, 1, r * 0.5);                         // a full column
        if (r % 1000 == 7) model.SetValue(r, 2, QStringLiteral("few %1").arg(r));
        if (r == kRows) model.SetNumber(r, 3, 42.0);  // one cell, the last row
    }
    model.SetNumber(7, 2, 3.14159);
    const auto snapshot = model.TakeSnapshot();
    const auto sameAsModel = [&] {
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= 4; ++c) {
                if (snapshot->IsEmpty(r, c) != model.IsEmpty(r, c) ||
                    snapshot->IsNumber(r, c) != model.IsNumber(r, c) ||
                    snapshot->GetValueRowCol(r, c) != model.GetValue(r, c) ||
                    snapshot->GetDisplayTextRowCol(r, c) != model.GetDisplayText(r, c))
                    return ::testing::AssertionFailure() << "row " << r << " column " << c;
            }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(sameAsModel());
    EXPECT_EQ(snapshot->GetDisplayTextRowCol(7, 2), QStringLiteral("3.14"));
    EXPECT_TRUE(snapshot->IsEmpty(8, 2));
    EXPECT_DOUBLE_EQ(snapshot->GetNumber(kRows, 3), 42.0);
    // The model goes on; the snapshot shows the table as it was taken.
    model.ClearRange(0, 0, kRows, 4);
    model.SetValue(8, 2, QStringLiteral("later"));
    EXPECT_EQ(snapshot->GetValueRowCol(8, 2), QString());
    EXPECT_EQ(snapshot->GetValueRowCol(1007, 2), QStringLiteral("few 1007"));
    EXPECT_EQ(snapshot->GetValueRowCol(3, 0), QStringLiteral("row 3"));
    EXPECT_DOUBLE_EQ(snapshot->GetNumber(4000, 1), 2000.0);
}
