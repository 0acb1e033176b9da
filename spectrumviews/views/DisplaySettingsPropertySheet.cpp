/*
 * Runs a modal three-page sheet that edits a separate copy of the document's plot configuration,
 * so the document stays untouched until the user accepts. RunDisplaySettings fills that copy from
 * the document, runs the sheet and passes an accepted sheet to TakeDisplaySettings.
 * TakeDisplaySettings writes the copy back only when it differs, then has the document apply it
 * and notifies every view with the display-settings hint. Both F1 inside a page and the Help
 * button open the context help topic of a page, chosen by that page's template id.
 */
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"

#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/ProgramHelp.h"
#include "spectrumviews/views/AxesPositionPage.h"
#include "spectrumviews/views/LabelsPage.h"
#include "spectrumviews/views/ScalingPage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>

namespace zar {

CDisplaySettingsPropertySheet::CDisplaySettingsPropertySheet(QWidget* parent, int firstPage)
    : CPropertySheetBase(QStringLiteral("Display Settings"), parent, firstPage),
      configuration_(std::make_unique<CVXConfiguration>()),
      scaling_(new CScalingPage(this)),
      labels_(new CLabelsPage(this)),
      positions_(new CAxesPositionPage(this)) {
    // The AddPage calls set the order of the tabs.
    AddPage(scaling_);
    AddPage(labels_);
    AddPage(positions_);
    // F1 on a page shows that page's own topic.
    for (CPropertyPageBase* page :
         {static_cast<CPropertyPageBase*>(scaling_), static_cast<CPropertyPageBase*>(labels_),
          static_cast<CPropertyPageBase*>(positions_)}) {
        // Each shortcut is parented to its own page and so is deleted with it.
        // WidgetWithChildrenShortcut makes a shortcut fire only while focus is inside its page, so
        // the three shortcuts on the same key do not clash.
        auto* key = new QShortcut(QKeySequence::HelpContents, page, page,
                                  [page] { ShowContextHelp(page, page->TemplateId()); });
        key->setContext(Qt::WidgetWithChildrenShortcut);
    }
    // Room for the three tabs side by side.
    setMinimumWidth(kMinimumWidth);
}

CDisplaySettingsPropertySheet::~CDisplaySettingsPropertySheet() = default;

bool CDisplaySettingsPropertySheet::OnInitDialog() {
    CPropertySheetBase::OnInitDialog();
    // OK and Cancel stand where they are; there is no Apply. Help shows the topic of the page
    // shown, as F1 does.
    help_ = ButtonBox()->addButton(QDialogButtonBox::Help);
    // The name is formed from kHelpId, so with 8548 the button is named "Button8548".
    help_->setObjectName(QStringLiteral("Button%1").arg(kHelpId));
    help_->setEnabled(true);
    connect(help_, &QPushButton::clicked, this, [this] {
        // When no page is active, GetPage returns null and help falls back to the scaling page's
        // topic.
        const CPropertyPageBase* page = GetPage(GetActiveIndex());
        ShowContextHelp(this, page ? page->TemplateId() : CScalingPage::kTemplateId);
    });
    return true;
}

bool TakeDisplaySettings(CDisplaySettingsPropertySheet& sheet, CZarDoc& doc) {
    // An accepted sheet with no change returns here, so the document is not rewritten and the
    // views do not redraw.
    if (doc.GetConfiguration().is_equal(sheet.Configuration())) return false;
    doc.GetConfiguration().copy_object(sheet.Configuration());
    // The configuration is copied in first, then applied, and the views are notified last, so they
    // redraw with settings that are already in effect.
    doc.ApplyDisplaySettings();
    doc.UpdateAllViews(nullptr, kHintDisplaySettings);
    return true;
}

bool RunDisplaySettings(QWidget* parent, CZarDoc& doc) {
    CDisplaySettingsPropertySheet sheet(parent);
    sheet.Configuration().copy_object(doc.GetConfiguration());
    // On Cancel the edited copy is discarded along with the sheet, and the document keeps its
    // configuration.
    if (sheet.DoModal() != QDialog::Accepted) return false;
    return TakeDisplaySettings(sheet, doc);
}

}  // namespace zar
