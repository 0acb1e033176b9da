#pragma once
// How many spectra of a peptide mapping matched any protein: the peptide-mapping program says
// it as its last line, and the launcher reads it back to tell the user, pointing at the
// settings when almost none did.

#include <QString>

namespace zar {

class SearchParamsModel;

// "massmap: 1 of 588 spectra matched a protein".
QString MassmapMatchLine(int matched, int spectra);
// The counts of the last such line of a program's output; false when it has none.
bool ReadMassmapMatchLine(const QString& output, int& matched, int& spectra);
// Fewer than one spectrum in twenty matched: the settings, not the sample, are the likely cause.
bool AlmostNoneMatched(int matched, int spectra);
// The settings of a peptide mapping that let no protein stand out, each with what to choose
// instead: no enzyme, average masses, a wide peptide tolerance.
QString FewMatchesAdvice(const SearchParamsModel& model);

}  // namespace zar
