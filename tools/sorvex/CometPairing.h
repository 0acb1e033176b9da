#pragma once
// Comet's output held against the spectra the run gave it. Comet numbers the spectra of its
// input from 1 (scan i is the run's i-th spectrum); what it says of a scan is taken as said of
// that spectrum only when it fits it: the same charge, the same (M+H)+, and peptides within the
// search's precursor tolerance of it. Output that does not fit (another run's results left in
// the folder, an engine that copies them) is refused by name and ends the run, for a .out file
// of another spectrum's peptides would read as a result. A spectrum Comet did not search is
// named with the reason, as far as the settings Comet was given tell it.

#include "tools/common/SearchParamsFile.h"
#include "tools/common/SpectrumFiles.h"
#include "tools/sorvex/CometParams.h"
#include "tools/sorvex/CometResults.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace zar {

// How far the (M+H)+ Comet tells of a spectrum may lie from the run's own: the spectra reach
// Comet as m/z to six decimals, and Comet writes masses to six.
inline constexpr double kCometMassEcho = 0.001;

// "run.0042.0042.2.dta (spectrum 42 of 638)": a spectrum by its number in Comet's input.
QString SpectrumText(const std::vector<ListedSpectrum>& spectra, int scan);

// Pairs Comet's list of the spectra it searched and its hits with the run's spectra. True with
// wasSearched telling, spectrum by spectrum, whether Comet searched it, and notes naming each it
// did not search and why; false with the failure when Comet's output does not fit the run's
// spectra or lacks the peptides its list counts.
bool PairCometOutput(const std::vector<ListedSpectrum>& spectra, const SearchParamsFile& params,
                     const CometRunShape& shape,
                     const std::map<std::pair<int, int>, CometSearched>& searched,
                     const CCometResults& comets, std::vector<bool>& wasSearched,
                     QStringList& notes, QString& failure);

}  // namespace zar
