#include "platform/gui/PrintJob.h"

#include "platform/core/FileSave.h"
#include "platform/core/LinkRule.h"
#include "platform/core/MessageBox.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Status.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/gui/WorkProgressDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <cerrno>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Whether a printout may take the name `path`: nothing stands there, or a regular file, or a link
// of the user's or root's to one (or to a name not yet taken). A pipe, a device, a folder or a
// link of another user's is no name to print to.
bool PrintableName(const QString& path) {
    if (!ForeignLinkReason(path).isEmpty()) return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return S_ISREG(info.st_mode);
    return errno == ENOENT;
}

// Names tried after the first when each is no name to print to.
constexpr int kMaxPrintNames = 100;

}  // namespace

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
    const QString first = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QString path = first;
    // A pipe or a device at the name would hold the dialog that tests it: the next name is
    // offered.
    for (int n = 2; !PrintableName(path) && n <= kMaxPrintNames; ++n) path = NumberedName(first, n);
    printer.setOutputFileName(path);
}

namespace {

// A PDF file is printed to a scratch file in the user's own temporary folder (the printer opens
// the file it writes by its name, where no one else can put anything in its place), whose pages
// go into a file made beside the file it is for (a link's target, when the link is the user's or
// root's), which takes its place only once whole: a full disk leaves the file of that name as it
// was. The printers printing so, each with its save, the name it prints to and its scratch file.
struct PendingFile {
    QString target;
    std::shared_ptr<CFileSave> save;
    QString scratch;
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

// Gives the printer its file's name back; what it printed to.
PendingFile TakePending(QPrinter& printer) {
    const auto it = PendingFiles().constFind(&printer);
    if (it == PendingFiles().constEnd()) return {};
    printer.setOutputFileName(it->target);
    PendingFile pending = *it;
    PendingFiles().erase(it);
    return pending;
}

// A PDF file ends with its end-of-file marker: one cut short does not.
bool IsWholePdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(file.size() - 16);
    return file.read(16).trimmed().endsWith("%%EOF");
}

// The file a PDF printer is to write, claimed: a file made beside it, and the scratch file the
// printout goes to. False, and the user is told why, when either cannot be made.
bool ClaimOutput(QPrinter& printer) {
    // A PDF printer whose file is a folder (what the dialog leaves without a name) gets a name.
    if (printer.outputFormat() == QPrinter::PdfFormat &&
        QFileInfo(printer.outputFileName()).isDir())
        PrepareOutputFile(printer, printer.docName());
    // A run that was never ended leaves nothing either.
    if (PendingFile left = TakePending(printer); left.save) left.save->Drop();
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    const QString target = printer.outputFileName();
    auto save = std::make_shared<CFileSave>();
    Status begun = save->Begin(
        {target, ReplaceableFiles().value(WrittenThrough(target)), std::function<QString(int)>()});
    QString scratch;
    if (begun.ok()) begun = save->MakeScratch(&scratch);
    if (!begun.ok()) {
        save->Drop();
        // Printed over the target instead, a printout cut short would be all that is left.
        ZarMessageBox(QStringLiteral("Unable to print to \"%1\".\n%2. Choose another folder.")
                          .arg(target, begun.text.left(1).toUpper() + begun.text.mid(1)),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    PendingFiles().insert(&printer, {target, save, scratch});
    printer.setOutputFileName(scratch);
    return true;
}

// Drops what ClaimOutput made: nothing of the printout is left.
void DropOutput(QPrinter& printer) {
    if (PendingFile pending = TakePending(printer); pending.save) pending.save->Drop();
}

// The PDF file of a printout that ended (`ended`: the printer took it whole) takes its name, or
// is dropped; the name it took in *placed, or why not. Touches no window: a worker may end it.
Status PlaceOutput(const PendingFile& pending, bool ended, QString* placed) {
    if (!ended || !IsWholePdf(pending.scratch)) {
        QString why = WriteFailureReason(0, QFileInfo(pending.scratch).absolutePath());
        pending.save->Drop();
        return Status::Failed(
            QStringLiteral("The file could not be written whole: %1.")
                .arg(why.isEmpty() ? QStringLiteral("the disk may be full") : why));
    }
    return pending.save->Place(placed);
}

// Tells how the PDF file of a printout was placed (`put`, at `placed`, the save being for
// `destination`). False, and the user is told why, when it was not.
bool TellPlaced(const QString& target, const QString& destination, const Status& put,
                const QString& placed) {
    if (!put.ok()) {
        ZarMessageBox(QStringLiteral("Unable to print to \"%1\".\n%2").arg(target, put.text),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The next printout to this name may replace this one, while it is this one.
    ReplaceableFiles().insert(placed, IdentityOf(placed));
    if (placed != destination)
        ZarMessageBox(QStringLiteral("The printout was written to \"%1\": another program "
                                     "made \"%2\" meanwhile, which is left as it is.")
                          .arg(placed, destination),
                      MB_OK | MB_ICONINFORMATION);
    return true;
}

// The printout ended (`ended`: the printer took it whole): a PDF file takes its name. False, and
// the user is told why, when the printout could not be finished.
bool FinishOutput(QPrinter& printer, bool ended) {
    const PendingFile pending = TakePending(printer);
    if (!pending.save) {
        if (ended) return true;
        ZarMessageBox(
            QStringLiteral("Unable to finish printing on \"%1\".").arg(PrintTarget(printer)),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const QString destination = pending.save->Destination();
    QString placed;
    const Status put = PlaceOutput(pending, ended, &placed);
    return TellPlaced(printer.outputFileName(), destination, put, placed);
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

// The print dialogs kept for the printers that live as long as the program.
QHash<const QPrinter*, QPointer<QPrintDialog>>& KeptDialogs() {
    static QHash<const QPrinter*, QPointer<QPrintDialog>> dialogs;
    return dialogs;
}

// Why no printout goes to the file `path`, looked at without opening it (nothing waits, whatever
// stands there): a link of another user's, a folder, a pipe or a device, a file or a folder that
// cannot be written. Empty when it may be printed to.
QString RefusedPrintFile(const QString& path) {
    if (const QString refused = ForeignLinkReason(path); !refused.isEmpty()) return refused + '.';
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return NotRegularFileReason(path);
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
            return QStringLiteral("The file \"%1\" cannot be written: %2.")
                .arg(path, qt_error_string(errno));
        return QString();
    }
    if (errno != ENOENT)
        return QStringLiteral("\"%1\" cannot be reached: %2.").arg(path, qt_error_string(errno));
    const QString folder = QFileInfo(WrittenThrough(path)).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("No file can be made in the folder \"%1\": %2.")
            .arg(folder, qt_error_string(errno));
    return QString();
}

// Qt's dialog tests the file name typed by opening it for appending, on the window's thread:
// a named pipe there holds the window for as long as no one reads it, and the open goes through
// a link of anyone's. Its Print button is taken over where it prints to a file: the name is
// looked at without opening it, refused by name when it is no file to print to, and a file
// there is replaced only when the user agrees. Printing on a printer keeps the dialog's own
// checks.
void LookAtFileBeforePrinting(QPrintDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !name ||
        !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
        return;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, name] {
        if (!name->isEnabled()) {
            QMetaObject::invokeMethod(&dialog, "_q_checkFields");
            return;
        }
        // As the dialog takes the name: a relative one from the home folder.
        QString path = name->text();
        if (QDir::isRelativePath(path)) path = QDir::homePath() + QLatin1Char('/') + path;
        if (const QString refused = RefusedPrintFile(path); !refused.isEmpty()) {
            ZarMessageBox(
                QStringLiteral("Unable to print to \"%1\".\n%2\nChoose another file name.")
                    .arg(path, refused),
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const QString file = WrittenThrough(path);
        if (const FileIdentity there = IdentityOf(file); there.exists()) {
            // Through a link, the question names the file that would be replaced.
            const QString named =
                file == QDir::cleanPath(path)
                    ? QStringLiteral("\"%1\"").arg(path)
                    : QStringLiteral("\"%1\" is a link to \"%2\", which").arg(path, file);
            if (ZarMessageBox(
                    QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(named),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            ReplaceableFiles().insert(file, there);
        }
        dialog.accept();
    });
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

void KeepPrintDialogFor(QPrinter& printer) {
    KeptDialogs().insert(&printer, nullptr);
}

bool ShowPrintDialog(QPrinter& printer, QWidget* parent, const QString& documentName,
                     const PrintDialogOptions& options) {
    printer.setDocName(documentName);
    PrepareOutputFile(printer, documentName);
    QWidget* owner = parent ? parent->window() : nullptr;
    std::unique_ptr<QPrintDialog> once;
    QPrintDialog* dialog = nullptr;
    if (const auto kept = KeptDialogs().find(&printer); kept != KeptDialogs().end()) {
        // Made once, and again only when the window it stood over went.
        if (!*kept) {
            *kept = new QPrintDialog(&printer, owner);
            LookAtFileBeforePrinting(**kept);
        } else if ((*kept)->parentWidget() != owner) {
            (*kept)->setParent(owner, (*kept)->windowFlags());
        }
        dialog = *kept;
        // The dialog takes the printer's file name only when it is made.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            name && !printer.outputFileName().isEmpty())
            name->setText(printer.outputFileName());
    } else {
        once = std::make_unique<QPrintDialog>(&printer, parent);
        dialog = once.get();
        LookAtFileBeforePrinting(*dialog);
    }
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, options.pageRanges);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    const QPointer<QPrintDialog> shown(dialog);
    if (dialog->exec() != QDialog::Accepted || !shown) return false;
    // The dialog asks before it prints over a file: the regular file there now is agreed to.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString file = WrittenThrough(printer.outputFileName());
        struct stat info {};
        if (const FileIdentity there = IdentityOf(file);
            there.exists() && ::stat(QFile::encodeName(file).constData(), &info) == 0 &&
            S_ISREG(info.st_mode))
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
    // What the worker found, read once it has ended. A PDF file takes its name on the worker too:
    // its pages are copied into the file beside its target and synced to the disk there.
    struct Outcome {
        bool begun = false;
        bool drawn = false;
        Status placed;
        QString placedAt;
    };
    auto outcome = std::make_shared<Outcome>();
    const PendingFile pending = PendingFiles().value(&printer);
    const QString destination = pending.save ? pending.save->Destination() : QString();
    QPointer<CWorkProgressDlg> dialog =
        new CWorkProgressDlg(QStringLiteral("Printing"), parent ? parent->window() : nullptr);
    dialog->StatusText()->setText(QStringLiteral("Printing..."));
    dialog->RunModal(
        [&printer, draw, outcome, pending](WorkerTask& task) {
            QPainter painter;
            if (!painter.begin(&printer)) return;
            outcome->begun = true;
            outcome->drawn = draw(painter, printer, task) && !task.Cancelled();
            // A printer's queue gets nothing of a cancelled printout.
            if (!outcome->drawn && printer.outputFormat() == QPrinter::NativeFormat)
                printer.abort();
            const bool ended = painter.end();
            if (!outcome->drawn) return;
            outcome->placed = pending.save ? PlaceOutput(pending, ended, &outcome->placedAt)
                              : ended      ? Status::Done()
                                           : Status::Failed();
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
    const QString target = PrintTarget(printer);
    TakePending(printer);
    if (!pending.save && !outcome->placed.ok()) {
        ZarMessageBox(QStringLiteral("Unable to finish printing on \"%1\".").arg(target),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!pending.save) return true;
    return TellPlaced(target, destination, outcome->placed, outcome->placedAt);
}

}  // namespace zar
