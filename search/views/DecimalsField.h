#pragma once
// Number fields that keep a value as it was typed or held: a field takes no more decimals than
// it keeps (a tolerance the window's store holds to four decimals is typed to four), and a field
// that still shows the value it was given gives back that value, never the one it shows rounded.

#include <QString>

namespace zar {

class CDataExchange;
class CDoubleEditCtrl;

// What the window's store keeps of a number, and so the decimals a field of it takes.
inline constexpr int kStoredDecimals = 4;
inline constexpr int kToleranceDecimals = kStoredDecimals;

// Whether a typed number has more decimals than decimals, written out ("0.00015", zeros at the
// end not counted) or in the exponent form ("1.5e-4").
bool HasMoreDecimals(const QString& text, int decimals);

// From now on the field refuses a keystroke that would give it more decimals than it shows
// (CDoubleEditCtrl::Decimals), within the limits it was initialized with. Called after
// Initialize.
void KeepTypedDecimals(CDoubleEditCtrl& edit);

// DDX_Double, but a field whose text is still value as it shows it leaves value as it is: only
// what the user typed is read back.
void ExchangeHeldDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value);

}  // namespace zar
