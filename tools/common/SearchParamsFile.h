#pragma once
// The settings of a search as the search programs read them from "sorvex.params" or
// "massmap.params": the database, tolerances, enzyme, modifications, mass types, ion series and
// output sizes. Keys are found as the program's sheets write them.

#include "tools/common/SearchInputs.h"

#include "document/EnzymeTable.h"
#include "search/DefaultParamTexts.h"
#include "search/SearchLimits.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zar {

struct SearchDifferentialMod {
    QString residues;  // upper case
    double mass = 0.0;
    QChar symbol;  // '*', '#', '@' in order
};

struct SearchParamsFile {
    QString database;               // first_database_name (else database_name), portable form
    double peptideTolerance = 1.0;  // (M+H)+ units
    // ion_series: the a, b and y ion boxes of the search sheet (on when above 0), then the
    // weights of a b c d v w x y z.
    std::array<int, 3> ionBoxes = {0, 1, 1};
    std::array<double, 9> ionWeights = {0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    double fragmentTolerance = 0.0;  // 0: the engine's own for the data
    int outputLines = 10;
    int numResults = 500;
    bool numResultsGiven = false;  // the file holds num_results
    bool showFragmentIons = false;
    int descriptionLines = 3;
    bool printDuplicateReferences = false;
    int enzymeNumber = 0;
    EnzymeRecord enzyme;  // the row of enzymeNumber; empty for none
    int maxDifferentialPerMod = 4;
    std::vector<SearchDifferentialMod> differential;  // those with a mass and residues
    int readingFrame = 0;
    bool monoParent = false;
    bool monoFragment = false;
    bool removePrecursorPeak = false;
    double ionCutoff = 0.0;
    int cleavageSites = 2;
    // protein_mass_filter: the proteins searched weigh from the low mass up to the high one; a
    // high mass of 0 sets no upper bound ("50000 0": 50000 Da or more), both 0: no filter.
    double proteinMassLow = 0.0;
    double proteinMassHigh = 0.0;
    QString partialSequence;       // upper case; the peptides reported hold it
    QString sequenceHeaderFilter;  // the proteins searched have it in their header line
    // Hits whose fragments match all but matchPeakAllowedError of the spectrum's
    // matchPeakCount strongest peaks, within matchPeakTolerance; a count of 0: unused.
    int matchPeakCount = 0;
    int matchPeakAllowedError = 1;
    double matchPeakTolerance = 1.0;
    // Static additions by residue letter ('A'..'Z') and at the termini.
    std::array<double, 26> staticResidue{};
    double nTermPeptide = 0.0;
    double cTermPeptide = 0.0;
    double nTermProtein = 0.0;
    double cTermProtein = 0.0;

    // The ion-series values as a ".out" header writes them: "0 1 1 0.0 1.0 ...".
    QString IonSeriesText() const;

    bool FiltersProteinMass() const { return proteinMassLow > 0.0 || proteinMassHigh > 0.0; }
    bool InProteinMassRange(double mass) const {
        return mass >= proteinMassLow && (proteinMassHigh <= 0.0 || mass <= proteinMassHigh);
    }
    // The filters of the proteins searched, each as the file holds it and what it keeps:
    // "sequence_header_filter = BOVIN (in the header)", "protein_mass_filter = 50000 0 (50000 Da
    // or more: a high mass of 0 sets no upper bound)"; partial_sequence among them when
    // withPartialSequence (the proteins that hold it).
    QStringList ProteinFilterTexts(bool withPartialSequence) const;
};

// What a program tells of the proteins it searched: "12 of the 9439 proteins of <fasta> are
// searched, those that pass <filters>".
QString ProteinsSearchedText(const QStringList& filters, int searched, int total,
                             const QString& fasta);

// The most a parameter file may hold.
inline constexpr qint64 kMostSearchParamsBytes = qint64{16} << 20;

// Reads the parameter file at `path`, which the user named (read through any link); false with
// a text naming the file and what is wrong with it (it cannot be read, it names no database, or
// a value is one the programs do not take: the table of SearchLimits.h, the value told as
// written). Numbers are read as written (the window's store keeps four decimals; the programs do
// not). program: whose limits the values are checked against (sorvex27's or massmap's).
bool ReadSearchParamsFile(const QString& path, ParamFileType program, SearchParamsFile& params,
                          QString& error);
// The same over a parameter file's bytes, the file named as `shown`.
bool ReadSearchParams(const QByteArray& bytes, const QString& shown, ParamFileType program,
                      SearchParamsFile& params, QString& error);
// Whether a parameter file was read; false with the text for the user when it was not (missing,
// no file, refused, unreadable).
bool SearchParamsReadable(const SearchInputRead& read, QString& error);

}  // namespace zar
