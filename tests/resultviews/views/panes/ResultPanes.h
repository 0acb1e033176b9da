#pragma once
// The result panes of a main frame as tests and benchmarks find them: the layout it shows and
// its summary and protein tables, and a stand-in for the panes of other folders that a layout
// holds.

#include "frame/FrameServices.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "frame/ZarViewWidget.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/SummaryView.h"

#include <QString>

#include <initializer_list>

namespace zartest {

// A pane of another folder that the layouts hold (the trace and spectrum panes), drawing nothing
// and, as those panes do while no run is open, repainting for no change of the document (the
// default repaints the whole pane at every change, which those panes never ask for).
class StandInPane : public zar::CZarViewWidget {
  public:
    explicit StandInPane(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }
    void OnUpdate(zar::CZarView*, int) override {}

  private:
    const char* name_;
};

// Registers a stand-in for each of these pane classes that has no view registered.
inline void StandInForPanes(std::initializer_list<const char*> classes) {
    for (const char* pane : classes)
        if (!zar::IsViewClassRegistered(QString::fromLatin1(pane)))
            zar::RegisterViewClass(QString::fromLatin1(pane),
                                   [pane](QWidget*) { return new StandInPane(pane); });
}

// The layout the frame shows, or null when it shows a view of its own.
inline zar::CSplitterLayoutView* ResultsLayout(const zar::CFrameServices& frame) {
    return dynamic_cast<zar::CSplitterLayoutView*>(frame.CurrentView());
}

// The pane of that class in the layout the frame shows, or null.
template <typename Pane>
Pane* ResultPane(const zar::CFrameServices& frame) {
    auto* layout = ResultsLayout(frame);
    return layout ? dynamic_cast<Pane*>(layout->FindPane(QString::fromLatin1(Pane::kClassName)))
                  : nullptr;
}

inline zar::CSummaryView* SummaryPane(const zar::CFrameServices& frame) {
    return ResultPane<zar::CSummaryView>(frame);
}

inline zar::CConsensusView* ConsensusPane(const zar::CFrameServices& frame) {
    return ResultPane<zar::CConsensusView>(frame);
}

}  // namespace zartest
