// ZarvikBrowser: the program's entry.

#include "app/ZarApp.h"
#include "app/program/WireProgram.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/gui/GuiMessageBox.h"
#include "platform/messages/WindowWorker.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before any thread starts (the application's may): see FreedMemory.h.
    zar::SetAllocatorRules();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZarvikBrowser"));
    QApplication::setOrganizationName(QStringLiteral("Korvath"));
    // Qt took the user's locale for everything; numbers in files stay in the "C" format.
    zar::UseCNumericLocale();
    zar::InstallGuiMessageBox();
    zar::LogLine(QStringLiteral("ZarvikBrowser started"));
    // What a killed run of the program left in the user's temporary folder or beside its files,
    // removed off the window's thread: the disk may be slow.
    zar::CWindowWorker sweep;
    sweep.Start([](zar::WorkerTask&) { zar::RemoveLeftTemporaryFiles(); });

    zar::CZarApp zarApp;
    switch (zar::WireProgram(zarApp, QApplication::arguments().mid(1))) {
        case zar::StartOutcome::Ended:
            return 0;
        case zar::StartOutcome::Failed:
            return 1;
        case zar::StartOutcome::Shown:
            break;
    }
    const int rc = QApplication::exec();
    zar::LogLine(QStringLiteral("ZarvikBrowser ended"));
    return rc;
}
