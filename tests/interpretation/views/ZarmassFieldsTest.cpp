// The typed fields of the deconvolution sheet: a value that is none is told with the field's
// name and limits, the field is shown and focused, and nothing is read or calculated.

#include "document/hub/ZarDoc.h"
#include "interpretation/ZarmassTransform.h"
#include "interpretation/views/ZarmassCalcPage.h"
#include "interpretation/views/ZarmassDeconvolutionPage.h"
#include "interpretation/views/ZarmassPropertySheet.h"
#include "interpretation/views/ZarmassSmoothPage.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/messages/Messages.h"

#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace zar;

namespace {

// The shared tail of every mass-range message; each case puts the field's own label before it
// ("Original spectrum: " or "Deconvoluted spectrum: "), so one comparison checks both the field's
// name and its limits.
const char* const kRangeOfMasses =
    "Please enter a range as two numbers first-last between 0 and 200000, the first not above "
    "the last.";

// One row of the table. It names the field that gets a bad text, the page that field sits on, the
// handler that is pressed and the one message box text that must follow.
struct FieldCase {
    // Joined with the typed text in the SCOPED_TRACE below, so a failure reads as, for example,
    // "letters in abc".
    const char* what;
    int page;  // the page that holds the field
    // Returns the edit whose text is set and later checked; for the points field this is the
    // editor inside the editable combo, which is why the focus check also accepts the combo.
    std::function<QLineEdit*(CZarmassPropertySheet&)> field;
    // The Smoothing and Averaging helpers click a check box on the smoothing page; Nothing is used
    // for fields that are read whatever the boxes say.
    std::function<void(CZarmassPropertySheet&)> prepare;  // what makes the field count
    const char* text;
    // Calls a page's handler directly rather than clicking its button, so the button's enabled
    // state plays no part in the case.
    std::function<void(CZarmassPropertySheet&)> press;
    QString message;
};

QLineEdit* CalcOriginal(CZarmassPropertySheet& s) {
    return s.CalcPage()->OriginalEdit();
}
QLineEdit* CalcWidth(CZarmassPropertySheet& s) {
    return s.CalcPage()->WidthEdit();
}
QLineEdit* DeconvOriginal(CZarmassPropertySheet& s) {
    return s.DeconvolutionPage()->OriginalEdit();
}
QLineEdit* DeconvMasses(CZarmassPropertySheet& s) {
    return s.DeconvolutionPage()->DeconvolutedEdit();
}
QLineEdit* DeconvWidth(CZarmassPropertySheet& s) {
    return s.DeconvolutionPage()->WidthEdit();
}
QLineEdit* Scans(CZarmassPropertySheet& s) {
    return s.SmoothPage()->ScansEdit();
}
QLineEdit* Points(CZarmassPropertySheet& s) {
    // The combo's line edit is the widget whose text is set, so the bad value is entered as if
    // typed into the combo.
    return s.SmoothPage()->PointsCombo()->lineEdit();
}

// The press helpers call the page slots directly; the table pairs fields on one page with buttons
// on another, for example the smoothing page's points field with Automatic on the Calculation
// page.
void Automatic(CZarmassPropertySheet& s) {
    s.CalcPage()->OnAutomatic();
}
void Convolute(CZarmassPropertySheet& s) {
    s.CalcPage()->OnConvolute();
}
void Deconvolute(CZarmassPropertySheet& s) {
    s.DeconvolutionPage()->OnDeconvolute();
}
void Nothing(CZarmassPropertySheet&) {}
// click() toggles the check box as a user's click would, so the points field takes part in what
// the pressed button reads.
void Smoothing(CZarmassPropertySheet& s) {
    s.SmoothPage()->SmoothingBox()->click();
}
void Averaging(CZarmassPropertySheet& s) {
    s.SmoothPage()->AveragingBox()->click();
}

}  // namespace

// Each pass builds its own capture, document, owner, trap and sheet, so nothing carries over from
// one case to the next.
TEST(ZarmassFields, AValueThatIsNoneStopsTheButtonBeforeAnythingIsRead) {
    const QString range = QString::fromLatin1(kRangeOfMasses);
    // The same width message is expected from the Calculation page's and the Deconvolution page's
    // width fields.
    const QString width =
        QStringLiteral("Width (mmu): Please enter a number between 0 and 100000.");
    // "2147483647" is the largest 32-bit int, so the points field is checked at the top of what an
    // int holds and must still be refused against the 3..99 limits.
    const FieldCase cases[] = {
        {"letters", 0, CalcOriginal, Nothing, "abc", Automatic, "Original spectrum: " + range},
        {"past the limit", 0, CalcOriginal, Nothing, "0-300000", Automatic,
         "Original spectrum: " + range},
        {"wrong way round", 0, CalcOriginal, Nothing, "20-3", Convolute,
         "Original spectrum: " + range},
        {"empty width", 0, CalcWidth, Nothing, "", Automatic, width},
        {"wide width", 0, CalcWidth, Nothing, "200000", Convolute, width},
        {"letters", 1, DeconvOriginal, Nothing, "abc", Deconvolute, "Original spectrum: " + range},
        {"wrong way round", 1, DeconvMasses, Nothing, "20000-5000", Deconvolute,
         "Deconvoluted spectrum: " + range},
        {"one number", 1, DeconvMasses, Nothing, "5000", Deconvolute,
         "Deconvoluted spectrum: " + range},
        {"empty width", 1, DeconvWidth, Nothing, "", Deconvolute, width},
        {"every point there is", 2, Points, Smoothing, "2147483647", Automatic,
         QStringLiteral("Number of Points: Please enter a number between 3 and 99.")},
        {"no points", 2, Points, Smoothing, "x", Deconvolute,
         QStringLiteral("Number of Points: Please enter a number between 3 and 99.")},
        {"scans the wrong way round", 2, Scans, Averaging, "50-20", Automatic,
         QStringLiteral("Scans: Please enter a range as two numbers first-last between 1 and "
                        "1000, the first not above the last.")},
    };
    for (const FieldCase& c : cases) {
        // Tags every failure in this pass with the case's label and text.
        SCOPED_TRACE(std::string(c.what) + " in " + c.text);
        zartest::MessageBoxCapture boxes;
        CZarDoc doc;  // no run: reading one would say so
        QWidget owner;
        // Catches the calculated, clear, info and updated messages sent to the owner; the list has
        // to stay empty, which shows no calculation result was reported.
        zartest::MessageTrap trap(
            &owner, {kMsgZarmassCalculated, kMsgZarmassClear, kMsgZarmassInfo, kMsgZarmassUpdated});
        CZarmassPropertySheet sheet(CZarmassPropertySheet::kCaptionId, &owner, 0);
        sheet.Create();
        sheet.show();
        // Two masses give the Calculation page values to work on, so only the bad field can be
        // what stops the handler.
        sheet.CalcPage()->SetSelectedMass(1000.0);
        sheet.CalcPage()->SetSelectedMass(1060.0);
        c.prepare(sheet);
        // The document's selection is read before the press and compared at the end; an unchanged
        // selection shows the run was not read.
        int before = -1, last = -1;
        doc.GetSelection(before, last);
        QLineEdit* field = c.field(sheet);
        field->setText(QString::fromLatin1(c.text));
        // Page 2 cases start from page 0, so the later check shows that the sheet itself turns to
        // the smoothing page to show the field.
        sheet.SetActivePage(c.page == 1 ? 1 : 0);
        c.press(sheet);
        // Lets queued events run, so any message the handler posted reaches the trap before it is
        // checked.
        QCoreApplication::processEvents();
        // Exactly one box, with the field's name and limits; a second box, or none, fails the
        // case.
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        // The sheet has turned to the page that holds the bad field.
        EXPECT_EQ(sheet.GetActiveIndex(), c.page);
        EXPECT_TRUE(field->isVisible());
        // An editable combo's text is its editor's.
        QWidget* focused = sheet.focusWidget();
        EXPECT_TRUE(focused == field || (focused && focused == field->parentWidget() &&
                                         qobject_cast<QComboBox*>(focused)));
        // The rejected text stays in the field, so the user can correct it rather than retype it.
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << "kept for a correction";
        EXPECT_TRUE(trap.caught().empty());
        // No transform was started by the Deconvolute handler.
        EXPECT_FALSE(sheet.DeconvolutionPage()->IsTransformRunning());
        // -2 differs from the -1 that before started with, so the check also fails if GetSelection
        // leaves first untouched.
        int first = -2;
        doc.GetSelection(first, last);
        EXPECT_EQ(first, before);
    }
}

TEST(ZarmassFields, AverageAndConvoluteWaitForAMassAfterClearAll) {
    zartest::MessageBoxCapture boxes;
    CZarDoc doc;
    CZarmassPropertySheet sheet(CZarmassPropertySheet::kCaptionId, nullptr, 0);
    sheet.Create();
    CZarmassDeconvolutionPage* page = sheet.DeconvolutionPage();
    // A transform was accepted, with a mass listed.
    doc.GetZarmassTransform()->SetTransformDone(true);
    page->SetSelectedMass(17000.0);
    // Recomputes the deconvolution buttons from the engine's done flag and the listed masses.
    sheet.EnableDeconvolutionButtons();
    ASSERT_TRUE(page->AverageButton()->isEnabled());
    ASSERT_TRUE(page->ConvoluteButton()->isEnabled());
    // Clearing the masses turns off Average and Convolute, while Deconvolute stays available.
    page->OnClearAll();
    EXPECT_FALSE(page->AverageButton()->isEnabled());
    EXPECT_FALSE(page->ConvoluteButton()->isEnabled());
    EXPECT_TRUE(page->DeconvoluteButton()->isEnabled());
    // One mass after Clear All is enough to bring both buttons back while the transform counts as
    // done.
    page->SetSelectedMass(16950.0);
    EXPECT_TRUE(page->AverageButton()->isEnabled());
    EXPECT_TRUE(page->ConvoluteButton()->isEnabled());
    // Before any accepted transform a mass alone enables neither.
    doc.GetZarmassTransform()->SetTransformDone(false);
    // With the done flag off, Clear All and then a new mass must leave Average disabled.
    page->OnClearAll();
    page->SetSelectedMass(16950.0);
    EXPECT_FALSE(page->AverageButton()->isEnabled());
    // None of these steps shows a message box.
    EXPECT_TRUE(boxes.texts().isEmpty());
}
