/*
 * Supports the workbook export tests with a temporary folder whose export copies can be listed, a
 * table filler and a hold on the export's worker. HeldExport installs its own export observer when
 * built and puts the previous one back when destroyed.
 */
#include "tests/frame/ExcelExportTestSupport.h"

#include "platform/core/TemporaryFiles.h"
#include "platform/grid/GridWnd.h"

#include <QDeadlineTimer>
#include <QDir>

#include <chrono>
#include <thread>

using namespace zar;

namespace exporttest {

QString ExportTempFolder::path() const {
    return PrivateTempFolder();
}

QStringList ExportTempFolder::exportFiles() const {
    // Both the user's folder and the shared one are searched for names starting with ~ZVB, so a
    // copy in either place is found.
    return QDir(path()).entryList({QStringLiteral("~ZVB*")}, QDir::Files) +
           QDir(system_.path()).entryList({QStringLiteral("~ZVB*")}, QDir::Files);
}

void FillLarge(CGXGridWnd& grid, int rows) {
    grid.SetColCount(4);
    grid.SetRowCount(rows);
    for (int c = 1; c <= 4; ++c) grid.SetValueRange(0, c, QStringLiteral("Column %1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        grid.SetValueRange(r, 1, 100.0 + r);
        grid.SetValueRange(r, 2, QStringLiteral("K.PEPTIDE%1K.A").arg(r % 97));
        grid.SetValueRange(r, 3, QStringLiteral("%1 - %2").arg(r).arg(r + 1));
        grid.SetValueRange(r, 4, QStringLiteral("ALBU_BOVIN"));
    }
}

HeldExport::HeldExport(std::function<bool()> until) : until_(std::move(until)) {
    previous_ = SetExcelExportObserver([this](int) {
        // The exchange makes only the first report wait, and later reports pass at once. The wait
        // polls every 5 ms until the condition holds or kWorkWaitMs runs out. released_ records
        // which of the two ended it.
        if (held_.exchange(true)) return;
        QDeadlineTimer deadline(zartest::kWorkWaitMs);
        while (!until_() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        released_ = until_();
    });
}

HeldExport::~HeldExport() {
    SetExcelExportObserver(previous_);
}

}  // namespace exporttest
