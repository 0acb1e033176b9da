#pragma once
// "Amino Acid Modifications" of the Sorvex sheet: the differential and static modification
// grids.

#include "search/views/SearchPageBase.h"

namespace zar {

class CSorvexModificationPage : public CSearchPageBase {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 8765;
    explicit CSorvexModificationPage(CSearchPropertySheet* sheet);
};

}  // namespace zar
