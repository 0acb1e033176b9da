#include "tests/frame/FrameTestSupport.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"

#include <QStatusBar>

using namespace zar;

namespace frametest {

TestFrame::TestFrame(CZarDoc* doc) {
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

}  // namespace frametest
