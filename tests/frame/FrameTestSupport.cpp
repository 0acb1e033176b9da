#include "tests/frame/FrameTestSupport.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "frame/ZarViewWidget.h"

#include <QStatusBar>

using namespace zar;

namespace frametest {

TestFrame::TestFrame(CZarDoc* doc) {
    // Without a document the frame makes and owns one, so doc_ is set after this constructor.
    if (!doc) {
        ownDoc_ = std::make_unique<CZarDoc>();
        doc = ownDoc_.get();
    }
    doc_ = doc;
    doc_->SetFrame(this);
    SetCurrent(this);
    resize(800, 600);
}

TestFrame::TestFrame(NoDocument) {
    SetCurrent(this);
    resize(800, 600);
}

TestFrame::~TestFrame() {
    // Only registrations that still point at this frame are cleared. Destroying an older frame
    // therefore leaves a newer one in place, and a newer frame leaves none behind when it goes.
    if (CFrameServices::Get() == this) SetCurrent(nullptr);
    if (doc_ && doc_->GetFrame() == this) doc_->SetFrame(nullptr);
}

QStatusBar* TestFrame::StatusBar() {
    return statusBar();
}

void TestFrame::RunCommand(int id) {
    RunFrameCommand(id, *this);
}

bool TestFrame::ShowResultsWindow(const SelectedResult& result) {
    results_.push_back(result);
    return true;
}

bool TestFrame::event(QEvent* e) {
    if (messages_.handleEvent(e)) return true;
    return QMainWindow::event(e);
}

namespace {

class StandInPane : public zar::CZarViewWidget {
  public:
    explicit StandInPane(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }

  private:
    const char* name_;
};

}  // namespace

void StandInForPanesOf(const zar::SplitterLayout* layout) {
    if (!layout) return;
    for (const zar::SplitterPane& pane : layout->panes) {
        const QString cls = QString::fromLatin1(pane.viewClass);
        if (const zar::SplitterLayout* nested = zar::LayoutByClassName(cls)) {
            StandInForPanesOf(nested);
        } else if (!zar::IsViewClassRegistered(cls)) {
            const char* name = pane.viewClass;
            // The lambda and the pane keep the pane's viewClass pointer itself, so the layout's
            // name must outlive the registration. Nested layouts are walked, and classes that are
            // already registered are skipped.
            zar::RegisterViewClass(cls, [name](QWidget*) { return new StandInPane(name); });
        }
    }
}

}  // namespace frametest
