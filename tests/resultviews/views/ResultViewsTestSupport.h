#pragma once
// Helpers of the result-view tests: a document with its main frame and the views registered, a
// loaded copy of a fixture folder, and a result set filled by hand.

#include "app/MainFrame.h"
#include "app/program/WireProgram.h"
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/SplitterViews.h"
#include "platform/grid/GridRichText.h"
#include "platform/rawfile/RunFileWriter.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/MassmapView.h"
#include "resultviews/views/MultiConsensusView.h"
#include "resultviews/views/RegisterResultViews.h"
#include "resultviews/views/SummaryView.h"
#include "tests/resultviews/views/panes/ResultPanes.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/DemoResults.h"
#include "tools/demo/DemoWriter.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace rvtest {

inline bool CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + "/" + name, to + "/" + name)) return false;
    return true;
}

// The red letters of a sequence grid's cell, in order.
inline QString RedOf(const QString& cell) {
    QString red;
    for (const zar::RichTextRun& run : zar::ParseRichText(cell).runs)
        if (run.color == QColor(255, 0, 0)) red += run.text;
    return red;
}

// What the line above a result table says of an incomplete set; empty while it is hidden.
inline QString IncompleteNote(const QWidget* view) {
    const auto* note =
        view ? view->findChild<QLabel*>(QStringLiteral("IncompleteSetNote")) : nullptr;
    return note && !note->isHidden() ? note->text() : QString();
}

using zartest::WaitFor;

// The program around the views: one document, its main frame, the views registered.
struct Program {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    std::unique_ptr<zar::CZarDoc> doc = std::make_unique<zar::CZarDoc>();
    std::unique_ptr<zar::CMainFrame> frame = std::make_unique<zar::CMainFrame>(doc.get());

    Program() {
        zartest::StandInForPanes({"CTraceView", "CSpecView"});
        // Wired as the program is, but for the panes: the stand-ins above, and the views a test
        // registers first, stay.
        EXPECT_TRUE(zar::PlugSubsystemsInto(*frame));
        frame->resize(1100, 800);
    }
    ~Program() {
        frame.reset();
        doc.reset();
    }

    QString Folder() const { return dir.path() + "/results"; }

    // Loads a copy of a fixture folder through the status dialog and waits for its end.
    bool Load(const QString& fixture = QStringLiteral("resultviews/seven")) {
        if (!QDir(Folder()).exists() && !CopyFolder(zartest::DataPath(fixture), Folder()))
            return false;
        if (!zar::OpenSorvexResults(*frame, Folder())) return false;
        return WaitFor([this] { return !frame->IsLoadingResults(); });
    }

    zar::CSplitterLayoutView* Layout() const { return zartest::ResultsLayout(*frame); }
    zar::CSummaryView* Summary() const { return zartest::SummaryPane(*frame); }
    zar::CConsensusView* Consensus() const { return zartest::ConsensusPane(*frame); }
    zar::CSorvexResults& Set() const { return *doc->GetSorvexResults(); }
    void Refill() { doc->UpdateAllViews(nullptr, 52); }
    // What OK on the display options does: the tables keep the rows they show already.
    void ApplyOptions() { doc->UpdateAllViews(nullptr, 73); }

    zar::CMassmapView* Massmap() const { return zartest::ResultPane<zar::CMassmapView>(*frame); }
    // View type 11 shows the table by itself.
    zar::CMultiConsensusView* Multi() const {
        return dynamic_cast<zar::CMultiConsensusView*>(frame->CurrentView());
    }
    zar::CMassmapResults& MassmapSet() const { return *doc->GetMassmapResults(); }
    zar::CMultiConsensusResults& MultiSet() const { return *doc->GetMultiConsensusResults(); }

    // Loads a peptide-mapping folder, or the listed result folders, and waits for the end.
    bool LoadMassmap(const QString& folder) {
        if (!zar::OpenMassmapResults(*frame, folder)) return false;
        return WaitFor([this] { return !frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    }
    bool LoadMultiple(const QStringList& folders) {
        doc->GetMultiConsensusResults()->ClearResultList();
        for (const QString& f : folders)
            doc->GetMultiConsensusResults()->GetResultList().push_back({QString(), f});
        if (!zar::OpenMultipleResults(*frame)) return false;
        return WaitFor([this] { return !frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    }
};

// What a protein table shows: each protein row's protein index and the hit numbers of the
// match rows below it.
struct ShownProtein {
    int protein;
    std::vector<zar::HitNumber> hits;
};
inline std::vector<ShownProtein> ShownTable(const zar::CProteinTableView& view) {
    std::vector<ShownProtein> shown;
    for (const zar::ConsensusRowEntry& e : view.RowEntries()) {
        if (e.kind == zar::ConsensusRowEntry::kProteinRow)
            shown.push_back({e.protein, {}});
        else if (!shown.empty())
            shown.back().hits.push_back(e.hit);
    }
    return shown;
}

// A short run of `scans` scans of two peaks (scan n at 0.25 + 0.01 n minutes) written to path;
// the writer's complaint, if any, in error.
inline bool WriteShortRun(const QString& path, int scans, QString& error) {
    return zar::WriteRunFile(
        path, scans,
        [](int i) {
            zar::RunSpectrum s;
            s.scanNumber = i + 1;
            s.retentionTime = 0.25 + 0.01 * (i + 1);
            s.mz = {400.0, 500.0};
            s.intensity = {10.0, 20.0};
            return s;
        },
        error);
}

// The demo data set of a short run, written once for the whole test program.
struct DemoData {
    QTemporaryDir dir;
    zar::DemoRun run;
    QString folder;
    QString failure;
};

inline DemoData& Demo() {
    static DemoData data;
    static bool made = false;
    if (!made) {
        made = true;
        zar::DemoSettings settings;
        settings.runMinutes = 9.0;
        settings.firstElution = 1.0;
        settings.lastElution = 8.0;
        settings.intactMinutes = 8.6;
        data.run = zar::MakeDemoRun(settings);
        const QString target = data.dir.filePath(QStringLiteral("demo"));
        if (zar::WriteDemoFolder(target, data.run, false, data.failure)) data.folder = target;
    }
    return data;
}

// Slices of the summary's own size while it lives (a small set then is taken in several); the
// usual ones again when it goes.
struct Slices {
    Slices(int from, int each) { zar::CSummaryView::SetSlices(from, each); }
    ~Slices() { zar::CSummaryView::SetSlices(0, 0); }
};

// `count` copies of one result file in `folder`, named as a run's scans.
inline void CopiesOfOneResult(const QString& folder, int count) {
    for (int i = 0; i < count; ++i)
        QFile::copy(zartest::DataPath("resultviews/seven/run.0100.0100.1.out"),
                    folder + QString::asprintf("/run.%05d.%05d.1.out", i + 1, i + 1));
}

}  // namespace rvtest
