/*
 * Builds the Sorvex sheet's modification page: one vertical layout holding the differential and
 * static grids that the base page creates.
 */
#include "search/views/SorvexModificationPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zar {

CSorvexModificationPage::CSorvexModificationPage(CSearchPropertySheet* sheet)
    : CSearchPageBase(kDialogId, QStringLiteral("Amino Acid Modifications"), sheet) {
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the grids the page's spare height.
    layout->addLayout(
        AddModificationGrids(QStringLiteral("Differential"), QStringLiteral("Static")), 1);
}

}  // namespace zar
