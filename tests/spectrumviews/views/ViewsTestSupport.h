#pragma once
// What the pane tests share: the plotting server registered into a temporary registry for the
// whole run (tests/frame/PlotServerTestSupport.h), a document with a generated run open, and
// grabbing a widget to a PNG.

#include "document/SelectedResult.h"
#include "document/ViewKinds.h"
#include "document/hub/ZarDoc.h"
#include "frame/SplitterViews.h"
#include "plot/typelib/ZarPlotTypes.h"
#include "spectrumviews/views/DisplayIonsView.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

#include "tests/frame/PlotServerTestSupport.h"
#include "tests/spectrumviews/SpectrumTestRuns.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace viewstest {

using plottest::PlotLibrary;
using plottest::RegisteredPlotServer;

// Monoisotopic masses of the residues of the fixture peptide GGGGK, and of water.
inline constexpr double kG = 57.021464;
inline constexpr double kK = 128.094963;
inline constexpr double kWater = 18.010565;

// The text of a peak's label as the plotting server was given it.
inline QString LabelOf(const ZAR_PLOTLib::VXPlot_PeakInfo& info) {
    QString text;
    for (int k = 0; k < 16 && info.cLabelText[k] != 0; ++k)
        text += QChar(static_cast<char16_t>(info.cLabelText[k]));
    return text;
}

// Full scans at odd numbers, MS/MS scans at even numbers; the base peak of full scan n lies at
// 400 + n so each scan is recognisable by its spectrum.
inline bool WriteSmallRun(const QString& path, int scans) {
    return spectrumtest::WriteRun(
        path, scans, [](int n) { return n % 2 == 1; },
        [](int n) {
            spectrumtest::Peaks p;
            if (n % 2 == 1) {
                p.push_back({400.0 + n, 1000.0 + 100.0 * n});
                p.push_back({350.0, 200.0});
                p.push_back({900.0, 300.0});
            } else {
                p.push_back({150.0 + n, 500.0});
                p.push_back({450.0, 250.0});
            }
            return p;
        });
}

// The set-up the pane suites of this folder share: the plotting server registered, the panes
// provided, and a run written once for the suite by Run (`static constexpr const char* kName`,
// `static bool Write(const QString& path)`); each test starts with a document of its own. Each
// suite (each Run) has its own server, folder and run.
template <class Run>
class PaneSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<RegisteredPlotServer>();
        dir_ = std::make_unique<QTemporaryDir>();
        runPath_ = dir_->filePath(QString::fromLatin1(Run::kName));
        runWritten_ = Run::Write(runPath_);
        zar::RegisterSpectrumViews();
    }
    static void TearDownTestSuite() {
        server_.reset();
        dir_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(server_->ok());
        ASSERT_TRUE(runWritten_);
        doc_ = std::make_unique<zar::CZarDoc>();
    }
    void TearDown() override {
        layout_.reset();
        doc_.reset();
    }
    void OpenRun() { ASSERT_TRUE(doc_->OnOpenDocument(runPath_)); }
    // Shows the layout of a view type by itself, its panes told of the layout as the main window
    // tells them.
    void ShowLayout(zar::ViewType type, int width, int height, int hint) {
        layout_ = std::make_unique<zar::CSplitterLayoutView>(*zar::LayoutForViewType(type));
        layout_->resize(width, height);
        layout_->show();
        layout_->OnInitialUpdate();
        doc_->UpdateAllViews(nullptr, hint);
    }
    template <class View>
    View* Pane(const char* viewClass) const {
        return layout_ ? dynamic_cast<View*>(layout_->FindPane(QString::fromLatin1(viewClass)))
                       : nullptr;
    }

    static inline std::unique_ptr<RegisteredPlotServer> server_;
    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline QString runPath_;
    static inline bool runWritten_ = false;
    std::unique_ptr<zar::CZarDoc> doc_;
    std::unique_ptr<zar::CSplitterLayoutView> layout_;
};

// Pixels of one colour that the screen shows over a part of a window: what the user sees, not
// what a fresh paint would draw. The screen picture is kept under `name` when asked
// (zartest::KeepPicture).
inline int ScreenPixelsOver(QWidget& window, const QWidget& part, const QColor& colour,
                            const QString& name) {
    const QRect area(part.mapTo(&window, QPoint(0, 0)), part.size());
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    zartest::KeepPicture(screen, name);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (screen.pixelColor(x, y) == colour) ++count;
    return count;
}

// The display-ions page of a search hit, shown at the size given and filled once its work has
// ended.
inline void ShowHitIons(zar::CDisplayIonsView& ions, zar::HitNumber hit, int width, int height) {
    ions.resize(width, height);
    ions.show();
    ions.OnInitialUpdate();
    zar::SelectedResult item;
    item.kind = zar::ResultKind::Sorvex;
    item.viewType = zar::ResultsViewType::DisplayIons;
    item.hit = hit;
    ions.SetDtaFile(item);
    ASSERT_TRUE(zartest::WaitUntilDone(&ions, zartest::kWorkWaitMs));
}

}  // namespace viewstest
