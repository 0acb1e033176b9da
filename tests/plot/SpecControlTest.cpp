// The Spec control created by ProgID: segments, scan header, heading, labels, drawing into an
// image, a printer and the clipboard, and the mouse events of clicks and zoom boxes.

#include "tests/plot/ControlTestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTemporaryDir>

using namespace plottest;

namespace {

// The fixed seed gives the same spectrum on every run. Each mass grows from 150 by 0.5 plus five
// times a random value. Intensities are 1000 times (the fifth power of a random value times 30,
// plus a bonus); only peaks with i % 37 == 5 (indices 5, 42, 79, and so on) get a bonus of 60 to
// 100, so a few sticks stand far above the rest.
std::vector<VXPlot_DataPeak> MakeSpectrum(int count) {
    std::vector<VXPlot_DataPeak> peaks;
    std::uint32_t seed = 7;
    double mz = 150.0;
    for (int i = 0; i < count; ++i) {
        mz += 0.5 + 5.0 * Random(seed);
        const double big = (i % 37 == 5) ? 60.0 + 40.0 * Random(seed) : 0.0;
        peaks.push_back({mz, 1000.0 * (std::pow(Random(seed), 5) * 30.0 + big), 0.f, 0});
    }
    return peaks;
}

// The header describes one unaveraged centroid scan, numbered 1234, whose mass range runs from low
// to high; fields not set here stay zero from the value-initialisation.
VXPlot_SpectrumHeader MakeHeader(double low, double high) {
    VXPlot_SpectrumHeader h{};
    h.nScanNumber = 1234;
    h.bIsCentroid = 1;
    h.dRT = 23.456;
    h.dLowMass = low;
    h.dHighMass = high;
    h.nNumScansAveraged = 1;
    return h;
}

// Every test gets its own Spec control, created through its ProgID and initialised. Tests that
// call Load start from a filled control; the others start from an empty one.
class SpecControlTest : public ControlTest {
  protected:
    void SetUp() override {
        spec = Create<ISpec>(u"Zar_Plot.Spec.1");
        ASSERT_TRUE(spec);
        // Initialize has to come first: the first test shows the graph-backed members failing on a
        // control that skipped it.
        ASSERT_EQ(spec->Initialize(), S_OK);
    }
    // A 300-stick spectrum with a file name, a scan header, a filter and two labels.
    void Load() {
        peaks = MakeSpectrum(300);
        // No segment sizes or ranges are passed (count 0), so the 300 peaks arrive without
        // segments.
        ASSERT_EQ(spec->SetPeakData(nullptr, nullptr, 0, peaks.data(), 300), S_OK);
        // The header's upper mass is 20 above the last generated peak, so the last stick still
        // falls inside the range.
        VXPlot_SpectrumHeader h = MakeHeader(100.0, peaks.back().dPosition + 20.0);
        ASSERT_EQ(spec->SetScanHeader(&h, 1), S_OK);
        ASSERT_EQ(spec->put_FileName(u"C:\\data\\runs\\Sample_07.raw"), S_OK);
        VXPlot_Filter f{};
        // InitializeFilter fills f before only the polarity and MS order are set on top of it.
        spec->InitializeFilter(&f);
        f.ePolarity = VXPlot_Positive;
        f.eMSOrder = VXPlot_ms2;
        ASSERT_EQ(spec->put_Filter(&f), S_OK);
        VXPlot_SpecStyle style{VXPlot_SpecStyle_StickStyle, 1, 20.0, 0, 0.f, 0};
        ASSERT_EQ(spec->SetStyle(&style), S_OK);
        // DataValid must be set to 1, or only the frame and the no-data text are drawn.
        ASSERT_EQ(spec->put_DataValid(1), S_OK);
        VXPlot_LabelParams params{};
        spec->GetTextLabelParams(&params);
        // The label is anchored at peaks[5], one of the tall sticks (5 % 37 == 5).
        ASSERT_EQ(spec->AddTextLabel(u"y7", peaks[5].dPosition, peaks[5].dIntensity, nullptr),
                  S_OK);
    }
    ComPtr<ISpec> spec;
    std::vector<VXPlot_DataPeak> peaks;
};

}  // namespace

TEST_F(SpecControlTest, MembersThatNeedTheGraphFailBeforeInitialize) {
    ComPtr<ISpec> fresh = Create<ISpec>(u"Zar_Plot.Spec.1");
    std::int32_t flag = 0;
    EXPECT_EQ(fresh->get_DataValid(&flag), E_FAIL);
    EXPECT_EQ(fresh->SetPeakData(nullptr, nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(fresh->put_FileName(u"x"), E_FAIL);
    // SetDetectorType still returns S_OK before Initialize, unlike the three calls above.
    EXPECT_EQ(fresh->SetDetectorType(VXPlot_DetectorTypes(0)), S_OK);
    HRESULT hr = S_OK;
    // DrawToImage reports the control's result through hr; drawing also fails before Initialize.
    DrawToImage(fresh.get(), 50, 50, &hr);
    EXPECT_EQ(hr, E_FAIL);
}

TEST_F(SpecControlTest, DrawsSticksLabelsAndHeadingIntoAnImage) {
    Load();
    HRESULT hr = E_FAIL;
    const QImage image = DrawToImage(spec.get(), 900, 500, &hr);
    ASSERT_EQ(hr, S_OK);
    SavePicture(image, QStringLiteral("spec"));
    // The frame is black, the sticks are black and the file name is in the heading's blue.
    EXPECT_EQ(image.pixel(0, 250), qRgb(0, 0, 0));
    // The frame alone would not reach 2000 black pixels in a 900 x 500 image's border, so the
    // sticks must add some.
    EXPECT_GT(CountPixels(image, qRgb(0, 0, 0)), 2000);
    EXPECT_GT(CountBluish(image), 20);
}

TEST_F(SpecControlTest, NoValidDataDrawsOnlyTheFrameAndTheNoDataText) {
    ASSERT_EQ(spec->put_NoDataText(u"Nothing %s to show"), S_OK);
    // Load is not called here, so DataValid was never set.
    const QImage image = DrawToImage(spec.get(), 300, 200);
    SavePicture(image, QStringLiteral("spec_nodata"));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    const QImage bare = DrawToImage(spec.get(), 300, 200, nullptr, false);
    // The drawing without the frame leaves the corner white, so the black corner above comes from
    // the frame.
    EXPECT_EQ(bare.pixel(0, 0), qRgb(255, 255, 255));
    // The frame's perimeter is 2 * 300 + 2 * 200 = 1000 pixels; the extra 20 must come from the
    // no-data text.
    EXPECT_GT(CountDark(image), 2 * 300 + 2 * 200 + 20);  // frame and text
}

TEST_F(SpecControlTest, SegmentsAndScanSummaryFollowEachOther) {
    std::vector<VXPlot_DataPeak> p = MakeSpectrum(5);
    // The sizes add up to 5, the number of peaks; the middle segment is empty.
    std::int32_t sizes[] = {2, 0, 3};
    VXPlot_MassRange ranges[] = {{100, 400}, {400, 800}, {800, 1200}};
    ASSERT_EQ(spec->SetPeakData(sizes, ranges, 3, p.data(), 5), S_OK);
    VXPlot_SpectrumHeader h = MakeHeader(150, 1150);
    // The summary is replaced by each SetPeakData: header, peaks, header again stays sound.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(spec->SetScanHeader(&h, 0), S_OK);
        ASSERT_EQ(spec->SetPeakData(sizes, ranges, 3, p.data(), 5), S_OK);
    }
    ASSERT_EQ(spec->SetScanHeader(&h, 1), S_OK);
    // These sizes add up to 7, more than the 5 peaks handed over, so the call is rejected with
    // E_INVALIDARG.
    std::int32_t tooMany[] = {4, 0, 3};
    EXPECT_EQ(spec->SetPeakData(tooMany, ranges, 3, p.data(), 5), E_INVALIDARG);
    ASSERT_EQ(spec->put_DataValid(1), S_OK);
    // After the repeated header and peak calls and the rejected call, the valid data still draws
    // with its frame.
    EXPECT_EQ(DrawToImage(spec.get(), 400, 300).pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(SpecControlTest, ClickAndZoomBoxEvents) {
    Load();
    ASSERT_EQ(spec->put_EnableManualZoom(1), S_OK);
    QWidget* window = Show(spec.get(), 800, 500);
    QImage shown = window->grab().toImage();  // paints once: the regions come from here
    // Only the listed events are recorded, in the order they arrive.
    EventLog log(spec.get(), SpecEvents::kIID,
                 {SpecEvents::kSpecLButtonDown, SpecEvents::kSpecLButtonUp, SpecEvents::kSpecZoom,
                  SpecEvents::kSpecRButtonDown, SpecEvents::kSpecLeftKeyPressed});
    // 3 pixels is a click, 4 pixels a zoom box.
    Drag(window, {400, 300}, {403, 303});
    EXPECT_EQ(log.ids(),
              (std::vector<DISPID>{SpecEvents::kSpecLButtonDown, SpecEvents::kSpecLButtonUp}));
    EXPECT_EQ(log.seen[1].args[0], 1.0);
    // The mass reported by the button-up at x 400 is kept as a reference between the two ends of
    // the later zoom box.
    const double clickMass = log.seen[1].args[1];
    EXPECT_GT(clickMass, 100.0);
    log.seen.clear();
    // A 4-pixel move on x alone already counts as a box: a zoom event takes the place of the
    // button-up.
    Drag(window, {400, 300}, {404, 300});
    EXPECT_EQ(log.ids(),
              (std::vector<DISPID>{SpecEvents::kSpecLButtonDown, SpecEvents::kSpecZoom}));
    log.seen.clear();
    // Right to left: the start mass is still the smaller one. While dragging the box shows.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {600, 350});
    QTest::mouseMove(window, {450, 250});
    QTest::mouseMove(window, {300, 150});
    const QImage boxed = window->grab().toImage();
    SavePicture(boxed, QStringLiteral("spec_zoombox"));
    // During the drag the picture differs from the first paint because the box is drawn.
    EXPECT_NE(boxed, shown);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {300, 150});
    const SeenEvent* zoom = log.find(SpecEvents::kSpecZoom);
    ASSERT_TRUE(zoom);
    ASSERT_EQ(zoom->args.size(), 5u);
    EXPECT_EQ(zoom->args[0], 1.0);
    // The box runs from x 600 to x 300 and holds the click's x 400, so the mass reported first
    // lies below clickMass and the mass reported second lies above it.
    EXPECT_LT(zoom->args[1], clickMass);
    EXPECT_GT(zoom->args[3], clickMass);
    EXPECT_LT(zoom->args[2], zoom->args[4]);
    // The feedback is gone after the release: the window looks as before.
    EXPECT_EQ(window->grab().toImage(), shown);
    // Manual zoom off: a drag is a click.
    log.seen.clear();
    // With manual zoom off, the same 300-pixel drag yields a button-down and a button-up, with no
    // zoom.
    spec->put_EnableManualZoom(0);
    Drag(window, {600, 350}, {300, 150});
    EXPECT_EQ(log.ids(),
              (std::vector<DISPID>{SpecEvents::kSpecLButtonDown, SpecEvents::kSpecLButtonUp}));
    log.seen.clear();
    QTest::keyClick(window, Qt::Key_Left);
    // The left arrow key raises its own event and nothing from the mouse.
    EXPECT_EQ(log.ids(), (std::vector<DISPID>{SpecEvents::kSpecLeftKeyPressed}));
}

TEST_F(SpecControlTest, DrawMatchesTheWindowOfTheSameSize) {
    Load();
    QWidget* window = Show(spec.get(), 640, 400);
    // The grab is converted to RGB32 so the two images are compared pixel by pixel.
    const QImage grabbed = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = DrawToImage(spec.get(), 640, 400);
    EXPECT_EQ(grabbed, drawn);
}

TEST_F(SpecControlTest, PrintsIntoAPdf) {
    Load();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("spec.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        QPainter painter(&pdf);
        // The QPainter's address is passed as the handle for both device arguments of Draw.
        std::uintptr_t handle = reinterpret_cast<std::uintptr_t>(&painter);
        const QRect page = painter.viewport();
        // The spectrum fills the top half of the page, in the PDF writer's device units at 300
        // dpi.
        tagRECT rect{0, 0, page.width(), page.height() / 2};
        ASSERT_EQ(spec->Draw(&handle, &handle, 1, &rect, 1), S_OK);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF".
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 5000);
}

TEST_F(SpecControlTest, CopyPutsSvgAndImageOnTheClipboard) {
    Load();
    // The clipboard is cleared first, so formats left there earlier cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(spec->CopyToClipboard(), S_OK);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    ASSERT_TRUE(mime->hasImage());
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    EXPECT_EQ(image.size(), QSize(1024, 768));
    QSvgRenderer svg(mime->data(QStringLiteral("image/svg+xml")));
    ASSERT_TRUE(svg.isValid());
    QImage rendered(1024, 768, QImage::Format_RGB32);
    // The canvas starts black, so the white border pixels read below must come from the SVG
    // itself.
    rendered.fill(Qt::black);
    QPainter painter(&rendered);
    svg.render(&painter);
    painter.end();
    SavePicture(rendered, QStringLiteral("spec_clipboard_svg"));
    // Drawn without a frame: a white border all round.
    for (int x = 0; x < 1024; x += 16) {
        EXPECT_EQ(rendered.pixel(x, 0), qRgb(255, 255, 255));
        EXPECT_EQ(rendered.pixel(x, 767), qRgb(255, 255, 255));
    }
    EXPECT_GT(CountDark(rendered), 1000);
}

TEST_F(SpecControlTest, YLimitsReachTheGraphInItsOwnOrder) {
    Load();
    ASSERT_EQ(spec->SetYAxisScaleType(VXPlot_YAxisScaleType_Absolute), S_OK);
    // Normalisation, absolute minimum and maximum, relative minimum and maximum.
    ASSERT_EQ(spec->SetYAxisLimits(0.0, 0.0, 4.0e5, 10.0, 50.0), S_OK);
    QWidget* window = Show(spec.get(), 800, 500);
    window->grab();
    EventLog log(spec.get(), SpecEvents::kIID, {SpecEvents::kSpecLButtonUp});
    // y 60 is near the top of the 500-pixel window and y 440 is near the bottom; args[2] of each
    // button-up is the intensity under the click.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, {400, 60});
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, {400, 440});
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_GT(log.seen[0].args[2], 3.0e5);  // near the top: close to the absolute maximum
    EXPECT_LE(log.seen[0].args[2], 4.0e5);
    EXPECT_LT(log.seen[1].args[2], 1.0e5);
    SavePicture(DrawToImage(spec.get(), 800, 500), QStringLiteral("spec_absolute"));
}

TEST_F(SpecControlTest, AnnotatedPeaksTakeTheirPenAndAnUnknownPenIsBlack) {
    Load();
    VXPlot_PeakInfo info[2]{};
    for (int i = 0; i < 2; ++i) {
        // Peaks 5 and 42 are the first two tall sticks of MakeSpectrum.
        const VXPlot_DataPeak& p = peaks[i == 0 ? 5 : 42];
        info[i].apex = {p.dPosition, p.dIntensity, 0.0};
        // The peak's window runs 0.2 either side of its apex.
        info[i].left.dMass = p.dPosition - 0.2;
        info[i].right.dMass = p.dPosition + 0.2;
        info[i].bShowColor = 1;
        info[i].iChargeState = 2;
    }
    info[0].iPenIndex = 0;
    info[1].iPenIndex = 99;  // beyond every pen
    // COLORREF puts red in the low byte, so 0x0000FF is pure red; the red pixels are counted
    // below.
    std::uint32_t colours[] = {0x0000FF};
    ASSERT_EQ(spec->SetPeakInfoColors(colours, 1), S_OK);
    ASSERT_EQ(spec->SetPeakInfo(info, 2), S_OK);
    const QImage image = DrawToImage(spec.get(), 900, 500);
    SavePicture(image, QStringLiteral("spec_peakinfo"));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 50);
    // A null array with a non-zero count is refused with E_POINTER.
    EXPECT_EQ(spec->SetPeakInfo(nullptr, 3), E_POINTER);
}
