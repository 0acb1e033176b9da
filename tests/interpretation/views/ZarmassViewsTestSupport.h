#pragma once
// What the deconvolution window tests share: a short demo run with its intact-protein scan
// (written once per test run), a main frame with its Info Bar and every pane registered over
// the test's own settings, picking the document's current scan, and waiting for posted work.

#include "app/MainFrame.h"
#include "app/infobar/InfoBar.h"
#include "document/hub/ZarDoc.h"
#include "tools/demo/DemoRun.h"

#include "tests/interpretation/views/InterpretationFrame.h"

#include <QString>

#include <functional>
#include <memory>

namespace zarmassviewstest {

// A demo run of the same kinds of scans in less time; its intact scan holds myoglobin at
// charges 12 to 22.
struct IntactRun {
    QString path;  // empty when it could not be written
    zar::DemoRun run;
    // m/z of the protein at a charge, as the generator put it.
    double Mz(int charge) const;
};
const IntactRun& DemoIntactRun();

// The document's current scan becomes this one; false when the run has no such scan.
bool SelectScan(zar::CZarDoc& doc, int scan);

// The interpretation tests' main window with the intact run open at its intact scan.
class ZarmassFrame : public interpviewstest::InterpretationFrame {
  public:
    ZarmassFrame();
    // The server is registered and the intact scan is the current one.
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

using zartest::WaitFor;

}  // namespace zarmassviewstest
