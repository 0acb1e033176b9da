/*
 * Builds the demo run once per process, writes it to an mzML file in a temporary folder, and
 * drives a main window over that run through the Pepmap layout. demo() makes the run and file on
 * first use, and DemoRunPath and DemoRunData both read that one copy. A PepmapWindow registers the
 * panes, makes the document and then the frame over it, and opens the demo file when it was
 * written. ShowDigestOf puts a sequence in the document, shows the layout, then has RunPepmap
 * click Update and wait for the status window to go.
 */
#include "tests/databases/views/PepmapViewsTestSupport.h"

#include "databases/PepmapEngine.h"
#include "databases/views/PepmapStatusDlg.h"
#include "databases/views/RegisterPepmapViews.h"
#include "frame/FrameCommands.h"
#include "platform/rawfile/RunFileWriter.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "tools/demo/DemoProteins.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zar;

namespace pepmapviewtest {
namespace {

// The temporary folder lives as long as the static, so the file stays on disk for the whole test
// run; path stays empty when the write fails.
struct DemoData {
    QTemporaryDir dir;
    DemoRun run;
    QString path;
};

DemoData& demo() {
    static DemoData data;
    // made is set before the work, so a failed write is not tried again and every later call sees
    // the empty path.
    static bool made = false;
    if (!made) {
        made = true;
        // The shipped run: its peptides elute far enough apart to be told apart by m/z and time.
        data.run = MakeDemoRun(DemoSettings());
        const QString path = QDir(data.dir.path()).filePath(QStringLiteral("demo.mzML"));
        QString error;
        // The writer gets the scan count and a callback per index; the path is kept only on
        // success, and the error text is dropped.
        if (WriteRunFile(
                path, static_cast<int>(data.run.scans.size()),
                [&](int i) { return data.run.scans[static_cast<std::size_t>(i)]; }, error))
            data.path = path;
    }
    return data;
}

}  // namespace

QString DemoRunPath() {
    return demo().path;
}
const DemoRun& DemoRunData() {
    return demo().run;
}

QString DemoProteinSequence(const char* reference) {
    const std::vector<DemoProtein> targets = DemoTargetProteins();
    // An unknown reference gives a negative index and so an empty sequence.
    const int k = DemoTargetIndex(QString::fromLatin1(reference));
    return k < 0 ? QString() : targets[static_cast<std::size_t>(k)].sequence;
}

PepmapWindow::PepmapWindow() {
    RegisterSpectrumViews();
    RegisterPepmapViews();
    doc_ = std::make_unique<CZarDoc>();
    frame_ = std::make_unique<CMainFrame>(doc_.get());
    frame_->resize(1200, 800);
    frame_->show();
    doc_->OnNewDocument();
    (void)QTest::qWaitForWindowExposed(frame_.get());
    // Without the file the window keeps the new, empty document from OnNewDocument.
    if (!DemoRunPath().isEmpty()) doc_->OnOpenDocument(DemoRunPath());
    QCoreApplication::processEvents();
}

PepmapWindow::~PepmapWindow() {
    // The frame was made over doc_, so it goes first while the document still exists.
    frame_.reset();
    doc_.reset();
    // Other tests of the executable meet the Tools menu without the sequence tools.
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_EDITOR);
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_CALCULATOR);
}

CPepmapView* PepmapWindow::ShowPepmapLayout() {
    frame_->UpdateCommandUI();
    frame_->RunCommand(ID_VIEW_PEPMAP);
    QCoreApplication::processEvents();
    // The first Pepmap pane under the frame, or null when the command made none.
    return frame_->findChild<CPepmapView*>();
}

CPepmapView* PepmapWindow::ShowDigestOf(const QString& sequence) {
    doc_->SetSequence(sequence);
    CPepmapView* view = ShowPepmapLayout();
    // Null both when the layout has no Pepmap pane and when the run never finishes.
    return view && RunPepmap(*view) ? view : nullptr;
}

bool PepmapWindow::RunPepmap(CPepmapView& view) {
    QTest::mouseClick(view.UpdateButton(), Qt::LeftButton);
    CPepmapStatusDlg* status = view.StatusDialog();
    // No status window right after the click means no run started, so there is nothing to wait
    // for.
    if (!status) return false;
    // The table is filled when the run's message has gone round: the window of the run goes.
    return WaitFor([&] { return view.StatusDialog() == nullptr; });
}

}  // namespace pepmapviewtest
