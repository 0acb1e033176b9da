/*
 * Builds and runs the XPRESS parameters dialog. The constructor seeds the residue and tolerance
 * from the current document and lays out the two edits. OnInitDialog sets the tolerance edit's
 * range from kMinTolerance to kMaxTolerance. DoDataExchange moves values between the edits and the
 * fields. OnOK stores accepted values in the document and starts a ratio recalculation in the main
 * window's status bar. The document is read only at construction, so values changed elsewhere
 * while the dialog is open are not picked up.
 */
#include "spectrumviews/views/XpressParamsDlg.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/grids/GridValidation.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Log.h"
#include "spectrumviews/views/XpressRecalculation.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zar {

CXpressParamsDlg::CXpressParamsDlg(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      toleranceEdit_(new CDoubleEditCtrl(this)),
      residueEdit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("XPRESS Parameters"));
    // Without a document the fields keep their defaults: a tolerance of kDefaultTolerance (1.5)
    // and an empty residue.
    if (const CZarDoc* doc = CZarDoc::GetDoc()) {
        residue_ = doc->GetXpressResidue();
        tolerance_ = doc->GetXpressTolerance();
    }
    residueEdit_->setMaxLength(1);
    // The pattern allows one letter or nothing, so an empty edit is accepted while typing. Whether
    // the text is acceptable on save is decided by TakeResidueLetter.
    residueEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[A-Za-z]?$")), residueEdit_));
    // Both edits are capped at the width of eight zeros plus 12 pixels.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12;
    residueEdit_->setMaximumWidth(narrow);
    toleranceEdit_->setMaximumWidth(narrow);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* residueLabel = new QLabel(QStringLiteral("&Amino Acid Residue:"), this);
    residueLabel->setBuddy(residueEdit_);
    form->addRow(residueLabel, residueEdit_);
    auto* toleranceLabel = new QLabel(QStringLiteral("&Mass tolerance:"), this);
    toleranceLabel->setBuddy(toleranceEdit_);
    form->addRow(toleranceLabel, toleranceEdit_);
    layout->addLayout(form);
    QDialogButtonBox* buttons = MakeButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Close"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    buttons->button(QDialogButtonBox::Help)->setToolTip(QStringLiteral("Get help on this dialog"));
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CXpressParamsDlg::OnHelp);
    layout->addWidget(buttons);
    AddControl(kResidueEditId, residueEdit_);
    AddControl(kToleranceEditId, toleranceEdit_);
}

bool CXpressParamsDlg::OnInitDialog() {
    // The edit is initialised with its range before the base class initialisation runs.
    toleranceEdit_->Initialize(tolerance_, kMinTolerance, kMaxTolerance, 6, 1, 1, 0);
    return CDialogBase::OnInitDialog();
}

void CXpressParamsDlg::DoDataExchange(CDataExchange& dx) {
    // The edit shows one decimal: a tolerance left as shown keeps all of its digits.
    if (!dx.IsSaving() || toleranceEdit_->isModified()) DDX_Double(dx, toleranceEdit_, tolerance_);
    // Loading always writes the residue into its edit. Saving checks the residue only if the
    // tolerance exchange has not already failed, so only one failure is reported at a time.
    if (!dx.IsSaving()) {
        residueEdit_->setText(residue_);
    } else if (!dx.Failed() && !TakeResidueLetter(residueEdit_->text(), residue_)) {
        // The engine labels one residue.
        dx.Fail(residueEdit_, ResidueLetterMessage());
    }
}

void CXpressParamsDlg::OnHelp() {
    ShowContextHelp(this, kTemplateId);
}

void CXpressParamsDlg::OnOK() {
    // If the exchange fails, the dialog stays open with the edits as typed and the document is not
    // touched.
    if (!UpdateData(true)) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) {
        LogLine(QStringLiteral("XPRESS Parameters: no document to keep the values in"));
        // With no document the values cannot be kept, yet the dialog still closes as accepted.
        QDialog::accept();
        return;
    }
    // Refused while a pass runs or results are read: the dialog stays open with what was typed.
    if (!CXpressRecalculation::CanStart(*doc)) return;
    // The values hold for the rest of the session whether or not a pass can run now: results
    // read later are measured with them.
    doc->SetXpressResidue(residue_);
    doc->SetXpressTolerance(tolerance_);
    // Without a main window the new settings are still stored; only the recalculation is skipped.
    if (CFrameServices* frame = CFrameServices::Get())
        CXpressRecalculation::Of(*frame).Start(*doc);
    else
        LogLine(QStringLiteral("XPRESS Parameters: no main window to recalculate the ratios in"));
    QDialog::accept();
}

}  // namespace zar
