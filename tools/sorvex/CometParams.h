#pragma once
// Our search settings in Comet's terms. Comet writes its own parameter template ("comet-ms -p");
// the values we set replace those of the template's lines (their comments kept), and the
// enzyme section becomes "no enzyme" and the enzyme of the search.

#include "tools/common/SearchParamsFile.h"

#include <QString>

namespace zar {

// Fragment bin width Comet uses for a fragment tolerance of 0 (low-resolution spectra).
constexpr double kCometDefaultFragmentBin = 1.0005;

// The fragment bin width that a search's fragment tolerance gives.
double CometFragmentBin(const SearchParamsFile& params);

// Whether Comet scores the ion series of an ion_series weight (index 0..8: a b c d v w x y z):
// a, b and y when their box (the first three numbers) is above 0, c, x and z when their weight
// is; d, v and w never (Comet has no such series).
bool CometScoresSeries(const SearchParamsFile& params, int weightIndex);

// What Comet cannot do of ion_series as written (series it has not, weights other than 0 and 1,
// a weight whose box is off), as one line naming the value; empty when it does it all.
QString CometIonSeriesNote(const SearchParamsFile& params);

// Differential modification slots Comet offers.
constexpr int kCometVariableMods = 9;
// The highest precursor charge Comet is told to search, and the fewest peaks a spectrum it
// searches has.
constexpr int kCometHighestCharge = 9;
constexpr int kCometFewestPeaks = 1;

// What a run of Comet is told beside the settings: the (M+H)+ span of the spectra and peptides it
// takes, the hits it keeps and the lines of them it writes per spectrum, and how many spectra it
// takes at a time.
struct CometRunShape {
    double lowestMH = 0.0;
    double highestMH = 0.0;
    int keptHits = 0;
    int outputLines = 0;
    // Spectra Comet takes at a time; 0: all at once.
    int spectrumBatch = 0;
};

// The template with our values put in, each value of the settings as it is written, to its last
// digit. Keys the template lacks are added before the enzyme section.
QString CometParamsText(const QString& templateText, const SearchParamsFile& params,
                        const CometRunShape& shape);

}  // namespace zar
