/*
 * Helpers for numeric edits: fix a field's decimals, and skip reading back a field that still
 * shows its held value.
 */
#include "search/views/DecimalsField.h"

#include "platform/controls/DialogBase.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"

namespace zar {

void KeepTypedDecimals(CDoubleEditCtrl& edit) {
    edit.KeepDecimals();
}

void ExchangeHeldDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value) {
    // E.g. a held 1.23456 shown to four decimals reads "1.2346"; while that text is unchanged,
    // saving keeps 1.23456.
    if (edit && dx.IsSaving() && edit->text() == QCFormat("%.*f", edit->Decimals(), value)) return;
    DDX_Double(dx, edit, value);
}

}  // namespace zar
