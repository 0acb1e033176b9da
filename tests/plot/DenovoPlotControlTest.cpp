// The DenovoPlot control created by ProgID: a dot map of 20 scans, the one-scan text, the
// guards against a display range of 0 and more than 64 scans, and the dot sizes.

#include "tests/plot/ControlTestSupport.h"

#include "plot/graph/DenovoGraph.h"

using namespace plottest;

namespace {

// Rows of `scans` parent masses over 0 .. 1000 with evidence at b/y-like ladders.
struct DenovoData {
    // Each row is filled with 1001 intensities, one per integer mass from 0 to 1000, matching the
    // 0 .. 1000 mass range that Load sets.
    std::array<std::vector<std::int32_t>, 64> rows;
    // Each pointer is taken from its row's buffer after the row's final assign. The control is
    // given these raw pointers, so the rows must stay alive and unresized while it draws.
    std::array<std::int32_t*, 64> rowPointers{};
    std::array<std::int32_t, 64> parents{};
    std::array<std::int16_t, 64> signs{};
};

// Row 0 keeps a parent mass of 1000, and each later row r gets 150 + 40r, so row 19 gets 910.
// Signs cycle through 1, -1, 0 by r % 3. One seed feeds every row.
std::unique_ptr<DenovoData> MakeDenovo(int scans) {
    auto d = std::make_unique<DenovoData>();
    std::uint32_t seed = 3;
    d->parents[0] = 1000;  // the last mass of every row
    for (int r = 0; r < scans; ++r) {
        if (r > 0) d->parents[r] = 150 + r * 40;
        d->signs[r] = static_cast<std::int16_t>(r % 3 == 0 ? 1 : (r % 3 == 1 ? -1 : 0));
        d->rows[r].assign(1001, 0);
        // Evidence starts at mass 60 and steps by 57 + r: row 0 at 60, 117, 174 and so on, row 19
        // every 76. Each value is 50 + Seeded(seed) % 3000, so it lies in 50 .. 3049, near the
        // maximum intensity of 3000 that Load sets.
        for (int x = 60; x < 1000; x += 57 + r) d->rows[r][x] = 50 + Seeded(seed) % 3000;
        d->rowPointers[r] = d->rows[r].data();
    }
    return d;
}

class DenovoPlotControlTest : public ControlTest {
  protected:
    void SetUp() override {
        // An ASSERT inside SetUp ends the test before its body runs, so no test dereferences a
        // null plot.
        plot = Create<IDenovoPlot>(u"Zar_Plot.DenovoPlot.1");
        ASSERT_TRUE(plot);
    }
    // Feeds the control a generated data set and marks it valid last, after every array is set.
    // The data member keeps the arrays alive after Load returns, because drawing happens later in
    // Show. The scan count must stay at or below 64, the size of the fixed arrays.
    void Load(int scans, int displayRange) {
        data = MakeDenovo(scans);
        ASSERT_EQ(plot->SetXMassRange(0, 1000), S_OK);
        ASSERT_EQ(plot->SetNumScans(scans), S_OK);
        ASSERT_EQ(plot->SetYParentMasses(data->parents.data()), S_OK);
        ASSERT_EQ(plot->SetZIntensities(data->rowPointers.data(), data->parents.data()), S_OK);
        ASSERT_EQ(plot->SetSign(data->signs.data()), S_OK);
        ASSERT_EQ(plot->SetZMaxIntensity(3000), S_OK);
        ASSERT_EQ(plot->SetZDisplayRangeIntensity(displayRange), S_OK);
        ASSERT_EQ(plot->SetNumber1DregenPoints(12), S_OK);
        ASSERT_EQ(plot->put_DataValid(1), S_OK);
    }
    ComPtr<IDenovoPlot> plot;
    std::unique_ptr<DenovoData> data;
};

}  // namespace

// Setters succeed before Initialize, but both sides of DataValid return E_FAIL. After Initialize,
// a null out pointer gives E_POINTER.
TEST_F(DenovoPlotControlTest, SettersBeforeInitializeSucceedAndDataValidFails) {
    EXPECT_EQ(plot->SetNumScans(3), S_OK);
    std::int32_t valid = 0;
    EXPECT_EQ(plot->get_DataValid(&valid), E_FAIL);
    EXPECT_EQ(plot->put_DataValid(1), E_FAIL);
    ASSERT_EQ(plot->Initialize(), S_OK);
    EXPECT_EQ(plot->get_DataValid(nullptr), E_POINTER);
}

TEST_F(DenovoPlotControlTest, DrawsADotMap) {
    ASSERT_EQ(plot->Initialize(), S_OK);
    Load(20, 30);
    QWidget* window = Show(plot.get(), 600, 600);
    const QImage image = window->grab().toImage();
    SavePicture(image, QStringLiteral("denovo"));
    // Only exact colour matches are counted, so blended edge pixels add to neither count.
    int red = 0, lightBlue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            red += c == qRgb(255, 0, 0);
            lightBlue += c == qRgb(0xBF, 0xBF, 0xFF);
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(lightBlue, 50);
}

TEST_F(DenovoPlotControlTest, OneScanShowsOnlyTheNoDataText) {
    ASSERT_EQ(plot->Initialize(), S_OK);
    Load(1, 30);
    QWidget* window = Show(plot.get(), 400, 300);
    const QImage image = window->grab().toImage();
    SavePicture(image, QStringLiteral("denovo_onescan"));
    // 2 * 400 + 2 * 300 = 1400 is about the frame's outline alone, so passing it needs the text as
    // well.
    EXPECT_GT(CountDark(image), 2 * 400 + 2 * 300);  // the frame and the text
    EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 0);
}

TEST_F(DenovoPlotControlTest, DisplayRangeZeroDrawsAxesWithoutDotsAndTooManyScansAreRefused) {
    ASSERT_EQ(plot->Initialize(), S_OK);
    Load(20, 0);
    QWidget* window = Show(plot.get(), 400, 400);
    const QImage image = window->grab().toImage();
    EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 0);
    // 400 * 4 = 1600 dark pixels is more than an empty picture would give, so the axes are still
    // drawn while no red dot is.
    EXPECT_GT(CountDark(image), 400 * 4);
    // Scan counts from 0 to 64 fit the arrays. 65 and -1 are refused without disturbing the 20
    // scans already loaded.
    EXPECT_EQ(plot->SetNumScans(65), E_INVALIDARG);
    EXPECT_EQ(plot->SetNumScans(-1), E_INVALIDARG);
    EXPECT_EQ(plot->SetNumScans(64), S_OK);
}

TEST_F(DenovoPlotControlTest, ClearedDataShowsFrameAndNoDataText) {
    ASSERT_EQ(plot->Initialize(), S_OK);
    Load(20, 30);
    ASSERT_EQ(plot->put_NoDataText(u"No denovo data available"), S_OK);
    ASSERT_EQ(plot->ClearDataSet(), S_OK);
    // The value is preset to 1 so that the check proves ClearDataSet turned it back to 0, rather
    // than merely leaving it untouched.
    std::int32_t valid = 1;
    ASSERT_EQ(plot->get_DataValid(&valid), S_OK);
    EXPECT_EQ(valid, 0);
    QWidget* window = Show(plot.get(), 400, 300);
    const QImage image = window->grab().toImage();
    EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 0);
    EXPECT_GT(CountDark(image), 2 * 400 + 2 * 300);
}

TEST(DenovoDotRadiusTest, GrowsWithTheLogarithmAndIsCapped) {
    struct Case {
        std::int32_t z, t;
        int cap, radius;
    };
    // The expected radius rises by one each time z doubles against t: 2 at 2t, 3 at 4t. It is 0 at
    // the threshold or with no threshold at all, and never above the cap.
    const Case cases[] = {
        {100, 100, 10, 0},   // exactly the threshold: no dot
        {200, 100, 10, 2},   // 2t
        {400, 100, 10, 3},   // 4t
        {1 << 20, 1, 2, 2},  // a range of 250 caps the radius at 2
        {50, 0, 10, 0},      // no threshold: no dot
    };
    for (const Case& c : cases)
        EXPECT_EQ(zar::plot::DenovoDotRadius(c.z, c.t, c.cap), c.radius) << c.z << " " << c.t;
}

// The rows span masses 0 .. 300, each with peaks at 100 (900) and 250 (400). Three of the five
// signs are 1, so red must appear.
TEST_F(DenovoPlotControlTest, ReadsOnlyTheScansInUse) {
    ASSERT_EQ(plot->Initialize(), S_OK);
    // Arrays of exactly five scans: nothing beyond them is read (the sanitizer build checks).
    std::vector<std::int32_t> parents{300, 120, 160, 200, 240};
    std::vector<std::vector<std::int32_t>> rows(5, std::vector<std::int32_t>(301, 0));
    std::vector<std::int32_t*> pointers;
    for (auto& r : rows) {
        r[100] = 900;
        r[250] = 400;
        pointers.push_back(r.data());
    }
    std::vector<std::int16_t> signs{1, 1, -1, 0, 1};
    ASSERT_EQ(plot->SetXMassRange(0, 300), S_OK);
    ASSERT_EQ(plot->SetNumScans(5), S_OK);
    ASSERT_EQ(plot->SetYParentMasses(parents.data()), S_OK);
    ASSERT_EQ(plot->SetZIntensities(pointers.data(), parents.data()), S_OK);
    ASSERT_EQ(plot->SetSign(signs.data()), S_OK);
    ASSERT_EQ(plot->SetZMaxIntensity(1000), S_OK);
    ASSERT_EQ(plot->SetZDisplayRangeIntensity(10), S_OK);
    ASSERT_EQ(plot->put_DataValid(1), S_OK);
    QWidget* window = Show(plot.get(), 300, 300);
    const QImage image = window->grab().toImage();
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 0);  // rows of sign 1 in red
}
