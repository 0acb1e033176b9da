// Numeric edit controls refuse values outside their limits, as typed and as read back; the
// dialog bases validate on the way in and show the limits.

#include "platform/controls/ColorLabel.h"
#include "platform/controls/DialogBase.h"
#include "platform/controls/EditTextOnly.h"
#include "platform/controls/NumericEditCtrl.h"

#include "tests/support/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zar;

// Each case builds a fresh validator from the limits and the decimal count, then checks the state
// for the whole text. Out-of-range numbers, a lone minus, an unfinished exponent and empty text
// are Intermediate. A fraction with zero decimals, letters and a second exponent are Invalid. With
// two decimals, "4.255" is still Acceptable, so the decimal count does not cap typing.
TEST(NumberValidatorTest, TypingHoldsToNumbersAndKeepsThemAsTyped) {
    struct Case {
        double lower, upper;
        int decimals;
        const char* text;
        QValidator::State expected;
    };
    // A number outside the limits stays as typed, so that the check on the way in tells the
    // limits: refusing the key would leave another number ("20" as "2") without a word.
    const Case cases[] = {
        {1, 15, 0, "7", QValidator::Acceptable},
        {1, 15, 0, "15", QValidator::Acceptable},
        {1, 15, 0, "16", QValidator::Intermediate},
        {1, 15, 0, "0", QValidator::Intermediate},
        {1, 15, 0, "-", QValidator::Intermediate},
        {1, 15, 0, "-3", QValidator::Intermediate},
        {1, 15, 0, "1.5", QValidator::Invalid},  // whole numbers only
        {1, 15, 0, "abc", QValidator::Invalid},
        {1, 15, 0, "1x", QValidator::Invalid},
        {-5, 5, 2, "-", QValidator::Intermediate},
        {-5, 5, 2, "-4.25", QValidator::Acceptable},
        {-5, 5, 2, "-6", QValidator::Intermediate},
        {-5, 5, 2, "4.255", QValidator::Acceptable},
        {0, 10, 1, "20", QValidator::Intermediate},
        {0, 100, 2, "100.5", QValidator::Intermediate},
        {0, 100, 2, "", QValidator::Intermediate},
        {100, 2000, 2, "5", QValidator::Intermediate},
        // The exponent form is typed as it stands: its "e" is never dropped ("1e300" as 1300).
        {0, 1e20, 2, "1e", QValidator::Intermediate},
        {0, 1e20, 2, "1e300", QValidator::Intermediate},
        {0, 1e20, 2, "2.5E5", QValidator::Acceptable},
        {0, 1e20, 2, "1e-", QValidator::Intermediate},
        {1, 15, 0, "1e1", QValidator::Intermediate},  // whole numbers are read without one
        {0, 1e20, 2, "1e3e", QValidator::Invalid},
    };
    for (const Case& c : cases) {
        CNumberValidator v(c.lower, c.upper, c.decimals, nullptr);
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.expected)
            << c.text << " in " << c.lower << ".." << c.upper;
    }
}

// What is typed reaches the field as typed, digits past the limits and exponents alike, and is
// taken on the way in or refused with the field's name and its limits: never read as another
// number ("1e300" as 1300).
TEST(NumberValidatorTest, TypedNumbersReachTheFieldAsTypedAndAreTakenOrRefusedByName) {
    // taken is the expected variable after the exchange; told is the expected message, empty when
    // the value is accepted.
    struct Case {
        const char* label;
        double value, lower, upper;
        const char* typed;
        double taken;  // the value read back, or the old one when refused
        const char* told;
    } cases[] = {
        {"&Daltons:", 0.3, 0.0, 10.0, "20", 0.3,
         "Daltons: Please enter a number between 0 and 10."},
        {"T&hreshold:", 100000.0, 0.0, 1e20, "1e300", 100000.0,
         "Threshold: Please enter a number between 0 and 1e+20."},
        {"T&hreshold:", 100000.0, 0.0, 1e20, "2.5e5", 250000.0, ""},
    };
    // Each case puts a CDoubleEditCtrl in a labelled form row so the label can name it, types the
    // text key by key, and reads it back through DDX_Double in save mode. "20" is refused against
    // 0 to 10, and "1e300" against 1e20, each with one message; "2.5e5" is taken as 250000.
    for (const Case& c : cases) {
        zartest::MessageBoxCapture boxes;
        QWidget window;
        auto* form = new QFormLayout(&window);
        auto* edit = new CDoubleEditCtrl(&window);
        form->addRow(QString::fromLatin1(c.label), edit);
        edit->Initialize(c.value, c.lower, c.upper, 24, 2);
        // Cleared first, so keyClicks types into an empty field instead of into the initial text.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        double value = c.value;
        CDataExchange dx(true);
        DDX_Double(dx, edit, value);
        // The exchange fails exactly when a message is expected.
        EXPECT_EQ(dx.Failed(), *c.told != '\0') << c.typed;
        EXPECT_DOUBLE_EQ(value, c.taken) << c.typed;
        EXPECT_EQ(boxes.texts(), *c.told ? QStringList{QString::fromLatin1(c.told)} : QStringList())
            << c.typed;
    }
}

// A field that keeps its decimals (what stores it keeps no more) takes a fifth decimal as typed
// and refuses it on the way in by the field's name; the value stays as it was. Past the limits,
// the limits are told.
TEST(NumberValidatorTest, AFieldThatKeepsItsDecimalsRefusesMoreByName) {
    struct Case {
        const char* typed;
        double taken;  // the value read back, or the old one when refused
        const char* told;
    } cases[] = {
        {"0.00015", 1.4, "Tolerance: Please enter no more than 4 decimals."},
        {"0.00415", 1.4, "Tolerance: Please enter no more than 4 decimals."},
        {"1.5e-5", 1.4, "Tolerance: Please enter no more than 4 decimals."},
        {"30.00001", 1.4, "Tolerance: Please enter a number between 0 and 25."},
        {"0.0041", 0.0041, ""},
        {"0.00410", 0.0041, ""},  // zeros at the end add no decimal
        {"1e-4", 0.0001, ""},
    };
    // 0.00015, 0.00415 and 1.5e-5 (0.000015) all carry more than four decimals and are refused by
    // name. 30.00001 is also too precise but gets the limits message. Trailing zeros and 1e-4
    // (0.0001) pass, because their value has at most four decimals.
    for (const Case& c : cases) {
        zartest::MessageBoxCapture boxes;
        QWidget window;
        auto* form = new QFormLayout(&window);
        auto* edit = new CDoubleEditCtrl(&window);
        form->addRow(QStringLiteral("&Tolerance:"), edit);
        edit->Initialize(1.4, 0.0, 25.0, 8, 4);
        // Turns on the decimal check on the way in; the plain field below, without this call,
        // reads a fifth decimal as it is.
        edit->KeepDecimals();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed)) << "no keystroke vanishes";
        double value = 1.4;
        CDataExchange dx(true);
        DDX_Double(dx, edit, value);
        EXPECT_EQ(dx.Failed(), *c.told != '\0') << c.typed;
        EXPECT_DOUBLE_EQ(value, c.taken) << c.typed;
        EXPECT_EQ(boxes.texts(), *c.told ? QStringList{QString::fromLatin1(c.told)} : QStringList())
            << c.typed;
    }
    // A field that does not keep them reads every decimal typed.
    CDoubleEditCtrl plain;
    plain.Initialize(1.4, 0.0, 25.0, 8, 4);
    plain.setText(QStringLiteral("0.00015"));
    double value = 0.0;
    EXPECT_TRUE(plain.GetValue(value));
    EXPECT_DOUBLE_EQ(value, 0.00015);
}

// setText bypasses the validator, so GetValue re-checks the limits itself. For 7 and for nan it
// returns false and leaves the output at 99.
TEST(DoubleEditCtrlTest, ValueOutsideTheLimitsIsNotReadBack) {
    CDoubleEditCtrl edit;
    edit.Initialize(1.5, -5.0, 5.0, 6, 2, 1, 0);
    EXPECT_EQ(edit.text(), QStringLiteral("1.50"));
    double v = 0.0;
    ASSERT_TRUE(edit.GetValue(v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    edit.setText(QStringLiteral("7.00"));  // set by program, past the validator
    v = 99.0;
    EXPECT_FALSE(edit.GetValue(v));
    EXPECT_DOUBLE_EQ(v, 99.0);
    edit.setText(QStringLiteral("nan"));
    EXPECT_FALSE(edit.GetValue(v));
}

// GetValue enforces 1 to 15 itself. It fails for a value below or above the limits, for empty
// text, for a fraction and for a non-number, whatever way the text got there.
TEST(IntEditCtrlTest, LimitsHoldForTypedAndSetText) {
    CIntEditCtrl edit;
    edit.Initialize(3, 1, 15);
    int v = 0;
    ASSERT_TRUE(edit.GetValue(v));
    EXPECT_EQ(v, 3);
    for (const char* bad : {"0", "16", "", "2.5", "x"}) {
        edit.setText(QString::fromLatin1(bad));
        EXPECT_FALSE(edit.GetValue(v)) << bad;
    }
}

// Initialize shows both ends with two decimals joined by a hyphen. A reversed pair, an end past
// 1000, a negative start, a single number and non-numbers all fail.
TEST(DoubleRangeEditCtrlTest, BothEndsWithinLimitsAndInOrder) {
    CDoubleRangeEditCtrl edit;
    edit.Initialize(100.0, 200.0, 0.0, 1000.0, 2);
    EXPECT_EQ(edit.text(), QStringLiteral("100.00-200.00"));
    double low = 0, high = 0;
    ASSERT_TRUE(edit.GetRange(low, high));
    EXPECT_DOUBLE_EQ(low, 100.0);
    EXPECT_DOUBLE_EQ(high, 200.0);
    for (const char* bad : {"200-100", "100-2000", "-5-10", "100", "a-b"}) {
        edit.setText(QString::fromLatin1(bad));
        EXPECT_FALSE(edit.GetRange(low, high)) << bad;
    }
}

namespace {

// DoDataExchange pairs each member with its control. CDialogBase runs it to load the members into
// the controls and, through UpdateData(true), to read them back.
class SmallDialog : public CDialogBase {
  public:
    SmallDialog()
        : CDialogBase(100, nullptr), edit(new CIntEditCtrl(this)), box(new QCheckBox(this)) {
        edit->Initialize(1, 1, 15);
    }
    int value = 5;
    int checked = 1;
    CIntEditCtrl* edit;
    QCheckBox* box;

  protected:
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Int(dx, edit, value);
        DDX_Check(dx, box, checked);
    }
};

}  // namespace

// Loading replaces the control's initial 1 with the member value 5. A save with 20 fails against 1
// to 15, leaves value at the last good 9 and shows one message. The edit has no label, so the
// message names no field.
TEST(DialogBaseTest, DataExchangeLoadsValidatesAndNamesTheLimits) {
    zartest::MessageBoxCapture boxes;
    SmallDialog d;
    d.EnsureInitialized();  // loads the members into the controls
    EXPECT_EQ(d.edit->text(), QStringLiteral("5"));
    EXPECT_TRUE(d.box->isChecked());
    d.edit->setText(QStringLiteral("9"));
    d.box->setChecked(false);
    ASSERT_TRUE(d.UpdateData(true));
    EXPECT_EQ(d.value, 9);
    EXPECT_EQ(d.checked, 0);
    d.edit->setText(QStringLiteral("20"));
    EXPECT_FALSE(d.UpdateData(true));
    EXPECT_EQ(d.value, 9);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Please enter a number between 1 and 15.")});
}

// DDX_Radio maps the value to the button with that id in the group: loading 1 checks mono, and
// saving with average checked stores 0.
TEST(DialogBaseTest, RadioGroupExchangesTheValueOfItsButtons) {
    QWidget parent;
    QButtonGroup group;
    auto* average = new QRadioButton(&parent);
    auto* mono = new QRadioButton(&parent);
    group.addButton(average, 0);
    group.addButton(mono, 1);
    int value = 1;
    CDataExchange load(false);
    DDX_Radio(load, &group, value);
    EXPECT_TRUE(mono->isChecked());
    average->setChecked(true);
    CDataExchange save(true);
    DDX_Radio(save, &group, value);
    EXPECT_EQ(value, 0);
}

// COLORREF keeps red in the low byte and blue in the third byte. TextColor returns the COLORREF
// exactly as it was set.
TEST(ColorLabelTest, ColourrefBecomesTheTextColour) {
    CColorLabel label(QStringLiteral("b ions"));
    label.SetTextColor(0x00FF0000);  // blue in COLORREF order
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(label.TextColor(), 0x00FF0000u);
}

// Spaces around the numbers and the hyphen are allowed, and first may equal last. Each failing
// text makes GetRange return false and leaves first at -1.
TEST(IntRangeEditCtrlTest, BothScansWithinLimitsAndInOrder) {
    CIntRangeEditCtrl edit;
    edit.Initialize(5, 80, 1, 100);
    EXPECT_EQ(edit.text(), QStringLiteral("5-80"));
    int first = 0, last = 0;
    ASSERT_TRUE(edit.GetRange(first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 80);
    edit.setText(QStringLiteral(" 7 - 7 "));
    ASSERT_TRUE(edit.GetRange(first, last));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 7);
    for (const char* bad : {"80-5", "0-10", "10-101", "10", "", "1.5-3", "a-b", "-"}) {
        edit.setText(QString::fromLatin1(bad));
        first = last = -1;
        EXPECT_FALSE(edit.GetRange(first, last)) << bad;
        EXPECT_EQ(first, -1);
    }
    // Typing is held to the shape of a range.
    int pos = 0;
    QString typed = QStringLiteral("12x");
    // The validator rejects characters that cannot belong to a range. It lets a half-typed range
    // such as "12-1" through, even though 1 is below 12.
    EXPECT_EQ(edit.validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("12-1");
    EXPECT_NE(edit.validator()->validate(typed, pos), QValidator::Invalid);
}

// Letters of either case pass, and empty text is Acceptable. Digits, spaces, hyphens and asterisks
// make the text Invalid.
TEST(EditTextOnlyTest, OnlyLettersAreTaken) {
    CEditTextOnly edit;
    int pos = 0;
    for (const char* ok : {"", "PEPTIDE", "mka"}) {
        QString t = QString::fromLatin1(ok);
        EXPECT_EQ(edit.validator()->validate(t, pos), QValidator::Acceptable) << ok;
    }
    for (const char* bad : {"PEP1", "PE PT", "K-R", "M*"}) {
        QString t = QString::fromLatin1(bad);
        EXPECT_EQ(edit.validator()->validate(t, pos), QValidator::Invalid) << bad;
    }
}

// FieldName builds the name used in messages from what surrounds a field. The source can be its
// form label, its buddy label or its accessible name. It can also be the check box before it in an
// unlabelled row, or a group title joined to the radio button before it. A row layout takes the
// row's label, and a plain label before an edit in a grid names that edit. Mnemonic ampersands and
// the trailing colon are dropped, and "&&" becomes "&". A field with none of these sources gets an
// empty name.
TEST(FieldNameTest, TheFieldIsNamedAsItsLabelShowsIt) {
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    auto* inForm = new QLineEdit(&window);
    form->addRow(QStringLiteral("Maximum &Number of Partial Sequences:"), inForm);
    auto* plainForm = new QLineEdit(&window);
    form->addRow(QStringLiteral("Threshold (% of base peak):"), plainForm);
    auto* buddied = new QLineEdit(&window);
    auto* label = new QLabel(QStringLiteral("Time range (min):"), &window);
    label->setBuddy(buddied);
    outer->addWidget(label);
    outer->addWidget(buddied);
    auto* named = new QLineEdit(&window);
    named->setAccessibleName(QStringLiteral("Mass (u)"));
    outer->addWidget(named);
    auto* ampersands = new QLineEdit(&window);
    form->addRow(QStringLiteral("A && B:"), ampersands);
    auto* nameless = new QLineEdit(&window);
    outer->addWidget(nameless);
    // A form row whose field is a row of widgets: the edit and a check box of its own.
    auto* limitsRow = new QHBoxLayout;
    auto* inRow = new QLineEdit(&window);
    limitsRow->addWidget(inRow);
    limitsRow->addWidget(new QCheckBox(QStringLiteral("&Track"), &window));
    form->addRow(QStringLiteral("Scan li&mits:"), limitsRow);
    // A check box whose choice the edit after it belongs to, in a row without a label.
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QCheckBox(QStringLiteral("&Offset"), &window));
    auto* afterBox = new QLineEdit(&window);
    offsetRow->addWidget(afterBox);
    form->addRow(offsetRow);
    // Two groups with a radio button of the same text before their edits, and a plain label
    // before an edit in a grid.
    QLineEdit* afterRadio[2] = {};
    const char* const titles[2] = {"Left axis", "Right axis"};
    const char* const radios[2] = {"&Custom", "Cu&stom"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(QString::fromLatin1(titles[i]), &window);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QRadioButton(QStringLiteral("Automatic"), box), 0, 0);
        grid->addWidget(new QRadioButton(QString::fromLatin1(radios[i]), box), 1, 0);
        afterRadio[i] = new QLineEdit(box);
        grid->addWidget(afterRadio[i], 1, 1);
        outer->addWidget(box);
    }
    auto* sequenceGrid = new QGridLayout;
    sequenceGrid->addWidget(new QLabel(QStringLiteral("Sequence:"), &window), 0, 0);
    auto* afterLabel = new QLineEdit(&window);
    sequenceGrid->addWidget(afterLabel, 0, 1);
    outer->addLayout(sequenceGrid);
    const struct {
        QWidget* field;
        const char* name;
    } cases[] = {{inForm, "Maximum Number of Partial Sequences"},
                 {plainForm, "Threshold (% of base peak)"},
                 {buddied, "Time range (min)"},
                 {named, "Mass (u)"},
                 {ampersands, "A & B"},
                 {nameless, ""},
                 {inRow, "Scan limits"},
                 {afterBox, "Offset"},
                 {afterRadio[0], "Left axis, Custom"},
                 {afterRadio[1], "Right axis, Custom"},
                 {afterLabel, "Sequence"}};
    for (const auto& c : cases) EXPECT_EQ(FieldName(c.field), QString::fromUtf8(c.name)) << c.name;
}

namespace {

// Two tabs, the field on the second: what a sheet with several pages is.
struct TwoTabs {
    // The field sits on the second tab while the first is current, so a failed exchange has to
    // bring its tab forward. The window is shown so that visibility and focus can be checked.
    TwoTabs() : tabs(new QTabWidget(&window)) {
        auto* first = new QWidget;
        auto* second = new QWidget;
        auto* form = new QFormLayout(second);
        range = new CDoubleRangeEditCtrl(second);
        form->addRow(QStringLiteral("&Original spectrum:"), range);
        range->Initialize(700.0, 3500.0, 0.0, 200000.0, 2);
        tabs->addTab(first, QStringLiteral("One"));
        tabs->addTab(second, QStringLiteral("Two"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        window.show();
    }
    QWidget window;
    QTabWidget* tabs;
    CDoubleRangeEditCtrl* range;
};

}  // namespace

// Each malformed or out-of-range text fails the exchange and records the range as the failed
// control. low and high stay at 700 and 3500. Tab 1 becomes current, the field gets focus with its
// whole text selected, and one message names the label and states the range rules.
TEST(DataExchangeTest, ARefusedRangeIsShownFocusedAndNamedAndKeepsTheOldRange) {
    struct Case {
        const char* text;
    };
    const Case cases[] = {{"abc"}, {"0-300000"}, {"20-3"}, {"100"}, {"-"}, {"5-a"}};
    for (const Case& c : cases) {
        zartest::MessageBoxCapture boxes;
        TwoTabs sheet;
        ASSERT_EQ(sheet.tabs->currentIndex(), 0);
        sheet.range->setText(QString::fromLatin1(c.text));
        double low = 700.0, high = 3500.0;
        CDataExchange dx(true);
        DDX_DoubleRange(dx, sheet.range, low, high);
        EXPECT_TRUE(dx.Failed()) << c.text;
        EXPECT_EQ(dx.FailedControl(), sheet.range);
        EXPECT_DOUBLE_EQ(low, 700.0) << c.text;
        EXPECT_DOUBLE_EQ(high, 3500.0) << c.text;
        EXPECT_EQ(sheet.tabs->currentIndex(), 1) << c.text;
        EXPECT_TRUE(sheet.range->isVisible()) << c.text;
        EXPECT_EQ(sheet.window.focusWidget(), sheet.range) << c.text;
        EXPECT_EQ(sheet.range->selectedText(), QString::fromLatin1(c.text));
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral(
                      "Original spectrum: Please enter a range as two numbers first-last between "
                      "0 and 200000, the first not above the last.")})
            << c.text;
    }
}

// Both fields are bad, but only the first failure becomes FailedControl and shows a message;
// value, a and b keep 16, 1 and 10. Once both texts are fixed, a new CDataExchange takes 512 and
// 20 to 50.
TEST(DataExchangeTest, OnlyTheFirstFailureIsTold) {
    zartest::MessageBoxCapture boxes;
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* first = new CIntEditCtrl(&window);
    auto* second = new CIntRangeEditCtrl(&window);
    form->addRow(QStringLiteral("&Maximum:"), first);
    form->addRow(QStringLiteral("Sca&ns:"), second);
    first->Initialize(16, 1, 512);
    second->Initialize(1, 10, 1, 100);
    first->setText(QStringLiteral("600"));
    second->setText(QStringLiteral("50-20"));
    int value = 16, a = 1, b = 10;
    CDataExchange dx(true);
    DDX_Int(dx, first, value);
    DDX_IntRange(dx, second, a, b);
    EXPECT_EQ(dx.FailedControl(), first);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Maximum: Please enter a number between 1 and 512.")});
    second->setText(QStringLiteral("20-50"));
    first->setText(QStringLiteral("512"));
    CDataExchange again(true);
    DDX_Int(again, first, value);
    DDX_IntRange(again, second, a, b);
    EXPECT_FALSE(again.Failed());
    EXPECT_EQ(value, 512);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 50);
}
