#pragma once
// What a subsystem's view, dialog or command asks of the main window: the window itself (parent
// of dialogs, target of posted messages), its status bar, the views it shows, and the panes and
// dialogs it holds for the subsystems; and, below them, what the document asks of it. The main
// window implements it; no subsystem names the main window's class, and nothing reaches the main
// window another way.

#include "document/SelectedResult.h"
#include "document/ViewKinds.h"
#include "document/hub/ZarDocFrame.h"

#include <QString>

#include <functional>

class QStatusBar;
class QWidget;

namespace zar {

class CInfoBarTarget;
class CZarViewWidget;
class CZarmassSheetTarget;
class MessageMap;

class CFrameServices : public CZarDocFrame {
  public:
    virtual ~CFrameServices() = default;

    // The program's main window; null before it is made and after it went.
    static CFrameServices* Get();
    // Its window, as parent of a dialog or target of posted messages; null without one.
    static QWidget* MainWindow();

    // The window: parent of the subsystems' dialogs, target of their posted messages.
    virtual QWidget* Window() = 0;
    // The document's workers post to the same window.
    QObject* MessageTarget() override;
    // The table of the messages the window answers; a subsystem adds the handlers of its own.
    virtual MessageMap& Messages() = 0;
    virtual QStatusBar* StatusBar() = 0;
    void SetStatusText(const QString& text);

    // The layout shown, its view, and the pane the user works in.
    virtual ViewType CurrentViewType() const = 0;
    virtual CZarViewWidget* CurrentView() const = 0;
    virtual CZarViewWidget* ActiveView() const = 0;
    // Shows the layout of a view type (again when forced); false when it cannot be shown.
    virtual bool OnChooseView(ViewType type, bool force) = 0;
    // Runs a command of the window's menus and tool bar as the user would.
    virtual void RunCommand(int id) = 0;
    // The menus and tool bar follow what the commands may do now.
    virtual void UpdateCommandUI() = 0;

    // The Info Bar, when there is one.
    virtual CInfoBarTarget* GetInfoBar() const = 0;
    // The modeless deconvolution sheet, null while it is closed. The sheet hands itself over
    // when it is made and takes itself back when it goes.
    virtual CZarmassSheetTarget* GetZarmassSheet() const = 0;
    virtual void SetZarmassSheet(CZarmassSheetTarget* sheet) = 0;
    // Closes a held sheet (which deletes it) and forgets it.
    virtual void ReleaseZarmassSheet() = 0;
    // Shows a search-engine output file of a results folder in the window's one output-file
    // dialog.
    virtual void ShowOutFileDialog(const QString& folder, const QString& fileName) = 0;

    // The modeless dialog of a running result load; while it lives the Open Results commands are
    // disabled and IsLoadingResults says so.
    virtual void SetResultsStatusDialog(QWidget* dialog) = 0;
    // Who shows the results window (the document asks through the frame).
    virtual void SetResultsWindowHandler(std::function<bool(const SelectedResult&)> handler) = 0;
    // Loads the results of a kind from a folder as File > Open of that kind does; false when a
    // load is running already or the kind cannot be opened so.
    virtual bool OpenResults(ResultKind kind, const QString& folder) = 0;
    // A search removed the result files of a folder: the views that show results read from that
    // folder close, so that none is left over files that are gone.
    virtual void ResultsRemoved(ResultKind kind, const QString& folder) = 0;
    // What the search subsystem tells the enabling rules: whether a search is being set up and
    // whether the search launcher reaches the queue.
    virtual void SetSearchState(std::function<bool()> busy, std::function<bool()> queueUsable) = 0;

  protected:
    // The window that implements this registers itself while it lives.
    static void SetCurrent(CFrameServices* frame);
};

}  // namespace zar
