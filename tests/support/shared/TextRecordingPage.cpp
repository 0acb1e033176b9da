/*
 * Records every text item drawn on a paint device and ignores all other drawing, so tests can
 * check what a print routine wrote and where. A QPainter opened on TextRecordingPage gets engine_
 * from paintEngine(). The Engine holds a reference back to the page and appends to its texts_,
 * tagging each item with the page index current at that moment. metric() reports the fixed pixel
 * size and DPI given to the constructor, so layout code sizes its output as it would for a real
 * page.
 */
#include "tests/support/shared/TextRecordingPage.h"

#include <QPaintEngine>
#include <QTransform>

#include <limits>

namespace zartest {

class TextRecordingPage::Engine : public QPaintEngine {
  public:
    // AllFeatures tells QPainter that this engine handles every feature itself, so drawing reaches
    // these overrides instead of being emulated through other calls.
    explicit Engine(TextRecordingPage& page) : QPaintEngine(AllFeatures), page_(page) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Only transform changes are kept. drawTextItem maps each point through the transform, so
        // the recorded position is in device pixels: after translate(10, 20), text at (5, 5) is
        // recorded at (15, 25).
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // page_.page_ is read at draw time, so text drawn after NextPage carries the next page
        // index.
        page_.texts_.push_back({page_.page_, item.text(), transform_.map(p)});
    }
    Type type() const override { return QPaintEngine::User; }

  private:
    TextRecordingPage& page_;
    QTransform transform_;
};

TextRecordingPage::TextRecordingPage(int width, int height, int dpi)
    : width_(width), height_(height), dpi_(dpi), engine_(std::make_unique<Engine>(*this)) {}

TextRecordingPage::~TextRecordingPage() = default;

QStringList TextRecordingPage::AllTexts() const {
    QStringList out;
    for (const Text& t : texts_) out << t.text;
    return out;
}

// The pointer refers into texts_, and any later drawn text can move the vector's storage.
const TextRecordingPage::Text* TextRecordingPage::Find(const QString& text) const {
    for (const Text& t : texts_)
        if (t.text == text) return &t;
    return nullptr;
}

QPaintEngine* TextRecordingPage::paintEngine() const {
    return engine_.get();
}

int TextRecordingPage::metric(PaintDeviceMetric which) const {
    switch (which) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmWidthMM:
            // The size is truncated to whole millimetres: 960 px at 96 dpi gives 960 × 25.4 / 96 =
            // 254 mm.
            return static_cast<int>(width_ * 25.4 / dpi_);
        case PdmHeightMM:
            return static_cast<int>(height_ * 25.4 / dpi_);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The device pixel ratio of 1, given in the scaled units that Qt uses for this metric.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(which);
    }
}

}  // namespace zartest
