#pragma once
// The modeless "Select Peak(s)" dialog that the Deconvolution page shows after each transform:
// the user lists the true component masses on the page (clicked in the deconvoluted spectrum)
// and OK runs the transform again without their ions, so that other components stand out.

#include "platform/controls/DialogBase.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

class QPushButton;

namespace zar {

class CZarmassPropertySheet;

// Where a move puts the Select Peak(s) dialog so that its frame stands half its width right of
// its owner's frame's left edge, level with the owner's top but inside the desktop. frame and
// inside are the dialog's; a frame the desktop has not drawn yet (equal to the inside) is taken
// to add what the owner's adds.
QPoint SelectPeaksMoveTarget(const QRect& ownerFrame, const QRect& ownerInside, const QRect& frame,
                             const QRect& inside, const QRect& desktop);

class CSelectPeaksDlg : public CDialogBase {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 8972;

    explicit CSelectPeaksDlg(CZarmassPropertySheet* sheet);

    void EnableOK(bool enable);
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CloseButton() const { return close_; }

  protected:
    bool OnInitDialog() override;
    // Hides the dialog and has the sheet run the re-transform.
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

  private:
    // Half its width right of the owner window's left edge, level with the owner's top but
    // inside the desktop.
    void place();

    QPointer<CZarmassPropertySheet> sheet_;
    QPushButton* ok_;
    QPushButton* close_;
    bool placementPending_ = true;
};

}  // namespace zar
