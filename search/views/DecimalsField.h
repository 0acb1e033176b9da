#pragma once
// Number fields that keep a value as it was typed or held: a field takes no more decimals than
// it keeps (a tolerance the window's store holds to four decimals is typed to four; a fifth is
// refused by the field's name on the way in, as typed), and a field that still shows the value
// it was given gives back that value, never the one it shows rounded. HasMoreDecimals, the
// count of a typed number's decimals, is the numeric edits' (NumericEditCtrl.h).

#include "platform/controls/NumericEditCtrl.h"

#include <QString>

namespace zar {

class CDataExchange;

// What the window's store keeps of a number, and so the decimals a field of it takes.
inline constexpr int kStoredDecimals = 4;
inline constexpr int kToleranceDecimals = kStoredDecimals;

// From now on the field takes no more decimals than it shows (CDoubleEditCtrl::Decimals): one
// with more stays as typed and is refused by name when the field is read. Called after
// Initialize.
void KeepTypedDecimals(CDoubleEditCtrl& edit);

// DDX_Double, but a field whose text is still value as it shows it leaves value as it is: only
// what the user typed is read back.
void ExchangeHeldDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value);

}  // namespace zar
