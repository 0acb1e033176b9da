/*
 * Turns the Dta dialog's option values into the extraction program's argument list; each option is
 * added only when its value is in use. OptionNumber prints a number with at least the given
 * decimals and as many more as reading it back needs.
 */
#include "search/DtaCreateOptions.h"

#include "platform/core/Numbers.h"

namespace zar {

QString OptionNumber(double value, int decimals) {
    // Example: 0.004 with 2 gives "0.00", which reads back as 0, so 3 decimals give "0.004". The
    // loop stops at 17 decimals whatever the result.
    for (int d = decimals;; ++d) {
        const QString text = QCFormat("%.*f", d, value);
        if (d >= 17 || text.toDouble() == value) return text;
    }
}

QStringList DtaCreateOptions::Arguments() const {
    QStringList a;
    if (firstScan > 0) a << QCFormat("-F%d", firstScan);
    if (lastScan > 0) a << QCFormat("-L%d", lastScan);
    if (threshold >= 0.0) a << QCFormat("-E%.0lf", threshold);
    if (chargeState > 0) a << QCFormat("-C%d", chargeState);
    if (precursorTolerance >= 0.0) a << QStringLiteral("-M") + OptionNumber(precursorTolerance, 2);
    if (groupScan >= 0) a << QCFormat("-S%d", groupScan);
    if (minIonCount >= 0) a << QCFormat("-I%d", minIonCount);
    // When first and last scan are equal, "-G1" replaces the group count.
    if (firstScan == lastScan)
        a << QCFormat("-G%d", 1);
    else if (minGroupCount >= 0)
        a << QCFormat("-G%d", minGroupCount);
    if (lowMass > 0.0) a << QCFormat("-B%2.2f", lowMass);
    if (highMass > 0.0) a << QCFormat("-T%2.2f", highMass);
    return a;
}

}  // namespace zar
