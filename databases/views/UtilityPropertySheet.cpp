/*
 * Builds the FASTA utilities sheet, with the Select page first and then the Add page. The buttons
 * are reshaped at initialisation: OK is hidden, Cancel reads Close, and Help is added.
 */
#include "databases/views/UtilityPropertySheet.h"

#include "databases/views/UtilityAddPage.h"
#include "databases/views/UtilitySelectPage.h"

#include "frame/ProgramHelp.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace zar {

namespace {

// Any other caption id gives an empty title.
QString CaptionText(int captionId) {
    return captionId == CUtilityPropertySheet::kCaptionId
               ? QStringLiteral("Fasta Database Utilities")
               : QString();
}

}  // namespace

CUtilityPropertySheet::CUtilityPropertySheet(int captionId, QWidget* parent, int firstPage)
    : CPropertySheetBase(CaptionText(captionId), parent, firstPage),
      select_(new CUtilitySelectPage(this)),
      add_(new CUtilityAddPage(this)) {
    CPropertySheetBase::AddPage(select_);
    CPropertySheetBase::AddPage(add_);
}

bool CUtilityPropertySheet::OnInitDialog() {
    // The base initialisation runs first, and only then are the box's buttons changed.
    CPropertySheetBase::OnInitDialog();
    // Nothing to apply: OK goes, Cancel becomes Close, and Help opens the Select page's topic
    // whichever page is shown.
    QDialogButtonBox* box = ButtonBox();
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    help->setText(QStringLiteral("&Help"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Close"));
    box->button(QDialogButtonBox::Ok)->hide();
    connect(box, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, CUtilitySelectPage::kTemplateId); });
    return true;
}

}  // namespace zar
