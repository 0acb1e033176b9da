// What leaves the program takes every row: an export or a printout started while the summary
// still takes a set's hits in slices takes the rest first; while a set is read, neither runs.
#include "tests/resultviews/views/ResultViewsTestSupport.h"

#include "document/UpdateHints.h"
#include "frame/FrameCommands.h"
#include "frame/ProgramPrinter.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/Numbers.h"
#include "platform/excel/ExcelWorkbook.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "tests/support/shared/WorkbookSheet.h"

#include <QPrinter>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

using namespace zar;
using rvtest::Program;

namespace {

using rvtest::Slices;

// The demo's results, loaded; the summary takes them in slices of a few hits.
struct SlicedProgram : Program {
    Slices slices{2, 25};
    bool Open() {
        if (rvtest::Demo().folder.isEmpty()) return false;
        if (!OpenSorvexResults(*frame, rvtest::Demo().folder + "/results")) return false;
        return rvtest::WaitFor([this] { return !frame->IsLoadingResults(); },
                               zartest::kWorkWaitMs) &&
               rvtest::WaitFor([this] { return Summary() && !Summary()->IsTakingHits(); },
                               zartest::kWorkWaitMs);
    }
    // The results read again: the summary starts taking them in slices.
    bool ReadAgain() {
        doc->UpdateAllViews(nullptr, kHintRefillResults);
        return Summary()->IsTakingHits() && Summary()->RowMapLength() == 0;
    }
};

// The workbook's data rows (after its title row, a blank one and the column titles).
int WorkbookRows(const QString& path) {
    int last = 3;
    for (const auto& [name, text] : zartest::SheetCells(path)) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit()) --digits;
        last = std::max(last, name.mid(digits).toInt());
    }
    return last - 3;
}

// Exports the view's table with `home` as the user's home; the workbook's path.
template <class View>
QString Export(View& view, const QTemporaryDir& home, Status* status) {
    zartest::ShellOpenCapture desktop;
    QDir().mkpath(home.filePath("Documents"));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QString path;
    *status = view.OnExportExcel(&path);
    qputenv("HOME", oldHome);
    return path;
}

// Prints the view to a PDF file through File > Print; the rows its table held when the print
// dialog showed, and the printout's pages.
std::pair<int, int> Print(CZarViewWidget& view, const std::function<int()>& rows) {
    QTemporaryDir dir;
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(dir.path() + QStringLiteral("/"));
    int held = -1;
    {
        zartest::ModalDialogAnswer accept("QPrintDialog", true, [&](QWidget*) { held = rows(); });
        view.OnViewCommand(ID_FILE_PRINT);
        EXPECT_TRUE(accept.seen());
    }
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    return {held, pdfs.size() == 1 ? zartest::PdfPageCount(dir.filePath(pdfs[0])) : -1};
}

TEST(EveryRowOutTest, AnExportDuringAFillTakesEveryRow) {
    SlicedProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    const int rows = p.Summary()->RowMapLength();
    const int proteins = p.Consensus()->RowEntryCount();
    ASSERT_GT(rows, 100);
    ASSERT_GT(proteins, 0);
    QTemporaryDir home;
    Status status;
    const QString whole = Export(*p.Summary(), home, &status);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(WorkbookRows(whole), rows);

    ASSERT_TRUE(p.ReadAgain());
    const QString summary = Export(*p.Summary(), home, &status);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(WorkbookRows(summary), rows) << "the rest was taken first";
    EXPECT_FALSE(p.Summary()->IsTakingHits());

    ASSERT_TRUE(p.ReadAgain());
    const QString consensus = Export(*p.Consensus(), home, &status);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(WorkbookRows(consensus), proteins);
    EXPECT_FALSE(p.Summary()->IsTakingHits()) << "the protein table's export took the summary's";
}

TEST(EveryRowOutTest, APrintoutDuringAFillTakesEveryRow) {
    SlicedProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    CSummaryView& summary = *p.Summary();
    const auto shown = [&] { return summary.RowMapLength(); };
    const auto [rows, pages] = Print(summary, shown);
    ASSERT_GT(rows, 100);
    ASSERT_GT(pages, 1);
    ASSERT_TRUE(p.ReadAgain());
    EXPECT_EQ(Print(summary, shown), std::make_pair(rows, pages));
    ASSERT_TRUE(p.ReadAgain());
    Print(*p.Consensus(), [&] { return p.Consensus()->RowEntryCount(); });
    EXPECT_EQ(summary.RowMapLength(), rows) << "the protein table's printout took the summary's";
}

// The protein table keeps the entries the summary's filter kept: in the filter mode of the first
// N entries, what it shows once the summary's slices are taken is what it shows of the set
// filled at once.
TEST(EveryRowOutTest, TheProteinTableFollowsAFilterTakenInSlices) {
    const auto proteins = [](bool sliced) {
        SlicedProgram p;
        if (!sliced) CSummaryView::SetSlices(1000000, 0);
        p.doc->SummaryOptions().filterMode = 1;
        p.doc->SummaryOptions().summaryRowLimit = 40;
        QStringList texts;
        if (!p.Open()) return texts;
        for (int r = 1; r <= p.Consensus()->RowEntryCount(); ++r)
            for (int c = 1; c <= p.Consensus()->Grid()->GetColCount(); ++c)
                texts << p.Consensus()->Grid()->GetValueRowCol(r, c);
        return texts;
    };
    const QStringList atOnce = proteins(false);
    ASSERT_FALSE(atOnce.isEmpty());
    EXPECT_EQ(proteins(true), atOnce);
}

// While a set is read, its tables print nothing and export nothing: the user is told to wait.
TEST(EveryRowOutTest, NothingLeavesWhileTheSetIsRead) {
    Program p;
    const auto refused = [&p](const char* what, CZarViewWidget* view, auto& set,
                              const std::function<Status()>& exportTable) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(view->IsViewCommandEnabled(ID_FILE_PRINT));
        {
            CResultsStatusDlg loading(&set, nullptr);
            EXPECT_FALSE(view->IsViewCommandEnabled(ID_FILE_PRINT));
            const qsizetype before = p.boxes.texts().size();
            const Status refused = exportTable();
            EXPECT_FALSE(refused.ok());
            EXPECT_FALSE(refused.tells());
            ASSERT_EQ(p.boxes.texts().size(), before + 1);
            EXPECT_EQ(p.boxes.texts().back(),
                      "The results are still being read. Export the table once they are read.");
        }
        EXPECT_TRUE(view->IsViewCommandEnabled(ID_FILE_PRINT));
    };
    ASSERT_TRUE(p.Load());
    refused("summary", p.Summary(), p.Set(), [&] { return p.Summary()->OnExportExcel(); });
    refused("protein table", p.Consensus(), p.Set(),
            [&] { return p.Consensus()->OnExportExcel(); });
    ASSERT_TRUE(p.LoadMassmap(rvtest::Demo().folder + "/peptide-mapping"));
    ASSERT_NE(p.Massmap(), nullptr);
    refused("peptide mapping", p.Massmap(), p.MassmapSet(),
            [&] { return p.Massmap()->OnExportExcel(); });
}

}  // namespace

namespace {

// The workbook's number format for a grid cell's style: what the screen shows of it.
QString ExpectedFormatCode(const zar::CGXStyle& style) {
    const int places = std::clamp(style.decimals.value_or(2), 0, 15);
    switch (style.format.value_or(zar::GridNumberFormat::General)) {
        case zar::GridNumberFormat::Fixed:
            return places == 0 ? QStringLiteral("0")
                               : QStringLiteral("0.") + QString(places, QLatin1Char('0'));
        case zar::GridNumberFormat::Scientific:
            return (places == 0 ? QStringLiteral("0")
                                : QStringLiteral("0.") + QString(places, QLatin1Char('0'))) +
                   QStringLiteral("E+00");
        case zar::GridNumberFormat::General:
            break;
    }
    return QStringLiteral("General");
}

// Every number cell of the table is in the workbook whole ("%.13g" of the value the grid holds,
// read back as a number) and shown with the grid's format; the number of such cells.
int ExpectNumbersWhole(const zar::CGXGridWnd& grid, const QString& workbook) {
    const std::shared_ptr<const zar::CGXGridSnapshot> cells = grid.GetModel()->TakeSnapshot();
    const std::map<QString, QString> values = zartest::SheetCells(workbook);
    const std::map<QString, QString> formats = zartest::SheetNumberFormats(workbook);
    const int titleRows = std::max(grid.PrintProperties().titleRows, 1);
    int numbers = 0;
    for (int r = titleRows; r <= cells->GetRowCount(); ++r) {
        for (int c = 1; c <= cells->GetColCount(); ++c) {
            if (!cells->IsNumber(r, c)) continue;
            ++numbers;
            // The sheet's title row and a blank row stand above the table.
            const QString name = zar::ExcelCellReference(r + 2, c - 1);
            const auto value = values.find(name);
            const auto format = formats.find(name);
            if (value == values.end() || format == formats.end()) {
                ADD_FAILURE() << name.toStdString() << " is not in the workbook";
                continue;
            }
            const double held = cells->GetNumber(r, c);
            EXPECT_EQ(zar::QCFormat("%.13g", value->second.toDouble()),
                      zar::QCFormat("%.13g", held))
                << name.toStdString() << ": the table shows "
                << cells->GetDisplayTextRowCol(r, c).toStdString();
            EXPECT_EQ(format->second, ExpectedFormatCode(cells->GetStyleRowCol(r, c)))
                << name.toStdString();
        }
    }
    return numbers;
}

}  // namespace

// The workbooks of the summary and of the protein table hold every number as the grid holds it,
// not as the screen rounds it, and show it with the grid's format.
TEST(EveryRowOutTest, TheWorkbooksHoldEveryNumberWhole) {
    SlicedProgram p;
    ASSERT_TRUE(p.Open()) << rvtest::Demo().failure.toStdString();
    QTemporaryDir home;
    Status status;
    const QString summary = Export(*p.Summary(), home, &status);
    ASSERT_TRUE(status.ok());
    const int summaryNumbers = ExpectNumbersWhole(*p.Summary()->Grid(), summary);
    EXPECT_GT(summaryNumbers, 5 * p.Summary()->RowMapLength());
    const QString proteins = Export(*p.Consensus(), home, &status);
    ASSERT_TRUE(status.ok());
    EXPECT_GE(ExpectNumbersWhole(*p.Consensus()->Grid(), proteins), p.Consensus()->RowEntryCount())
        << "a score a row at least";
    // The demo's numbers hold more digits than the screen shows.
    int longer = 0;
    const auto cells = p.Summary()->Grid()->GetModel()->TakeSnapshot();
    for (int r = 1; r <= cells->GetRowCount(); ++r)
        for (int c = 1; c <= cells->GetColCount(); ++c)
            if (cells->IsNumber(r, c) &&
                cells->GetValueRowCol(r, c) != cells->GetDisplayTextRowCol(r, c))
                ++longer;
    EXPECT_GT(longer, 0);
}
