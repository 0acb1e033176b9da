#pragma once
// Printing a view: Qt's print dialog on a printer, then the view's drawing on it. A machine
// without a printer prints to a PDF file, named after what is printed in the folder the user
// chose last (the documents folder at first).

#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace zar {

class WorkerTask;

struct PrintDialogOptions {
    bool pageRanges = true;  // the dialog offers a range of pages
};

using PrintDrawing = std::function<void(QPainter& painter, QPrinter& printer)>;

// When the printer writes a PDF file, names the file "<documentName>.pdf" in the folder of the
// file named before (a folder name counts as the folder), or in the documents folder.
void PrepareOutputFile(QPrinter& printer, const QString& documentName);
// Starts the painter on the printer; false, and the user is told why, when it cannot be opened.
// A PDF file is printed to a temporary file beside it until EndPrinting; where none can be made
// (a folder the user cannot add files to, a disk without free entries) nothing is printed.
bool BeginPrinting(QPainter& painter, QPrinter& printer);
// Ends what BeginPrinting started: a PDF file takes its name only when it was written whole, so
// a full disk leaves an earlier file of that name as it was. False, and the user is told why,
// when the printout could not be finished.
bool EndPrinting(QPainter& painter, QPrinter& printer);
// Draws on the printer; false, and the user is told why, when it cannot be opened or the
// printout could not be finished.
bool PrintOnPrinter(QPrinter& printer, const PrintDrawing& draw);
// The print dialog, then the drawing; false when the user cancels or the printer fails.
bool RunPrintDialog(QPrinter& printer, QWidget* parent, const QString& documentName,
                    const PrintDialogOptions& options, const PrintDrawing& draw);
// The print dialog alone (named documentName): true when the user chose to print. Where it
// prints to a file, the name typed is looked at without opening it when Print is pressed: a
// pipe, a device, a folder or a link of another user's is refused by name, and a file there is
// replaced only when the user agrees.
bool ShowPrintDialog(QPrinter& printer, QWidget* parent, const QString& documentName,
                     const PrintDialogOptions& options);
// The printer lives as long as the program (its one printer does): its print dialog is made the
// first time it is shown and kept for the next, instead of being built again at every Print
// (the printers are asked for, the dialog's pages laid out).
void KeepPrintDialogFor(QPrinter& printer);

// A drawing made on a worker: it touches no widget, asks the task between pages whether to stop
// and tells it how far it went. False when it stopped.
using BackgroundPrintDrawing =
    std::function<bool(QPainter& painter, QPrinter& printer, WorkerTask& task)>;
// A printout that runs this long shows its progress with Cancel.
constexpr int kPrintProgressDelayMs = 300;
// Draws on the printer on a worker, behind a modal progress window with Cancel ("Printing"),
// while the program repaints: the window shows once the printout has taken
// kPrintProgressDelayMs, and until it shows what the user types waits for the printout's end.
// The printer is the worker's until then. A PDF file takes its name only when written whole, and
// a cancelled printout leaves nothing. False when it was cancelled or failed (the user has been
// told why, at the end, by the window).
bool PrintInBackground(QPrinter& printer, QWidget* parent, const BackgroundPrintDrawing& draw);

}  // namespace zar
