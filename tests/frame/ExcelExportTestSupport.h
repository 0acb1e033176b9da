#pragma once
// What the tests of the workbook export share, whichever view exports: a private temporary
// folder for the export's copies, a large table, and an export held at its first report.

#include "frame/grids/ExcelExport.h"

#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace zar {
class CGXGridWnd;
}

namespace exporttest {

// A private temporary folder while it lives; the export's copies go to the user's own folder in
// it.
class ExportTempFolder {
  public:
    // The user's own temporary folder.
    QString path() const;
    // Copies of the table, in the user's folder or out in the shared one.
    QStringList exportFiles() const;

  private:
    zartest::ScopedTempFolder system_;
};

// A grid of many rows, each with a number, two texts and a repeated one.
void FillLarge(zar::CGXGridWnd& grid, int rows);

// Holds the export's worker at its first report until `until` holds or the wait runs out.
class HeldExport {
  public:
    explicit HeldExport(std::function<bool()> until);
    ~HeldExport();
    bool released() const { return released_.load(); }

  private:
    std::function<bool()> until_;
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
    zar::ExcelExportObserver previous_;
};

}  // namespace exporttest
