// The result tables' context menu: what the user picks runs once the menu is gone, so the view
// may go while a pick's work runs.

#include "resultviews/views/ResultTableMenu.h"

#include "frame/grids/ExcelExport.h"
#include "platform/grid/GridWnd.h"

#include "tests/frame/ExcelExportTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <functional>

using namespace zar;
using exporttest::ExportTempFolder;
using exporttest::FillLarge;
using exporttest::HeldExport;

namespace {

// A view holding a table with the result tables' context menu, exporting as they do.
struct MenuView {
    QPointer<QWidget> view = new QWidget;
    CGXGridWnd* grid = new CGXGridWnd(view);
    QTemporaryDir runs;
    int exports = 0;
    std::optional<Status> code;
    void ShowMenu() {
        ShowResultTableMenu(
            view, [] {},
            [this] {
                ++exports;
                code = ExportToExcel(*grid, runs.filePath(QStringLiteral("r.mzML")),
                                     QStringLiteral("a.xlt"), QStringLiteral("A"));
            });
    }
};

// Processes events until `done` holds; false after `ms`.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Picks Export > Excel in the open context menu, as a user typing its letters does.
void PickExportExcel(int presses = 0) {
    QTimer::singleShot(20, [presses] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return PickExportExcel(presses);
        // "&Export" opens its menu, where "&Excel" is picked.
        const bool inExport = menu->title() == QStringLiteral("&Export");
        if (presses == 0 || inExport) QTest::keyClick(menu, Qt::Key_E);
        if (!inExport) PickExportExcel(presses + 1);
    });
}

}  // namespace

// Export > Excel from a table's context menu, and the view replaced while the export runs (as
// File > New, or a load that ends, replaces it): the export goes on from its snapshot, and
// nothing of the view or its menu is left on the stack when the view goes.
TEST(ExcelExport, TheViewGoingDuringAnExportFromItsMenuIsNoCrash) {
    ExportTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture desktop;
    MenuView v;
    FillLarge(*v.grid, 2000);
    std::atomic<bool> viewGone{false};
    HeldExport held([&] { return viewGone.load(); });
    PickExportExcel();
    // Once the export has begun: the frame replaces the view, deleting it at the next turn of
    // the event loop.
    QTimer gone;
    QObject::connect(&gone, &QTimer::timeout, [&] {
        if (v.exports == 0 || !v.view) return;
        v.view->deleteLater();
        gone.stop();
    });
    gone.start(5);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!v.view) viewGone = true;
    });
    watch.start(5);
    v.ShowMenu();
    ASSERT_TRUE(WaitUntil([&] { return v.code.has_value(); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(viewGone.load());
    EXPECT_TRUE(v.code->ok());
    EXPECT_TRUE(QFileInfo::exists(v.runs.filePath(QStringLiteral("rA.xlsx"))));
}
