#pragma once
// The plotting server as the tests of the windows that host its controls reach it: registered
// into a settings folder of the test's own from the library the build made (the program that
// includes this defines ZAR_PLOT_LIBRARY).

#include "platform/com/ComRegistry.h"
#include "platform/registry/RegKey.h"

#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

namespace plottest {

inline QString PlotLibrary() {
    return QFileInfo(QStringLiteral(ZAR_PLOT_LIBRARY)).absoluteFilePath();
}

// Registers the server once per suite in a settings folder of its own.
class RegisteredPlotServer {
  public:
    RegisteredPlotServer() {
        config_ = std::make_unique<zartest::ScopedConfigDir>();
        zar::ResetRegistryCache();
        ok_ = zar::RegisterServerLibrary(PlotLibrary(), false) == zar::S_OK;
    }
    ~RegisteredPlotServer() {
        config_.reset();
        zar::ResetRegistryCache();
    }
    bool ok() const { return ok_; }

  private:
    std::unique_ptr<zartest::ScopedConfigDir> config_;
    bool ok_ = false;
};

}  // namespace plottest
