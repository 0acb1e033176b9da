/*
 * Checks the drawing rules of PlotDC on a Qt painter. Lines leave out their end pixel, and
 * rectangles leave out their right and bottom edges. Colour values put red in the low byte and
 * ignore the palette byte, and inverting twice restores an image. Batched lines draw exactly what
 * single lines draw, text is measured by a fixed rule, and FormatExponent and marker symbols have
 * known results. Each test draws through the Canvas helper's dc and painter and reads the result
 * from finish().
 */
#include "plot/elements/MarkerList.h"
#include "plot/elements/PlotFont.h"
#include "tests/plot/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zar::plot;
using plottest::Canvas;
using plottest::InkBounds;

TEST(PlotDCTest, LinesLeaveOutTheirEndPixel) {
    Canvas c(50, 50);
    // Covers pixels 10..19 of row 10; pixel 20 is left out.
    c.dc->Line(10, 10, 20, 10);
    c.dc->Line(30, 5, 30, 5);  // zero length: nothing
    QImage& img = c.finish();
    EXPECT_NE(img.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(19, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(30, 5), qRgb(255, 255, 255));
}

TEST(PlotDCTest, RectanglesExcludeRightAndBottom) {
    Canvas c(50, 50);
    c.dc->SetBrush(RGBRef(0, 0, 0));
    // Rectangle(10, 10, 20, 15) inks 10..19 by 10..14. The copy up to 25 keeps the blue fill out
    // of the measured bounds.
    c.dc->Rectangle(10, 10, 20, 15);
    c.dc->FillRect(30, 30, 33, 32, RGBRef(0, 0, 255));
    QImage& img = c.finish();
    EXPECT_EQ(InkBounds(img.copy(0, 0, 25, 25)), QRect(QPoint(10, 10), QPoint(19, 14)));
    EXPECT_EQ(img.pixel(32, 31), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(33, 31), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(32, 32), qRgb(255, 255, 255));
}

TEST(PlotDCTest, ColorRefIsBgrAndPaletteBitIsIgnored) {
    // The low byte is red and the third byte is blue; the top byte 0x02 has no effect.
    EXPECT_EQ(ToQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x02FF0000), QColor(0, 0, 255));
    // PaletteRGB packs the components in the same order and sets the top byte to 2.
    EXPECT_EQ(PaletteRGB(1, 2, 3), 0x02030201u);
}

TEST(PlotDCTest, InvertingTwiceRestoresTheImage) {
    Canvas c(60, 60);
    c.dc->FillRect(0, 0, 30, 60, RGBRef(200, 30, 30));
    // The reference image; the second canvas starts from a copy of it.
    const QImage before = c.finish().copy();
    Canvas d(60, 60);
    d.painter->drawImage(0, 0, before);
    // Each pass inverts the same two lines, so the second pass undoes the first.
    d.dc->SetROP2(R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        d.dc->MoveTo(5, 5);
        d.dc->LineTo(50, 5);
        d.dc->LineTo(50, 50);
    }
    EXPECT_EQ(d.finish(), before);
}

// A batch draws the pixels its lines draw one by one, whatever way it draws them: lines along
// an axis in either direction, one pixel long, slanted, steps to the next column, crossing a
// clip, shifted by the painter's origin, in changing pens, in a printer's pen width.
TEST(PlotDCTest, BatchedLinesDrawWhatSingleLinesDraw) {
    struct Segment {
        int x1, y1, x2, y2;
    };
    std::vector<Segment> segments = {
        {10, 10, 10, 40}, {12, 40, 12, 10}, {14, 20, 15, 20}, {16, 20, 16, 21}, {20, 5, 50, 5},
        {50, 8, 20, 8},   {20, 30, 28, 55}, {30, 50, 31, 12}, {40, 45, 60, 70}, {55, 2, 55, 2},
        {2, 60, 70, 60},  {65, 10, 65, 75}, {20, 20, 21, 21}, {22, 21, 23, 20},
    };
    // Steps to the neighbouring column, up and down, leaning either way, of every height.
    for (int dy = -77; dy <= 77; ++dy) {
        // Cycles x through 2..75: dy = -77 gives x = 2, dy = -4 gives x = 75, and dy = -3 wraps
        // back to 2. Each pair rises dy over one column and is drawn in both directions.
        const int x = 2 + (dy + 77) % 74;
        segments.push_back({x, 40, x + 1, 40 + dy});
        segments.push_back({x + 1, 38, x, 38 + dy});
    }
    struct Case {
        const char* what;
        std::function<void(PlotDC&, QPainter&)> setUp;
        bool penChanges;
    };
    const std::vector<Case> cases = {
        {"plain", [](PlotDC&, QPainter&) {}, false},
        {"clipped", [](PlotDC& dc, QPainter&) { dc.IntersectClipRect(8, 6, 52, 45); }, false},
        {"translated", [](PlotDC&, QPainter& p) { p.translate(3, -2); }, false},
        {"pens change", [](PlotDC&, QPainter&) {}, true},
        {"printing width", [](PlotDC& dc, QPainter&) { dc.SetPen(RGBRef(0, 0, 200), 3); }, false},
    };
    for (const Case& c : cases) {
        QImage drawn[2];
        for (int batched = 0; batched < 2; ++batched) {
            Canvas canvas(80, 130);
            // Half of the canvas is green, so both batched and single lines are compared over two
            // backgrounds.
            canvas.painter->fillRect(0, 0, 40, 130, QColor(30, 120, 30));
            canvas.dc->SetPen(RGBRef(200, 0, 0));
            c.setUp(*canvas.dc, *canvas.painter);
            if (batched) canvas.dc->BeginLineBatch();
            for (std::size_t i = 0; i < segments.size(); ++i) {
                if (c.penChanges) canvas.dc->SetPen(i % 2 ? RGBRef(0, 0, 0) : RGBRef(0, 90, 255));
                const Segment& s = segments[i];
                canvas.dc->Line(s.x1, s.y1, s.x2, s.y2);
            }
            if (batched) canvas.dc->EndLineBatch();
            drawn[batched] = canvas.finish();
        }
        // Compares the batched drawing with the drawing made one line at a time.
        EXPECT_EQ(drawn[1], drawn[0]) << c.what;
    }
}

// On a screen of two device pixels to a pixel a one-pixel line stays one device pixel wide: a
// batched line draws there what a single line draws.
TEST(PlotDCTest, BatchedLinesOnAScreenOfTwoDevicePixelsAPixel) {
    struct Segment {
        int x1, y1, x2, y2;
    };
    for (const Segment& s :
         {Segment{10, 5, 10, 60}, Segment{30, 60, 31, 20}, Segment{40, 30, 70, 30}}) {
        QImage drawn[2];
        for (int batched = 0; batched < 2; ++batched) {
            // At a device pixel ratio of 2, this 160 × 160 image is 80 × 80 in plot pixels.
            drawn[batched] = QImage(160, 160, QImage::Format_RGB32);
            drawn[batched].setDevicePixelRatio(2.0);
            drawn[batched].fill(Qt::white);
            QPainter painter(&drawn[batched]);
            PlotDC dc(painter, PlotDC::Target{});
            dc.SetPen(RGBRef(200, 0, 0));
            if (batched) dc.BeginLineBatch();
            dc.Line(s.x1, s.y1, s.x2, s.y2);
            if (batched) dc.EndLineBatch();
        }
        EXPECT_EQ(drawn[1], drawn[0]) << s.x1 << "," << s.y1 << " to " << s.x2 << "," << s.y2;
    }
}

TEST(PlotDCTest, TextMeasuredByRuleWithoutAttributeDevice) {
    Canvas c;
    PlotFont font;
    font.height = -14;
    font.CreateFontForDC(*c.dc);
    EXPECT_EQ(font.measuredHeight, 14);
    EXPECT_EQ(font.measuredWidth, 10);  // (int)(14 * 5/7)
    // Three characters at 10 pixels each.
    EXPECT_EQ(c.dc->GetTextExtent(QStringLiteral("abc")).width(), 30);
}

TEST(PlotDCTest, FormatExponentTable) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"}, {123456, "1.23E5"}, {0.000123, "1.23E-4"}, {1.0, "1.00"}, {-12345, "-1.23E4"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(FormatExponent(v), QString::fromLatin1(text)) << v;
}

TEST(MarkerSymbolTest, ExtentsOfTheSymbols) {
    struct Case {
        int symbol;
        QRect bounds;
    };
    const Case cases[] = {
        {ZAR_PLOTLib::VXPlot_MarkerSymbolType_Box, QRect(QPoint(97, 97), QPoint(104, 104))},
        {ZAR_PLOTLib::VXPlot_MarkerSymbolType_Cross, QRect(QPoint(97, 97), QPoint(104, 104))},
        {ZAR_PLOTLib::VXPlot_MarkerSymbolType_FilledBox, QRect(QPoint(97, 97), QPoint(104, 104))},
        {ZAR_PLOTLib::VXPlot_MarkerSymbolType_None, QRect()},
        {ZAR_PLOTLib::VXPlot_MarkerSymbolType_Line, QRect()},
    };
    for (const Case& k : cases) {
        Canvas c(200, 200);
        // Colour value 0 has all three components at zero.
        c.dc->SetPen(0);
        // At 100,100 with size 7, the box and cross symbols are expected to ink 97..104. None and
        // Line ink nothing.
        DrawMarkerSymbol(k.symbol, *c.dc, 100, 100, 7);
        EXPECT_EQ(InkBounds(c.finish()), k.bounds) << k.symbol;
    }
}
