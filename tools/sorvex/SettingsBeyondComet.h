#pragma once
// The settings of a search that Comet has no parameter for, done by sorvex27 itself, so that
// every value of the parameter file is searched as written:
// - the proteins searched: those whose header line holds sequence_header_filter, whose mass lies
//   within protein_mass_filter and that hold partial_sequence; Comet searches a copy of the
//   database that holds them alone, and the run says how many of how many;
// - the hits shown of a spectrum: of those Comet keeps (num_results of them), the ones whose
//   peptide holds partial_sequence, that match ion_cutoff_percentage of their fragment ions, and
//   whose fragments match all but match_peak_allowed_error of the spectrum's match_peak_count
//   strongest peaks within match_peak_tolerance; the first num_output_lines of them, ranked
//   again. Without such a filter, num_results (the results scored) asks nothing of Comet, which
//   scores every candidate peptide: it keeps the num_output_lines shown, which is all the output
//   needs, and the run says so;
// - the fragment ions of the top hit, below the hits of its ".out" file (show_fragment_ions);
// - the (M+H)+ span Comet takes spectra and peptides from: that of the spectra searched, widened
//   by the precursor tolerance, so that Comet searches every spectrum it is given;
// - a database saved as UTF-8 text with a byte-order mark: Comet is given a copy without it;
// - the spectra Comet takes at a time, so that the hits it holds fit in memory: all at once
//   unless they would not (each batch costs a pass over the database), and said when not.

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
// The hits Comet may hold at once at the least: about 2 kB each (1160 spectra of 500 hits took
// 1.2 GB).
inline constexpr qint64 kCometStoredHits = 250000;
inline constexpr qint64 kCometBytesPerHit = 2048;

// The hits Comet may hold at once on this machine: a quarter of its memory, kCometStoredHits at
// the least.
qint64 CometStoredHitsAtMost();

// The proteins a search's filters leave: none of these when it has none.
struct ProteinsSearched {
    QStringList filters;  // as ProteinFilterTexts gives them; empty: the whole database
    int searched = 0;
    int total = 0;  // of the database
    qint64 residues = 0;
};

class CSettingsBeyondComet {
  public:
    explicit CSettingsBeyondComet(const SearchSetup& setup);

    // What Comet is to be told beside the settings, holding at most that many hits at once.
    CometRunShape runShape(qint64 storedHitsAtMost = CometStoredHitsAtMost()) const;

    // What the run is to tell of what Comet is given beside the file's values (the hits it keeps
    // of a spectrum, the spectra it takes at a time); empty when nothing.
    QString runNote(qint64 storedHitsAtMost = CometStoredHitsAtMost()) const;

    // The database Comet searches: the setup's FASTA file, or a copy of the proteins the settings
    // search, written into `folder`, with how many they are. 0, or the exit code (ToolExitCode)
    // with a text: the database cannot be read or holds what is no protein, the copy cannot be
    // written, or the settings leave no protein of the database to search.
    int database(const QString& folder, QString& path, ProteinsSearched& proteins,
                 QString& error) const;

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
