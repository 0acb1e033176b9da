/*
 * Exercises CRegSetting, a keyed settings store under a fixed software path, and
 * CMassRangeSetting, which loads a range list and six scalars from a subkey when it is built and,
 * when opened for writing, stores them as it goes out of scope. Each test gets its own
 * ScopedConfigDir, and the registry cache is reset before and after, so values from one test never
 * reach another. Typed values are checked to be held as locale-independent text that can be read
 * back as strings. The stored range list is checked against its separate "Array Size" count,
 * including sizes that disagree with the stored numbers.
 */
#include "plot/graph/RegSetting.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <utility>
#include <vector>

using namespace zar;
using namespace zar::plot;

namespace {

class RegSettingTest : public ::testing::Test {
  protected:
    // Clearing the cache on both sides means each test sees only the store of its own scoped
    // directory, never values cached by an earlier test.
    void SetUp() override { ResetRegistryCache(); }
    void TearDown() override { ResetRegistryCache(); }
    // A fixture member is built before SetUp and destroyed after TearDown, so the directory exists
    // for the whole test body.
    zartest::ScopedConfigDir config_;
};

}  // namespace

TEST_F(RegSettingTest, PathsAndRoots) {
    // The last argument creates the key when it is absent; the path is the fixed software prefix
    // followed by the subkey.
    CRegSetting user(RegRoot::CurrentUser, QStringLiteral("Fonts"), true);
    ASSERT_TRUE(user.IsValid());
    EXPECT_EQ(user.Path(), QStringLiteral("Software\\Korvath\\Veltrix\\Fonts"));
    // An empty subkey names the prefix itself, with no trailing backslash, and the LocalMachine
    // root gives the same path text.
    CRegSetting top(RegRoot::LocalMachine, QString(), true);
    EXPECT_EQ(top.Path(), QStringLiteral("Software\\Korvath\\Veltrix"));
    // ClassesRoot is refused as a root: the setting is invalid, and reads and writes on it fail.
    CRegSetting classes(RegRoot::ClassesRoot, QStringLiteral("X"), true);
    EXPECT_FALSE(classes.IsValid());
    QString text;
    EXPECT_FALSE(classes.ReadString(QStringLiteral("a"), text));
    EXPECT_FALSE(classes.WriteString(QStringLiteral("a"), QStringLiteral("b")));
    // Without the create flag, a key that does not exist yet yields an invalid setting.
    CRegSetting missing(RegRoot::CurrentUser, QStringLiteral("Nowhere"), false);
    EXPECT_FALSE(missing.IsValid());
    // A child built from a parent appends its subkey to the parent's path.
    CRegSetting child(user, QStringLiteral("Heading"), true);
    EXPECT_EQ(child.Path(), QStringLiteral("Software\\Korvath\\Veltrix\\Fonts\\Heading"));
    // A child of an invalid parent stays invalid even when asked to create its key.
    CRegSetting belowInvalid(missing, QStringLiteral("Heading"), true);
    EXPECT_FALSE(belowInvalid.IsValid());
}

TEST_F(RegSettingTest, TypedValuesAreStoredAsCText) {
    CRegSetting s(RegRoot::CurrentUser, QStringLiteral("Test"), true);
    ASSERT_TRUE(s.WriteDouble(QStringLiteral("d"), 0.1));
    double d = 0;
    ASSERT_TRUE(s.ReadDouble(QStringLiteral("d"), d));
    EXPECT_EQ(d, 0.1);  // "%.15g" reads back exactly
    QString text;
    // Reading the double's name as a string shows the stored text, so the value is kept as text
    // rather than in binary form.
    ASSERT_TRUE(s.ReadString(QStringLiteral("d"), text));
    EXPECT_EQ(text, QStringLiteral("0.1"));

    ASSERT_TRUE(s.WriteInt(QStringLiteral("i"), -42));
    int i = 0;
    ASSERT_TRUE(s.ReadInt(QStringLiteral("i"), i));
    EXPECT_EQ(i, -42);
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // ReadInt detects the base from the prefix: "0x1F" is hex 31 and "017" is octal 15. Digits
    // stop at the first other character, so "12abc" gives 12. No digits, empty text, or a value
    // beyond int (99999999999 > 2147483647) fail.
    const Case cases[] = {{"0x1F", true, 31}, {"017", true, 15}, {"12abc", true, 12},
                          {"abc", false, 7},  {"", false, 7},    {"99999999999", false, 7}};
    for (const Case& c : cases) {
        s.WriteString(QStringLiteral("n"), QString::fromLatin1(c.text));
        // Preset to 7 so that each failing case can show the output is left untouched.
        int v = 7;
        EXPECT_EQ(s.ReadInt(QStringLiteral("n"), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double untouched = 3.5;
    // A missing value fails without writing the output.
    EXPECT_FALSE(s.ReadDouble(QStringLiteral("missing"), untouched));
    EXPECT_EQ(untouched, 3.5);
    // A string list stored under a name makes scalar reads of that name fail, while ReadStringList
    // still returns both items.
    s.WriteStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_FALSE(s.ReadDouble(QStringLiteral("list"), untouched));  // another type
    QStringList list;
    ASSERT_TRUE(s.ReadStringList(QStringLiteral("list"), list));
    EXPECT_EQ(list.size(), 2);
}

TEST_F(RegSettingTest, DoublesIgnoreAndKeepTheProcessLocale) {
    // The numeric locale name is saved before any setting is touched; a null answer is taken as
    // "C".
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    CRegSetting s(RegRoot::CurrentUser, QStringLiteral("Test"), true);
    ASSERT_TRUE(s.WriteDouble(QStringLiteral("d"), 1234.5));
    double d = 0;
    ASSERT_TRUE(s.ReadDouble(QStringLiteral("d"), d));
    EXPECT_EQ(d, 1234.5);
    // Writing and reading a double must leave the process's LC_NUMERIC setting exactly as it was.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), saved);
}

TEST_F(RegSettingTest, MassRangeSettingDefaultsSaveAndLoad) {
    CRegSetting parent(RegRoot::CurrentUser, QStringLiteral("Ranges"), true);
    {
        // Opened read-only on a subkey that does not exist yet, so every field keeps its
        // constructor default.
        CMassRangeSetting fresh(parent, QStringLiteral("List"), false);
        EXPECT_EQ(fresh.m_dMin, std::numeric_limits<double>::lowest());
        EXPECT_EQ(fresh.m_dMax, std::numeric_limits<double>::max());
        EXPECT_EQ(fresh.m_nMaxLength, 9);
        EXPECT_EQ(fresh.m_nPrecision, 2);
        EXPECT_EQ(fresh.m_nMaxPairs, 1);
        EXPECT_EQ(fresh.m_nPairsOK, 1);
        EXPECT_TRUE(fresh.m_Ranges.empty());
    }
    {
        // Opened for writing: the field changes below are stored when w leaves this block, not
        // when they are assigned.
        CMassRangeSetting w(parent, QStringLiteral("List"), true);
        w.m_dMin = 10;
        w.m_nPrecision = 4;
        // Only the first two members of each entry, low and high, are set; the other two stay
        // zero.
        w.m_Ranges = {{400.25, 2000, 0, 0}, {524.3, 524.3, 0, 0}};
    }
    // A fresh read-only object loads what the block above saved.
    CMassRangeSetting r(parent, QStringLiteral("List"), false);
    EXPECT_EQ(r.m_dMin, 10);
    EXPECT_EQ(r.m_nPrecision, 4);
    ASSERT_EQ(r.m_Ranges.size(), 2u);
    EXPECT_EQ(r.m_Ranges[0].low, 400.25);
    EXPECT_EQ(r.m_Ranges[1].high, 524.3);
    QStringList texts;
    // The ranges are also readable as one flat string list under "Ranges", low then high for each
    // entry, in short text form, so 2000 has no decimals.
    CRegSetting(parent, QStringLiteral("List"), false)
        .ReadStringList(QStringLiteral("Ranges"), texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("400.25"), QStringLiteral("2000"),
                                  QStringLiteral("524.3"), QStringLiteral("524.3")}));
}

// An empty list writes the six scalar values only: ranges stored before (by any program of the
// data system) stay and come back at the next load.
TEST_F(RegSettingTest, SavingAnEmptyListKeepsTheStoredRanges) {
    CRegSetting parent(RegRoot::CurrentUser, QStringLiteral("Ranges"), true);
    {
        CMassRangeSetting w(parent, QStringLiteral("List"), true);
        w.m_Ranges = {{1, 2, 0, 0}};
    }
    {
        // Opening for writing also loads, so the single stored range is visible before the list is
        // cleared.
        CMassRangeSetting w(parent, QStringLiteral("List"), true);
        ASSERT_EQ(w.m_Ranges.size(), 1u);
        w.m_Ranges.clear();
        w.m_nPrecision = 5;
    }
    // After the reload, precision 5 and the old range {1, 2} are both present.
    CMassRangeSetting r(parent, QStringLiteral("List"), false);
    EXPECT_EQ(r.m_nPrecision, 5) << "the scalars are written";
    ASSERT_EQ(r.m_Ranges.size(), 1u);
    EXPECT_EQ(r.m_Ranges[0].low, 1);
    EXPECT_EQ(r.m_Ranges[0].high, 2);
}

// The loaded list has "Array Size" entries whatever "Ranges" holds: a number it lacks reads as
// 0, numbers beyond the size are not read.
TEST_F(RegSettingTest, RangesThatDisagreeWithArraySizeLoadArraySizeEntries) {
    // Writes raw values straight into the subkey that CMassRangeSetting reads for parent "Ranges"
    // and name "List", so that mismatched sizes can be planted.
    CRegSetting key(RegRoot::CurrentUser, QStringLiteral("Ranges\\List"), true);
    using Ranges = std::vector<std::pair<double, double>>;
    struct Case {
        const char* arraySize;
        QStringList ranges;
        Ranges expected;
    };
    // Traced: size 3 with two numbers gives {1,2} and then two {0,0}. Size 2 with three numbers
    // pairs 3 with a missing 0. A negative size, or 65537, loads nothing. Size 2 with no numbers
    // gives two zero pairs.
    const Case cases[] = {
        {"3", {QStringLiteral("1"), QStringLiteral("2")}, {{1, 2}, {0, 0}, {0, 0}}},
        {"1",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
         {{1, 2}}},
        {"2", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, {{1, 2}, {3, 0}}},
        {"-4", {QStringLiteral("1"), QStringLiteral("2")}, {}},
        {"2", {}, {{0, 0}, {0, 0}}},
        {"65537", {QStringLiteral("5"), QStringLiteral("6")}, {}},  // a damaged size: none
    };
    // Each call overwrites both values, then builds a read-only parent and loads the list anew, so
    // nothing carries over from the previous case.
    const auto load = [&key](const char* arraySize, const QStringList& ranges) {
        key.WriteString(QStringLiteral("Array Size"), QString::fromLatin1(arraySize));
        key.WriteStringList(QStringLiteral("Ranges"), ranges);
        CRegSetting parent(RegRoot::CurrentUser, QStringLiteral("Ranges"), false);
        return CMassRangeSetting(parent, QStringLiteral("List"), false).m_Ranges;
    };
    for (const Case& c : cases) {
        Ranges loaded;
        for (const MassRangeEntry& e : load(c.arraySize, c.ranges))
            loaded.emplace_back(e.low, e.high);
        EXPECT_EQ(loaded, c.expected) << c.arraySize;
    }
    // The largest size still loads in full.
    const CMassRangeList largest = load("65536", {QStringLiteral("5"), QStringLiteral("6")});
    // 65536 loads exactly kMaxStoredRanges entries. Only the first holds the stored 5 and 6, and
    // the rest are zero, while one more (65537) loads none.
    ASSERT_EQ(largest.size(), static_cast<std::size_t>(kMaxStoredRanges));
    EXPECT_EQ(largest.front().low, 5);
    EXPECT_EQ(largest.front().high, 6);
    EXPECT_EQ(largest.back().high, 0);
    // Without "Array Size" no range is loaded and the scalars stay.
    key.DeleteValue(QStringLiteral("Array Size"));
    // MaxPairs is written so that the check below shows scalars still load when the range count is
    // missing.
    key.WriteInt(QStringLiteral("MaxPairs"), 5);
    CRegSetting parent(RegRoot::CurrentUser, QStringLiteral("Ranges"), false);
    CMassRangeSetting r(parent, QStringLiteral("List"), false);
    EXPECT_TRUE(r.m_Ranges.empty());
    EXPECT_EQ(r.m_nMaxPairs, 5);
}
