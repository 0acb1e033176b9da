// Throwaway: BSA2's summary printed, pages counted.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include "platform/grid/GridPrinter.h"
#include "resultviews/views/RegisterResultViews.h"
#include "tests/resultviews/views/ResultViewsTestSupport.h"

// Loads a run and its results into a shown frame, then for A4 and Letter prints the summary's
// print plan, a page image and a PDF; it asserts only that each step succeeds.
TEST(ZzBsa2, Pages) {
    rvtest::Program p;
    p.doc->OnNewDocument();
    p.frame->show();
    ASSERT_TRUE(p.frame->OpenRun("/tmp/bsa2-work/BSA2.mzML"));
    ASSERT_TRUE(zar::OpenSorvexResults(*p.frame, "/tmp/bsa2-work/results"));
    // Results load in the background, so the summary is looked up only after loading stops and
    // pending events run.
    ASSERT_TRUE(rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.Summary());
    auto* grid = p.Summary()->Grid();
    printf("rows %d\n", p.Summary()->RowMapLength());
    {
        QPrinter d(QPrinter::HighResolution);
        printf("default page %s\n", qPrintable(d.pageLayout().pageSize().name()));
    }
    for (auto size : {QPageSize::A4, QPageSize::Letter}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString("/tmp/bsa2-summary-%1.pdf").arg(int(size)));
        printer.setPageSize(QPageSize(size));
        const zar::GridPrintSource source = zar::TakePrintSource(*grid);
        zar::PrepareGridPrinter(source, printer);
        // Scaling points by 96/72 gives pixels at 96 per inch; 500 pt becomes about 666.7.
        const QSizeF page =
            printer.pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
        const zar::GridPrintPlan plan = zar::PlanGridPrint(source, page.width(), page.height());
        // The shortest row counts as one line; a row more than half a unit taller counts as
        // wrapped, so rounding is not counted.
        double oneLine = 1e9;
        for (double h : plan.rowHeights) oneLine = std::min(oneLine, h);
        int wrapped = 0;
        // Title rows are left out, so the count covers titleRows through lastRow inclusive.
        for (int r = plan.titleRows; r <= plan.lastRow; ++r)
            wrapped += plan.rowHeights[r] > oneLine + 0.5;
        printf("size %d orientation %d pages %zu wrapped %d of %d zoom %.3f font %.2f pt (%.2f)\n",
               int(size), int(printer.pageLayout().orientation()), plan.pages.size(), wrapped,
               plan.lastRow - plan.titleRows + 1, plan.layouts.front().zoom, plan.fontPoints,
               plan.layouts.front().zoom * plan.fontPoints);
        for (size_t i = 0; i < plan.needs.size(); ++i)
            printf("  col %d need %.1f width %.1f\n", plan.columns[i], plan.needs[i],
                   plan.layouts.front().widths[i]);
        {
            // At 144 per inch each point is two pixels, and the paint rectangle is scaled the same
            // way to keep the page margins.
            const double dpi = 144;
            const QSizeF px = printer.pageLayout().fullRectPoints().size() * (dpi / 72.0);
            QImage img(px.toSize(), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter painter(&img);
            const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
            zar::PaintGridPages(
                source, painter,
                QRectF(paint.topLeft() * (dpi / 72.0), paint.size() * (dpi / 72.0)), dpi, [] {},
                QString(), 1, 1);
            painter.end();
            img.save(QString("/tmp/bsa2-page1-%1.png").arg(int(size)));
        }
        // The PDF's page count is printed after this to set against the plan's page count.
        ASSERT_TRUE(zar::PrintGridInBackground(source, printer, nullptr));
        printf("pdf pages %d\n", zartest::PdfPageCount(printer.outputFileName()));
    }
}
