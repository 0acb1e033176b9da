#pragma once
// The (M+H)+ of the MS/MS spectra of a run as the extraction program writes them: each spectrum
// once per charge, the charge asked for, else its precursor's, else 2 and 3. The Sorvex sheet's
// Mass Range is a range of these masses, not of the run's m/z.

#include <vector>

namespace zar {

class VRawfile;

inline constexpr double kProtonMass = 1.00727646688;

// The (M+H)+ of an ion of that m/z and charge.
double PrecursorMH(double mz, int charge);
// The charges a spectrum is written with: forcedCharge when above 0, else the precursor's when
// it is known (above 0), else 2 and 3.
std::vector<int> WrittenCharges(int precursorCharge, int forcedCharge = 0);

// The least and the largest (M+H)+ of the MS/MS spectra of scans first..last, rounded outward to
// 0.01 so that a range of the two keeps every spectrum; false when no scan of the range is an
// MS/MS scan with a precursor.
bool PrecursorMassSpan(VRawfile& reader, int first, int last, double& low, double& high);

// How many MS/MS scans of first..last (of those with a precursor, counted in total) have no
// written charge whose (M+H)+ lies in low..high: the spectra a Mass Range leaves out.
int PrecursorsOutsideMassRange(VRawfile& reader, int first, int last, double low, double high,
                               int forcedCharge, int& total);

}  // namespace zar
