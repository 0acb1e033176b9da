/*
 * Drives the interpretation test frame through the de novo steps a user takes: opening a run,
 * choosing the de novo layout, finding its panes by class name in the current splitter layout, and
 * clicking grid cells through the real viewport. Each step that posts messages ends with Settle,
 * so callers see panes and documents after that work has run. LoadDemoExperiment matches the MS3
 * experiment of a peptide and y ion to its MSn Browser row by label and clicks it. When the demo
 * data or the row is absent, it records a test failure and returns false.
 */
#include "tests/interpretation/views/DenovoViewsTestSupport.h"

#include "frame/FrameCommands.h"
#include "frame/SplitterViews.h"
#include "interpretation/views/RegisterDenovoViews.h"
#include "platform/com/ComRegistry.h"
#include "platform/core/Numbers.h"
#include "platform/registry/RegKey.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;

namespace denovotest {

DenovoFrame::DenovoFrame() : InterpretationFrame(1280, 900) {
    // A frame whose plot server did not register is reported as a non-fatal failure, and the test
    // goes on.
    EXPECT_TRUE(ok());
}

bool DenovoFrame::Open(const QString& path) {
    const bool ok = frame().OpenRun(path);
    Settle();
    return ok;
}

bool DenovoFrame::ShowLayout() {
    frame().RunCommand(ID_VIEW_DENOVO);
    Settle();
    return doc().GetViewType() == ViewType::Denovo;
}

namespace {

template <class T>
T* PaneOf(CMainFrame& frame, const char* name) {
    // Null when the current view is not a splitter layout; the pane found under the class name is
    // cast to T unchecked, and a null from FindPane passes through.
    auto* layout = qobject_cast<CSplitterLayoutView*>(frame.CurrentView());
    return layout ? static_cast<T*>(layout->FindPane(QString::fromLatin1(name))) : nullptr;
}

}  // namespace

CDenovoView* DenovoFrame::CandidateView() const {
    return PaneOf<CDenovoView>(frame(), CDenovoView::kClassName);
}

CDenovoScatterView* DenovoFrame::ScatterView() const {
    return PaneOf<CDenovoScatterView>(frame(), CDenovoScatterView::kClassName);
}

CDenovoSpecView* DenovoFrame::SpecView() const {
    return PaneOf<CDenovoSpecView>(frame(), CDenovoSpecView::kClassName);
}

void DenovoFrame::ClickSequence(int row) {
    CDenovoView* view = CandidateView();
    ASSERT_NE(view, nullptr);
    CDenovoGrid* grid = view->Grid();
    // Grid rows and columns are 1-based and model indexes 0-based, so row 1 is model row 0;
    // scrolling first puts the cell in the viewport, so that visualRect gives a point the click
    // can land on.
    grid->scrollTo(grid->GetModel()->index(row - 1, CDenovoView::kSequenceColumn - 1));
    const QRect cell =
        grid->visualRect(grid->GetModel()->index(row - 1, CDenovoView::kSequenceColumn - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
}

bool LoadDemoExperiment(DenovoFrame& f, const QString& peptide, int yIon) {
    QString error;
    const QString demo = infobartest::DemoFolder(&error);
    if (demo.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    if (!f.Open(demo + QStringLiteral("/demo.mzML"))) {
        ADD_FAILURE() << "the demo run did not open";
        return false;
    }
    f.bar().ShowPage(CInfoBar::kMSnBrowserPage);
    Settle();
    CMSnListPage& page = f.bar().MSnListPage();
    const DemoRun& run = infobartest::DemoRunData();
    int row = 0;
    for (const DemoMs3& m : run.ms3) {
        if (run.peptides[static_cast<size_t>(m.peptide)].sequence != peptide || m.residues != yIon)
            continue;
        const QString label = QCFormat("MS3 of %.2f@35.0 %.2f@35.0", m.firstMz, m.secondMz);
        // Row is 1-based, so 0 means none found yet; the first row with the label wins.
        for (size_t i = 0; i < page.Rows().size() && row == 0; ++i)
            if (page.Rows()[i].label == label) row = static_cast<int>(i) + 1;
    }
    if (row == 0) {
        ADD_FAILURE() << "no MS3 experiment of " << peptide.toStdString();
        return false;
    }
    const QRect cell = page.Grid()->visualRect(page.Grid()->GetModel()->index(row - 1, 0));
    QTest::mouseClick(page.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
    return true;
}

void Settle() {
    // Three passes also deliver messages that were posted while earlier ones were handled.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QString AlphabetSpelling(QString sequence) {
    sequence.replace(QLatin1Char('I'), QLatin1Char('L'));
    sequence.replace(QLatin1Char('Q'), QLatin1Char('K'));
    return sequence;
}

}  // namespace denovotest
