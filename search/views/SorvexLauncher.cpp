#include "search/views/SorvexLauncher.h"

#include "search/views/SearchProgressDlg.h"
#include "search/views/SorvexPropertySheet.h"

#include "document/Settings.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "search/SearchScratch.h"
#include "search/SorvexQueueJob.h"

#include <QDir>

namespace zar {

CSorvexLauncher::CSorvexLauncher(QWidget* owner, QObject* dtaListWindow)
    : CSearchLauncherBase(SearchKind::Sorvex, owner, dtaListWindow) {
    // Without the flag, or without the daemon, searches run directly; nothing is said.
    if (IsSorvexQueueEnabled()) daemon_ = CSorvexDaemonDriver::Create();
}

CSorvexLauncher::~CSorvexLauncher() = default;

CSorvexPropertySheet* CSorvexLauncher::SorvexSheet() const {
    return static_cast<CSorvexPropertySheet*>(Sheet());
}

CSearchPropertySheet* CSorvexLauncher::MakeSheet(InvalidParamsPrompt* prompt) {
    auto* sheet = new CSorvexPropertySheet(LauncherTraits().caption, Owner(), this, prompt);
    // As the last search was started: through the queue again only while the queue is there.
    QueueChoice& queue = sheet->Model().queue;
    if (daemon_ && GetSorvexQueueRunChoice() == 1) queue.runChoice = 1;
    if (const int priority = GetSorvexQueuePriority(); priority >= 0 && priority <= 2)
        queue.priority = priority;
    return sheet;
}

void CSorvexLauncher::RunBegun() {
    CSorvexPropertySheet* sheet = SorvexSheet();
    // Kept only where the user could choose: without the queue there was no choice.
    if (!sheet || !daemon_) return;
    SetSorvexQueueRunChoice(sheet->Model().queue.runChoice);
    SetSorvexQueuePriority(sheet->Model().queue.priority);
}

QString CSorvexLauncher::SearchEndedWell(const QString& /*output*/, QStringList& status) {
    // The engine's files went into this launcher's scratch folder, which goes with the run: a
    // note that they are kept there would send the user to a folder that is no more.
    if (const SearchScratch& scratch = Scratch(); !scratch.IsNull()) {
        const QString folder = QDir::toNativeSeparators(scratch.path);
        status.removeIf([&folder](const QString& note) {
            return note.contains(folder + QDir::separator()) || note.endsWith(folder);
        });
    }
    return {};
}

bool CSorvexLauncher::HandOver(const QString& directory, const ProgramStart& search) {
    CSorvexPropertySheet* sheet = SorvexSheet();
    if (!sheet || !sheet->IsQueueSelected()) return false;
    // The queue was asked for but cannot be reached: nothing starts here, and that is said.
    if (!daemon_) {
        ZarMessageBox(QStringLiteral("The SORVEX Queue cannot be reached: the search was not "
                                     "started."),
                      MB_OK);
        AbandonRun();
        return true;
    }
    const QStringList command = QStringList{search.program} + search.arguments;
    const QStringList noList = QStringList{search.program} + LauncherTraits().searchOptions;
    QString error;
    const HRESULT hr = daemon_->Submit(RawFilePath(), PortablePath(sheet->GetDatabasePath()),
                                       directory, QDir::currentPath(), CommandListText(command),
                                       CommandListText(noList), sheet->GetQueuePriority(), &error);
    if (FAILED(hr)) {
        ZarMessageBox(
            QStringLiteral("Unable to hand the search to the SORVEX Queue:\n%1").arg(error), MB_OK);
        AbandonRun();
        return true;
    }
    if (CSearchProgressDlg* dialog = ProgressDialog()) dialog->FileDone(-1);
    // What the extraction wrote and dropped stays in sight, as after a direct search.
    ShowEndStatus({QStringLiteral("search handed to the SORVEX Queue (priority %1)")
                       .arg(sheet->GetQueuePriority())});
    FinishRun();
    EndLauncher();
    return true;
}

}  // namespace zar
