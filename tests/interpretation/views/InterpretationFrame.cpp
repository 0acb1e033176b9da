#include "tests/interpretation/views/InterpretationFrame.h"

#include "interpretation/views/RegisterDenovoViews.h"
#include "interpretation/views/RegisterZarmassViews.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

namespace interpviewstest {

InterpretationFrame::InterpretationFrame(int width, int height) {
    server_ = std::make_unique<viewstest::RegisteredPlotServer>();
    // The real panes, before the frame fills the rest of the layouts with stand-ins.
    zar::RegisterSpectrumViews();
    zar::RegisterDenovoViews();
    zar::RegisterZarmassViews();
    frame_ = std::make_unique<infobartest::FrameWithBar>();
    frame_->frame().resize(width, height);
    ok_ = server_->ok();
}

InterpretationFrame::~InterpretationFrame() {
    frame_.reset();
    server_.reset();
}

}  // namespace interpviewstest
