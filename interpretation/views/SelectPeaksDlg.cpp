/*
 * The modeless Select Peak(s) dialog keeps OK off until the Deconvolution page enables it.
 * Pressing OK hides the dialog and asks the owning sheet to run the selected-peaks transform,
 * while Close only hides it. On its first show the dialog moves beside the sheet's owner window,
 * at a position from SelectPeaksMoveTarget that allows for a frame the desktop has not drawn yet.
 */
#include "interpretation/views/SelectPeaksDlg.h"

#include "interpretation/views/ZarmassPropertySheet.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

CSelectPeaksDlg::CSelectPeaksDlg(CZarmassPropertySheet* sheet)
    : CDialogBase(kTemplateId, sheet), sheet_(sheet) {
    setWindowTitle(QStringLiteral("Select Peak(s)"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Choose the true peak(s) and then press OK"), this));
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    close_ = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::hide);
    layout->addWidget(buttons);
    AddControl(1, ok_);
    AddControl(2, close_);
    // OK stays off until EnableOK turns it on; OnInitDialog turns it off again.
    ok_->setEnabled(false);
}

bool CSelectPeaksDlg::OnInitDialog() {
    ok_->setEnabled(false);
    return true;
}

void CSelectPeaksDlg::EnableOK(bool enable) {
    ok_->setEnabled(enable);
}

void CSelectPeaksDlg::OnOK() {
    hide();
    // sheet_ is a QPointer, so a sheet already destroyed is skipped.
    if (sheet_) sheet_->RunSelectedTransform();
}

void CSelectPeaksDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Placement happens on the first show only; later shows leave the dialog wherever it was last
    // put.
    if (placementPending_) {
        placementPending_ = false;
        place();
    }
}

QPoint SelectPeaksMoveTarget(const QRect& ownerFrame, const QRect& ownerInside, const QRect& frame,
                             const QRect& inside, const QRect& desktop) {
    // Until the desktop has framed the dialog its frame is not known and a move places its
    // inside, the frame then drawn around it: the owner's frame tells what the desktop adds.
    const bool framed = frame != inside;
    const QMargins added = framed ? QMargins()
                                  : QMargins(ownerInside.left() - ownerFrame.left(),
                                             ownerInside.top() - ownerFrame.top(),
                                             ownerFrame.right() - ownerInside.right(),
                                             ownerFrame.bottom() - ownerInside.bottom());
    const QSize size = frame.size().grownBy(added);
    // Example: the owner frame's left is 100 and its top 50, and the dialog is already framed at
    // 400x300, so nothing is added. x is 100 + 200 = 300. On a desktop whose bottom is 1079, y =
    // min(1080 - 300, 50) = 50, so the result is (300, 50).
    const int x = ownerFrame.left() + size.width() / 2;
    // The top is pulled up just enough for the bottom edge to fit on the desktop, and the clamp
    // below keeps it from rising above the desktop's top.
    const int y = std::min(desktop.bottom() + 1 - size.height(), ownerFrame.top());
    // Adding the left and top margins turns the frame position into the inside position that a
    // move sets before framing; for a framed dialog they are zero.
    return QPoint(x, std::max(desktop.top(), y)) + QPoint(added.left(), added.top());
}

void CSelectPeaksDlg::place() {
    auto* owner = sheet_ ? qobject_cast<QWidget*>(sheet_->OwnerWindow()) : nullptr;
    // The primary screen is used when the owner reports no screen; without an owner the dialog is
    // not moved.
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!owner || !screen) return;
    move(SelectPeaksMoveTarget(owner->frameGeometry(), owner->geometry(), frameGeometry(),
                               geometry(), screen->availableGeometry()));
}

}  // namespace zar
