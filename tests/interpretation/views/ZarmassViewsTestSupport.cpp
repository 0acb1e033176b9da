/*
 * Builds the shared intact-protein demo run once per process and opens it in a test frame. On its
 * first call, DemoIntactRun writes the generated scans to an mzML file in a function-local
 * temporary directory. ZarmassFrame then opens that file and makes the intact scan current through
 * SelectScan. Its ok() is true only when the base frame, the write, the open and the selection all
 * succeeded.
 */
#include "tests/interpretation/views/ZarmassViewsTestSupport.h"

#include "platform/rawfile/RunFileWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace zar;

namespace zarmassviewstest {

double IntactRun::Mz(int charge) const {
    return DemoMz(run.intactMass, charge);
}

const IntactRun& DemoIntactRun() {
    // Static, so the directory and the file in it outlive every test that reads the run; both go
    // away only at program exit.
    static QTemporaryDir dir;
    static IntactRun made = [] {
        IntactRun r;
        DemoSettings settings;
        settings.runMinutes = 1.5;
        settings.firstElution = 0.2;
        settings.lastElution = 1.2;
        settings.intactMinutes = 1.3;
        r.run = MakeDemoRun(settings);
        const QString path = dir.filePath(QStringLiteral("demo.mzML"));
        QString error;
        // The path is kept only when the run has an intact scan and the file was written;
        // otherwise it stays empty, and ZarmassFrame then reports failure.
        if (r.run.intactScan > 0 &&
            WriteRunFile(
                path, static_cast<int>(r.run.scans.size()),
                [&r](int i) { return r.run.scans[static_cast<size_t>(i)]; }, error))
            r.path = path;
        return r;
    }();
    return made;
}

bool SelectScan(CZarDoc& doc, int scan) {
    CVXResults* results = doc.GetCurrentResults();
    CVXUserResult* user = results ? results->GetCurrentUserResult() : nullptr;
    const double time = doc.ScanToRetentionTime(scan);
    // A document without a current user result, or a scan with no positive retention time, leaves
    // the current position unchanged.
    if (!user || time <= 0.0) return false;
    user->currentScanPosition = time;
    return true;
}

ZarmassFrame::ZarmassFrame() : InterpretationFrame(1100, 800) {
    const IntactRun& run = DemoIntactRun();
    ok_ = InterpretationFrame::ok() && !run.path.isEmpty() && doc().OnOpenDocument(run.path) &&
          SelectScan(doc(), run.run.intactScan);
}

}  // namespace zarmassviewstest
