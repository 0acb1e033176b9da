#pragma once
// What the outside programs take, in one table. The search programs (sorvex27, massmap) refuse a
// value of their parameter file outside it, and the extraction programs (dravel_msn, dravel_ms)
// an option outside it, each by name and before any work. The same table is the limits of the
// parameter sheets' fields and of the Dta dialog's, and the check of a parameter file as a sheet
// opens and as a search starts: a value that one of them takes, all of them take. A refused value
// is told as it was written.

#include "search/DefaultParamTexts.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zar {

class CParamFile;

// The widest values a search takes.
// A tolerance of 0 matches only a peptide of the precursor's very mass, to the last bit: the
// search would run through and find nothing. 0.0001 is the least the file's four decimals hold.
inline constexpr double kMinPeptideTolerance = 0.0001;
// A parameter file's peptide and fragment tolerances are taken up to 10 ((M+H)+ units), and so
// are the sheet's fields of them: a file the sheet wrote always opens again.
inline constexpr double kMaxPeptideTolerance = 10.0;
inline constexpr double kMaxFragmentTolerance = 10.0;
inline constexpr double kMaxOutputLines = 500.0;  // the readers' display block
inline constexpr double kMaxNumResults = 5000.0;
// Cleavage sites: at least one. Comet's own limit is 5: more missed cleavages are not searched.
// Massmap's own engine takes any count; its sheet offers up to 12.
inline constexpr double kMinCleavageSites = 1.0;
inline constexpr double kMaxCometCleavageSites = 5.0;
inline constexpr double kMaxMassmapCleavageSites = 12.0;
inline constexpr double kMaxDifferentialPerMod = 10.0;
inline constexpr double kMinModification = -57.0;  // Da
inline constexpr double kMaxModification = 1500.0;
inline constexpr double kMaxIonWeight = 1.0;
// The strongest peaks of a spectrum a hit's fragments must match (match_peak_count), and the
// misses allowed among them.
inline constexpr double kMaxMatchPeaks = 5.0;
// The extraction's options.
inline constexpr double kMaxExtractionCharge = 6.0;
inline constexpr double kMaxPrecursorTolerance = 25.0;
inline constexpr double kMaxThreshold = 1e20;
inline constexpr double kMaxScanCount = 1000.0;  // group scan, group count, ion count

// One value taken within limits.
struct ProgramLimit {
    const char* key;  // parameter-file key; for an extraction option "-" and its letter ("-C")
    double low;
    double high;
    bool lowOpen = false;  // the low end itself is refused
    bool whole = false;    // whole numbers only

    bool Takes(double value) const;
    // "from 0 to 10", "above 0, up to 100".
    QString RangeText() const;
};

// The parameter-file values a search program reads (sorvex27's file, ParamFileType::Sorvex, or
// massmap's), and the extraction options.
const std::vector<ProgramLimit>& SearchParamLimits(ParamFileType program);
const std::vector<ProgramLimit>& ExtractionOptionLimits();
// One limit of the tables: a parameter-file key ("peptide_mass_tolerance") of a program's file,
// or an extraction option's letter ('C'). Asking for one the tables do not hold is a programming
// error. Without a program: a value both programs limit alike (asking so for one whose limits
// differ, as the cleavage sites do, is a programming error too).
const ProgramLimit& SearchParamLimit(const char* key, ParamFileType program);
const ProgramLimit& SearchParamLimit(const char* key);
const ProgramLimit& ExtractionOptionLimit(char letter);
// The mass of a static or differential modification.
const ProgramLimit& ModificationMassLimit();

// A value a program refuses.
struct ProgramRefusal {
    QString key;     // "fragment_ion_tolerance", "ion_series", "-C"
    QString text;    // the value as written
    QString reason;  // "is out of range (from 0 to 10)"
    // "fragment_ion_tolerance = 25 is out of range (from 0 to 10)".
    QString Text() const;
};

// What a search program refuses in its parameter file, in the order of the table; empty when it
// takes all of it. Values are checked as written, as the programs read them. Keys the file does
// not hold are left to the programs' defaults.
std::vector<ProgramRefusal> CheckSearchParams(const CParamFile& file, ParamFileType program);
// What the extraction programs refuse among their options (each "-X<value>"); words that are
// no option (the run file) and letters the table does not hold are not looked at.
std::vector<ProgramRefusal> CheckExtractionOptions(const QStringList& arguments);

}  // namespace zar
