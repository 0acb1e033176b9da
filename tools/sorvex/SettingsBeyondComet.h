#pragma once
// The settings of a search that Comet has no parameter for, done by sorvex27 itself, so that
// every value of the parameter file is searched as written:
// - the proteins searched: those whose header line holds sequence_header_filter, whose mass lies
//   within protein_mass_filter and that hold partial_sequence; Comet searches a copy of the
//   database that holds them alone;
// - the hits shown of a spectrum: of those Comet keeps (num_results), the ones whose peptide
//   holds partial_sequence, that match ion_cutoff_percentage of their fragment ions, and whose
//   fragments match all but match_peak_allowed_error of the spectrum's match_peak_count
//   strongest peaks within match_peak_tolerance; the first num_output_lines of them, ranked
//   again;
// - the fragment ions of the top hit, below the hits of its ".out" file (show_fragment_ions);
// - the (M+H)+ span Comet takes spectra and peptides from: that of the spectra searched, widened
//   by the precursor tolerance, so that Comet searches every spectrum it is given;
// - a database saved as UTF-8 text with a byte-order mark: Comet is given a copy without it;
// - the spectra Comet takes at a time, so that the hits it holds (num_results of each) fit in
//   memory.

#include "tools/common/SearchSetup.h"
#include "tools/sorvex/CometParams.h"
#include "tools/sorvex/CometResults.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zar {

// The longest peptide Comet scores, in residues.
inline constexpr int kCometLongestPeptide = 63;
// The name of the database copy that holds the proteins the settings search.
inline constexpr const char* kSearchedProteinsFile = "searched-proteins.fasta";

class CSettingsBeyondComet {
  public:
    explicit CSettingsBeyondComet(const SearchSetup& setup);

    // What Comet is to be told beside the settings.
    CometRunShape runShape() const;

    // The database Comet searches: the setup's FASTA file, or a copy of the proteins the settings
    // search, written into `folder`. 0, or the exit code (ToolExitCode) with a text: the
    // database cannot be read, the copy cannot be written, or the settings leave no protein of
    // the database to search.
    int database(const QString& folder, QString& path, QString& error) const;

    // The hits shown of a spectrum, best first: rank 1 for the best XCorr, equal scores sharing
    // a rank.
    std::vector<CometHit> kept(const std::vector<CometHit>& hits,
                               const CDtaSpectrum& spectrum) const;

    // The lines that show the top hit's singly charged fragment ions, for the ".out" file; none
    // unless show_fragment_ions.
    QStringList fragmentLines(const std::vector<CometHit>& hits) const;

    // What the user is to know of spectra no peptide Comet scores can match: those heavier than
    // a peptide of kCometLongestPeptide residues can be. Empty when there are none.
    QString unreachableNote() const;

  private:
    bool filtersHits() const;
    bool filtersProteins() const;
    // The (M+H)+ of the heaviest peptide Comet scores with these settings.
    double heaviestPeptide() const;

    const SearchParamsFile& params_;
    const SearchSetup& setup_;
    double lowestPrecursor_ = 0.0;
    double highestPrecursor_ = 0.0;
};

}  // namespace zar
