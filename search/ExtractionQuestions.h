#pragma once
// What Start Search and the Dta dialog ask before they remove or write anything: the spectra a
// Mass Range leaves out, and the results that removing the .dta files would leave without them.

#include <QString>

namespace zar {

// "The Mass Range 1000.00-2000.00 leaves out 202 of the 850 MS/MS spectra of this run: ...",
// then `action` ("Start the search without them?").
QString MassRangeLeavesOutText(double low, double high, int outside, int total,
                               const QString& action);

// The .out files of folder would be left without the .dta files they were searched from.
QString OutFilesLeftText(const QString& folder, int outFiles);

// How many .out files of folder have no .dta file of the same name beside them.
int OutFilesWithoutDta(const QString& folder);
// "286 .out files left without their .dta files: their spectra and ions cannot be shown";
// empty for none.
QString OutFilesWithoutDtaText(int count);

}  // namespace zar
