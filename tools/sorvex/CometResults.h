#pragma once
// Comet's tab-separated output ("output_txtfile"): a version line, a line of column names, then
// one line per hit. Columns are found by name, so the order of a later Comet does not matter.

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace zar {

struct CometHit {
    int scan = 0;
    int rank = 0;  // "num", 1 = best XCorr
    int charge = 0;
    double experimentalMass = 0.0;  // neutral
    double calculatedMass = 0.0;    // neutral
    double xcorr = 0.0;
    double deltaCn = 0.0;  // Comet's: to the next hit
    double sp = 0.0;
    int ionsMatched = 0;
    int ionsTotal = 0;
    QString peptide;          // residues only
    QString previousResidue;  // "-" at a protein end
    QString nextResidue;
    QStringList proteins;  // every protein that holds the peptide
    int proteinCount = 0;
    // "position_kind_mass" items: position from 1 (or N/C), V variable or S static.
    QStringList modifications;
};

class CCometResults {
  public:
    // Reads the file at path (named in texts as `shown`, else as path); false with a text when it
    // cannot be read or lacks a needed column.
    bool read(const QString& path, QString& error, const QString& shown = QString());
    // The hits of a scan and charge, best first; empty when Comet reported none.
    const std::vector<CometHit>& hits(int scan, int charge) const;
    int scanCount() const { return static_cast<int>(hits_.size()); }
    // Every hit, by scan and charge.
    const std::map<std::pair<int, int>, std::vector<CometHit>>& all() const { return hits_; }
    QString version() const { return version_; }

  private:
    std::map<std::pair<int, int>, std::vector<CometHit>> hits_;
    QString version_;
};

// Where a results file Comet wrote was cut: the scan of the line it ends inside (Comet ends every
// line it writes); 0 when it ends whole or cannot be read.
int CometResultsCutAt(const QString& path);

// A spectrum Comet searched, as its list names it: the (M+H)+ it searched it at (0 when the list
// does not tell it) and the number of peptides it reports.
struct CometSearched {
    double mh = 0.0;
    int peptides = 0;
};

// The spectra Comet searched, by scan and charge: its SQT file names every spectrum it searched,
// with hits or without, where the text file of hits names only those with hits. Read from the
// SQT file at path (named as `shown`); false with a text when it cannot be read or ends inside a
// line.
bool ReadCometSearchedSpectra(const QString& path, const QString& shown,
                              std::map<std::pair<int, int>, CometSearched>& searched,
                              QString& error);

}  // namespace zar
