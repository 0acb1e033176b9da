// ZarvikBrowser: the program's entry.

#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/infobar/InfoBar.h"
#include "databases/views/RegisterDatabaseTools.h"
#include "databases/views/RegisterPepmapViews.h"
#include "interpretation/views/RegisterDenovoViews.h"
#include "interpretation/views/RegisterZarmassViews.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/gui/GuiMessageBox.h"
#include "platform/messages/WindowWorker.h"
#include "resultviews/views/RegisterResultFormViews.h"
#include "resultviews/views/RegisterResultViews.h"
#include "search/views/RegisterConfiguration.h"
#include "search/views/SearchLaunchers.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZarvikBrowser"));
    QApplication::setOrganizationName(QStringLiteral("Korvath"));
    // Qt took the user's locale for everything; numbers in files stay in the "C" format.
    zar::UseCNumericLocale();
    zar::InstallGuiMessageBox();
    zar::InstallSettingsStatusDisplay();
    zar::LogLine(QStringLiteral("ZarvikBrowser started"));
    // What a killed run of the program left in the user's temporary folder or beside its files,
    // removed off the window's thread: the disk may be slow.
    zar::CWindowWorker sweep;
    sweep.Start([](zar::WorkerTask&) { zar::RemoveLeftTemporaryFiles(); });

    // The spectrum and trace panes are known before the first layout is made.
    zar::RegisterSpectrumViews();
    zar::RegisterDenovoViews();
    zar::RegisterDatabaseTools();
    zar::RegisterResultFormViews();
    zar::RegisterZarmassViews();
    zar::RegisterPepmapViews();
    zar::CZarApp zarApp;
    if (!zarApp.InitInstance(QApplication::arguments().mid(1))) return 0;
    // The subsystems plug their views, commands and windows into the frame.
    zar::RegisterResultViews(*zarApp.GetMainFrame());
    if (!zar::CreateInfoBar(*zarApp.GetMainFrame())) return 1;
    zar::RegisterConfigurationSheet();
    zar::RegisterSearchLaunchers(*zarApp.GetMainFrame());
    const int rc = QApplication::exec();
    zar::LogLine(QStringLiteral("ZarvikBrowser ended"));
    return rc;
}
