/*
 * Builds the non-modal Annotate dialog, which places a text label at a picked point on a plot
 * view, and keeps a single instance of it for the main window. UpdateAnnotateDialog records the
 * point and the kind and class name of the active view. OK or Apply then find a view of that class
 * and add the label with the choices read from the controls. The instance sits in a guarded
 * pointer: OpenAnnotateDialog creates it on first use, OK only hides it, and Close or
 * ReleaseAnnotateDialog schedule its deletion.
 */
#include "spectrumviews/views/AnnotateDialog.h"

#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/SplitterViews.h"
#include "spectrumviews/views/AnnotationTargets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

QPointer<CAnnotateDialog>& TheDialog() {
    // A QPointer becomes null when the dialog is destroyed, so callers never see a dangling
    // pointer.
    static QPointer<CAnnotateDialog> dialog;
    return dialog;
}

// Button ids in the group start at 0, the values DDX_Radio exchanges, while control-table ids are
// firstId plus that index. For example, Marked Position's Left, Center and Right get 8991, 8992
// and 8993, with group ids 0, 1 and 2.
QGroupBox* RadioGroup(QWidget* parent, CControlTable& table, QButtonGroup* group, const char* title,
                      int firstId, std::initializer_list<const char*> texts) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(box);
    int value = 0;
    for (const char* text : texts) {
        auto* b = new QRadioButton(QString::fromLatin1(text), box);
        group->addButton(b, value);
        table.AddControl(firstId + value, b);
        layout->addWidget(b);
        ++value;
    }
    return box;
}

QCheckBox* Check(QWidget* parent, CControlTable& table, int id, const char* text) {
    auto* b = new QCheckBox(QString::fromLatin1(text), parent);
    table.AddControl(id, b);
    return b;
}

QPushButton* Button(QWidget* parent, CControlTable& table, int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    // A button with autoDefault on would become the default while it has focus. With it off, only
    // OK, made default below, answers Enter.
    b->setAutoDefault(false);
    table.AddControl(id, b);
    return b;
}

}  // namespace

CAnnotateDialog::CAnnotateDialog(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      multiLineGroup_(new QButtonGroup(this)),
      markedGroup_(new QButtonGroup(this)),
      heightGroup_(new QButtonGroup(this)),
      boxedBox_(Check(this, *this, 8987, "&Boxed")),
      pointerBox_(Check(this, *this, 8989, "&Pointer")),
      rotatedBox_(Check(this, *this, 8988, "Rotate&d")),
      textEdit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Annotate"));
    setModal(false);
    // Closing from the window frame only hides the dialog; deletion goes through
    // ReleaseAnnotateDialog, which also clears the guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);
    AddControl(kTextId, textEdit_);
    // Starting anchors; placeLabel overwrites them from the controls each time.
    params_.eTextXAnchor = CentreX;
    params_.eTextYAnchor = CentreY;
    params_.eTextAlign = AlignLeft;
    params_.dTextPriority = 0.0;

    auto* textLabel = new QLabel(QStringLiteral("Annotation te&xt:"), this);
    textLabel->setBuddy(textEdit_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup(this, *this, multiLineGroup_, "Alignment of Multiple Lines", 8994,
                                 {"L&eft", "Ce&nter", "Righ&t"}));
    groups->addWidget(RadioGroup(this, *this, markedGroup_, "Marked Position", 8991,
                                 {"&Left", "Cente&r", "R&ight"}));
    groups->addWidget(RadioGroup(this, *this, heightGroup_, "Height Drawn", 8998,
                                 {"Abo&ve position", "Above &graph"}));
    auto* checks = new QHBoxLayout;
    for (QCheckBox* b : {boxedBox_, pointerBox_, rotatedBox_}) checks->addWidget(b);
    checks->addStretch();

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button(this, *this, 1, "&OK");
    QPushButton* apply = Button(this, *this, kApplyId, "&Apply");
    QPushButton* close = Button(this, *this, 2, "&Close");
    QPushButton* help = Button(this, *this, 9, "&Help");
    ok->setDefault(true);
    buttons->addStretch();
    for (QPushButton* b : {ok, apply, close, help}) buttons->addWidget(b);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(apply, &QPushButton::clicked, this, &CAnnotateDialog::OnApply);
    connect(close, &QPushButton::clicked, this, &CAnnotateDialog::OnClose);
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, kTemplateId); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLabel);
    layout->addWidget(textEdit_);
    layout->addLayout(groups);
    layout->addLayout(checks);
    layout->addLayout(buttons);
}

CAnnotateDialog::~CAnnotateDialog() = default;

QPushButton* CAnnotateDialog::OkButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(1));
}

QPushButton* CAnnotateDialog::ApplyButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(kApplyId));
}

bool CAnnotateDialog::OnInitDialog() {
    // OK and Apply stay disabled until UpdateForActiveView records a point.
    enableButtons(false);
    return CDialogBase::OnInitDialog();
}

void CAnnotateDialog::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, multiLineGroup_, multiLineAlignment);
    DDX_Radio(dx, markedGroup_, markedAlignment);
    DDX_Radio(dx, heightGroup_, height);
    DDX_Check(dx, boxedBox_, boxed);
    DDX_Check(dx, pointerBox_, pointer);
    DDX_Check(dx, rotatedBox_, rotated);
    DDX_Text(dx, textEdit_, text);
}

void CAnnotateDialog::enableButtons(bool enable) {
    if (QPushButton* b = OkButton()) b->setEnabled(enable);
    if (QPushButton* b = ApplyButton()) b->setEnabled(enable);
}

void CAnnotateDialog::clearTarget() {
    targetKind_ = kAnnotateNoTarget;
    targetClass_.clear();
}

// The point is kept even when the active view takes no annotations. A point at (0, 0) records the
// target but leaves the buttons as they were.
void CAnnotateDialog::UpdateForActiveView(double x, double y) {
    x_ = x;
    y_ = y;
    CFrameServices* frame = CFrameServices::Get();
    CZarViewWidget* active = frame ? frame->ActiveView() : nullptr;
    const int kind = AnnotationKindOf(active);
    if (kind == kAnnotateNoTarget) {
        clearTarget();
        return;
    }
    targetKind_ = kind;
    targetClass_ = QString::fromLatin1(active->ViewClassName());
    if (x > 0.0 || y > 0.0) enableButtons(true);
}

// The target is matched by class name, so it survives a switch of view. The active view is checked
// first, then the current view, then a pane of that name in the current splitter layout.
CZarViewWidget* CAnnotateDialog::findTarget() const {
    if (targetKind_ == kAnnotateNoTarget) return nullptr;
    CFrameServices* frame = CFrameServices::Get();
    if (!frame) return nullptr;
    CZarViewWidget* active = frame->ActiveView();
    if (active && targetClass_ == QLatin1String(active->ViewClassName())) return active;
    CZarViewWidget* shown = frame->CurrentView();
    if (!shown) return nullptr;
    if (targetClass_ == QLatin1String(shown->ViewClassName())) return shown;
    if (auto* layout = qobject_cast<CSplitterLayoutView*>(shown))
        return layout->FindPane(targetClass_);
    return nullptr;
}

bool CAnnotateDialog::placeLabel() {
    if (targetKind_ == kAnnotateNoTarget) return false;
    CZarViewWidget* target = findTarget();
    if (!target) {
        // The pane went with its layout: nothing to label until a peak is picked again.
        clearTarget();
        enableButtons(false);
        return false;
    }
    // Reads the controls into the members; if that fails, no label is placed.
    if (!UpdateData(true)) return false;
    // The radio index is used directly as the enum value, so the order of the button texts must
    // follow VXXAnchor and VXTextAlign.
    params_.eTextXAnchor = static_cast<VXXAnchor>(markedAlignment);
    params_.eTextAlign = static_cast<VXTextAlign>(multiLineAlignment);
    params_.bAboveGraph = height;
    params_.bBoxed = boxed;
    params_.bRotate = rotated;
    params_.bPointer = pointer;
    params_.eTextYAnchor = CentreY;
    params_.dTextPriority = 0.0;
    // AddAnnotation gets a copy, so params_ keeps the dialog's own choices whatever the call does
    // with its argument.
    VXPlot_LabelParams params = params_;
    return AddAnnotation(*target, text, x_, y_, &params);
}

void CAnnotateDialog::OnApply() {
    placeLabel();
}

void CAnnotateDialog::OnOK() {
    // OK places the label and hides the dialog; it stays the main window's one Annotate dialog,
    // so the next Add Text shows it with the text and choices of the last label.
    if (targetKind_ == kAnnotateNoTarget) return;
    // If placing fails, the dialog stays open with its text.
    if (placeLabel()) hide();
}

void CAnnotateDialog::OnClose() {
    hide();
    // Unlike OK, Close destroys the dialog, so the next Open starts with empty text and the
    // constructor's choices.
    ReleaseAnnotateDialog();
}

CAnnotateDialog* OpenAnnotateDialog(CFrameServices& frame) {
    QPointer<CAnnotateDialog>& dialog = TheDialog();
    if (!dialog) {
        dialog = new CAnnotateDialog(frame.Window());
        // Initialised once, on creation. Every call shows and raises the one instance.
        dialog->EnsureInitialized();
    }
    dialog->show();
    dialog->raise();
    return dialog;
}

CAnnotateDialog* AnnotateDialog() {
    return TheDialog();
}

void ReleaseAnnotateDialog() {
    QPointer<CAnnotateDialog>& dialog = TheDialog();
    if (!dialog) return;
    CAnnotateDialog* d = dialog;
    // Clearing the pointer first makes AnnotateDialog return null at once rather than only after
    // the deferred delete. Hiding makes the dialog disappear now.
    dialog = nullptr;
    d->hide();
    d->deleteLater();
}

void UpdateAnnotateDialog(double x, double y) {
    // Does nothing when no dialog exists.
    if (CAnnotateDialog* d = TheDialog()) d->UpdateForActiveView(x, y);
}

}  // namespace zar
