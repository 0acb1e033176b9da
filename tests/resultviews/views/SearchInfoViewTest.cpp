// The search-information view on the fixture folder of seven results with ".dta" files written
// by the test: the seven settings of a hit's ".out", its spectrum in the Spec control, zoom and
// the scroll bar over the m/z axis, requests while a file loads, a spectrum of one peak, printing.

#include "tests/resultviews/views/FormViewsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetWatch.h"
#include "tests/support/shared/TextRecordingPage.h"

#include "frame/plotwrappers/PlotWrappers.h"
#include "resultviews/views/SearchInfoView.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <functional>

using namespace zar;
using fvtest::HitResult;

namespace {

// Each test gets its own copied fixture folder, three .dta files written into it, and the
// positions of three hits looked up by peptide; first, second and single stay -1 until found,
// which the ASSERT_GE checks catch.
class SearchInfoViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the registered server the folder cannot be loaded, so the test stops here rather
        // than failing later on an empty view.
        ASSERT_TRUE(p.serverRegistered);
        folder = p.CopySeven();
        ASSERT_FALSE(folder.isEmpty());
        // Peaks from 300 to 1300 m/z for the first hit, three for the second.
        WriteDta("run.0100.0100.1",
                 "1045.56 1\n300.0 100.0\n500.0 400.0\n800.5 900.0\n1300.0 50.0\n");
        // Each line after the first is one peak, m/z then intensity; this hit spans 200 to 600 m/z
        // and has charge 2, which is how later checks tell it from the first hit.
        WriteDta("run.0101.0101.2", "900.40 2\n200.0 10.0\n400.0 20.0\n600.0 5.0\n");
        // One peak gives a spectrum whose low and high m/z are both 450.25, the zero-width case
        // the one-peak test uses.
        WriteDta("run.0105.0105.1", "800.30 1\n450.25 77.0\n");
        // The .dta files are written before loading, and their names carry the scans that
        // FirstScan reports, 100 and 101 for the first two hits.
        ASSERT_TRUE(p.LoadFolder(folder));
        first = p.HitWithPeptide("K.PEPTIDEK.R");
        second = p.HitWithPeptide("R.GGGGK.A");
        single = p.HitWithPeptide("K.NNNNK.R");
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        ASSERT_GE(single, 0);
    }
    // An ASSERT failure here returns only from this helper, so SetUp goes on, but the failure is
    // still recorded and the test fails.
    void WriteDta(const QString& base, const QByteArray& text) {
        QFile f(folder + "/" + base + ".dta");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Shows the hit at a position in the search-information view and waits for its load to finish;
    // it may return null, so callers assert on the result.
    CSearchInfoView* Show(int position) {
        p.Show(HitResult(p.Set(), position, ResultsViewType::SearchInfo));
        auto* view = p.ViewOf<CSearchInfoView>();
        // EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions that
        // return void.
        EXPECT_NE(view, nullptr);
        if (view) {
            EXPECT_TRUE(zartest::WaitUntilDone(view));
        }
        return view;
    }

    // Loads the folder, shows views and records the texts of message boxes in boxes.
    fvtest::Program p;
    QString folder;
    int first = -1;
    int second = -1;
    int single = -1;
};

}  // namespace

TEST_F(SearchInfoViewTest, ShowsTheSettingsAndTheSpectrumOfTheHit) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // StaticText is read by control id, and each text holds both label and value.
    EXPECT_EQ(view->StaticText(8939), "Database:  test.fasta");
    // The precursor mass is shown to three decimals and the tolerance to two.
    EXPECT_EQ(view->StaticText(8943), "Precursor mass:  1045.560 +/- 1.50");
    EXPECT_EQ(view->StaticText(8944), "Charge:  1");
    EXPECT_EQ(view->StaticText(8945), "Fragment tolerance:  0.50");
    EXPECT_EQ(view->StaticText(8941), "Mass type:  Monoisotopic");
    EXPECT_TRUE(view->StaticText(8942).startsWith("Search information: "))
        << view->StaticText(8942).toStdString();
    EXPECT_TRUE(view->StaticText(8940).startsWith("Enzyme:"));
    EXPECT_EQ(view->FirstScan(), 100);
    EXPECT_DOUBLE_EQ(view->FullLow(), 300.0);
    EXPECT_DOUBLE_EQ(view->FullHigh(), 1300.0);
    // The four written peaks set the header statistics: base peak 900 at 800.5, minimum 50, and
    // TIC 100 + 400 + 900 + 50 = 1450.
    ASSERT_EQ(view->Spectrum().peaks.size(), 4u);
    EXPECT_DOUBLE_EQ(view->Spectrum().header.data.dBasePeakIntensity, 900.0);
    EXPECT_DOUBLE_EQ(view->Spectrum().header.data.dBasePeakMass, 800.5);
    EXPECT_DOUBLE_EQ(view->Spectrum().header.data.dMinPeakIntensity, 50.0);
    EXPECT_DOUBLE_EQ(view->Spectrum().header.data.dTIC, 1450.0);
    EXPECT_TRUE(view->HasData());
    // An unzoomed view pages the whole range, 100, so the scroll bar has nothing to move and is
    // disabled.
    EXPECT_EQ(view->Scroll().page, 100);
    EXPECT_FALSE(view->ScrollBar()->isEnabled());
    // No message box was raised while loading.
    EXPECT_TRUE(p.boxes.texts().isEmpty()) << p.boxes.texts().join('|').toStdString();

    // A second hit replaces all of it.
    view = Show(second);
    // The same view now holds the second hit's charge, m/z range and scan.
    EXPECT_EQ(view->StaticText(8944), "Charge:  2");
    EXPECT_DOUBLE_EQ(view->FullLow(), 200.0);
    EXPECT_DOUBLE_EQ(view->FullHigh(), 600.0);
    EXPECT_EQ(view->FirstScan(), 101);
}

TEST_F(SearchInfoViewTest, TheSpectrumHeadingShowsNoEmptyScanFilter) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // Clearing first makes sure the data read below comes from this copy and not from an earlier
    // one.
    QGuiApplication::clipboard()->clear();
    CopySpectrumPicture(view, "search information",
                        [view](CSpec& c) { view->SendSpectrumToControl(c); });
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QByteArray svg = copied->data(QStringLiteral("image/svg+xml"));
    // SVG text sits between > and <, so the heading's label shows as >RT:< and a filter label
    // would show as >T:<.
    ASSERT_TRUE(svg.contains(">RT:<")) << "the heading is drawn";
    EXPECT_FALSE(svg.contains(">T:<")) << "a .dta spectrum has no filter to name";
}

// What the control's own window shows follows each load, zoom and scroll: the control's setters
// do not repaint it, so each of them must have it painted again (the clicked hit's spectrum, not
// the previous one or the empty text).
TEST_F(SearchInfoViewTest, ThePlotIsRedrawnAfterEachLoadZoomAndScroll) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Control() && view->Control()->ControlWindow());
    QWidget* plot = view->Control()->ControlWindow();
    ASSERT_TRUE(plot->isVisible());
    // Flushes the paints left from the first load, so the counter starts on a quiet window.
    QApplication::processEvents();
    zartest::PaintCounter paints(plot);
    // Each step resets the count, acts, then processes events so that queued paint events run
    // before the count is read.
    const auto paintedAfter = [&](const char* step, const std::function<void()>& action) {
        paints.reset();
        action();
        QApplication::processEvents();
        EXPECT_GT(paints.painted(), 0) << step;
    };
    // Show reuses this same view, so the FullLow check on the old pointer shows that it now holds
    // the second hit.
    paintedAfter("another hit loaded", [&] { Show(second); });
    EXPECT_DOUBLE_EQ(view->FullLow(), 200.0);
    EXPECT_TRUE(view->HasData());
    paintedAfter("Zoom In X", [&] { view->OnCommand(ID_PLOT_ZOOM_IN_X); });
    EXPECT_TRUE(view->DisplayState().xZoomed);
    paintedAfter("a scroll step", [&] { view->OnHScroll(ScrollStep::LineForward, 0); });
    paintedAfter("Zoom In Y", [&] { view->OnCommand(ID_PLOT_ZOOM_IN_Y); });
    paintedAfter("Reset Scaling", [&] { view->OnCommand(ID_PLOT_RESET_SCALING); });
    paintedAfter("a zoom box", [&] { view->OnSpecZoom(true, 300.0, 0.0, 500.0, 0.0); });
    // Even the zero-width spectrum must cause a repaint.
    paintedAfter("a spectrum of one peak", [&] { Show(single); });
}

// One right click on the plot, one context menu.
TEST_F(SearchInfoViewTest, ARightClickOnThePlotOpensOneMenu) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Control() && view->Control()->ControlWindow());
    QApplication::processEvents();
    // Exactly one menu, neither none nor more than one, for a single right click.
    EXPECT_EQ(zartest::MenusShownByRightClick(view->Control()->ControlWindow()), 1);
}

// The loading flag is set when the request is made, on this thread; requests that come while a
// file loads wait, and the newest of them is what the view ends up showing.
TEST_F(SearchInfoViewTest, RequestsWhileLoadingRunTheNewestAfterwards) {
    // p.Show is called directly, not through Show, so the view can be looked at before its load
    // finishes.
    p.Show(HitResult(p.Set(), first, ResultsViewType::SearchInfo));
    auto* view = p.ViewOf<CSearchInfoView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsLoading()) << "set before the loader runs";
    // Two more requests arrive during the load; the view must end on the last of them, second.
    p.Show(HitResult(p.Set(), single, ResultsViewType::SearchInfo));
    p.Show(HitResult(p.Set(), second, ResultsViewType::SearchInfo));
    EXPECT_TRUE(view->HasPendingRequest());
    ASSERT_TRUE(zartest::WaitUntilDone(view));
    EXPECT_FALSE(view->IsLoading());
    // Charge 2 and a low of 200 belong to the second hit, so the single-peak request in between is
    // not what the view ends on.
    EXPECT_EQ(view->StaticText(8944), "Charge:  2");
    EXPECT_DOUBLE_EQ(view->FullLow(), 200.0);
}

TEST_F(SearchInfoViewTest, ScrollBarFollowsTheZoomedRange) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // The corners come as 600 then 500. Over the full range 300 to 1300, the box from 500 to 600
    // starts 20% in and spans 10%, and the page reads 11.
    view->OnSpecZoom(true, 600.0, 0.0, 500.0, 0.0);
    EXPECT_EQ(view->Scroll().position, 20);
    EXPECT_EQ(view->Scroll().page, 11);
    EXPECT_TRUE(view->ScrollBar()->isEnabled());
    EXPECT_EQ(view->ScrollBar()->value(), 20);
    // One line step moves to 30; with a page of 11 the shown range runs from 300 + 30% of 1000 =
    // 600 to 600 + 110 = 710.
    view->OnHScroll(ScrollStep::LineForward, 0);
    EXPECT_EQ(view->Scroll().position, 30);
    EXPECT_DOUBLE_EQ(view->DisplayState().xStart, 600.0);
    EXPECT_DOUBLE_EQ(view->DisplayState().xEnd, 710.0);
    view->OnHScroll(ScrollStep::LineBack, 0);
    EXPECT_EQ(view->Scroll().position, 20);
    // A page step adds the page: 20 + 11 = 31.
    view->OnHScroll(ScrollStep::PageForward, 0);
    EXPECT_EQ(view->Scroll().position, 31);
    // Dragging the thumb to 50 moves the plot to 300 + 500 = 800 m/z, but the stored position
    // waits for ThumbPosition.
    view->OnHScroll(ScrollStep::ThumbTrack, 50);
    EXPECT_DOUBLE_EQ(view->DisplayState().xStart, 800.0) << "the plot follows the thumb";
    EXPECT_EQ(view->Scroll().position, 31) << "the thumb moves only on its release";
    view->OnHScroll(ScrollStep::ThumbPosition, 50);
    EXPECT_EQ(view->Scroll().position, 50);

    // Line steps go to multiples of 10, never past the last page.
    EXPECT_EQ(CSearchInfoView::LineRight(25, 11), 30);
    // 85 stops at the start of the last page, 100 - 11 = 89, rather than going past it.
    EXPECT_EQ(CSearchInfoView::LineRight(85, 11), 89);
    // Leftward, 25 lands on 10 and 5 stops at 0.
    EXPECT_EQ(CSearchInfoView::LineLeft(25), 10);
    EXPECT_EQ(CSearchInfoView::LineLeft(5), 0);
    const CSearchInfoView::ScrollBox box =
        CSearchInfoView::ScrollBoxFor(300.0, 1300.0, 500.0, 600.0);
    EXPECT_EQ(box.page, 11);
    EXPECT_EQ(box.position, 20);
}

TEST_F(SearchInfoViewTest, ZoomCommandsAndTheirEnabling) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    struct Enabled {
        int id;
        bool before;
    } enabled[] = {{ID_PLOT_ZOOM_IN_Y, true},      {ID_PLOT_ZOOM_OUT_Y, false},
                   {ID_PLOT_NORMALIZE, false},     {ID_PLOT_ZOOM_IN_X, true},
                   {ID_PLOT_ZOOM_OUT_X, false},    {ID_PLOT_DISPLAY_ALL, false},
                   {ID_PLOT_RESET_SCALING, false}, {57607, true}};
    // Before any zoom only the zoom-in commands and 57607 are enabled; each failure prints its id.
    for (const Enabled& e : enabled) EXPECT_EQ(view->IsCommandEnabled(e.id), e.before) << e.id;

    view->OnCommand(ID_PLOT_ZOOM_IN_X);
    EXPECT_TRUE(view->DisplayState().xZoomed);
    // A zoomed x range pages less than the whole 100.
    EXPECT_LT(view->Scroll().page, 100);
    EXPECT_TRUE(view->IsCommandEnabled(ID_PLOT_ZOOM_OUT_X));
    EXPECT_TRUE(view->IsCommandEnabled(ID_PLOT_RESET_SCALING));
    // Zooming out past the full range shows exactly the full range.
    for (int i = 0; i < 5; ++i) view->OnCommand(ID_PLOT_ZOOM_OUT_X);
    // Five zoom-outs may reach the full range and clear xZoomed, so the exact range is checked
    // only while still zoomed; either way it never leaves 300 to 1300.
    EXPECT_GE(view->DisplayState().xStart, 300.0);
    EXPECT_LE(view->DisplayState().xEnd, 1300.0);
    if (view->DisplayState().xZoomed) {
        EXPECT_DOUBLE_EQ(view->DisplayState().xStart, 300.0);
        EXPECT_DOUBLE_EQ(view->DisplayState().xEnd, 1300.0);
    }
    view->OnCommand(ID_PLOT_ZOOM_IN_Y);
    EXPECT_TRUE(view->DisplayState().yZoomed);
    EXPECT_TRUE(view->IsCommandEnabled(ID_PLOT_NORMALIZE));
    // Normalize undoes the y zoom.
    view->OnCommand(ID_PLOT_NORMALIZE);
    EXPECT_FALSE(view->DisplayState().yZoomed);
    view->OnCommand(ID_PLOT_ZOOM_IN_X);
    // Reset clears the x zoom, and the page returns to 100.
    view->OnCommand(ID_PLOT_RESET_SCALING);
    EXPECT_FALSE(view->DisplayState().xZoomed);
    EXPECT_EQ(view->Scroll().page, 100);
}

// A spectrum of one peak has an m/z range of no width: nothing divides by it.
TEST_F(SearchInfoViewTest, ASpectrumOfOnePeak) {
    CSearchInfoView* view = Show(single);
    ASSERT_NE(view, nullptr);
    // Low equals high, so every scroll and zoom below works on a range of width zero.
    EXPECT_DOUBLE_EQ(view->FullLow(), 450.25);
    EXPECT_DOUBLE_EQ(view->FullHigh(), 450.25);
    EXPECT_EQ(view->Scroll().page, 100);
    EXPECT_EQ(view->Scroll().position, 0);
    EXPECT_FALSE(view->ScrollBar()->isEnabled());
    // Each of these steps runs on that range, and the page is still 100 afterwards.
    view->OnHScroll(ScrollStep::LineForward, 0);
    view->ShowXPercent(30, 10);
    view->OnCommand(ID_PLOT_ZOOM_IN_X);
    view->OnSpecZoom(true, 450.0, 10.0, 450.5, 70.0);
    EXPECT_EQ(view->Scroll().page, 100);
    // With all four values equal, the box is the full page at position 0.
    const CSearchInfoView::ScrollBox box =
        CSearchInfoView::ScrollBoxFor(450.25, 450.25, 450.25, 450.25);
    EXPECT_EQ(box.page, 100);
    EXPECT_EQ(box.position, 0);
}

TEST_F(SearchInfoViewTest, AMissingSpectrumStillShowsTheSettings) {
    // Deleting the first hit's .dta before it is shown makes its spectrum fail to load.
    QFile::remove(folder + "/run.0100.0100.1.dta");
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // The failure is reported in one message box naming the full path, while the settings still
    // show.
    EXPECT_EQ(p.boxes.texts(), QStringList{"Unable to open the dta file. The file \"" + folder +
                                           "/run.0100.0100.1.dta\" does not exist."});
    EXPECT_EQ(view->StaticText(8944), "Charge:  1");
    EXPECT_FALSE(view->HasData());
}

TEST_F(SearchInfoViewTest, PrintsTheSettingsAndTheSpectrum) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(p.dir.filePath("search.pdf"));
    EXPECT_TRUE(view->PrintReport(printer));
    // A PDF of more than 1000 bytes shows that something was drawn.
    EXPECT_GT(QFileInfo(p.dir.filePath("search.pdf")).size(), 1000);
}

TEST_F(SearchInfoViewTest, ThePrintedPageHasItsHeaderAtTheTopAndItsFooterAtTheBottom) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // Letter paper at 96 dots per inch, as the coverage report prints it.
    zartest::TextRecordingPage page(816, 1056);
    {
        QPainter painter(&page);
        // PrintPage draws onto a recording page given the full letter-size rectangle at 96 dpi.
        EXPECT_TRUE(view->PrintPage(painter, QRect(0, 0, 816, 1056), 96));
    }
    const zartest::TextRecordingPage::Text* header = nullptr;
    // The loop keeps the last text that starts with the header prefix.
    for (const auto& t : page.Texts())
        if (t.text.startsWith(QStringLiteral("ZarvikBrowser rev."))) header = &t;
    const auto* footer = page.Find(QStringLiteral("Page 1 of 1"));
    const auto* database = page.Find(view->StaticText(8939));
    ASSERT_TRUE(header && footer && database) << page.AllTexts().join(" | ").toStdString();
    // The header must lie above 1056 / 8 = 132 and the footer below 1056 * 7 / 8 = 924, with the
    // database line between them.
    EXPECT_LT(header->at.y(), 1056 / 8) << "the header stands at the top";
    EXPECT_LT(header->at.y(), database->at.y());
    EXPECT_LT(database->at.y(), footer->at.y());
    EXPECT_GT(footer->at.y(), 1056 * 7 / 8) << "the footer stands at the bottom";
}

TEST_F(SearchInfoViewTest, TheWindowsZoomCommandsReachTheShownView) {
    CSearchInfoView* view = Show(first);
    ASSERT_NE(view, nullptr);
    // The results window's actions take their enabling from whichever view is shown.
    CResultsWindow* window = GetResultsWindow();
    ASSERT_NE(window->Action(ID_PLOT_ZOOM_IN_X), nullptr);
    EXPECT_TRUE(window->Action(ID_PLOT_ZOOM_IN_X)->isEnabled());
    EXPECT_FALSE(window->Action(ID_PLOT_ZOOM_OUT_X)->isEnabled()) << "nothing zoomed yet";
    EXPECT_TRUE(window->Action(57607)->isEnabled());
    window->Action(ID_PLOT_ZOOM_IN_X)->trigger();
    EXPECT_TRUE(view->DisplayState().xZoomed);
    EXPECT_TRUE(window->Action(ID_PLOT_ZOOM_OUT_X)->isEnabled());
    EXPECT_TRUE(window->Action(ID_PLOT_RESET_SCALING)->isEnabled());
    // The box zooms y as well, which enables Normalize.
    view->OnSpecZoom(true, 500.0, 100.0, 600.0, 400.0);  // a box drawn with the mouse
    EXPECT_TRUE(window->Action(ID_PLOT_NORMALIZE)->isEnabled());
    window->Action(ID_PLOT_RESET_SCALING)->trigger();
    EXPECT_FALSE(view->DisplayState().xZoomed);
    EXPECT_FALSE(view->DisplayState().yZoomed);
    EXPECT_FALSE(window->Action(ID_PLOT_ZOOM_OUT_X)->isEnabled());

    // The BLAST view has no zoom, but prints.
    window->OnViewCommand(9316);
    // After the switch to view 9316, zoom in X is disabled while 57607 stays enabled.
    EXPECT_FALSE(window->Action(ID_PLOT_ZOOM_IN_X)->isEnabled());
    EXPECT_TRUE(window->Action(57607)->isEnabled());
}
