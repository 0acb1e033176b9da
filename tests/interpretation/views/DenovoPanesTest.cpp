// The panes of the de novo layout: the candidate grid with its clicks, menu and printing; the
// scatter plot; the spectrum with its modes, marks, keys, zoom, scroll bar, printing and labels.

#include "tests/interpretation/views/DenovoViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/UpdateHints.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "interpretation/DenovoEngine.h"
#include "interpretation/views/DenovoCommands.h"
#include "interpretation/views/DenovoParamsDlg.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/fileio/VXResults.h"
#include "spectrumviews/views/AnnotateDialog.h"
#include "spectrumviews/views/AnnotationTargets.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/RegisterPepmatchViews.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMarginsF>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace zar;
using namespace denovotest;

namespace {

// Collects the non-empty texts of one column over every row from 1 on, since row 0 holds the
// titles; the size of the result is the number of filled rows in that column.
QStringList GridTexts(CDenovoView& view, int column) {
    QStringList texts;
    for (int row = 1; row <= view.Grid()->GetRowCount(); ++row)
        if (const QString t = view.Grid()->GetValueRowCol(row, column); !t.isEmpty()) texts << t;
    return texts;
}

// Pixels of a picture that are neither white nor the background of the page.
int InkInside(const QImage& image, const QRect& area) {
    // Counts over the rectangle including its bottom row and right column, so callers must pass a
    // rectangle that lies inside the image.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

// Fixture holding one DenovoFrame per test; most tests call Load first, so that the demo
// experiment is sequenced and all three panes exist before they are used.
class DenovoPanesTest : public ::testing::Test {
  protected:
    void Load() {
        ASSERT_TRUE(LoadDemoExperiment(f_));
        ASSERT_NE(f_.CandidateView(), nullptr);
        ASSERT_NE(f_.SpecView(), nullptr);
        ASSERT_NE(f_.ScatterView(), nullptr);
    }
    // Runs UpdateCommandUI before reading the action, because an action's enabled state is brought
    // up to date with the active pane only by that call.
    bool Enabled(int id) {
        f_.frame().UpdateCommandUI();
        return f_.frame().Action(id)->isEnabled();
    }

    DenovoFrame f_;
};

}  // namespace

// A run opened without the MSn Browser passing it any scans, so the layout is shown with nothing
// sequenced.
TEST_F(DenovoPanesTest, BeforeAnyLoadThePanesSayThereIsNoData) {
    QTemporaryDir dir;
    const QString run = infobartest::WriteRun(
        dir.path(), QStringLiteral("plain.mzML"),
        {infobartest::Spectrum(1, 1, 0.5), infobartest::Spectrum(2, 2, 1.0, {445.12})});
    ASSERT_TRUE(f_.Open(run));
    ASSERT_TRUE(f_.ShowLayout()) << "View > Denovo Sequencing shows the whole layout";
    CDenovoView* view = f_.CandidateView();
    ASSERT_NE(view, nullptr);
    CDenovoGrid* grid = view->Grid();
    // The empty grid still keeps its 50 rows; only their texts are blank.
    EXPECT_EQ(grid->GetRowCount(), 50);
    EXPECT_TRUE(GridTexts(*view, 2).isEmpty());
    // Row 0 carries the six column titles, read here with columns 1 to 6.
    const char* titles[] = {"M+H", "Sequence", "Score", "CS (1-D)", "CS (2-D)", "CS (MS2)"};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(grid->GetValueRowCol(0, c), QString::fromLatin1(titles[c - 1]));
    EXPECT_EQ(grid->GetColWidth(1), 100);
    EXPECT_GE(grid->GetColWidth(2), 400);

    // Without data, the scatter and spectrum panes refuse printing and zoom, and the scroll bar
    // stays disabled.
    EXPECT_FALSE(f_.ScatterView()->DataValid());
    EXPECT_FALSE(f_.ScatterView()->IsViewCommandEnabled(ID_FILE_PRINT));
    CDenovoSpecView* spec = f_.SpecView();
    EXPECT_FALSE(spec->DataValid());
    EXPECT_EQ(spec->NoDataText(), QStringLiteral("No processed spectral data available"));
    EXPECT_FALSE(spec->IsViewCommandEnabled(ID_FILE_PRINT));
    EXPECT_FALSE(spec->IsViewCommandEnabled(ID_PLOT_ZOOM_IN_X));
    EXPECT_FALSE(spec->ScrollBar()->isEnabled());
    // The arrow keys step nowhere while no raw spectrum is shown.
    EXPECT_FALSE(spec->StepScan(1));
    zartest::KeepPicture(f_.frame(), QStringLiteral("empty-layout"));
    // An empty list of box texts means that no message box came up while the empty layout was
    // shown.
    EXPECT_TRUE(f_.boxes().texts().isEmpty());
}

// Each case writes a cell into row 3 and clicks it. Numbers before and after the letters are read
// as leading and trailing gaps, and a missing one reads as 0. The spectrum gets two labels for
// each letter, so "ABC" gives 6 and "NECFLS" gives 12.
TEST_F(DenovoPanesTest, ACandidateClickSelectsItsGapsAndLetters) {
    Load();
    CDenovoView* view = f_.CandidateView();
    CDenovoSpecView* spec = f_.SpecView();
    struct Case {
        const char* cell;
        int leading;
        const char* letters;
        int trailing;
        size_t marks;
    } cases[] = {
        {"114.ABC.200", 114, "ABC", 200, 6},
        {"ABC", 0, "ABC", 0, 6},
        {"NECFLS.265", 0, "NECFLS", 265, 12},
    };
    for (const Case& c : cases) {
        // The cell is overwritten directly, so the click parses whatever text the row holds rather
        // than an engine result.
        view->Grid()->SetValueRange(3, 2, QString::fromLatin1(c.cell));
        f_.ClickSequence(3);
        int a = -1, b = -1;
        QString text;
        f_.doc().GetDenovoSelection(a, b, text);
        EXPECT_EQ(a, c.leading) << c.cell;
        EXPECT_EQ(text, QString::fromLatin1(c.letters)) << c.cell;
        EXPECT_EQ(b, c.trailing) << c.cell;
        EXPECT_EQ(view->Selection().text, QString::fromLatin1(c.letters));
        EXPECT_EQ(spec->Labels().size(), c.marks) << c.cell;
    }
    // An empty row selects nothing: the spectrum loses its marks.
    f_.ClickSequence(40);
    // Row 40 lies past the candidates, so the click drops the marks while the spectrum itself
    // stays valid.
    EXPECT_TRUE(spec->Labels().empty());
    EXPECT_TRUE(spec->DataValid());
}

TEST_F(DenovoPanesTest, TheGridsMenuOpensTheSettingsAndPrints) {
    Load();
    CDenovoView* view = f_.CandidateView();
    // Each menu item carries its command id in data(), which is how the DeNovo item is found;
    // separators have no text and are skipped.
    std::unique_ptr<QMenu> menu = view->BuildContextMenu();
    QStringList texts;
    QAction* denovo = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        texts << a->text();
        if (a->data().toInt() == ID_ACTION_DENOVO) denovo = a;
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("De&Novo..."), QStringLiteral("Pa&ge Setup..."),
                                  QStringLiteral("Page &Header and Footer..."),
                                  QStringLiteral("&Print...")}));
    ASSERT_NE(denovo, nullptr);
    ASSERT_TRUE(denovo->isEnabled());
    // Highlighting an item puts its prompt in the status bar; closing the menu says "Ready".
    emit menu->hovered(denovo);
    // The hovered signal alone is enough to put the item's prompt in the status bar.
    EXPECT_EQ(f_.frame().statusBar()->currentMessage(),
              QStringLiteral("Change the de novo sequencing parameters"));
    emit menu->aboutToHide();
    EXPECT_EQ(f_.frame().statusBar()->currentMessage(), QStringLiteral("Ready"));
    // Triggering the item opens the parameters dialog; Settle runs the queued events first, so the
    // dialog exists as a child of the frame when it is looked up.
    denovo->trigger();
    Settle();
    auto* dialog = f_.frame().findChild<CDenovoParamsDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Rejecting the dialog hides it, so the print checks that follow run with the grid as the
    // frame's active pane.
    dialog->reject();

    // File > Print and the page commands follow the grid while it is the active pane.
    f_.frame().ActivateViewOf(view->Grid());
    // Activating the view of the grid widget must make the candidate view itself the active one,
    // because the print commands follow the active view.
    ASSERT_EQ(f_.frame().ActiveView(), view);
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PAGE_HEADER_FOOTER));
    QTemporaryDir dir;
    // The PDF goes into the temporary directory and disappears with it at the end of the test.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("candidates.pdf")));
    // The candidates print inside margins of 72 points at the top, 48 at the left and bottom and
    // 24 at the right, as the other lists of one result.
    const std::optional<QMarginsF>& margins = view->Grid()->PrintProperties().margins;
    ASSERT_TRUE(margins.has_value());
    // QMarginsF takes left, top, right, bottom, so (48, 72, 24, 48) is 48 at the left, 72 at the
    // top, 24 at the right and 48 at the bottom.
    EXPECT_EQ(*margins, QMarginsF(48, 72, 24, 48));
    ASSERT_TRUE(view->PrintTo(printer));
    // After PrintTo, the printer's page layout carries the grid's margins in points.
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(48, 72, 24, 48));
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Only the "%PDF" signature is checked, which proves that a PDF file was written.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    // The active pane wears its frame.
    const QImage picture = view->grab().toImage();
    // The left edge of the active pane, sampled at mid height, is yellow; the inactive spectrum
    // pane is not.
    EXPECT_EQ(picture.pixelColor(0, picture.height() / 2), QColor(Qt::yellow));
    EXPECT_NE(f_.SpecView()->grab().toImage().pixelColor(0, 40), QColor(Qt::yellow));
}

TEST_F(DenovoPanesTest, NewSettingsChangeTheCandidates) {
    Load();
    CDenovoView* view = f_.CandidateView();
    ASSERT_GT(GridTexts(*view, 2).size(), 3);
    f_.frame().RunCommand(ID_ACTION_DENOVO);
    Settle();
    auto* dialog = f_.frame().findChild<CDenovoParamsDlg*>();
    ASSERT_NE(dialog, nullptr);
    // A maximum of 3 together with a percent of 0; afterwards exactly 3 filled rows are expected.
    dialog->MaxCandidatesEdit()->setText(QStringLiteral("3"));
    dialog->PercentOfHighestEdit()->setText(QStringLiteral("0"));
    dialog->OnOK();
    Settle();
    EXPECT_EQ(GridTexts(*view, 2).size(), 3) << "the browser's scans were sequenced again";
    EXPECT_EQ(view->Grid()->GetValueRowCol(1, 2), AlphabetSpelling(kDemoPeptide));
    EXPECT_EQ(view->Grid()->GetRowCount(), 50);

    // No candidate reaches a minimum primary score of 1: the grid empties.
    f_.frame().RunCommand(ID_ACTION_DENOVO);
    Settle();
    dialog->MinPrimaryScoreEdit()->setText(QStringLiteral("1.00"));
    dialog->OnOK();
    Settle();
    EXPECT_TRUE(GridTexts(*view, 2).isEmpty());
    // The mass column empties along with the sequences.
    EXPECT_TRUE(GridTexts(*view, 1).isEmpty());
}

TEST_F(DenovoPanesTest, TheSpectrumModesShowTheEnginesSpectra) {
    Load();
    CDenovoSpecView* spec = f_.SpecView();
    // Each mode command is paired with the prefix its heading must start with; the plain MS2
    // spectrum comes last, so it is the mode left shown.
    const std::pair<int, const char*> modes[] = {
        {ID_DENOVO_MS2_RED, "MS2 Spectrum - Red"},
        {ID_DENOVO_MS2_BLUE, "MS2 Spectrum - Blue"},
        {ID_DENOVO_YB_RED, "Y-B Spectrum (Red)"},
        {ID_DENOVO_YB_BLUE, "Y-B Spectrum (Blue)"},
        {ID_DENOVO_YB_RED_PLUS_BLUE, "Y-B Spectrum (Red + Blue)"},
        {ID_DENOVO_YB_RED_MINUS_BLUE, "Y-B Spectrum (Red - Blue)"},
        {ID_DENOVO_MS2_SPECTRUM, "MS2 Spectrum"},
    };
    // The engine's result before any mode switch is kept as the baseline compared at the end.
    const int candidates = f_.doc().GetDenovoEngine()->FormatSequenceTable();
    int shown = 0;
    for (const auto& [id, name] : modes) {
        spec->OnModeCommand(id);
        EXPECT_EQ(spec->Mode(), CDenovoSpecView::ModeOfCommand(id));
        // A spectrum without a point above 0 (no blue ions here) shows the empty text.
        EXPECT_EQ(spec->DataValid(), !spec->Spectrum().peaks.empty()) << name;
        if (spec->DataValid()) {
            ++shown;
            EXPECT_TRUE(
                spec->Heading().startsWith(QString::fromLatin1(name) + QStringLiteral("  NL: ")))
                << spec->Heading().toStdString();
        }
        // Every point shown has a positive intensity and a whole-number position, whatever the
        // mode.
        for (const CVXDataPeak& p : spec->Spectrum().peaks) {
            EXPECT_GT(p.dIntensity, 0.0);
            EXPECT_EQ(p.dPosition, std::floor(p.dPosition))
                << "one-dimensional spectra lie on nominal masses";
        }
    }
    // At least 5 of the 7 modes have points; modes built from blue ions may be empty.
    EXPECT_GE(shown, 5);
    EXPECT_TRUE(spec->DataValid()) << "the MS2 spectrum, shown last";
    // Showing the spectra leaves the document's ranking as it was.
    EXPECT_EQ(f_.doc().GetDenovoEngine()->FormatSequenceTable(), candidates);
    EXPECT_EQ(f_.CandidateView()->Grid()->GetValueRowCol(1, 2), AlphabetSpelling(kDemoPeptide));

    // The popup menu lists the spectra with the one shown checked.
    std::unique_ptr<QMenu> menu = spec->BuildContextMenu();
    int checked = 0, modeItems = 0;
    // ModeOfCommand gives 0 for ids that are not spectrum modes, so only mode items are counted.
    // That is eight, one more than the seven stepped through above.
    ForEachCommandItem(menu.get(), [&](QAction* a, int id) {
        if (CDenovoSpecView::ModeOfCommand(id) == 0) return;
        ++modeItems;
        if (a->isChecked()) {
            ++checked;
            EXPECT_EQ(id, ID_DENOVO_MS2_SPECTRUM);
        }
    });
    EXPECT_EQ(modeItems, 8);
    EXPECT_EQ(checked, 1);
}

TEST_F(DenovoPanesTest, TheRawModeShowsTheCurrentScanAndItsKeysStep) {
    Load();
    CDenovoSpecView* spec = f_.SpecView();
    CVXResults* results = f_.doc().GetCurrentResults();
    ASSERT_NE(results, nullptr);
    CVXUserResult* u = results->GetCurrentUserResult();
    ASSERT_NE(u, nullptr);
    ASSERT_GT(u->chro.points.size(), 3u);
    // The current scan is put on the second chromatogram point, so steps in both directions can be
    // checked.
    u->currentScanPosition = u->chro.points[1].dPosition;
    // Outside the raw mode, StepScan returns false and leaves the position unchanged.
    EXPECT_FALSE(spec->StepScan(1)) << "the keys step only in the raw mode";
    EXPECT_EQ(u->currentScanPosition, u->chro.points[1].dPosition);

    spec->OnModeCommand(ID_DENOVO_RAW_SPECTRUM);
    ASSERT_TRUE(spec->DataValid());
    EXPECT_TRUE(spec->Heading().startsWith(QStringLiteral("Raw Spectrum  NL: ")));
    const int scan = spec->Spectrum().header.data.nScanNumber;
    EXPECT_GT(scan, 0);
    // A forward step moves currentScanPosition to the next chromatogram point, points[2], and the
    // views then show a higher scan number.
    EXPECT_TRUE(spec->StepScan(1));
    EXPECT_EQ(u->currentScanPosition, u->chro.points[2].dPosition);
    EXPECT_GT(spec->Spectrum().header.data.nScanNumber, scan)
        << "the views were told of the new scan";
    // The control's arrow keys.
    ASSERT_NE(spec->Control()->ControlWindow(), nullptr);
    // The control's Left arrow steps back to points[1]; Settle delivers the key event first.
    QTest::keyClick(spec->Control()->ControlWindow(), Qt::Key_Left);
    Settle();
    EXPECT_EQ(u->currentScanPosition, u->chro.points[1].dPosition);
    // From points[1], one step reaches points[0], and a second step fails.
    EXPECT_TRUE(spec->StepScan(-1));
    EXPECT_FALSE(spec->StepScan(-1)) << "the first scan has none before it";
    EXPECT_EQ(u->currentScanPosition, u->chro.points[0].dPosition);
    // The position is put on the last point to check the other bound.
    u->currentScanPosition = u->chro.points.back().dPosition;
    EXPECT_FALSE(spec->StepScan(1)) << "nor the last one after it";
}

TEST_F(DenovoPanesTest, ZoomAndTheScrollBarMoveTheShownWindow) {
    Load();
    CDenovoSpecView* spec = f_.SpecView();
    // The header's mass range is the full width; the scroll bar measures the shown window as a
    // percent of it, from 0 to 100.
    const double low = spec->Spectrum().header.data.dLowMass;
    const double high = spec->Spectrum().header.data.dHighMass;
    const double span = high - low;
    ASSERT_GT(span, 0.0);
    // While unzoomed, only zooming in is enabled.
    EXPECT_TRUE(spec->IsViewCommandEnabled(ID_PLOT_ZOOM_IN_X));
    EXPECT_FALSE(spec->IsViewCommandEnabled(ID_PLOT_ZOOM_OUT_X));
    // Zooming in keeps the middle half, so the page step becomes 50 and the value 25, a window
    // from 25% to 75%.
    spec->OnViewCommand(ID_PLOT_ZOOM_IN_X);
    EXPECT_TRUE(spec->Display().xZoomed);
    QScrollBar* bar = spec->ScrollBar();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->pageStep(), 50);
    EXPECT_EQ(bar->value(), 25);
    // A line to the right goes to the next multiple of 10, to the left to the one below.
    spec->OnHScroll(ScrollStep::LineForward, 0);
    EXPECT_EQ(bar->value(), 30);
    EXPECT_NEAR(spec->Display().xStart, low + 0.30 * span, 1e-9);
    EXPECT_NEAR(spec->Display().xEnd, low + 0.80 * span, 1e-9);
    spec->OnHScroll(ScrollStep::LineForward, 0);
    spec->OnHScroll(ScrollStep::LineForward, 0);
    // Two more lines forward give 40 and then 50, held there because 100 - 50 = 50.
    EXPECT_EQ(bar->value(), 50) << "never beyond 100 - page";
    spec->OnHScroll(ScrollStep::ThumbTrack, 15);
    EXPECT_EQ(bar->value(), 15);
    // From a thumb position of 15, a line back goes down to 10; a page back gives 10 - 50, held at
    // 0, which brings xStart back to low.
    spec->OnHScroll(ScrollStep::LineBack, 0);
    EXPECT_EQ(bar->value(), 10);
    spec->OnHScroll(ScrollStep::PageBack, 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NEAR(spec->Display().xStart, low, 1e-9);
    // A zoom box from the control; a new selection keeps the window, Reset Scaling drops it.
    spec->OnSpecZoom(true, low + 100.0, 0.0, low + 200.0, 0.0);
    EXPECT_NEAR(spec->Display().xStart, low + 100.0, 1e-9);
    f_.ClickSequence(1);
    EXPECT_TRUE(spec->Display().xZoomed);
    EXPECT_TRUE(spec->IsViewCommandEnabled(ID_PLOT_RESET_SCALING));
    spec->OnViewCommand(ID_PLOT_ZOOM_IN_Y);
    EXPECT_TRUE(spec->Display().yZoomed);
    // Reset Scaling clears both axes' zoom and disables the scroll bar again.
    spec->OnViewCommand(ID_PLOT_RESET_SCALING);
    EXPECT_FALSE(spec->Display().xZoomed);
    EXPECT_FALSE(spec->Display().yZoomed);
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(DenovoPanesTest, ThePlotsPrintOnAPage) {
    Load();
    f_.ClickSequence(1);
    // The same page and arguments go to LayOutPrintedPage below, so its plot and footer rectangles
    // match what PrintPage drew.
    const QRect page(0, 0, 850, 1100);
    for (CZarViewWidget* pane : {static_cast<CZarViewWidget*>(f_.SpecView()),
                                 static_cast<CZarViewWidget*>(f_.ScatterView())}) {
        EXPECT_TRUE(pane->IsViewCommandEnabled(ID_FILE_PRINT)) << pane->ViewClassName();
        QImage image(page.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // Each pane class has its own PrintPage, so the pane is cast to its class before
            // printing.
            if (auto* spec = qobject_cast<CDenovoSpecView*>(pane))
                spec->PrintPage(painter, page, 100, 100, false);
            else
                static_cast<CDenovoScatterView*>(pane)->PrintPage(painter, page, 100, 100, false);
        }
        zartest::KeepPicture(image,
                             QStringLiteral("print-%1").arg(QLatin1String(pane->ViewClassName())));
        const PrintedPage p = LayOutPrintedPage(page, 100, 100, false);
        // At least 2000 ink pixels are required in the plot area and at least 50 in the footer.
        EXPECT_GT(InkInside(image, p.plot), 2000) << pane->ViewClassName();
        EXPECT_GT(InkInside(image, p.footer), 50) << "the run's name above the plot";
    }
    EXPECT_TRUE(f_.boxes().texts().isEmpty());
}

TEST_F(DenovoPanesTest, TheSpectrumTakesLabelsFromTheAnnotateDialog) {
    // Registers the views that the Annotate commands need before the layout is loaded.
    RegisterPepmatchViews();  // Display > Annotate
    Load();
    CDenovoSpecView* spec = f_.SpecView();
    spec->OnModeCommand(ID_DENOVO_MS2_SPECTRUM);
    ASSERT_TRUE(spec->DataValid());
    // The spectrum pane must report the de novo annotation kind, so that the dialog targets it.
    EXPECT_EQ(AnnotationKindOf(spec), kAnnotateDenovoSpectrum);
    f_.frame().ActivateViewOf(spec);
    ASSERT_TRUE(Enabled(ID_ANNOTATE_ADD_TEXT));
    ASSERT_TRUE(Enabled(ID_ANNOTATE_CLEAR_ALL));
    f_.frame().RunCommand(ID_ANNOTATE_ADD_TEXT);
    CAnnotateDialog* dlg = AnnotateDialog();
    ASSERT_TRUE(dlg);

    // A click beside the most intense peak picks it.
    const std::vector<CVXDataPeak>& peaks = spec->Spectrum().peaks;
    // Finds the most intense peak; the click 0.2 to its right should still pick it.
    const auto top = std::max_element(
        peaks.begin(), peaks.end(),
        [](const CVXDataPeak& a, const CVXDataPeak& b) { return a.dIntensity < b.dIntensity; });
    // The control is redrawn before each grab, so the pictures compare only what the annotation
    // changed.
    spec->Control()->RedrawControl();
    const QImage before = spec->Control()->ControlWindow()->grab().toImage();
    spec->OnSpecLButtonUp(true, top->dPosition + 0.2, 0.0);
    EXPECT_EQ(dlg->TargetKind(), kAnnotateDenovoSpectrum);
    ASSERT_TRUE(dlg->ApplyButton()->isEnabled());
    dlg->TextEdit()->setText(QStringLiteral("the base peak"));
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8987))->click();  // boxed
    qobject_cast<QAbstractButton*>(dlg->GetDlgItem(8999))->click();  // above the graph
    dlg->OnApply();
    spec->Control()->RedrawControl();
    const QImage labelled = spec->Control()->ControlWindow()->grab().toImage();
    EXPECT_NE(labelled, before);
    zartest::KeepPicture(labelled, QStringLiteral("denovo-annotated"));
    f_.frame().RunCommand(ID_ANNOTATE_CLEAR_ALL);
    spec->Control()->RedrawControl();
    // Clear All must restore the control pixel for pixel to the unlabelled picture.
    EXPECT_EQ(spec->Control()->ControlWindow()->grab().toImage(), before);
    qobject_cast<QPushButton*>(dlg->GetDlgItem(2))->click();  // Close
    // Delivers the deferred deletions queued by closing the dialog before the fixture is torn
    // down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Another run opened in place of the one sequenced: View > Denovo Sequencing shows no candidate
// and no spectrum of the run that went.
TEST_F(DenovoPanesTest, AnotherRunLeavesNoCandidateOfTheOldOne) {
    Load();
    ASSERT_FALSE(f_.CandidateView()->Grid()->GetValueRowCol(1, 2).isEmpty());
    ASSERT_TRUE(f_.SpecView()->DataValid());
    QTemporaryDir dir;
    QString error;
    const QString other = dir.path() + QStringLiteral("/other.mzML");
    // A copy of the demo file under another name is opened as a different run; DemoFolder reports
    // problems through error.
    ASSERT_TRUE(QFile::copy(infobartest::DemoFolder(&error) + QStringLiteral("/demo.mzML"), other));
    ASSERT_TRUE(f_.Open(other));
    // Opening the new run leaves the engine with no spectra loaded.
    EXPECT_EQ(f_.doc().GetDenovoEngine()->SpectraLoaded(), 0);
    ASSERT_TRUE(f_.ShowLayout());
    ASSERT_NE(f_.CandidateView(), nullptr);
    EXPECT_TRUE(f_.CandidateView()->Grid()->GetValueRowCol(1, 2).isEmpty());
    EXPECT_FALSE(f_.SpecView()->DataValid());
    int a = -1, b = -1;
    // The sequence starts as "x", so finding it empty proves that GetDenovoSelection cleared it.
    QString sequence = QStringLiteral("x");
    f_.doc().GetDenovoSelection(a, b, sequence);
    EXPECT_TRUE(sequence.isEmpty());
}
