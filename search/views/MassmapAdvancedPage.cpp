/*
 * Builds the Massmap advanced page: the shared tolerance and limit fields for the Massmap kind,
 * with both modification grids added below them in the page layout with stretch 1. On init the
 * field groups are enabled from the sheet's current flags.
 */
#include "search/views/MassmapAdvancedPage.h"

#include "search/views/SearchPropertySheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zar {

CMassmapAdvancedPage::CMassmapAdvancedPage(CSearchPropertySheet* sheet)
    : CSearchAdvancedPage(SearchKind::Massmap, kDialogId, sheet) {
    PageLayout()->addLayout(AddModificationGrids(QStringLiteral("Differential Modifications"),
                                                 QStringLiteral("Static Modifications")),
                            1);
}

bool CMassmapAdvancedPage::OnInitDialog() {
    CSearchAdvancedPage::OnInitDialog();
    // The base init runs first, then the enable flags are applied to the fields it set up.
    ApplyEnableFlags(Sheet()->EnableFlags());
    return true;
}

}  // namespace zar
