/*
 * The application object holds the document and the main window and runs start-up in order. It
 * parses the command line and stops after unregistering when asked. It then makes sure the
 * plotting server is registered, creates the document and window through File New and shows the
 * window. Finally it records the start folder and moves the working folder to the data folder. The
 * pointer gApp makes the one instance reachable through Instance(). The remaining members answer
 * menu commands: opening a run through the main window, page setup that stores the margins, and
 * the About box.
 */
#include "app/ZarApp.h"

#include "app/MainFrame.h"
#include "document/ChildProcess.h"
#include "document/Settings.h"
#include "document/hub/ZarDoc.h"
#include "frame/ProgramHelp.h"
#include "frame/ProgramPrinter.h"
#include "frame/RegisteredMessages.h"
#include "platform/com/ComError.h"
#include "platform/com/ComRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/fileio/VXCore.h"
#include "platform/gui/Shell.h"
#include "plot/typelib/ZarPlotTypes.h"
#include "search/SearchScratch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace zar {
namespace {
CZarApp* gApp = nullptr;
}

CZarApp::CZarApp() {
    gApp = this;
    ProgramMessages();  // the child programs' messages are known before anything runs
}

CZarApp::~CZarApp() {
    // The window, constructed with a pointer to the document, is destroyed before the document.
    frame_.reset();
    doc_.reset();
    // The global is cleared only while it still points at this instance.
    if (gApp == this) gApp = nullptr;
}

CZarApp* CZarApp::Instance() {
    return gApp;
}

bool CZarApp::InitInstance(const QStringList& arguments) {
    CZarCommandLineInfo info;
    info.arguments = arguments;
    if (!ProcessCommandLine(info)) {
        // A start that ends here drops whatever File New created, so no document or window
        // outlives it.
        frame_.reset();
        doc_.reset();
        return false;
    }
    frame_->show();
    // A folder the user names relative to where the program was started (a search's engine
    // folder) is taken from there, whatever folder the program works in from now on.
    RecordProgramStartFolder(QDir::currentPath());
    // The working folder moves only after the start folder is recorded; when no data path is found
    // it stays where it is.
    QString data;
    if (GetVeltrixCoreDataPath(data)) QDir::setCurrent(data);
    return true;
}

bool CZarApp::ProcessCommandLine(CZarCommandLineInfo& info) {
    info.Parse();
    if (info.unregisterFlag) {
        // Unregistering ends the start whatever its result.
        Unregister();
        return false;
    }
    // The plotting server's one registration (no build step writes one): a new user, another
    // settings folder or the program of another build may not know this server yet. Settings
    // that name it already are left as they are.
    EnsurePlotServerRegistered(PlotServerPath());
    // File New runs only for a valid command line with action 0; otherwise no window exists and
    // the check below ends start-up.
    if (info.valid && info.action == 0) OnFileNew();
    if (!frame_) {
        if (info.verboseFlag)
            ZarMessageBox(QStringLiteral("CmdLine: the File | New operation failed."));
        return false;
    }
    // /p, /q and /pf (which sets pFlag) end the program even though the window was made.
    return !(info.pFlag || info.qFlag);
}

QString PlotServerPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ZAR_Plot.so"));
}

bool EnsurePlotServerRegistered(const QString& library) {
    const QString wanted = QFileInfo(library).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist.
    if (wanted.isEmpty()) return false;  // no server beside the program
    bool current = true;
    // The registration counts as current only when every coclass's ProgID resolves to a CLSID
    // whose in-process server is this same file; the first mismatch stops the loop.
    for (const ZAR_PLOTLib::CoclassInfo& c : ZAR_PLOTLib::kCoclasses) {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(QString::fromUtf16(c.progId), &clsid)) ||
            QFileInfo(InprocServerPath(clsid)).canonicalFilePath() != wanted) {
            current = false;
            break;
        }
    }
    if (current) return true;
    // false registers; Unregister passes true to remove the registration.
    const HRESULT hr = RegisterServerLibrary(wanted, false);
    if (FAILED(hr))
        LogLine(QStringLiteral("registering the plotting server failed: ") + HResultText(hr));
    return SUCCEEDED(hr);
}

bool CZarApp::Unregister() {
    return SUCCEEDED(RegisterServerLibrary(PlotServerPath(), true));
}

void CZarApp::OnFileNew() {
    // Both are created only once; a later File New reuses them and only starts a new document.
    if (!doc_) doc_ = std::make_unique<CZarDoc>();
    if (!frame_) frame_ = std::make_unique<CMainFrame>(doc_.get());
    doc_->OnNewDocument();
}

void CZarApp::OnFileOpen() {
    QString folder;
    GetVeltrixCoreDataPath(folder);
    const QString path = ChooseFileToOpen(
        frame_.get(), QString(), folder,
        QStringLiteral("Run Files (*.mzML *.mzml *.mzXML *.mzxml *.mgf *.MGF);;All Files (*)"));
    // A cancelled file dialog gives an empty path.
    if (path.isEmpty() || !frame_) return;
    frame_->OpenRun(path);
    frame_->UpdateCommandUI();
}

QPrinter* CZarApp::GetPrinter() {
    return &ProgramPrinter();
}

void CZarApp::OnFilePageSetup() {
    QPageSetupDialog dialog(GetPrinter(), frame_.get());
    if (dialog.exec() != QDialog::Accepted) return;
    const QMarginsF m = GetPrinter()->pageLayout().margins(QPageLayout::Inch);
    // Inches are stored as thousandths, rounded: 0.75 in gives 750.5, truncated to 750.
    margins_[0] = static_cast<int>(m.left() * 1000 + 0.5);
    margins_[1] = static_cast<int>(m.top() * 1000 + 0.5);
    margins_[2] = static_cast<int>(m.right() * 1000 + 0.5);
    margins_[3] = static_cast<int>(m.bottom() * 1000 + 0.5);
}

void CZarApp::OnAppAbout() {
    QDialog about(frame_.get());
    about.setWindowTitle(QStringLiteral("About Zarvik Browser"));
    auto* box = new QVBoxLayout(&about);
    auto* name = new QLabel(QStringLiteral("ZarvikBrowser ") + GetVersionString(), &about);
    name->setObjectName(QStringLiteral("AboutVersion"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* notice = new QLabel(GetAboutNoticeText(), &about);
    notice->setObjectName(QStringLiteral("AboutNotice"));
    notice->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    box->addWidget(name);
    box->addWidget(notice);
    box->addWidget(buttons);
    about.exec();
}

bool StartDetachedProgram(const QString& path) {
    // The path is quoted so a folder name with spaces stays one argument.
    return StartProcess(QStringLiteral("\"%1\"").arg(path), false);
}

}  // namespace zar
