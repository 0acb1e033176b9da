#pragma once
// The program around the result views, for the benchmarks of what a user does with loaded
// results: one document and its main frame wired as the program wires them (WireProgram's parts:
// the trace and spectrum panes stood in for, as they draw no results), shown on the offscreen
// display, with settings of its own in a folder that goes with it.

#include "bench/BenchSupport.h"

#include "app/MainFrame.h"
#include "app/program/WireProgram.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/ViewFactory.h"
#include "platform/core/MessageBox.h"
#include "platform/gui/Shell.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/RegisterResultViews.h"
#include "resultviews/views/SummaryView.h"
#include "tests/resultviews/views/panes/ResultPanes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace zarbench {

struct ResultsProgram {
    QTemporaryDir settings;
    std::unique_ptr<zar::CZarDoc> doc;
    std::unique_ptr<zar::CMainFrame> frame;

    ResultsProgram() {
        qputenv("ZAR_CONFIG_DIR", settings.path().toLocal8Bit());
        // The program tells its troubles in message boxes: here they are printed.
        zar::SetMessageBoxHandler([](const zar::MessageBoxRequest& r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.text.simplified()));
            return zar::DefaultAnswer(r.style);
        });
        // A workbook exported is not opened in a spreadsheet program.
        zar::SetShellOpener([](const QUrl&, const QString&) { return true; });
        zar::RegisterProgramPanes();
        for (const char* pane : {"CTraceView", "CSpecView"})
            zar::RegisterViewClass(QString::fromLatin1(pane),
                                   [pane](QWidget*) { return new zartest::StandInPane(pane); });
        doc = std::make_unique<zar::CZarDoc>();
        frame = std::make_unique<zar::CMainFrame>(doc.get());
        if (!zar::PlugSubsystemsInto(*frame))
            std::fprintf(stderr, "The main window's Info Bar could not be made\n");
        frame->resize(1400, 900);
        frame->show();
        QCoreApplication::processEvents();
    }
    ~ResultsProgram() {
        frame.reset();
        doc.reset();
    }

    zar::CSorvexResults& Set() const { return *doc->GetSorvexResults(); }
    zar::CSummaryView* Summary() const { return zartest::SummaryPane(*frame); }
    zar::CConsensusView* Consensus() const { return zartest::ConsensusPane(*frame); }

    // Opens a results folder as File > Open TurboSORVEX Results does and waits until the
    // summary shows it; the hits loaded, -1 when it did not end.
    int Open(const QString& folder) {
        if (!zar::OpenSorvexResults(*frame, folder)) return -1;
        const bool shown = ProcessEventsUntil([this] {
            return !frame->IsLoadingResults() && Summary() && Summary()->RowMapLength() > 0;
        });
        // What the frame shows once the load ended is painted.
        QCoreApplication::processEvents();
        return shown ? Set().GetHitCount() : -1;
    }
};

}  // namespace zarbench
