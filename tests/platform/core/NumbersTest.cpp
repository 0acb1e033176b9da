/*
 * Checks that numbers are written and read with a decimal point whatever the C locale says. It
 * also checks that ParseDouble and ParseInt accept a whole string with only spaces around it, and
 * that LeadingDouble and LeadingInt read a leading number as atof does. DoubleToText must read
 * back to the same value, and AppendFixed and AppendGeneral must write exactly what CFormat writes
 * with "%.*f" and "%.*g". The fixture switches LC_ALL for one test and puts the earlier locale
 * back in TearDown.
 */
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace zar;

namespace {

// Runs the test body under a locale with a decimal comma, when the machine has one.
class UnderGermanLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // A null name only asks for the current locale; the answer is copied into a string because
        // a later setlocale call may overwrite the buffer it points to.
        const char* had = std::setlocale(LC_ALL, nullptr);
        previous_ = had ? had : "C";
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        char buf[16];
        // Proves the locale really changes printf output, so the tests below show independence
        // from the locale rather than a locale that changed nothing.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5") << "the locale really uses a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
    std::string previous_;
};

}  // namespace

TEST_F(UnderGermanLocale, FormattingUsesADecimalPoint) {
    EXPECT_EQ(CFormat("%.4f", 1234.5), "1234.5000");
    // Thirteen significant digits of 0.1 drop their trailing zeros under "%g", leaving "0.1".
    EXPECT_EQ(CFormat("%.13g", 0.1), "0.1");
    EXPECT_EQ(QCFormat("%g %d", 2.5, 3), QStringLiteral("2.5 3"));
}

TEST_F(UnderGermanLocale, ParsingExpectsADecimalPoint) {
    double d = 0;
    EXPECT_TRUE(ParseDouble(std::string_view("1234.5"), d));
    EXPECT_EQ(d, 1234.5);
    // The comma is refused even though the active locale writes one.
    EXPECT_FALSE(ParseDouble(std::string_view("1234,5"), d));
    // Reading stops at the space, leaving " rest" unread.
    EXPECT_EQ(LeadingDouble(std::string_view("3.25 rest")), 3.25);
}

// Spaces on either side are accepted, but any other trailing text, a second point or spaces alone
// fail the whole parse.
TEST(Numbers, ParseDoubleCases) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},        {"  -1.5e3 ", true, -1500},
        {"+2.25", true, 2.25}, {"1e-300", true, 1e-300},
        {"", false, 0},        {"abc", false, 0},
        {"1.2.3", false, 0},   {"12x", false, 0},
        {"   ", false, 0},
    };
    for (const Case& c : cases) {
        // Starts from a marker value; the value is compared only when the parse should succeed.
        double v = -99;
        EXPECT_EQ(ParseDouble(std::string_view(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// With base 0 the prefix picks the base as strtol does: "0x1F" is hex 31, "017" is octal 15 and
// "17" stays decimal.
TEST(Numbers, ParseIntCases) {
    struct Case {
        const char* text;
        int base;
        bool ok;
        long long value;
    } cases[] = {
        {"42", 10, true, 42}, {" -7 ", 10, true, -7}, {"0x1F", 0, true, 31}, {"017", 0, true, 15},
        {"17", 0, true, 17},  {"4.5", 10, false, 0},  {"", 10, false, 0},    {"x", 10, false, 0},
    };
    for (const Case& c : cases) {
        long long v = -99;
        EXPECT_EQ(ParseInt(std::string_view(c.text), v, c.base), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Numbers, LeadingNumbersBehaveLikeAtof) {
    std::size_t used = 0;
    EXPECT_EQ(LeadingDouble(std::string_view("  12.5abc"), &used), 12.5);
    // Six characters are counted: the two leading spaces plus the four of "12.5".
    EXPECT_EQ(used, 6u);
    // Text with no number gives 0, as atof does.
    EXPECT_EQ(LeadingDouble(std::string_view("none")), 0.0);
    EXPECT_EQ(LeadingInt(std::string_view("15 peaks")), 15);
    EXPECT_EQ(LeadingInt(QStringLiteral("0x10"), 0), 16);
}

TEST(Numbers, DoubleToTextRoundTrips) {
    // One third, the long decimal and the largest finite double need every significant digit to
    // survive the trip back.
    for (double v : {0.1, 1.0 / 3.0, 1e-12, 123456789.123456789, -0.0, 1.7976931348623157e308}) {
        double back = 0;
        ASSERT_TRUE(ParseDouble(DoubleToText(v), back)) << DoubleToText(v);
        EXPECT_EQ(back, v);
    }
}

TEST(Numbers, LongFormatsAreNotCut) {
    // Zero padding to 300 characters checks that long output is not cut off at some fixed buffer
    // size.
    const std::string s = CFormat("%0300d", 5);
    EXPECT_EQ(s.size(), 300u);
    EXPECT_EQ(s.back(), '5');
}

// The appended forms write what CFormat writes with "%.*f" and "%.*g": on a table of edge
// cases (ties, carries, tiny and huge values, signs, non-numbers) and on many random peaks.
TEST(Numbers, AppendedNumbersMatchCFormat) {
    const double cases[] = {0.0,        -0.0,      1.0,        0.5,       2.5,
                            0.00005,    0.00015,   1e-5,       1.2345e-7, 123456.5,
                            999999.5,   9999995.0, 1234.56785, 0.0412345, 1234567.8,
                            5e-324,     1e21,      1e300,      -1e300,    12.3456789,
                            1880.92425, -3.25,     INFINITY,   -INFINITY, NAN};
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> mz(50.0, 4000.0);
    std::uniform_real_distribution<double> exponent(-8.0, 12.0);
    std::vector<double> values(std::begin(cases), std::end(cases));
    // Each pass adds one value in the 50 to 4000 range and one power of ten between 1e-8 and 1e12.
    // That is 200000 random values beside the 25 edge cases, each tried at five precisions.
    for (int i = 0; i < 100000; ++i) {
        values.push_back(mz(random));
        values.push_back(std::pow(10.0, exponent(random)));
    }
    for (const double v : values) {
        for (const int precision : {0, 1, 2, 4, 6}) {
            // The buffer already holds "x", so the check also proves that appending keeps what was
            // there; mid(1) drops it before comparing.
            QByteArray fixed("x");
            AppendFixed(fixed, v, precision);
            ASSERT_EQ(fixed.mid(1).toStdString(), CFormat("%.*f", precision, v)) << v;
            QByteArray general;
            AppendGeneral(general, v, precision);
            ASSERT_EQ(general.toStdString(), CFormat("%.*g", precision, v)) << v;
        }
    }
}

// Numbers at and next to the places where rounding turns (halfway between two written values,
// and powers of ten, where "%g" moves its point or takes an exponent) are written as CFormat
// writes them, at every precision.
TEST(Numbers, AppendedNumbersRoundAsCFormatAtTheTurns) {
    std::mt19937_64 random(29);
    std::vector<double> values;
    // Adds the value and the doubles just below and just above it, each with both signs: six
    // values per call.
    const auto withNeighbours = [&values](double v) {
        for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)})
            values.insert(values.end(), {w, -w});
    };
    for (int e = -12; e <= 16; ++e) {
        withNeighbours(std::pow(10.0, e));
        // Just under each power of ten, where rounding can carry into an extra digit.
        withNeighbours(std::pow(10.0, e) * (1.0 - 1e-7));
    }
    for (int i = 0; i < 4000; ++i) {
        const int decimals = static_cast<int>(random() % 8);
        // An integer plus 0.5, divided by ten to some power, ends in a 5 one place past that many
        // decimals. For example, 1234.5 / 10^2 = 12.345, a tie at two decimals.
        withNeighbours((static_cast<double>(random() % 100000000) + 0.5) /
                       std::pow(10.0, decimals));
        const int exponent = static_cast<int>(random() % 24) - 12;
        // A six-digit integer plus 0.5 is scaled by 10^-12 up to 10^11, so the halfway point falls
        // at large and small magnitudes alike.
        withNeighbours((static_cast<double>(100000 + random() % 900000) + 0.5) *
                       std::pow(10.0, exponent));
        withNeighbours((static_cast<double>(random() % 1000) + 0.5) * std::pow(10.0, exponent));
    }
    for (const double v : values) {
        for (int precision = 0; precision <= 10; ++precision) {
            QByteArray fixed;
            AppendFixed(fixed, v, precision);
            ASSERT_EQ(fixed.toStdString(), CFormat("%.*f", precision, v)) << v;
            QByteArray general;
            AppendGeneral(general, v, precision);
            ASSERT_EQ(general.toStdString(), CFormat("%.*g", precision, v)) << v;
        }
    }
}
