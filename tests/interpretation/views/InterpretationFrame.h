#pragma once
// The main window every interpretation window test works in: the plotting server registered into
// the test's own settings, the spectrum, de novo and deconvolution panes provided (stand-ins for
// the panes of other folders), and a shown main frame with its Info Bar.

#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/spectrumviews/views/ViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace interpviewstest {

class InterpretationFrame {
  public:
    InterpretationFrame(int width, int height);
    ~InterpretationFrame();

    // The server is registered and the frame shown.
    bool ok() const { return ok_; }
    zar::CZarDoc& doc() { return frame_->doc(); }
    zar::CMainFrame& frame() const { return frame_->frame(); }
    zar::CInfoBar& bar() { return frame_->bar(); }
    zartest::MessageBoxCapture& boxes() { return boxes_; }

  private:
    std::unique_ptr<viewstest::RegisteredPlotServer> server_;
    zartest::MessageBoxCapture boxes_;
    std::unique_ptr<infobartest::FrameWithBar> frame_;
    bool ok_ = false;
};

}  // namespace interpviewstest
