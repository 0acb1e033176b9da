// The Chro control created by ProgID: a 2,000-point chromatogram with integrated peaks, markers
// and labels, drawn into an image and a PDF, and the events of zoom boxes, added and deleted
// peaks and clicks.

#include "tests/plot/ControlTestSupport.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace plottest;

namespace {

// Holds the trace and its integrated peaks together, so they can be passed to SetPeakData and
// SetChroPeakData.
struct Chromatogram {
    std::vector<VXPlot_DataPeak> points;
    std::vector<VXPlot_ChroPeak> peaks;
};

// Generates 2000 points spaced 0.02 min apart (t from 0 to 39.98). Each point is up to 5e4 of
// noise plus four Gaussians. A Gaussian term is exp(−dt²/0.08): at dt = 0.2 it is about 0.61 of
// the height, and at dt = 0.6 about 0.011.
Chromatogram MakeChromatogram() {
    Chromatogram c;
    std::uint32_t seed = 11;
    const double centres[] = {8.0, 15.5, 22.0, 31.0};
    const double heights[] = {4.0e6, 9.0e6, 2.5e6, 6.0e6};
    for (int i = 0; i < 2000; ++i) {
        const double t = i * 0.02;
        double y = 5.0e4 * Random(seed);
        for (int k = 0; k < 4; ++k)
            y += heights[k] * std::exp(-(t - centres[k]) * (t - centres[k]) / 0.08);
        // The fourth field counts points from 1.
        c.points.push_back({t, y, 0.f, i + 1});
    }
    // Each peak spans its centre ± 0.6, where the Gaussian has fallen to about 1% of its height.
    // Its ends and apex carry 3.0e4 as the third value. The peak at 22.0 is marked User and the
    // others Auto; area and noise are simple fixed values.
    for (int k = 0; k < 4; ++k) {
        VXPlot_ChroPeak p{};
        p.left = {centres[k] - 0.6, 0.0, 3.0e4};
        p.apex = {centres[k], heights[k], 3.0e4};
        p.right = {centres[k] + 0.6, 0.0, 3.0e4};
        p.eType = k == 2 ? VXPlot_PeakType_User : VXPlot_PeakType_Auto;
        p.dArea = heights[k] * 0.5;
        p.dNoise = 2.0e4;
        p.nPeakIndex = k;
        c.peaks.push_back(p);
    }
    return c;
}

class ChroControlTest : public ControlTest {
  protected:
    // Unlike the CaliCurve fixture, Initialize runs here, so every test, including those without
    // Load, starts with an initialized control.
    void SetUp() override {
        chro = Create<IChro>(u"Zar_Plot.Chro.1");
        ASSERT_TRUE(chro);
        ASSERT_EQ(chro->Initialize(), S_OK);
    }
    // The trace info and filter are filled by the control's own initializers before polarity and
    // MS order are set. The filter text read back later comes from this call.
    void Load() {
        data = MakeChromatogram();
        VXPlot_ChroInfo info{};
        chro->InitializeChroInfo(&info);
        VXPlot_Filter filter{};
        chro->InitializeFilter(&filter);
        filter.ePolarity = VXPlot_Positive;
        filter.eMSOrder = VXPlot_ms;
        ASSERT_EQ(chro->SetTraceInfo(&info, &filter, 0, nullptr), S_OK);
        ASSERT_EQ(chro->SetPeakData(data.points.data(), 2000), S_OK);
        ASSERT_EQ(chro->SetChroPeakData(data.peaks.data(), 4), S_OK);
        VXPlot_ChroLabels labels{};
        labels.bLabelRT = 1;
        labels.bLabelArea = 1;
        labels.bLabelSignalToNoise = 1;
        labels.nLabelDecimals = 2;
        ASSERT_EQ(chro->SetLabelling(&labels), S_OK);
        ASSERT_EQ(chro->SetXAxisLimits(0.0, 40.0), S_OK);
        ASSERT_EQ(chro->ShowPositionMarker(1, 15.5), S_OK);
        // New limits move the position marker to the new absolute range.
        ASSERT_EQ(chro->SetYAxisLimits(0.0, 0.0, 9.0e6, 0.0, 100.0), S_OK);
        // Three MSn marker times are set; ShowMSnScans(1) makes them visible, and
        // MarkerGroupsComeAndGoSeparately turns them off again.
        VXPlot_DataPeak msn[] = {{5.0, 0, 0, 0}, {12.0, 0, 0, 0}, {26.0, 0, 0, 0}};
        ASSERT_EQ(chro->SetMarkerPeakData(msn, 3), S_OK);
        ASSERT_EQ(chro->ShowMSnScans(1), S_OK);
        // The zoom event echoes IndexNumber 0 and InfoID 7 as its first two arguments; an
        // IndexNumber of −1 silences mouse events.
        ASSERT_EQ(chro->put_IndexNumber(0), S_OK);
        ASSERT_EQ(chro->put_InfoID(7), S_OK);
    }
    ComPtr<IChro> chro;
    Chromatogram data;
};

// Returns at the first pixel whose three channels each lie within 39 of the requested colour.
bool HasColour(const QImage& image, int r, int g, int b) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 &&
                std::abs(qBlue(c) - b) < 40)
                return true;
        }
    return false;
}

}  // namespace

TEST_F(ChroControlTest, DrawsTraceBaselinesMarkersAndLabels) {
    Load();
    HRESULT hr = E_FAIL;
    const QImage image = DrawToImage(chro.get(), 900, 450, &hr);
    ASSERT_EQ(hr, S_OK);
    SavePicture(image, QStringLiteral("chro"));
    EXPECT_TRUE(HasColour(image, 0, 0, 255));  // baselines and MSn marks (0xFF0000 is blue)
    EXPECT_TRUE(HasColour(image, 255, 0, 0));  // the position marker (255 is red)
    // A full trace with labels leaves far more than 2000 dark pixels.
    EXPECT_GT(CountDark(image), 2000);
    BSTR filter = nullptr;
    // The caller owns the returned BSTR, so it is converted first and then freed with
    // SysFreeString.
    ASSERT_EQ(chro->get_Filter(&filter), S_OK);
    EXPECT_FALSE(FromBstr(filter).isEmpty());
    SysFreeString(filter);
}

// No trace is loaded, so the no-data text is drawn. It contains %s, %d, %n and a lone %.
TEST_F(ChroControlTest, NoDataTextIsLiteralExceptItsOneArgument) {
    BSTR label = SysAllocQString(QStringLiteral("UV"));
    ASSERT_EQ(chro->SetDetectorLabel(label), S_OK);
    SysFreeString(label);
    ASSERT_EQ(chro->put_NoDataText(u"No %s trace %d %n 100%"), S_OK);
    const QImage image = DrawToImage(chro.get(), 300, 100);
    SavePicture(image, QStringLiteral("chro_nodata"));
    // The threshold of 800 equals the perimeter of a 300 × 100 image, so the text must add ink
    // beyond what a one-pixel outline could supply.
    EXPECT_GT(CountDark(image), 2 * 300 + 2 * 100);
}

TEST_F(ChroControlTest, ZoomAddAndDeletePeakEvents) {
    Load();
    ASSERT_EQ(chro->put_EnableManualZoom(1), S_OK);
    QWidget* window = Show(chro.get(), 800, 400);
    window->grab();
    EventLog log(chro.get(), ChroEvents::kIID,
                 {ChroEvents::kChroLButtonDown, ChroEvents::kChroLButtonUp, ChroEvents::kChroZoom,
                  ChroEvents::kChroAddPeak, ChroEvents::kChroDeletePeak});
    // The drag runs from the lower right to the upper left; the zoom event still reports seven
    // arguments with its start time below its end time, inside the 0–40 axis.
    Drag(window, {500, 300}, {200, 150});
    const SeenEvent* zoom = log.find(ChroEvents::kChroZoom);
    ASSERT_TRUE(zoom);
    ASSERT_EQ(zoom->args.size(), 7u);
    EXPECT_EQ(zoom->args[0], 0.0);  // index number
    EXPECT_EQ(zoom->args[1], 7.0);  // info id
    EXPECT_LT(zoom->args[3], zoom->args[5]);
    EXPECT_GT(zoom->args[3], 0.0);
    EXPECT_LT(zoom->args[5], 40.0);

    // The log is cleared before each mode change, so find only sees events from the next gesture.
    log.seen.clear();
    ASSERT_EQ(chro->put_EnableManualAddPeakMode(1), S_OK);
    Drag(window, {300, 300}, {360, 300});
    const SeenEvent* added = log.find(ChroEvents::kChroAddPeak);
    ASSERT_TRUE(added);
    EXPECT_LT(added->args[3], added->args[5]);
    // Times snap to the trace's points (every 0.02 min).
    EXPECT_NEAR(std::fmod(added->args[3] + 1e-9, 0.02), 0.0, 1e-6);

    // A press and release without movement still makes a peak.
    log.seen.clear();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, {330, 300});
    EXPECT_TRUE(log.find(ChroEvents::kChroAddPeak));
    // In add-peak mode a click yields an add-peak event but no left-button-up event.
    EXPECT_FALSE(log.find(ChroEvents::kChroLButtonUp));

    log.seen.clear();
    ASSERT_EQ(chro->put_EnableManualDeletePeakMode(1), S_OK);
    // The variable starts at 1, so the check proves that turning on delete mode switched add mode
    // off.
    std::int32_t addMode = 1;
    chro->get_EnableManualAddPeakMode(&addMode);
    EXPECT_EQ(addMode, 0);
    Drag(window, {400, 250}, {420, 250});
    // The order is exact: only the button-down and delete events, with no button-up.
    EXPECT_EQ(log.ids(),
              (std::vector<DISPID>{ChroEvents::kChroLButtonDown, ChroEvents::kChroDeletePeak}));
}

// A zoom box reports the intensities it covers whichever way the axis is labelled: the panes keep
// zoom ranges as intensities (read as percentages of the largest point, a relative axis zoomed to
// an empty band).
TEST_F(ChroControlTest, AZoomBoxGivesIntensitiesOnARelativeAxisToo) {
    Load();
    ASSERT_EQ(chro->put_EnableManualZoom(1), S_OK);
    QWidget* window = Show(chro.get(), 800, 400);
    std::vector<std::vector<double>> boxes;
    for (const auto scale : {VXPlot_YAxisScaleType_Absolute, VXPlot_YAxisScaleType_Relative}) {
        ASSERT_EQ(chro->SetYAxisScaleType(scale), S_OK);
        window->grab();  // paints: the regions come from here
        // A new log per pass means each find sees only that pass's zoom event.
        EventLog log(chro.get(), ChroEvents::kIID, {ChroEvents::kChroZoom});
        Drag(window, {200, 150}, {500, 300});
        const SeenEvent* zoom = log.find(ChroEvents::kChroZoom);
        ASSERT_TRUE(zoom) << "scale type " << scale;
        boxes.push_back(zoom->args);
    }
    ASSERT_EQ(boxes.size(), 2u);
    // The same box (the axis labels' widths move the plotted area by a few pixels).
    EXPECT_NEAR(boxes[1][4], boxes[0][4], 0.02 * boxes[0][4]);
    // Arguments 4 and 6 are the box's intensities, compared within 2% across the two scale types.
    EXPECT_NEAR(boxes[1][6], boxes[0][6], 0.02 * boxes[0][6]);
    // Half-way up a 9e6 axis, not a percentage.
    EXPECT_GT(boxes[1][6], 1.0e6);
}

TEST_F(ChroControlTest, WithoutIndexNumberNoMouseEvents) {
    Load();
    // With an index number of −1, mouse gestures raise no events, but the left-arrow key event
    // still fires.
    ASSERT_EQ(chro->put_IndexNumber(-1), S_OK);
    QWidget* window = Show(chro.get(), 600, 300);
    window->grab();
    EventLog log(chro.get(), ChroEvents::kIID,
                 {ChroEvents::kChroLButtonDown, ChroEvents::kChroLButtonUp,
                  ChroEvents::kChroLeftKeyPressed});
    Drag(window, {300, 200}, {301, 200});
    EXPECT_TRUE(log.seen.empty());
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(log.ids(), (std::vector<DISPID>{ChroEvents::kChroLeftKeyPressed}));
}

TEST_F(ChroControlTest, PrintsIntoAPdf) {
    Load();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chro.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        QPainter painter(&pdf);
        // The painter's address is passed as the drawing handle for both device arguments.
        std::uintptr_t handle = reinterpret_cast<std::uintptr_t>(&painter);
        // Drawing fills the full width and the upper half of the page's viewport.
        tagRECT rect{0, 0, painter.viewport().width(), painter.viewport().height() / 2};
        ASSERT_EQ(chro->Draw(&handle, &handle, 1, &rect, 1), S_OK);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_GT(file.size(), 5000);
}

TEST_F(ChroControlTest, DraggedBaselineEndIsReportedSnappedToTheTrace) {
    Load();
    ASSERT_EQ(chro->put_EnableManualBaselineDrag(1), S_OK);
    QWidget* window = Show(chro.get(), 800, 400);
    window->grab();
    EventLog log(chro.get(), ChroEvents::kIID,
                 {ChroEvents::kChroLButtonUp, ChroEvents::kChroBaselineDrag});
    // Two clicks give the pixel scale of time and intensity.
    auto click = [&](QPoint p) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
        return log.seen.back();
    };
    // The two clicks are 600 pixels apart horizontally and 200 vertically; argument 3 is a time
    // and argument 4 an intensity in percent.
    const SeenEvent a = click({100, 100}), b = click({700, 300});
    ASSERT_EQ(a.id, ChroEvents::kChroLButtonUp);
    const double t0 = a.args[3], t1 = b.args[3], i0 = a.args[4], i1 = b.args[4];
    // 3.0e4 × 100 / 9.0e6 ≈ 0.33 percent of the axis.
    const double base = 3.0e4 * 100.0 / 9.0e6;  // the baselines lie at 30000 (percent shown)
    // Locates 14.9, the left end of the peak at 15.5; if t0 = 5 and t1 = 35 (20 px per min), x =
    // 100 + 9.9 × 20 = 298.
    const int x = int(100 + (14.9 - t0) * 600.0 / (t1 - t0) + 0.5);
    const int y = int(100 + (base - i0) * 200.0 / (i1 - i0) + 0.5);
    log.seen.clear();
    Drag(window, {x, y}, {x + 20, y});
    const SeenEvent* drag = log.find(ChroEvents::kChroBaselineDrag);
    ASSERT_TRUE(drag) << x << "," << y;
    ASSERT_EQ(drag->args.size(), 10u);
    // 1.0 matches nPeakIndex of the peak spanning 14.9 to 16.1.
    EXPECT_EQ(drag->args[2], 1.0);
    EXPECT_DOUBLE_EQ(drag->args[3], 14.9);  // initial X1
    EXPECT_DOUBLE_EQ(drag->args[4], 16.1);  // initial X2
    EXPECT_EQ(drag->args[5], 0.0);          // the left end moved
    EXPECT_GT(drag->args[6], 14.9);
    // The 1e-9 nudge pushes a time that lands a hair below a multiple of 0.02 past it, so the
    // remainder comes out near 0 rather than near 0.02.
    EXPECT_NEAR(std::fmod(drag->args[6] + 1e-9, 0.02), 0.0, 1e-6);  // on a trace point
    // Moving the left end leaves the right end at its initial 16.1.
    EXPECT_DOUBLE_EQ(drag->args[8], 16.1);
}

TEST_F(ChroControlTest, DrawMatchesTheWindowOfTheSameSize) {
    Load();
    ASSERT_EQ(chro->ShowFocusRectImmediate(1), S_OK);
    QWidget* window = Show(chro.get(), 640, 300);
    // The grab is converted to RGB32 so it can be compared with the drawn image pixel for pixel.
    const QImage grabbed = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = DrawToImage(chro.get(), 640, 300);
    EXPECT_EQ(grabbed, drawn);
    EXPECT_EQ(drawn.pixel(1, 150), qRgb(0, 0, 255));  // the focus frame: 2 pixels, blue
}

namespace {

// Counts pixels within 39 of the colour on every channel. QRect's bottom() and right() are
// inclusive, so the loops cover the whole area.
int CountNear(const QImage& image, QRect area, int r, int g, int b) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 &&
                 std::abs(qBlue(c) - b) < 40;
        }
    return n;
}

}  // namespace

TEST_F(ChroControlTest, MarkerGroupsComeAndGoSeparately) {
    Load();
    VXPlot_Marker host{};
    ASSERT_EQ(chro->InitializeMarker(&host), S_OK);
    // A vertical host marker at 35.0 running from 0 to 8e6, away from the position marker at 15.5.
    host.lineColor = 0x00C000;  // green
    host.dStartPosition = host.dEndPosition = 35.0;
    host.dStartIntensity = 0.0;
    host.dEndIntensity = 8.0e6;
    ASSERT_EQ(chro->SetMarkerList(&host, 1), S_OK);
    // The top band covers rows 40 to 79, where the MSn marks are drawn.
    const QRect top(0, 40, 900, 40), whole(0, 0, 900, 450);
    QImage image = DrawToImage(chro.get(), 900, 450);
    EXPECT_GT(CountNear(image, top, 0, 0, 255), 10);     // MSn marks at the top
    EXPECT_GT(CountNear(image, whole, 0, 192, 0), 100);  // the host's marker
    EXPECT_GT(CountNear(image, whole, 255, 0, 0), 100);  // the position marker

    // Hiding MSn scans removes only those marks; the host marker and position marker stay.
    ASSERT_EQ(chro->ShowMSnScans(0), S_OK);
    image = DrawToImage(chro.get(), 900, 450);
    EXPECT_EQ(CountNear(image, top, 0, 0, 255), 0);
    EXPECT_GT(CountNear(image, whole, 0, 192, 0), 100);
    EXPECT_GT(CountNear(image, whole, 255, 0, 0), 100);

    // Clearing the marker list removes the host marker only, while the position marker remains.
    ASSERT_EQ(chro->ClearMarkerList(), S_OK);
    image = DrawToImage(chro.get(), 900, 450);
    EXPECT_EQ(CountNear(image, whole, 0, 192, 0), 0);
    EXPECT_GT(CountNear(image, whole, 255, 0, 0), 100);
}

TEST_F(ChroControlTest, ShowFlagsKeepTheirHostNames) {
    Load();
    const QImage full = DrawToImage(chro.get(), 600, 300);
    // "ShowXAxis" is the intensity axis at the left: without it the data start further left.
    ASSERT_EQ(chro->put_ShowXAxis(0), S_OK);
    const QImage noLeftAxis = DrawToImage(chro.get(), 600, 300);
    // Scanning starts at column 3 and returns the first pixel with grey below 128 on the given
    // row, or the width when none is found.
    auto firstInkColumn = [](const QImage& image, int y) {
        for (int x = 3; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) return x;
        return image.width();
    };
    EXPECT_LT(firstInkColumn(noLeftAxis, 280), firstInkColumn(full, 280) - 10);
    // "ShowAxisAtLeft" is the time axis along the bottom.
    ASSERT_EQ(chro->put_ShowXAxis(1), S_OK);
    ASSERT_EQ(chro->put_ShowAxisAtLeft(0), S_OK);
    const QImage noTimeAxis = DrawToImage(chro.get(), 600, 300);
    SavePicture(noTimeAxis, QStringLiteral("chro_no_time_axis"));
    // The intensity axis now reaches down to where the time axis was: its "0" label moves down.
    auto lowestLeftInk = [](const QImage& image) {
        int lowest = 0;
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < 60; ++x)
                if (qGray(image.pixel(x, y)) < 128) lowest = y;
        return lowest;
    };
    EXPECT_GT(lowestLeftInk(noTimeAxis), lowestLeftInk(full) + 15);
}
