#include "platform/gui/PrintJob.h"

#include "platform/core/FileSave.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/gui/WorkProgressDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace zar {

void PrepareOutputFile(QPrinter& printer, const QString& documentName) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return;
    const QString previous = printer.outputFileName();
    QString folder;
    if (!previous.isEmpty()) {
        const QFileInfo info(previous);
        folder =
            info.isDir() || previous.endsWith(QLatin1Char('/')) ? previous : info.absolutePath();
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    QString name = documentName.trimmed();
    // Characters a file name cannot hold become underscores.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    if (name.isEmpty()) name = QStringLiteral("print");
    printer.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

namespace {

// A PDF file is printed to a temporary file beside the file it is for (a link's target), which
// takes its place only once whole: a full disk leaves the file of that name as it was. The
// printers printing so, each with its save and the name it prints to.
struct PendingFile {
    QString target;
    std::shared_ptr<CFileSave> save;
};

QHash<const QPrinter*, PendingFile>& PendingFiles() {
    static QHash<const QPrinter*, PendingFile> files;
    return files;
}

// The files a printout may replace, by the name they are written at (links followed): the file
// that stood there when the user agreed in the print dialog to print over it, and a printout this
// program wrote there since. Any other file at a name is left as it is.
QHash<QString, FileIdentity>& ReplaceableFiles() {
    static QHash<QString, FileIdentity> files;
    return files;
}

QString PrintTarget(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return printer.printerName();
    const auto it = PendingFiles().constFind(&printer);
    return it == PendingFiles().constEnd() ? printer.outputFileName() : it->target;
}

// Gives the printer its file's name back; the save it printed to.
std::shared_ptr<CFileSave> TakeSave(QPrinter& printer) {
    const auto it = PendingFiles().constFind(&printer);
    if (it == PendingFiles().constEnd()) return nullptr;
    printer.setOutputFileName(it->target);
    std::shared_ptr<CFileSave> save = it->save;
    PendingFiles().erase(it);
    return save;
}

// A PDF file ends with its end-of-file marker: one cut short does not.
bool IsWholePdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(file.size() - 16);
    return file.read(16).trimmed().endsWith("%%EOF");
}

// The file a PDF printer is to write, claimed: a temporary file beside it that the printout goes
// to. False, and the user is told why, when none can be made.
bool ClaimOutput(QPrinter& printer) {
    // A PDF printer whose file is a folder (what the dialog leaves without a name) gets a name.
    if (printer.outputFormat() == QPrinter::PdfFormat &&
        QFileInfo(printer.outputFileName()).isDir())
        PrepareOutputFile(printer, printer.docName());
    // A run that was never ended leaves nothing either.
    TakeSave(printer);
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    const QString target = printer.outputFileName();
    auto save = std::make_shared<CFileSave>();
    const Status begun = save->Begin(
        {target, ReplaceableFiles().value(WrittenThrough(target)), std::function<QString(int)>()});
    if (!begun.ok()) {
        // Printed over the target instead, a printout cut short would be all that is left.
        ZarMessageBox(QStringLiteral("Unable to print to \"%1\".\n%2. Choose another folder.")
                          .arg(target, begun.text.left(1).toUpper() + begun.text.mid(1)),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    PendingFiles().insert(&printer, {target, save});
    printer.setOutputFileName(save->TemporaryPath());
    return true;
}

// Drops what ClaimOutput made: nothing of the printout is left.
void DropOutput(QPrinter& printer) {
    if (const std::shared_ptr<CFileSave> save = TakeSave(printer)) save->Drop();
}

// The printout ended (`ended`: the printer took it whole): a PDF file takes its name. False, and
// the user is told why, when the printout could not be finished.
bool FinishOutput(QPrinter& printer, bool ended) {
    const std::shared_ptr<CFileSave> save = TakeSave(printer);
    if (!save) {
        if (ended) return true;
        ZarMessageBox(
            QStringLiteral("Unable to finish printing on \"%1\".").arg(PrintTarget(printer)),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const QString target = printer.outputFileName();
    QString why;
    if (!ended || !IsWholePdf(save->TemporaryPath())) {
        why = WriteFailureReason(0, QFileInfo(save->TemporaryPath()).absolutePath());
        why = QStringLiteral("The file could not be written whole: %1.")
                  .arg(why.isEmpty() ? QStringLiteral("the disk may be full") : why);
        save->Drop();
    } else {
        QString placed;
        const Status put = save->Place(&placed);
        if (put.ok()) {
            // The next printout to this name may replace this one, while it is this one.
            ReplaceableFiles().insert(placed, IdentityOf(placed));
            if (placed != save->Destination())
                ZarMessageBox(QStringLiteral("The printout was written to \"%1\": another program "
                                             "made \"%2\" meanwhile, which is left as it is.")
                                  .arg(placed, save->Destination()),
                              MB_OK | MB_ICONINFORMATION);
            return true;
        }
        why = put.text;
    }
    ZarMessageBox(QStringLiteral("Unable to print to \"%1\".\n%2").arg(target, why),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Drops what ClaimOutput made and tells the user that the printer (or file) could not be opened;
// the file named is the one he chose.
void TellCannotPrint(QPrinter& printer) {
    const QString target = PrintTarget(printer);
    DropOutput(printer);
    ZarMessageBox(
        QStringLiteral("Unable to print to \"%1\".\nChoose another printer or file.").arg(target),
        MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool BeginPrinting(QPainter& painter, QPrinter& printer) {
    if (!ClaimOutput(printer)) return false;
    if (painter.begin(&printer)) return true;
    TellCannotPrint(printer);
    return false;
}

bool EndPrinting(QPainter& painter, QPrinter& printer) {
    return FinishOutput(printer, painter.end());
}

bool PrintOnPrinter(QPrinter& printer, const PrintDrawing& draw) {
    QPainter painter;
    if (!BeginPrinting(painter, printer)) return false;
    draw(painter, printer);
    return EndPrinting(painter, printer);
}

bool ShowPrintDialog(QPrinter& printer, QWidget* parent, const QString& documentName,
                     const PrintDialogOptions& options) {
    printer.setDocName(documentName);
    PrepareOutputFile(printer, documentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRanges);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog asks before it prints over a file: the file there now is agreed to.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString file = WrittenThrough(printer.outputFileName());
        if (const FileIdentity there = IdentityOf(file); there.exists())
            ReplaceableFiles().insert(file, there);
    }
    return true;
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent, const QString& documentName,
                    const PrintDialogOptions& options, const PrintDrawing& draw) {
    if (!ShowPrintDialog(printer, parent, documentName, options)) return false;
    return PrintOnPrinter(printer, draw);
}

bool PrintInBackground(QPrinter& printer, QWidget* parent, const BackgroundPrintDrawing& draw) {
    if (!ClaimOutput(printer)) return false;
    // What the worker found, read once it has ended.
    struct Outcome {
        bool begun = false;
        bool drawn = false;
        bool ended = false;
    };
    auto outcome = std::make_shared<Outcome>();
    QPointer<CWorkProgressDlg> dialog =
        new CWorkProgressDlg(QStringLiteral("Printing"), parent ? parent->window() : nullptr);
    dialog->StatusText()->setText(QStringLiteral("Printing..."));
    dialog->RunModal(
        [&printer, draw, outcome](WorkerTask& task) {
            QPainter painter;
            if (!painter.begin(&printer)) return;
            outcome->begun = true;
            outcome->drawn = draw(painter, printer, task) && !task.Cancelled();
            // A printer's queue gets nothing of a cancelled printout.
            if (!outcome->drawn && printer.outputFormat() == QPrinter::NativeFormat)
                printer.abort();
            outcome->ended = painter.end();
        },
        kPrintProgressDelayMs);
    // The window went with the program: the printout is let go, its file left to the next start.
    if (!dialog) return false;
    delete dialog.data();
    if (!outcome->begun) {
        TellCannotPrint(printer);
        return false;
    }
    if (!outcome->drawn) {
        DropOutput(printer);  // cancelled: nothing is left and nothing said
        return false;
    }
    return FinishOutput(printer, outcome->ended);
}

}  // namespace zar
