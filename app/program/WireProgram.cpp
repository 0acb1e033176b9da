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

StartOutcome WireProgram(CZarApp& app, const QStringList& arguments) {
    InstallSettingsStatusDisplay();
    // The panes of every layout are known before the first layout is made.
    RegisterSpectrumViews();
    RegisterDenovoViews();
    RegisterDatabaseTools();
    RegisterResultFormViews();
    RegisterZarmassViews();
    RegisterPepmapViews();
    if (!app.InitInstance(arguments)) return StartOutcome::Ended;
    // The subsystems plug their views, commands and windows into the frame.
    CMainFrame& frame = *app.GetMainFrame();
    RegisterResultViews(frame);
    if (!CreateInfoBar(frame)) return StartOutcome::Failed;
    RegisterConfigurationSheet();
    RegisterSearchLaunchers(frame);
    return StartOutcome::Shown;
}

}  // namespace zar
