#pragma once
// The options the Dta dialog gives the extraction program, each one argument, in the order
// the program expects them.

#include <QString>
#include <QStringList>

namespace zar {

// A number of an extraction option or of its summary: with `decimals` decimals, more where it
// needs them to be read back as it is held (a tolerance of 0.004 is no 0.00).
QString OptionNumber(double value, int decimals);

struct DtaCreateOptions {
    int firstScan = 1;
    int lastScan = 100;
    double threshold = 100000.0;
    int chargeState = 0;
    double precursorTolerance = 1.4;
    int groupScan = 1;
    int minIonCount = 35;
    int minGroupCount = 2;
    double lowMass = 700.0;
    double highMass = 3500.0;

    // "-F", "-L", "-E", "-C", "-M", "-S", "-I", "-G", "-B", "-T" items where they apply; one scan
    // makes "-G1" whatever the group count. The tolerance is given as it is held, two decimals
    // at least ("-M1.40", "-M0.004"): cut to two, a tolerance of 0.004 would run as 0.00.
    QStringList Arguments() const;
};

}  // namespace zar
