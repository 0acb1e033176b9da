/*
 * Puts the program together in two parts that other callers can also run one at a time.
 * RegisterProgramPanes registers every subsystem's panes and views. PlugSubsystemsInto fits the
 * subsystems into a finished main window. WireProgram runs the first part, then starts the
 * application, then the second part, and turns the result into a StartOutcome.
 */
#include "app/program/WireProgram.h"

#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/infobar/InfoBar.h"
#include "databases/views/RegisterDatabaseTools.h"
#include "databases/views/RegisterPepmapViews.h"
#include "interpretation/views/RegisterDenovoViews.h"
#include "interpretation/views/RegisterZarmassViews.h"
#include "platform/gui/GuiMessageBox.h"
#include "resultviews/views/RegisterResultFormViews.h"
#include "resultviews/views/RegisterResultViews.h"
#include "search/views/RegisterConfiguration.h"
#include "search/views/SearchLaunchers.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

namespace zar {

void RegisterProgramPanes() {
    RegisterSpectrumViews();
    RegisterDenovoViews();
    RegisterDatabaseTools();
    RegisterResultFormViews();
    RegisterZarmassViews();
    RegisterPepmapViews();
}

bool PlugSubsystemsInto(CMainFrame& frame) {
    RegisterResultViews(frame);
    // A failed Info Bar stops the process before the configuration sheet and the launchers, and
    // WireProgram reports Failed.
    if (!CreateInfoBar(frame)) return false;
    RegisterConfigurationSheet();
    RegisterSearchLaunchers(frame);
    return true;
}

StartOutcome WireProgram(CZarApp& app, const QStringList& arguments) {
    InstallSettingsStatusDisplay();
    // Panes are registered before InitInstance, so they are known when it builds the main window.
    // When InitInstance returns false the outcome is Ended, not Failed.
    RegisterProgramPanes();
    if (!app.InitInstance(arguments)) return StartOutcome::Ended;
    return PlugSubsystemsInto(*app.GetMainFrame()) ? StartOutcome::Shown : StartOutcome::Failed;
}

}  // namespace zar
