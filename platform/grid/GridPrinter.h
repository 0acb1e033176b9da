#pragma once
// A grid's printout, laid out and drawn from a snapshot of its table and from what its window
// adds (its font, column widths, hidden columns and print properties), on any thread: a long
// printout is made by a worker while the window answers.

#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace zar {

struct GridPrintSource {
    std::shared_ptr<const CGXGridSnapshot> cells;
    QFont font;
    std::vector<int> columnWidths;    // columns 0..C as the screen shows them
    std::vector<bool> hiddenColumns;  // columns 0..C
    GridPrintProperties properties;
    // What the table lacks ("incomplete: 499 of 1011 files"), printed in every page's header.
    QString caveat;
};

// The grid's table and window as they are now; quick at any size (the table's cells are
// snapshotted, nothing is measured).
GridPrintSource TakePrintSource(const CGXGridWnd& grid);

// How a long printout is followed: asked whether to stop, told how far it went.
struct GridPrintControl {
    std::function<bool()> cancelled;
    std::function<void(int percent, const QString& status)> progress;
};

// Rows the quick layout (which proposes the page's orientation before the print dialog shows)
// measures at most, spread evenly over the table.
constexpr int kSampledPlanRows = 2000;

// The layout of the pages on a printable area of that size (grid units), every row measured, or
// only about `sampleRows` of them spread over the table (the columns' widths and the type's size
// then; no pages). Empty when cancelled.
GridPrintPlan PlanGridPrint(const GridPrintSource& source, double pageWidth, double pageHeight,
                            const QString& title = QString(), int sampleRows = 0,
                            const GridPrintControl* control = nullptr);

// Draws the pages as CGXGridWnd::PaintPages describes; -1 when cancelled.
int PaintGridPages(const GridPrintSource& source, QPainter& painter, const QRectF& page,
                   double resolution, const std::function<void()>& newPage,
                   const QString& title = QString(), int fromPage = 0, int toPage = 0,
                   const GridPrintControl* control = nullptr);

// The pages on a started printer (its printable area, its page range); -1 when cancelled.
int PrintGridPages(const GridPrintSource& source, QPainter& painter, QPrinter& printer,
                   const QString& title = QString(), const GridPrintControl* control = nullptr);

// Gives the printer the grid's page layout, or its margins and the orientation that suits the
// table, worked out from a sample of its rows: quick at any size.
void PrepareGridPrinter(const GridPrintSource& source, QPrinter& printer);

// Prints the table on a worker behind a modal progress window with Cancel (platform/gui
// PrintInBackground); false when it was cancelled or could not be printed (the user has been
// told why).
bool PrintGridInBackground(const GridPrintSource& source, QPrinter& printer, QWidget* parent,
                           const QString& title = QString());

}  // namespace zar
