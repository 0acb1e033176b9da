#pragma once
// The main window's side of searching: it makes the Sorvex and the Massmap launchers on demand
// and ends them, shows the Dta dialog, hands the registered messages of the outside programs
// and the launchers' private messages to the launcher they belong to, and opens the results of
// a search that ended. A sheet searches the run it was opened for: when the window's run changes
// (File > Open, File > New), an open sheet goes. Closing the window while a search runs, or while
// processes a finished search left still run, asks first, naming them. One lives with the main
// window.

#include "search/views/DtaCreateDialog.h"

#include "document/ChildProcess.h"
#include "document/ViewKinds.h"
#include "platform/messages/Messages.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace zar {

class CFrameServices;
class CMassmapLauncher;
class CSearchLauncherBase;
class CSorvexLauncher;

inline constexpr const char* kSearchRunningOnExitText =
    "A search is running.\nEnd the search and exit?";
// What closing the program asks: kSearchRunningOnExitText while a search runs; with processes a
// finished search left running, those named ("... still run: process 1234 (sleep 600).\nEnd them
// and exit?"), beside a running search or alone.
QString ExitQuestionText(bool searchRuns, const QString& leftProcesses);

class CSearchLaunchers : public QObject {
    Q_OBJECT
  public:
    explicit CSearchLaunchers(CFrameServices& frame);
    ~CSearchLaunchers() override;

    // The one of the main window, when there is one.
    static CSearchLaunchers* Of(const CFrameServices& frame);

    void StartSorvexSearch();
    void StartPeptideMapping();
    void ShowSorvexDta();
    void EndSorvexLauncher();
    void EndMassmapLauncher();

    CSorvexLauncher* SorvexLauncher() const { return sorvex_.get(); }
    CMassmapLauncher* MassmapLauncher() const { return massmap_.get(); }
    CDtaCreateDialog* DtaDialog() const { return dta_.data(); }

    // A sheet or the Dta dialog is shown: no second search is set up meanwhile.
    bool IsSearchBusy() const;
    // The Sorvex launcher exists and can hand searches to the queue.
    bool IsQueueUsable() const;
    // An extraction or a search of either launcher or of the Dta dialog is running, or ending,
    // or processes a finished search left still run.
    bool IsSearchRunning() const;
    // What runs is being ended.
    bool IsStopping() const;

  protected:
    // Asks before the main window closes during a search: Yes ends the search, No keeps both.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The launcher of a kind: made anew when its last step is over, its sheet opened on the run.
    template <class Launcher>
    void StartSearch(std::unique_ptr<Launcher>& slot, ResultKind kind);
    template <class Launcher>
    void EndLauncherIn(std::unique_ptr<Launcher>& slot);
    // The window's run changed: a sheet set up for another run goes.
    void OnRunChanged();
    // What a finished search left running, in any launcher.
    std::vector<RunProcess> LeftRunning() const;
    void MapMessages();
    // The window closes once the search it waited for has ended, when that was asked.
    void CloseWhenStopped();
    QObject* DtaListWindow() const;
    // The trace view's or the spectrum's time, as the starters take it.
    template <class One, class Range>
    void ApplyScanRule(One one, Range range) const;
    // A launcher whose run has ended while processes it started still live is kept aside until
    // they have gone (or the program ends, and with it, them): a new search is set up meanwhile.
    void SetAside(std::unique_ptr<CSearchLauncherBase> launcher);

    CFrameServices& frame_;
    // The frame's window, watched for its close; the launchers go with it.
    QWidget* window_;
    std::unique_ptr<CSorvexLauncher> sorvex_;
    std::unique_ptr<CMassmapLauncher> massmap_;
    QPointer<CDtaCreateDialog> dta_;
    std::vector<std::unique_ptr<CSearchLauncherBase>> setAside_;
    bool closeWhenStopped_ = false;
};

// Registers the search commands (Actions > TurboSORVEX Search, TurboSORVEX Dta, Peptide
// Mapping, Tools > SORVEX Queue) and the messages with the main window; call once after the
// main window is made.
void RegisterSearchLaunchers(CFrameServices& frame);

}  // namespace zar
