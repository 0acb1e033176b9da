#include "frame/ProgramPrinter.h"

#include "platform/gui/PrintJob.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

namespace zar {

QPrinter& ProgramPrinter() {
    // Half an inch left and bottom, three quarters at the top, a quarter on the right.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageMargins(QMarginsF(0.5, 0.75, 0.25, 0.5), QPageLayout::Inch);
        KeepPrintDialogFor(*p);
        return p;
    }();
    return *printer;
}

}  // namespace zar
