#pragma once
// A main window for the tests of what stands below the program: the frame's services over a
// document of its own or the test's, with no layouts, panes or Info Bar. It records the results
// windows it is asked for; posted messages reach it as they reach the program's main window, and
// a test hears them by adding handlers to Messages().

#include "document/SelectedResult.h"
#include "document/ViewKinds.h"
#include "frame/FrameServices.h"
#include "platform/messages/Messages.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zar {
class CZarDoc;
struct SplitterLayout;
}  // namespace zar

namespace frametest {

class TestFrame : public QMainWindow, public zar::CFrameServices {
  public:
    // Over the given document, or over one of its own when none is given; the frame is the
    // document's and the program's main window while it lives.
    explicit TestFrame(zar::CZarDoc* doc = nullptr);
    // The program's main window with no document at all, for what works without one.
    struct NoDocument {};
    explicit TestFrame(NoDocument);
    ~TestFrame() override;

    // Its document; only when it has one.
    zar::CZarDoc& doc() { return *doc_; }
    // The results windows asked for, in order.
    std::vector<zar::SelectedResult>& resultsRequested() { return results_; }

    // CFrameServices
    QWidget* Window() override { return this; }
    zar::MessageMap& Messages() override { return messages_; }
    QStatusBar* StatusBar() override;
    zar::ViewType CurrentViewType() const override { return zar::ViewType::None; }
    zar::CZarViewWidget* CurrentView() const override { return nullptr; }
    zar::CZarViewWidget* ActiveView() const override { return nullptr; }
    // It shows no layout.
    bool OnChooseView(zar::ViewType, bool) override { return false; }
    void RunCommand(int id) override;
    void UpdateCommandUI() override {}
    zar::CInfoBarTarget* GetInfoBar() const override { return nullptr; }
    zar::CZarmassSheetTarget* GetZarmassSheet() const override { return sheet_; }
    void SetZarmassSheet(zar::CZarmassSheetTarget* sheet) override { sheet_ = sheet; }
    void ReleaseZarmassSheet() override { sheet_ = nullptr; }
    // It holds no output-file dialog.
    void ShowOutFileDialog(const QString&, const QString&) override {}
    void SetResultsStatusDialog(QWidget*) override {}
    void SetResultsWindowHandler(std::function<bool(const zar::SelectedResult&)>) override {}
    bool OpenResults(zar::ResultKind, const QString&) override { return false; }
    void ResultsRemoved(zar::ResultKind, const QString&) override {}
    void SetSearchState(std::function<bool()>, std::function<bool()>) override {}

    // CZarDocFrame
    void ResetView() override {}
    bool ShowPlotLayout() override { return false; }
    void ResetInfoBar() override {}
    void SetFrameTitle(const QString& title) override { setWindowTitle(title); }
    void SetMSnTimeRange(double, double) override {}
    void MSnListChanged() override {}
    void AddToRecentFileList(const QString&) override {}
    bool ShowResultsWindow(const zar::SelectedResult& result) override;

  protected:
    bool event(QEvent* e) override;

  private:
    std::unique_ptr<zar::CZarDoc> ownDoc_;
    zar::CZarDoc* doc_ = nullptr;
    zar::MessageMap messages_;
    zar::CZarmassSheetTarget* sheet_ = nullptr;
    std::vector<zar::SelectedResult> results_;
};

// Registers a pane that draws nothing for each pane of the layout (and of the layouts it holds)
// that no view of the test's folders answers: the frame refuses a layout with a missing pane.
void StandInForPanesOf(const zar::SplitterLayout* layout);

}  // namespace frametest
