// A search's note in the main window's status bar: read whole at the window's usual width, and
// gone once another run is opened.

#include "app/MainFrame.h"
#include "app/ZarApp.h"
#include "app/program/WireProgram.h"
#include "search/views/SearchNote.h"
#include "tools/demo/DemoWriter.h"

#include "tests/support/TestSupport.h"

#include <QFontMetrics>
#include <QStatusBar>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// What an Orbitrap search's end tells: the extraction's counts, then the search program's notes.
QString LongNote() {
    return QStringLiteral(
        "1160 of 1166 MS/MS spectra written; Group Scan merged 6; dropped: 0 below the "
        "threshold, 0 with too few ions, 0 outside the mass range. sorvex27: 12 spectra are "
        "heavier than any peptide it can score; the engine keeps 5 matches of each spectrum "
        "(num_output_lines); proteins searched: 9439 of 9439; Comet's own files are in "
        "/home/user/results/comet-Ab12Cd, which the next search removes.");
}

class StatusNoteFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(WireProgram(app, {}), StartOutcome::Shown);
        frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(1200, 820);
    }

    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    CZarApp app;
    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(StatusNoteFixture, ALongNoteIsReadWholeAtTheWindowsWidth) {
    QStatusBar* bar = frame->statusBar();
    ShowSearchNote(LongNote());
    EXPECT_EQ(bar->currentMessage(), LongNote());
    const QFontMetrics metrics(bar->font());
    // The note takes more than one line at this width.
    ASSERT_GT(metrics.horizontalAdvance(LongNote()), bar->width());
    const auto fits = [&] {
        const QRect room = bar->contentsRect();
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width() - 8, 10000),
                                                  Qt::AlignLeft | Qt::TextWordWrap, LongNote());
        return needed.height() <= room.height();
    };
    // Laid out with what the message asked for.
    zartest::FlushPostedEvents();
    EXPECT_TRUE(fits()) << "the bar is " << bar->height() << " high";
    EXPECT_EQ(bar->toolTip(), LongNote());

    // A short message gives the room back.
    const int tall = bar->height();
    bar->showMessage(QStringLiteral("Ready"));
    zartest::FlushPostedEvents();
    EXPECT_LT(bar->height(), tall);
}

TEST_F(StatusNoteFixture, ANoteGoesWhenAnotherRunIsOpened) {
    QTemporaryDir dir;
    DemoSettings settings;
    settings.runMinutes = 4.0;
    settings.firstElution = 1.0;
    settings.lastElution = 3.5;
    settings.intactMinutes = 3.8;
    QString error;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    ASSERT_TRUE(WriteDemoFolder(demo, MakeDemoRun(settings), false, error)) << qPrintable(error);
    ShowSearchNote(LongNote());
    ASSERT_EQ(frame->statusBar()->currentMessage(), LongNote());
    ASSERT_TRUE(frame->OpenRun(demo + QStringLiteral("/demo.mzML")));
    EXPECT_NE(frame->statusBar()->currentMessage(), LongNote());

    // Another message the bar shows meanwhile is not the note's to clear.
    ShowSearchNote(LongNote());
    frame->statusBar()->showMessage(QStringLiteral("Scan 12"));
    ASSERT_TRUE(frame->OpenRun(demo + QStringLiteral("/demo.mzML")));
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Scan 12"));
}
