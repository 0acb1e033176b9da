/*
 * Checks that the 64-bit sort images of texts and numbers order their inputs the same way as the
 * full comparisons they stand for. ExpectImagesAgree compares every pair of keys. Wherever one
 * image is smaller, the key comparison must agree; equal images are left unchecked. The text cases
 * mix hand-picked edge cases with seeded random strings. The number cases cover infinities, signed
 * zeros, extremes, NaN and 32-bit integers. A last test checks how far SharedTextLength reaches
 * with and without the numbered order.
 */
#include "document/SearchResults.h"
#include "document/SearchResultsSortImage.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace zar;

namespace {

// Texts made of the characters that matter to the orders: digits (with leading zeros), letters
// on both sides of the digits, separators, and characters beyond a byte.
QString RandomText(std::mt19937& random) {
    static const char16_t kUnits[] = u"0000112399..-:ABab|\u00e9\u00ff\u0100\u4e2d";
    // Lengths run from 0 to 14 inclusive, so empty texts occur too.
    std::uniform_int_distribution<int> length(0, 14);
    // std::size counts the literal's terminating null, so the last usable index is the size minus
    // 2 and the null never enters a text.
    std::uniform_int_distribution<int> unit(0, static_cast<int>(std::size(kUnits)) - 2);
    QString text;
    for (int n = length(random); n > 0; --n) text += QChar(kUnits[unit(random)]);
    return text;
}

// Wherever two images differ, their order is the keys' own.
template <typename Key, typename Image, typename Less>
void ExpectImagesAgree(const std::vector<Key>& keys, Image image, Less less, const char* what) {
    // Only pairs whose images differ are counted and checked, since images may tie where the keys
    // differ.
    int checked = 0;
    for (const Key& a : keys) {
        for (const Key& b : keys) {
            const std::uint64_t ia = image(a);
            const std::uint64_t ib = image(b);
            if (ia < ib) {
                ++checked;
                // ASSERT inside this void helper returns from it at the first disagreement, naming
                // the order through what.
                ASSERT_TRUE(less(a, b)) << what;
                ASSERT_FALSE(less(b, a)) << what;
            }
        }
    }
    // An image that maps every key to one value orders no pair, so demanding more ordered pairs
    // than keys keeps the check from passing vacuously.
    EXPECT_GT(checked, static_cast<int>(keys.size())) << what << ": the images order nothing";
}

}  // namespace

TEST(SortImageTest, TextImagesAgreeWithTheTextsOrders) {
    // The fixed seed makes the random texts the same on every run.
    std::mt19937 random(7);
    std::vector<QString> texts = {"",
                                  "a",
                                  "a0",
                                  "a00",
                                  "a1",
                                  "a01",
                                  "a10",
                                  "a9",
                                  "a010",
                                  "1001",
                                  "10000",
                                  "0999",
                                  "999",
                                  "run.0999.0999.2",
                                  "run.10000.10000.2",
                                  "run.1001.1001.2",
                                  "123456789012",
                                  "123456789013",
                                  "\u0100b"};
    // With 419 texts, each order is checked over about 175,000 pairs.
    for (int i = 0; i < 400; ++i) texts.push_back(RandomText(random));
    ExpectImagesAgree(
        texts, [](const QString& t) { return TextSortImage(t); },
        [](const QString& a, const QString& b) { return QStringView(a) < QStringView(b); },
        "plain text");
    ExpectImagesAgree(
        texts, [](const QString& t) { return NumberedTextSortImage(t); }, NumberedNameLess,
        "numbered text");
}

TEST(SortImageTest, NumberImagesAgreeWithTheNumbersOrders) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> numbers = {-inf,   -1e300, -2.5, -1.0, -0.0,  0.0,
                                         1e-300, 0.5,    1.0,  2.5,  1e300, inf};
    ExpectImagesAgree(
        numbers, [](double v) { return NumberSortImage(v); },
        [](double a, double b) { return a < b; }, "ascending");
    ExpectImagesAgree(
        numbers, [](double v) { return DescendingSortImage(v); },
        [](double a, double b) { return a > b; }, "descending");
    // Differing images here would already fail above, since neither zero is less than the other;
    // this states the tie outright.
    EXPECT_EQ(NumberSortImage(-0.0), NumberSortImage(0.0));
    // NaN after every number, either way.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN stays out of the numbers list because every comparison with it is false; its image must
    // exceed each number's in both directions.
    for (double v : numbers) {
        EXPECT_LT(NumberSortImage(v), NumberSortImage(nan));
        EXPECT_LT(DescendingSortImage(v), DescendingSortImage(nan));
    }
    // The extremes check that sign handling holds at both ends of the 32-bit range.
    const std::vector<std::int32_t> ints = {INT32_MIN, -5, -1, 0, 1, 7, INT32_MAX};
    ExpectImagesAgree(
        ints, [](std::int32_t v) { return NumberSortImage(v); },
        [](std::int32_t a, std::int32_t b) { return a < b; }, "ascending whole");
    ExpectImagesAgree(
        ints, [](std::int32_t v) { return DescendingSortImage(v); },
        [](std::int32_t a, std::int32_t b) { return a > b; }, "descending whole");
}

TEST(SortImageTest, SharedTextLengthStopsBeforeADigitRunWhenNumbered) {
    const std::vector<QString> texts = {"run.1001.1001.2", "run.1002.1002.2", "run.10000.10000.2"};
    const auto at = [&texts](int i) { return QStringView(texts[static_cast<size_t>(i)]); };
    // Plain: all three texts agree through "run.100" and first differ at the eighth character,
    // giving 7.
    EXPECT_EQ(SharedTextLength(3, at, false), 7);  // "run.100"
    // Numbered: the shared part ends inside the digit run after "run.", so it is cut back to where
    // that run starts, giving 4.
    EXPECT_EQ(SharedTextLength(3, at, true), 4);   // "run."
    // No texts share nothing.
    EXPECT_EQ(SharedTextLength(0, at, true), 0);
}
