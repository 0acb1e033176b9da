#include "app/RunOpenDlg.h"

#include "platform/core/Paths.h"
#include "platform/core/Status.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <mutex>
#include <utility>

namespace zar {
namespace {

int gShowAfterMs = -1;
std::function<void()> gAfterReading;

// The reader the worker made, waiting for the window to take it.
struct OpenedRun {
    std::mutex lock;
    std::unique_ptr<VRawfile> reader;
};

}  // namespace

CRunOpenDlg::CRunOpenDlg(const QString& path, QWidget* parent)
    : CWorkProgressDlg(QStringLiteral("Opening Raw File"), parent) {
    StatusText()->setText(QStringLiteral("Reading %1").arg(FileNameOf(path)));
}

int CRunOpenDlg::ShowAfterMs() {
    return gShowAfterMs < 0 ? kShowAfterMs : gShowAfterMs;
}

void CRunOpenDlg::SetShowAfterMs(int ms) {
    gShowAfterMs = ms;
}

void CRunOpenDlg::SetAfterReading(std::function<void()> step) {
    gAfterReading = std::move(step);
}

std::unique_ptr<VRawfile> CRunOpenDlg::Open(const QString& path, RawOpenOptions options,
                                            QWidget* parent) {
    auto opened = std::make_shared<OpenedRun>();
    QPointer<CRunOpenDlg> dialog = new CRunOpenDlg(path, parent);
    const bool done = dialog->RunModal(
        [opened, path, options = std::move(options),
         afterReading = gAfterReading](WorkerTask& task) mutable {
            // The window's flag stops the reading; the reader tells its progress as it reads.
            options.cancel = &task.CancelFlag();
            options.progress = [&task](int percent) { task.SetProgress(percent); };
            auto reader = std::make_unique<VRawfile>();
            reader->open(path, options);
            if (afterReading) afterReading();
            std::lock_guard<std::mutex> guard(opened->lock);
            opened->reader = std::move(reader);
        },
        ShowAfterMs(), AfterCancel::LetGo);
    delete dialog.data();
    if (!done) return nullptr;
    std::unique_ptr<VRawfile> reader;
    {
        std::lock_guard<std::mutex> guard(opened->lock);
        reader = std::move(opened->reader);
    }
    // What the open noted of a run it read (an index that does not match the spectra, which were
    // read where the file holds them) is told once, here, not only in the log.
    if (reader && reader->isOpen() && !reader->openNote().isEmpty())
        ShowStatus(Status::Warned(reader->openNote()));
    return reader;
}

}  // namespace zar
