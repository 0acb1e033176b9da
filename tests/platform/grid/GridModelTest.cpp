// The cell store without a window: every cell keeps its own kind (number, text, empty) in a
// column of any mix, texts that repeat stay right however their cells change, and the counts can
// grow and shrink around the values.

#include "platform/grid/GridModel.h"

#include "platform/core/FreedMemory.h"

#include <QFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <variant>

using namespace zar;

namespace {

using Entry = std::variant<std::monostate, double, QString>;

void Put(CGXGridModel& model, int row, int col, const Entry& entry) {
    if (const auto* number = std::get_if<double>(&entry))
        model.SetNumber(row, col, *number);
    else if (const auto* text = std::get_if<QString>(&entry))
        model.SetValue(row, col, *text);
    else
        model.ClearValue(row, col);
}

Qt::Alignment AlignmentOf(const CGXGridModel& model, int row, int col) {
    return model.data(model.index(row - 1, col - 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
}

}  // namespace

TEST(GridModel, EachCellKeepsItsKindValueAndFormat) {
    struct Case {
        const char* what;
        Entry entry;
        CGXStyle columnStyle;
        bool number;
        bool empty;
        QString value;    // as stored
        QString display;  // as shown
        Qt::Alignment alignment;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const std::vector<Case> cases = {
        {"number, general", 1234.5678, CGXStyle(), true, false, "1234.5678", "1234.5678", right},
        {"number, fixed", 1234.5678, CGXStyle().setFormat(GridNumberFormat::Fixed, 2), true, false,
         "1234.5678", "1234.57", right},
        {"number, scientific", 0.00123, CGXStyle().setFormat(GridNumberFormat::Scientific, 1), true,
         false, "0.00123", "1.2e-03", right},
        {"zero is a number", 0.0, CGXStyle().setFormat(GridNumberFormat::Fixed, 1), true, false,
         "0", "0.0", right},
        {"text that reads as a number", QStringLiteral("42"),
         CGXStyle().setFormat(GridNumberFormat::Fixed, 2), false, false, "42", "42", left},
        {"text", QStringLiteral("K.LVNELTEFAK.T"), CGXStyle(), false, false, "K.LVNELTEFAK.T",
         "K.LVNELTEFAK.T", left},
        {"empty text empties the cell", QString(), CGXStyle(), false, true, "", "", left},
        {"cleared", std::monostate(), CGXStyle(), false, true, "", "", left},
        {"aligned by the style", 7.0, CGXStyle().setAlignment(Qt::AlignCenter), true, false, "7",
         "7", Qt::AlignCenter},
    };
    for (const Case& c : cases) {
        CGXGridModel model;
        model.SetColCount(3);
        model.SetRowCount(4);
        // The column mixes kinds: a text above, a number below, the case in between.
        model.SetValue(1, 2, QStringLiteral("above"));
        model.SetNumber(3, 2, 99.0);
        model.SetStyle(CGXRange::cols(2, 2), c.columnStyle);
        model.SetNumber(2, 2, -1.0);  // overwritten by the case
        Put(model, 2, 2, c.entry);
        EXPECT_EQ(model.IsNumber(2, 2), c.number) << c.what;
        EXPECT_EQ(model.IsEmpty(2, 2), c.empty) << c.what;
        EXPECT_EQ(model.GetValue(2, 2), c.value) << c.what;
        EXPECT_EQ(model.GetDisplayText(2, 2), c.display) << c.what;
        EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), c.display) << c.what;
        EXPECT_EQ(AlignmentOf(model, 2, 2), c.alignment) << c.what;
        EXPECT_EQ(model.GetNumber(2, 2), c.number ? std::get<double>(c.entry) : 0.0) << c.what;
        EXPECT_EQ(model.GetValue(1, 2), QStringLiteral("above"))
            << c.what << ": the neighbours stay";
        EXPECT_EQ(model.GetNumber(3, 2), 99.0) << c.what;
        EXPECT_TRUE(model.IsEmpty(4, 2)) << c.what << ": a cell never set is empty";
    }
}

// A view that sorts a column by what the cells hold orders numbers by value and puts them apart
// from texts; a text column of digits would sort "10" before "9".
TEST(GridModel, NumbersSortAsNumbersAndTextsAsTexts) {
    CGXGridModel model;
    model.SetColCount(2);
    const std::vector<double> numbers = {10.0, 9.0, 100.5, -3.0, 0.5};
    model.SetRowCount(static_cast<int>(numbers.size()) + 2);
    for (int r = 1; r <= static_cast<int>(numbers.size()); ++r) {
        model.SetNumber(r, 1, numbers[static_cast<std::size_t>(r - 1)]);
        model.SetValue(r, 2, QString::number(numbers[static_cast<std::size_t>(r - 1)]));
    }
    model.SetValue(6, 1, QStringLiteral("n/a"));  // a text among the numbers; row 7 stays empty
    std::vector<int> rows(static_cast<std::size_t>(model.GetRowCount()));
    std::iota(rows.begin(), rows.end(), 1);
    // Numbers first by value, then texts by text, then empty cells.
    const auto byColumn1 = [&](int a, int b) {
        const auto rank = [&](int r) {
            return model.IsNumber(r, 1) ? 0 : model.IsEmpty(r, 1) ? 2 : 1;
        };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (rank(a) == 0) return model.GetNumber(a, 1) < model.GetNumber(b, 1);
        return model.GetValue(a, 1) < model.GetValue(b, 1);
    };
    std::stable_sort(rows.begin(), rows.end(), byColumn1);
    EXPECT_EQ(rows, (std::vector<int>{4, 5, 2, 1, 3, 6, 7}));
    std::stable_sort(rows.begin(), rows.begin() + 5,
                     [&](int a, int b) { return model.GetValue(a, 2) < model.GetValue(b, 2); });
    EXPECT_EQ(rows, (std::vector<int>{4, 5, 1, 3, 2, 6, 7}))
        << "\"-3\" \"0.5\" \"10\" \"100.5\" \"9\"";
}

// Many cells share a text; changing, clearing or cutting off some of them leaves the others'.
TEST(GridModel, RepeatedTextsStayRightAsTheirCellsChange) {
    CGXGridModel model;
    model.SetColCount(3);
    const int rows = 2000;
    model.SetRowCount(rows);
    const QString names[] = {QStringLiteral("ALBU_BOVIN"), QStringLiteral("MYG_HORSE"),
                             QStringLiteral("CYC_HORSE")};
    for (int r = 1; r <= rows; ++r) {
        model.SetValue(r, 1, names[r % 3]);                      // repeats
        model.SetValue(r, 2, QStringLiteral("scan %1").arg(r));  // never repeats
        model.SetValue(r, 3,
                       r % 2 ? names[0] : QStringLiteral("scan 7"));  // repeats a text of column 2
    }
    model.SetValue(0, 1, names[1]);  // a title equal to cell texts
    for (int r = 1; r <= rows; r += 5) model.ClearValue(r, 1);
    for (int r = 2; r <= rows; r += 7) model.SetValue(r, 1, QStringLiteral("changed"));
    for (int r = 3; r <= rows; r += 11) model.SetNumber(r, 1, r);
    model.SetValue(7, 2, QStringLiteral("scan 7b"));  // the text column 3 shares goes from column 2
    model.SetRowCount(rows - 100);
    model.SetRowCount(rows);
    for (int r = 1; r <= rows - 100; ++r) {
        QString expected = names[r % 3];
        if ((r - 1) % 5 == 0) expected.clear();
        if ((r - 2) % 7 == 0 && r >= 2) expected = QStringLiteral("changed");
        if ((r - 3) % 11 == 0 && r >= 3) expected = QString::number(r);
        ASSERT_EQ(model.GetValue(r, 1), expected) << r;
        ASSERT_EQ(model.GetValue(r, 2),
                  r == 7 ? QStringLiteral("scan 7b") : QStringLiteral("scan %1").arg(r))
            << r;
        ASSERT_EQ(model.GetValue(r, 3), r % 2 ? names[0] : QStringLiteral("scan 7")) << r;
    }
    for (int r = rows - 99; r <= rows; ++r)
        for (int c = 1; c <= 3; ++c)
            ASSERT_TRUE(model.IsEmpty(r, c)) << "rows cut off and grown again are empty";
    EXPECT_EQ(model.GetValue(0, 1), names[1]);
    // Freed texts are reused for new ones without touching the cells that kept theirs.
    for (int r = 1; r <= rows; ++r) model.SetValue(r, 1, QStringLiteral("new %1").arg(r % 4));
    EXPECT_EQ(model.GetValue(0, 1), names[1]);
    EXPECT_EQ(model.GetValue(5, 1), QStringLiteral("new 1"));
    EXPECT_EQ(model.GetValue(5, 3), names[0]);
}

// A table emptied in bulk gives its text pool back: the pool is made again from the texts still
// in use, which read as before and are found again for new cells, whichever way the cells went;
// when most of the table goes at once, the old pool goes whole, not a text at a time.
TEST(GridModel, ATextPoolMostlyGivenBackIsMadeAgainFromTheTextsInUse) {
    const QString names[] = {QStringLiteral("ALBU_BOVIN"), QStringLiteral("MYG_HORSE"),
                             QStringLiteral("CYC_HORSE")};
    const int rows = 10000;
    const int kept = 500;  // rows 1..kept hold their texts through each way
    struct Way {
        const char* name;
        std::function<void(CGXGridModel&)> empty;
        bool poolGoesWhole;  // the texts that go are never given back one at a time
    };
    const Way ways[] = {
        {"cells cleared", [](CGXGridModel& m) { m.ClearRange(kept + 1, 0, rows, 3); }, true},
        {"rows removed", [](CGXGridModel& m) { m.RemoveRows(kept + 1, rows); }, false},
        {"row count cut", [](CGXGridModel& m) { m.SetRowCount(kept); }, true},
        {"rows rearranged",
         [](CGXGridModel& m) {
             std::vector<int> first(kept);
             std::iota(first.begin(), first.end(), 1);
             m.RearrangeRows(first);
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CGXGridModel model;
        model.SetColCount(3);
        model.SetRowCount(rows);
        model.SetValue(0, 1, QStringLiteral("Scans"));
        model.SetValue(0, 2, QStringLiteral("Protein"));
        for (int r = 1; r <= rows; ++r) {
            model.SetValue(r, 1, QStringLiteral("scan %1").arg(r));  // never repeats
            model.SetValue(r, 2, names[r % 3]);                      // repeats
            model.SetNumber(r, 3, r);
        }
        ASSERT_GT(model.TextSlots(), static_cast<std::size_t>(rows));
        const long long released = model.TextsReleased();
        way.empty(model);
        if (way.poolGoesWhole) {
            EXPECT_EQ(model.TextsReleased(), released);
        }
        EXPECT_LT(model.TextSlots(), static_cast<std::size_t>(2 * kept))
            << "the pool keeps the slots of texts no cell holds";
        EXPECT_EQ(model.GetValue(0, 1), QStringLiteral("Scans"));
        EXPECT_EQ(model.GetValue(0, 2), QStringLiteral("Protein"));
        for (int r = 1; r <= kept; ++r) {
            ASSERT_EQ(model.GetValue(r, 1), QStringLiteral("scan %1").arg(r)) << r;
            ASSERT_EQ(model.GetValue(r, 2), names[r % 3]) << r;
            ASSERT_EQ(model.GetValue(r, 3), QString::number(r)) << r;
        }
        for (int r = kept + 1; r <= model.GetRowCount(); ++r)
            for (int c = 1; c <= 3; ++c) ASSERT_TRUE(model.IsEmpty(r, c)) << r << " " << c;
        // The repeated texts are still found in the pool, and new texts take slots of their own.
        const std::size_t slotsBefore = model.TextSlots();
        model.SetRowCount(rows);
        for (int r = kept + 1; r <= kept + 100; ++r) model.SetValue(r, 2, names[r % 3]);
        EXPECT_EQ(model.TextSlots(), slotsBefore) << "a text in use is found again, not added";
        model.SetValue(kept + 1, 1, QStringLiteral("scan new"));
        model.SetValue(1, 1, QStringLiteral("scan 1b"));
        EXPECT_EQ(model.GetValue(kept + 1, 1), QStringLiteral("scan new"));
        EXPECT_EQ(model.GetValue(1, 1), QStringLiteral("scan 1b"));
        EXPECT_EQ(model.GetValue(2, 1), QStringLiteral("scan 2"));
        EXPECT_EQ(model.GetValue(kept + 2, 2), names[(kept + 2) % 3]);
        // Each kept text counts its cells: when the last cell of a name takes another text, the
        // name's slot is free for the next new text.
        for (int r = 1; r <= kept + 100; ++r)
            if (model.GetValue(r, 2) == names[0]) model.SetValue(r, 2, names[1]);
        // Two slots are free: the name's and that of "scan 1".
        const std::size_t slotsFreed = model.TextSlots();
        model.SetValue(kept + 3, 1, QStringLiteral("scan newer"));
        model.SetValue(kept + 4, 1, QStringLiteral("scan newest"));
        EXPECT_EQ(model.TextSlots(), slotsFreed) << "the slot of the name no cell holds";
        EXPECT_EQ(model.GetValue(kept + 3, 1), QStringLiteral("scan newer"));
        EXPECT_EQ(model.GetValue(kept + 4, 1), QStringLiteral("scan newest"));
        EXPECT_EQ(model.GetValue(3, 2), names[1]);
    }
}

// Emptying most of a large table hands its texts to the thread that gives freed memory back only
// when they are many: each handing over makes that thread give the memory back, which holds the
// window's allocations meanwhile, and a table of numbers with a few hundred texts frees them
// faster where it is.
TEST(GridModel, EmptiedTextsGoToTheThreadThatGivesMemoryBackOnlyWhenMany) {
    const int rows = 20000;
    struct Case {
        const char* name;
        int distinctTexts;  // in the row headers, over every row
        bool cut;           // the row count cut rather than the cells cleared
        bool handedOver;
    } cases[] = {
        {"few texts, cells cleared", 50, false, false},
        {"few texts, rows cut", 50, true, false},
        {"a text a row, cells cleared", rows, false, true},
        {"a text a row, rows cut", rows, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXGridModel model;
        model.SetColCount(12);
        model.SetRowCount(rows);
        for (int r = 1; r <= rows; ++r) {
            model.SetValue(r, 0, QString::number(r % c.distinctTexts));
            for (int col = 1; col <= 12; ++col) model.SetNumber(r, col, r + col * 0.5);
        }
        const unsigned long long before = FreedMemoryHandOvers();
        if (c.cut)
            model.SetRowCount(10);
        else
            model.ClearRange(1, 0, rows, 12);
        EXPECT_EQ(FreedMemoryHandOvers() > before, c.handedOver);
        if (c.cut) {
            EXPECT_EQ(model.GetRowCount(), 10);
            EXPECT_EQ(model.GetValue(9, 0), QString::number(9 % c.distinctTexts));
            EXPECT_EQ(model.GetNumber(10, 3), 11.5);
        } else {
            EXPECT_TRUE(model.IsEmpty(rows, 0));
            EXPECT_TRUE(model.IsEmpty(rows, 3));
        }
    }
}

// A string the caller keeps and hands over for many rows is found again by its characters'
// place; a text given back and a slot reused for another text are never taken for it.
TEST(GridModel, AStringHandedOverForManyRowsStaysRightAsItsCellsChange) {
    const QString a = QStringLiteral("ALBU_BOVIN");
    const QString b = QString::fromLatin1("MYG_HORSE");
    const QString c = QString::fromLatin1("CYC_HORSE");
    CGXGridModel model;
    model.SetColCount(1);
    model.SetRowCount(8);
    std::vector<QString> expected(9);
    const auto set = [&](int row, const QString& text) {
        model.SetValue(row, 1, text);
        expected[static_cast<std::size_t>(row)] = text;
    };
    const auto check = [&](const char* step) {
        for (int r = 1; r <= 8; ++r)
            ASSERT_EQ(model.GetValue(r, 1), expected[static_cast<std::size_t>(r)])
                << step << " row " << r;
    };
    for (int r = 1; r <= 8; ++r) set(r, r % 2 ? a : b);
    check("two strings for all rows");
    for (int r = 1; r <= 8; r += 2) set(r, QString());
    check("every cell of the first string emptied");
    set(1, c);
    check("a new text in the slot the first string gave back");
    set(3, a);
    set(5, a);
    check("the first string again");
    for (int r = 2; r <= 8; r += 2) set(r, QString());
    set(2, a);
    set(4, b);
    check("the second string given back and handed over again");
    set(1, QString());
    set(6, c);
    set(7, QString(a));                        // a copy shares the characters
    set(8, QString(a.constData(), a.size()));  // equal characters elsewhere
    check("copies and equal texts");
}

// Cells styled one by one keep their styles through inserted and removed rows and columns.
TEST(GridModel, CellStylesMoveWithTheirRows) {
    CGXGridModel model;
    model.SetColCount(2);
    model.SetRowCount(3);
    model.SetStyle(CGXRange::cell(2, 2),
                   CGXStyle().setBold(true).setFormat(GridNumberFormat::Fixed, 1));
    model.SetNumber(2, 2, 1.25);
    model.InsertRows(1, 2);
    EXPECT_EQ(model.GetDisplayText(4, 2), QStringLiteral("1.2"));
    EXPECT_TRUE(model.GetStyle(4, 2).bold.value_or(false));
    EXPECT_FALSE(model.GetStyle(2, 2).bold.has_value());
    EXPECT_EQ(model.data(model.index(3, 1), Qt::FontRole).value<QFont>().bold(), true);
    model.RemoveRows(1, 3);
    EXPECT_TRUE(model.GetStyle(1, 2).bold.value_or(false));
    EXPECT_EQ(model.GetDisplayText(1, 2), QStringLiteral("1.2"));
    model.SetColCount(1);
    model.SetColCount(2);
    EXPECT_FALSE(model.GetStyle(1, 2).bold.has_value())
        << "a column taken away and added again starts plain";
    EXPECT_TRUE(model.IsEmpty(1, 2));
}

namespace {

// What the cells should hold: rows 0..R and columns 0..C of entries, changed the way the model is.
struct ExpectedCells {
    std::vector<std::vector<Entry>> rows;  // [row][col]
    int cols = 0;
    void setRowCount(int count) {
        rows.resize(static_cast<std::size_t>(count) + 1, std::vector<Entry>(cols + 1));
    }
    void setColCount(int count) {
        cols = count;
        for (auto& row : rows) row.resize(static_cast<std::size_t>(count) + 1);
    }
    void insertRows(int before, int count) {
        rows.insert(rows.begin() + before, static_cast<std::size_t>(count),
                    std::vector<Entry>(cols + 1));
    }
    void removeRows(int from, int to) { rows.erase(rows.begin() + from, rows.begin() + to + 1); }
};

// Every cell of the model against the expected ones: kind and value.
void ExpectSameCells(const CGXGridModel& model, const ExpectedCells& expected,
                     const std::string& when) {
    ASSERT_EQ(model.GetRowCount(), static_cast<int>(expected.rows.size()) - 1) << when;
    ASSERT_EQ(model.GetColCount(), expected.cols) << when;
    for (int r = 0; r <= model.GetRowCount(); ++r)
        for (int c = 0; c <= model.GetColCount(); ++c) {
            const Entry& e =
                expected.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (const auto* number = std::get_if<double>(&e)) {
                ASSERT_TRUE(model.IsNumber(r, c)) << when << " at " << r << "," << c;
                ASSERT_EQ(model.GetNumber(r, c), *number) << when << " at " << r << "," << c;
            } else if (const auto* text = std::get_if<QString>(&e)) {
                ASSERT_FALSE(model.IsNumber(r, c)) << when << " at " << r << "," << c;
                ASSERT_EQ(model.GetValue(r, c), *text) << when << " at " << r << "," << c;
            } else {
                ASSERT_TRUE(model.IsEmpty(r, c)) << when << " at " << r << "," << c;
            }
        }
}

}  // namespace

// Whatever the size of the table (a few cells, or enough to be kept in a block of its own) the
// cells keep their values as rows and columns are added, inserted, removed and cut off, and the
// cells that come new are empty.
TEST(GridModel, CellsKeepTheirValuesAsTheTableChangesSize) {
    struct Case {
        const char* what;
        int cols;
        int rows;
    };
    const std::vector<Case> cases = {
        {"a small table", 3, 12},
        {"a large table", 3, 20000},
        {"a table of huge-page size", 4, 70000},
    };
    for (const Case& t : cases) {
        CGXGridModel model;
        ExpectedCells expected;
        std::uint32_t seed = 7;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        const auto fill = [&](int fromRow, int toRow) {
            for (int r = fromRow; r <= toRow; ++r)
                for (int c = 0; c <= expected.cols; ++c) {
                    Entry e;
                    switch (next() % 4) {
                        case 0:
                            e = static_cast<double>(next() % 1000) / 8.0;
                            break;
                        case 1:
                            e = QStringLiteral("text %1").arg(next() % 5);
                            break;
                        case 2:
                            e = QStringLiteral("unique %1").arg(next());
                            break;
                        default:
                            break;
                    }
                    Put(model, r, c, e);
                    expected.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = e;
                }
        };
        struct Step {
            const char* what;
            std::function<void()> apply;
        };
        const int rows = t.rows;
        const std::vector<Step> steps = {
            {"columns then rows",
             [&] {
                 model.SetColCount(t.cols);
                 expected.setColCount(t.cols);
                 model.SetRowCount(rows);
                 expected.setRowCount(rows);
                 fill(0, rows);
             }},
            {"rows cut off",
             [&] {
                 model.SetRowCount(rows / 2);
                 expected.setRowCount(rows / 2);
             }},
            {"rows grown again",
             [&] {
                 model.SetRowCount(rows);
                 expected.setRowCount(rows);
             }},
            {"rows grown one at a time",
             [&] {
                 for (int r = rows + 1; r <= rows + 40; ++r) {
                     model.SetRowCount(r);
                     expected.setRowCount(r);
                     fill(r, r);
                 }
             }},
            {"rows inserted in the middle",
             [&] {
                 model.InsertRows(rows / 3, 5);
                 expected.insertRows(rows / 3, 5);
                 fill(rows / 3, rows / 3 + 1);
             }},
            {"rows inserted past the room",
             [&] {
                 model.InsertRows(2, rows);
                 expected.insertRows(2, rows);
             }},
            {"rows appended",
             [&] {
                 const int end = model.GetRowCount() + 1;
                 model.InsertRows(end, 3);
                 expected.insertRows(end, 3);
             }},
            {"rows removed",
             [&] {
                 model.RemoveRows(3, rows / 2);
                 expected.removeRows(3, rows / 2);
             }},
            {"the last rows removed",
             [&] {
                 const int last = model.GetRowCount();
                 model.RemoveRows(last - 4, last);
                 expected.removeRows(last - 4, last);
                 model.SetRowCount(last);
                 expected.setRowCount(last);
             }},
            {"a column cut off and added again",
             [&] {
                 model.SetColCount(t.cols - 1);
                 expected.setColCount(t.cols - 1);
                 model.SetColCount(t.cols);
                 expected.setColCount(t.cols);
             }},
            {"columns added",
             [&] {
                 model.SetColCount(t.cols + 2);
                 expected.setColCount(t.cols + 2);
                 fill(1, 3);
             }},
            {"rows put in another order, some left out, some new",
             [&] {
                 // Every third row of the first half first, then empty rows, then the other
                 // rows of the first half backwards; the second half is left out.
                 const int n = model.GetRowCount() / 2;
                 std::vector<int> from;
                 for (int r = 1; r <= n; r += 3) from.push_back(r);
                 from.insert(from.end(), 3, 0);
                 for (int r = n; r >= 1; --r)
                     if ((r - 1) % 3 != 0) from.push_back(r);
                 model.RearrangeRows(from);
                 const auto before = expected.rows;
                 for (std::size_t r = 1; r < expected.rows.size(); ++r)
                     expected.rows[r] =
                         std::vector<Entry>(static_cast<std::size_t>(expected.cols) + 1);
                 for (std::size_t k = 0; k < from.size(); ++k)
                     if (from[k] > 0)
                         expected.rows[k + 1] = before[static_cast<std::size_t>(from[k])];
                 fill(1, 2);  // texts that moved are still counted right
                 fill(n / 3 + 2, n / 3 + 2);
             }},
            {"a block cleared, the row headers with it",
             [&] {
                 const int top = model.GetRowCount() / 4;
                 const int bottom = model.GetRowCount() / 2;
                 model.ClearRange(top, 0, bottom, 2);
                 for (int r = top; r <= bottom; ++r)
                     for (int c = 0; c <= 2; ++c)
                         expected.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                             Entry();
                 fill(top, top + 1);
             }},
            {"a copy taken and the table changed after it",
             [&] {
                 const std::unique_ptr<CGXGridModel> copy = model.Copy();
                 ExpectSameCells(*copy, expected, std::string(t.what) + ": the copy");
                 const ExpectedCells copied = expected;
                 fill(1, 5);
                 ExpectSameCells(*copy, copied, std::string(t.what) + ": the copy after a change");
             }},
            {"all rows removed and the table filled again",
             [&] {
                 model.SetRowCount(0);
                 expected.setRowCount(0);
                 model.SetRowCount(rows);
                 expected.setRowCount(rows);
                 fill(rows - 2, rows);
             }},
        };
        for (const Step& step : steps) {
            step.apply();
            ExpectSameCells(model, expected, std::string(t.what) + ": " + step.what);
        }
    }
}

TEST(GridModel, RearrangedRowsTakeTheirStylesAndHeadersAlong) {
    CGXGridModel model;
    model.SetColCount(2);
    model.SetRowCount(4);
    for (int r = 1; r <= 4; ++r) {
        model.SetValue(r, 0, QStringLiteral("hit %1").arg(r));
        model.SetNumber(r, 1, r);
    }
    model.SetStyle(CGXRange::cell(3, 1), CGXStyle().setBold(true));
    model.SetStyle(CGXRange::rows(0, 0), CGXStyle().setItalic(true));
    model.SetStyle(CGXRange::rows(2, 2), CGXStyle().setTextColor(Qt::red));
    model.RearrangeRows({3, 1, 0, 2});  // row 4 left out
    EXPECT_EQ(model.GetValue(1, 0), QStringLiteral("hit 3"));
    EXPECT_EQ(model.GetNumber(1, 1), 3.0);
    EXPECT_TRUE(model.GetStyle(1, 1).bold.value_or(false));
    EXPECT_FALSE(model.GetStyle(4, 1).bold.has_value());
    EXPECT_TRUE(model.GetStyle(4, 1).textColor.has_value()) << "row 2's style went with it";
    EXPECT_FALSE(model.GetStyle(2, 1).textColor.has_value());
    EXPECT_TRUE(model.GetStyle(0, 1).italic.value_or(false)) << "the titles stay";
    EXPECT_TRUE(model.IsEmpty(3, 0)) << "a new row is empty";
    EXPECT_TRUE(model.IsEmpty(3, 1));
    EXPECT_EQ(model.GetValue(4, 0), QStringLiteral("hit 2"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
              QStringLiteral("hit 3"));
    // Row 4's text went back to the pool: written again, it is stored anew.
    model.SetValue(3, 0, QStringLiteral("hit 4"));
    EXPECT_EQ(model.GetValue(3, 0), QStringLiteral("hit 4"));
}

TEST(GridModel, AStyleLaidOverCellsOfDifferentStylesKeepsEachOne) {
    CGXGridModel model;
    model.SetColCount(2);
    model.SetRowCount(6);
    model.SetStyle(CGXRange::cells(1, 1, 2, 2), CGXStyle().setBold(true));
    model.SetStyle(CGXRange::cells(5, 1, 6, 1), CGXStyle().setItalic(true));
    model.SetStyle(CGXRange::cells(1, 1, 6, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 3));
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c) {
            const CGXStyle s = model.GetStyle(r, c);
            EXPECT_EQ(s.decimals.value_or(-1), 3) << r << "," << c;
            EXPECT_EQ(s.bold.value_or(false), r <= 2) << r << "," << c;
            EXPECT_EQ(s.italic.value_or(false), r >= 5 && c == 1) << r << "," << c;
        }
}

// A new span replaces every span it overlaps, whatever rows were inserted or removed between:
// spans set row after row, as a table that covers cells on each of its rows sets them, and
// spans laid over them, tall ones among them, end as the same list the plain rule gives.
TEST(GridModel, ANewSpanReplacesTheSpansItOverlapsAsRowsComeAndGo) {
    using Span = CGXGridModel::Span;
    CGXGridModel model;
    model.SetRowCount(400);
    model.SetColCount(10);
    std::vector<Span> expected;
    const auto overlaps = [](const Span& s, const Span& n) {
        return !(s.bottom < n.top || s.top > n.bottom || s.right < n.left || s.left > n.right);
    };
    const auto cover = [&](Span n) {
        model.SetCoveredCells(n.top, n.left, n.bottom, n.right);
        std::erase_if(expected, [&](const Span& s) { return overlaps(s, n); });
        expected.push_back(n);
    };
    const auto same = [&](const char* after) {
        const std::vector<Span>& spans = model.GetCoveredCells();
        ASSERT_EQ(spans.size(), expected.size()) << after;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].top, expected[i].top) << after << " span " << i;
            EXPECT_EQ(spans[i].left, expected[i].left) << after << " span " << i;
            EXPECT_EQ(spans[i].bottom, expected[i].bottom) << after << " span " << i;
            EXPECT_EQ(spans[i].right, expected[i].right) << after << " span " << i;
        }
    };
    cover({0, 1, 0, 3});
    for (int row = 1; row <= 300; ++row) {
        cover({row, 1, row, 3});
        cover({row, 6, row, 10});
    }
    same("rows covered one by one");
    cover({5, 2, 5, 2});      // inside one span
    cover({10, 3, 12, 6});    // across the gap between two on three rows
    cover({40, 4, 120, 5});   // tall, in the gap of every row: overlaps none
    cover({121, 5, 121, 5});  // just below the tall one
    cover({30, 3, 30, 4});    // into a row's span, above the tall one
    same("spans laid over them");

    model.InsertRows(50, 7);
    std::for_each(expected.begin(), expected.end(), [](Span& s) {
        if (s.top >= 50) s.top += 7;
        if (s.bottom >= 50) s.bottom += 7;
    });
    same("rows inserted");
    cover({52, 4, 52, 4});  // inside the tall span, grown over the new rows
    cover({57, 1, 57, 1});  // a row that moved down
    same("spans after the insert");

    model.RemoveRows(20, 29);
    std::erase_if(expected, [](const Span& s) { return s.bottom >= 20 && s.top <= 29; });
    std::for_each(expected.begin(), expected.end(), [](Span& s) {
        if (s.top > 29) s.top -= 10;
        if (s.bottom > 29) s.bottom -= 10;
    });
    same("rows removed");
    cover({25, 1, 26, 9});
    cover({200, 2, 200, 2});
    same("spans after the removal");

    model.SetRowCount(150);
    std::erase_if(expected, [](const Span& s) { return s.bottom > 150; });
    same("rows cut");
    cover({150, 1, 150, 10});
    model.ClearCoveredCells();
    expected.clear();
    cover({3, 1, 3, 3});
    cover({3, 2, 3, 2});
    same("cleared and covered again");
}

namespace {

// Rows 1..count of two columns whose cells say which they are: a text in column 1, a number in
// column 2, nothing in column 3; the row header is the row's number times ten.
class CountingRows : public CGXRowSource {
  public:
    explicit CountingRows(int count) : count_(count) {}
    int RowCount() const override { return count_; }
    CGXCellValue Cell(int row, int col) const override {
        ++asked;
        switch (col) {
            case 0:
                return CGXCellValue::Text(QString::number(row * 10));
            case 1:
                return CGXCellValue::Text(QStringLiteral("row %1").arg(row));
            case 2:
                return CGXCellValue::Number(row + 0.125);
            default:
                return CGXCellValue();
        }
    }
    mutable int asked = 0;

  private:
    int count_;
};

}  // namespace

// A table whose rows its owner formats when they are read: every way of reading a cell gives the
// source's value, a cell of its own wins, rows beyond the source or the table are empty, and a
// copy reads the same source after the table has moved on.
TEST(GridModel, RowsFromASourceReadLikeStoredCells) {
    CGXGridModel model;
    model.SetColCount(3);
    model.SetRowCount(5);
    model.SetStyle(CGXRange::cols(2, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
    auto rows = std::make_shared<CountingRows>(3);
    model.SetRowSource(rows);
    EXPECT_EQ(rows->asked, 0) << "nothing is formatted before it is read";
    EXPECT_EQ(model.GetValue(2, 1), "row 2");
    EXPECT_EQ(model.GetValue(2, 2), "2.125");
    EXPECT_EQ(model.GetDisplayText(2, 2), "2.1");
    EXPECT_TRUE(model.IsNumber(2, 2));
    EXPECT_DOUBLE_EQ(model.GetNumber(2, 2), 2.125);
    EXPECT_FALSE(model.IsNumber(2, 1));
    EXPECT_TRUE(model.IsEmpty(2, 3));
    EXPECT_FALSE(model.IsEmpty(2, 1));
    EXPECT_EQ(model.GetValue(3, 0), "30");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "30");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "row 1");
    // Rows 4 and 5 are beyond the source.
    EXPECT_TRUE(model.IsEmpty(4, 1));
    EXPECT_EQ(model.GetValue(4, 2), "");
    // A cell of its own wins; cleared, the source shows again.
    model.SetValue(1, 1, QStringLiteral("own"));
    EXPECT_EQ(model.GetValue(1, 1), "own");
    model.ClearValue(1, 1);
    EXPECT_EQ(model.GetValue(1, 1), "row 1");
    // A copy keeps reading the source the table had.
    const std::unique_ptr<CGXGridModel> copy = model.Copy();
    model.SetRowSource(std::make_shared<CountingRows>(1));
    EXPECT_EQ(model.GetValue(2, 1), "");
    EXPECT_EQ(copy->GetValue(2, 1), "row 2");
    EXPECT_EQ(copy->GetDisplayText(3, 2), "3.1");
    // Fewer rows in the table than in the source: the table's end is the end.
    model.SetRowSource(std::make_shared<CountingRows>(9));
    model.SetRowCount(2);
    EXPECT_TRUE(model.IsEmpty(3, 1));
    model.SetRowCount(4);
    EXPECT_EQ(model.GetValue(4, 1), "row 4");
    model.SetRowSource(nullptr);
    EXPECT_TRUE(model.IsEmpty(1, 1));
}

// A table laid out anew keeps nothing of the styles of its earlier layout.
TEST(GridModel, ClearedStylesLeaveOnlyTheGridsOwn) {
    CGXGridModel model;
    model.SetColCount(3);
    model.SetRowCount(4);
    model.SetDefaultStyle(CGXStyle().setReadOnly(true));
    model.SetStyle(CGXRange::cols(2, 2), CGXStyle().setFormat(GridNumberFormat::Fixed, 1));
    model.SetStyle(CGXRange::rows(1, 1), CGXStyle().setBold(true));
    model.SetStyle(CGXRange::cells(3, 3, 3, 3), CGXStyle().setInterior(Qt::yellow));
    model.SetNumber(1, 2, 2.0);
    EXPECT_EQ(model.GetDisplayText(1, 2), "2.0");
    model.ClearStyles();
    EXPECT_EQ(model.GetDisplayText(1, 2), "2");
    EXPECT_EQ(model.GetStyle(1, 2), CGXStyle().setReadOnly(true));
    EXPECT_EQ(model.GetStyle(3, 3), CGXStyle().setReadOnly(true));
}

// A source that makes a long text's start alone for the screen: the view gets from it what the
// whole text gives it, and every other reading gets the whole text.
TEST(GridModel, TheViewTakesASourcesShownStart) {
    class LongRows : public CGXRowSource {
      public:
        int RowCount() const override { return 2; }
        CGXCellValue Cell(int row, int col) const override {
            ++whole;
            if (col != 1) return CGXCellValue::Number(row);
            return CGXCellValue::Text(Text(row));
        }
        CGXCellValue ShownCell(int row, int col, qsizetype most) const override {
            if (col != 1) return Cell(row, col);
            ++starts;
            const QString text = Text(row);
            return CGXCellValue::Text(text.size() > most ? text.left(most + 3) : text);
        }
        static QString Text(int row) {
            return row == 1 ? QString(QStringLiteral("12345 ")).repeated(20000)
                            : QStringLiteral("short");
        }
        mutable int whole = 0;
        mutable int starts = 0;
    };
    auto rows = std::make_shared<LongRows>();
    CGXGridModel model;
    model.SetColCount(2);
    model.SetRowCount(2);
    model.SetRowSource(rows);
    CGXGridModel stored;
    stored.SetColCount(1);
    stored.SetRowCount(2);
    for (int r = 1; r <= 2; ++r) stored.SetValue(r, 1, LongRows::Text(r));
    for (int r = 1; r <= 2; ++r)
        EXPECT_EQ(model.data(model.index(r - 1, 0), Qt::DisplayRole).toString(),
                  stored.data(stored.index(r - 1, 0), Qt::DisplayRole).toString())
            << "row " << r;
    EXPECT_EQ(rows->starts, 2);
    EXPECT_EQ(rows->whole, 0) << "the view made no whole text";
    EXPECT_EQ(model.GetValue(1, 1), LongRows::Text(1));
    EXPECT_EQ(model.GetDisplayText(1, 1), LongRows::Text(1));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), LongRows::Text(1));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "1");
}

// The view is given no more of a cell's text than a screen can hold (it lays out all it is
// given); every other reading of the cell gives the whole text.
TEST(GridModel, TheViewGetsAScreenfulOfAVeryLongText) {
    CGXGridModel model;
    model.SetColCount(1);
    model.SetRowCount(1);
    const QString entries = QString(QStringLiteral("12345 ")).repeated(20000);
    model.SetValue(1, 1, entries);
    const QString shown = model.data(model.index(0, 0), Qt::DisplayRole).toString();
    EXPECT_LT(shown.size(), 2100);
    EXPECT_TRUE(entries.startsWith(shown.chopped(1)));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(model.GetValue(1, 1), entries);
    EXPECT_EQ(model.GetDisplayText(1, 1), entries);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), entries);
}
