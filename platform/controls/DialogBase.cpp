/*
 * Moves values between controls and members, one data-exchange pass per call: each DDX_ function
 * loads a control or, when saving, reads and checks it and fails the pass on bad input. After a
 * failure every later exchange of the pass is skipped. The failing control is shown on its tab or
 * stacked page and given the focus, and one message appears, prefixed by the field's name.
 * FieldName takes that name from the control's accessible name, a buddy label, a form row's label
 * or the widget just before the control. Dialogs run OnInitDialog once before first being shown
 * and close on OK only when saving succeeds; property sheets load every page at init and save page
 * by page on OK.
 */
#include "platform/controls/DialogBase.h"

#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zar {

namespace {

// Turns label text into a field name: "&Save && quit:" becomes "&Save \x01 quit:", then "Save \x01
// quit:", then "Save & quit:", and after whitespace is collapsed and trailing colons are dropped,
// "Save & quit".
QString LabelText(QString text) {
    // "&&" stands for one '&'; a single '&' marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}

// What a widget says of the field beside it: a label's text, or the text of the check box or
// radio button whose choice the field belongs to ("Offset", "Custom").
QString LabelTextOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->text();
    // Null or any other widget gives empty text, which every caller treats as no label.
    return {};
}

// Depth-first search through nested layouts: true when the item is the control's own widget item
// or a layout inside it reaches the control; spacers give false.
bool LayoutHolds(QLayoutItem* item, const QWidget* control) {
    if (!item) return false;
    if (item->widget() == control) return true;
    const QLayout* layout = item->layout();
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i)
        if (LayoutHolds(layout->itemAt(i), control)) return true;
    return false;
}

// The label of the form row whose field is the control or a row of widgets holding it.
QString FormLabelOf(const QWidget* control, const QWidget* top) {
    // Every form layout under top is searched, nested ones included. The first row whose field
    // holds the control and whose label cell gives nonempty text wins, so a row whose left cell is
    // empty or is not a label is passed over.
    for (const QFormLayout* form : top->findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            if (!LayoutHolds(form->itemAt(row, QFormLayout::FieldRole), control)) continue;
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            if (const QString text = label ? LabelTextOf(label->widget()) : QString();
                !text.isEmpty())
                return text;
        }
    }
    return {};
}

// The layout that holds the control itself, searched from the layout of the control's parent.
const QLayout* LayoutOf(const QLayout* layout, const QWidget* control) {
    if (!layout) return nullptr;
    // indexOf sees only this layout's direct items, so a miss leads to the recursion below; the
    // const_cast is there because indexOf takes a non-const widget.
    if (layout->indexOf(const_cast<QWidget*>(control)) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (const QLayout* inner = LayoutOf(layout->itemAt(i)->layout(), control)) return inner;
    return nullptr;
}

// The label, check box or radio button just before the control in its row of widgets.
QString LeadingLabelOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    const QLayout* layout = parent ? LayoutOf(parent->layout(), control) : nullptr;
    if (!layout) return {};
    const int at = layout->indexOf(const_cast<QWidget*>(control));
    QLayoutItem* before = nullptr;
    // In a grid the neighbour is the cell one column to the left in the same row; in a box layout
    // it is the previous item; any other layout, a form layout for example, gives no neighbour.
    if (auto* grid = qobject_cast<const QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        if (column > 0) before = grid->itemAtPosition(row, column - 1);
    } else if (qobject_cast<const QBoxLayout*>(layout) && at > 0) {
        before = layout->itemAt(at - 1);
    }
    // A spacer or nested layout before the control has no widget, so it gives an empty name.
    return before ? LabelTextOf(before->widget()) : QString();
}

// A check box or radio button's text that several choices of the window share ("Custom" of the
// left and of the right axis) is told with the title of the group that holds it.
QString WithGroupTitle(const QWidget* control, const QString& name, const QWidget* top) {
    // The field's own leading button is among those counted, so a name used once gives same == 1
    // and stays bare.
    int same = 0;
    for (const QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if ((qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) &&
            LabelText(b->text()) == name)
            ++same;
    if (same < 2) return name;
    // Only group boxes strictly between the control and its window are looked at; the first one
    // with a title wins, so "&Left axis" around the field gives "Left axis, Custom".
    for (const QWidget* w = control->parentWidget(); w && w != top; w = w->parentWidget())
        if (auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
            return LabelText(group->title()) + QStringLiteral(", ") + name;
    return name;
}

// The editor of a control whose text is typed (a line edit, or an editable combo's).
QLineEdit* TypedEditor(QWidget* control) {
    // A combo that is not editable has a null lineEdit, so it gives null here as well.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
    return nullptr;
}

}  // namespace

QString FieldName(const QWidget* control) {
    if (!control) return {};
    if (!control->accessibleName().isEmpty()) return LabelText(control->accessibleName());
    const QWidget* top = control->window();
    // Every label in the window is searched, and the first whose buddy is the control wins.
    for (const QLabel* label : top->findChildren<QLabel*>())
        if (label->buddy() == control) return LabelText(label->text());
    // A form row's label (its buddy is set only where the label has a mnemonic), searched from
    // the nearest ancestor out, so that a page's own form wins over its sheet's.
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (const QString text = FormLabelOf(control, w); !text.isEmpty()) return LabelText(text);
        // Stops at the window, so forms in outer windows are never searched.
        if (w == top) break;
    }
    // A field standing right after the label, check box or radio button that names it.
    if (const QString text = LeadingLabelOf(control); !text.isEmpty())
        return WithGroupTitle(control, LabelText(text), top);
    return {};
}

// A line edit or editable combo gives its trimmed text; a combo that is not editable gives its
// current item's text, untrimmed.
QString TypedText(QWidget* control) {
    if (const QLineEdit* edit = TypedEditor(control)) return edit->text().trimmed();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    return {};
}

// Walks from the control outward. Each widget whose parent is a stacked widget is made current
// there, through the tab widget when the stack is the tab widget's own page area, so that the tab
// bar follows. Inner levels are switched before outer ones.
void RevealControl(QWidget* control) {
    for (QWidget* child = control; child; child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

void CDataExchange::Fail(QWidget* control, const QString& message) {
    // Only the first failure of a pass is acted on; every DDX_ function also checks Failed()
    // first, so the rest of the pass does nothing.
    if (failed_) return;
    failed_ = true;
    failedControl_ = control;
    const QString name = FieldName(control);
    if (control) {
        RevealControl(control);
        control->setFocus();
        // With the text selected, the next keystroke replaces the refused value.
        if (QLineEdit* edit = TypedEditor(control)) edit->selectAll();
    }
    // With a name the message reads, for example, "Daltons: Please enter a number between 1 and
    // 5."
    ZarMessageBox(name.isEmpty() ? message : QStringLiteral("%1: %2").arg(name, message),
                  MB_OK | MB_ICONEXCLAMATION);
    // The message box took the focus while it was up.
    if (control) control->setFocus();
}

// Loading writes the value in the edit's own format; saving writes the member only when GetValue
// accepts the text, so after a failure it keeps its old value.
void DDX_Double(CDataExchange& dx, CDoubleEditCtrl* edit, double& value) {
    if (!edit || dx.Failed()) return;
    if (!dx.IsSaving()) {
        edit->SetValue(value);
        return;
    }
    if (edit->GetValue(value)) return;
    // A number within the limits is refused for the decimals the field does not keep alone.
    dx.Fail(edit, edit->IsWithinLimits() ? DecimalsMessage(edit->Decimals())
                                         : NumberRangeMessage(edit->Lower(), edit->Upper()));
}

void DDX_Int(CDataExchange& dx, CIntEditCtrl* edit, int& value) {
    if (!edit || dx.Failed()) return;
    if (!dx.IsSaving()) {
        edit->SetValue(value);
        return;
    }
    // Any refusal, whether the text is not a whole number or lies outside the limits, gives the
    // same range message.
    if (!edit->GetValue(value)) dx.Fail(edit, NumberRangeMessage(edit->Lower(), edit->Upper()));
}

namespace {

// Serves both range edits through their shared SetRange, GetRange, Lower and Upper. When saving,
// text that cannot be parsed, an end outside the limits and a first end above the last all give
// one message.
template <class Edit, class T>
void ExchangeRange(CDataExchange& dx, Edit* edit, T& low, T& high) {
    if (!edit || dx.Failed()) return;
    if (!dx.IsSaving()) {
        edit->SetRange(low, high);
        return;
    }
    if (!edit->GetRange(low, high)) dx.Fail(edit, RangeMessage(edit->Lower(), edit->Upper()));
}

}  // namespace

void DDX_DoubleRange(CDataExchange& dx, CDoubleRangeEditCtrl* edit, double& low, double& high) {
    ExchangeRange(dx, edit, low, high);
}

void DDX_IntRange(CDataExchange& dx, CIntRangeEditCtrl* edit, int& first, int& last) {
    ExchangeRange(dx, edit, first, last);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, QString& value, int maxLength) {
    if (!edit || dx.Failed()) return;
    if (!dx.IsSaving()) {
        edit->setText(value);
        return;
    }
    const QString text = edit->text();
    // Length is QString::size, counted in UTF-16 units; a maxLength of zero or less means no
    // limit.
    if (maxLength > 0 && text.size() > maxLength) {
        dx.Fail(edit, QStringLiteral("Enter no more than %1 characters.").arg(maxLength));
        return;
    }
    value = text;
}

// Loading treats any nonzero value as checked; saving stores exactly 0 or 1.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value) {
    if (!box || dx.Failed()) return;
    if (dx.IsSaving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Radio(CDataExchange& dx, QButtonGroup* group, int& value) {
    if (!group || dx.Failed()) return;
    if (dx.IsSaving()) {
        // With no button checked, checkedId would be -1, so the guard leaves the member unchanged.
        if (group->checkedButton()) value = group->checkedId();
    } else if (QAbstractButton* b = group->button(value)) {
        b->setChecked(true);
    }
}

void CControlTable::SetToolTipText(int id, const QString& text) {
    // An id that was never added gives null, and the call does nothing.
    if (QWidget* w = GetDlgItem(id)) w->setToolTip(text);
}

CDialogBase::CDialogBase(int templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId) {}

int CDialogBase::DoModal() {
    EnsureInitialized();
    return exec();
}

// The flag is set before OnInitDialog runs, so a show triggered from inside it does not run it a
// second time.
void CDialogBase::EnsureInitialized() {
    if (initialized_) return;
    initialized_ = true;
    OnInitDialog();
}

bool CDialogBase::OnInitDialog() {
    // By default, initialization loads members into controls.
    return UpdateData(false);
}

bool CDialogBase::UpdateData(bool saveAndValidate) {
    // Each call makes a fresh pass, so an earlier failure does not block the next call.
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialogBase::OnOK() {
    // On failure Fail has already shown the message, and the dialog stays open.
    if (UpdateData(true)) QDialog::accept();
}

void CDialogBase::showEvent(QShowEvent* event) {
    // A dialog shown without DoModal is still initialized, before Qt handles the event.
    EnsureInitialized();
    QDialog::showEvent(event);
}

QDialogButtonBox* CDialogBase::MakeButtons(bool withHelp) {
    auto buttons = withHelp
                       ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help
                       : QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    auto* box = new QDialogButtonBox(buttons, this);
    // Accepting goes through OnOK, so the data is checked before the dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ids 1, 2 and 9 let GetDlgItem find the buttons like any other control.
    AddControl(1, box->button(QDialogButtonBox::Ok));
    AddControl(2, box->button(QDialogButtonBox::Cancel));
    if (withHelp) AddControl(9, box->button(QDialogButtonBox::Help));
    return box;
}

CPropertyPageBase::CPropertyPageBase(int templateId, const QString& title, QWidget* parent)
    : QWidget(parent), templateId_(templateId) {
    // The title is kept as the window title, and AddPage uses it for the tab's text.
    setWindowTitle(title);
}

bool CPropertyPageBase::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

CPropertySheetBase::CPropertySheetBase(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), tabs_(new QTabWidget(this)), firstPage_(firstPage) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // This connects to the sheet's own accept, so OK checks every page.
    connect(buttons_, &QDialogButtonBox::accepted, this, &CPropertySheetBase::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
}

void CPropertySheetBase::AddPage(CPropertyPageBase* page) {
    // Pages added after the sheet is initialized get no OnInitDialog or load pass from it.
    tabs_->addTab(page, page->windowTitle());
}

int CPropertySheetBase::DoModal() {
    EnsureInitialized();
    return exec();
}

void CPropertySheetBase::EnsureInitialized() {
    if (initialized_) return;
    initialized_ = true;
    OnInitDialog();
}

bool CPropertySheetBase::OnInitDialog() {
    for (int i = 0; i < tabs_->count(); ++i) {
        // The static_cast relies on every tab having come through AddPage.
        auto* page = static_cast<CPropertyPageBase*>(tabs_->widget(i));
        page->OnInitDialog();
        page->UpdateData(false);
    }
    // A firstPage outside the tab range, such as -1, leaves the current tab as it is.
    if (firstPage_ >= 0 && firstPage_ < tabs_->count()) tabs_->setCurrentIndex(firstPage_);
    return true;
}

CPropertyPageBase* CPropertySheetBase::GetPage(int i) const {
    // The index is not checked: out of range, QTabWidget gives null, and the result is null.
    return static_cast<CPropertyPageBase*>(tabs_->widget(i));
}

int CPropertySheetBase::GetPageCount() const {
    return tabs_->count();
}

int CPropertySheetBase::GetActiveIndex() const {
    return tabs_->currentIndex();
}

void CPropertySheetBase::SetActivePage(int i) {
    if (i >= 0 && i < tabs_->count()) tabs_->setCurrentIndex(i);
}

void CPropertySheetBase::accept() {
    // Pages are saved in tab order. The first page that fails is made current and stops the loop,
    // so later pages keep their members, and the sheet closes only when every page passes.
    for (int i = 0; i < tabs_->count(); ++i) {
        if (!GetPage(i)->UpdateData(true)) {
            tabs_->setCurrentIndex(i);
            return;
        }
    }
    QDialog::accept();
}

CFormViewBase::CFormViewBase(int templateId, QWidget* parent)
    : QWidget(parent), templateId_(templateId) {}

// A form view has no OK of its own, so its callers decide when to save and read the result.
bool CFormViewBase::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

}  // namespace zar
