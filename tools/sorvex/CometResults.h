#pragma once
// Comet's tab-separated output ("output_txtfile"): a version line, a line of column names, then
// one line per hit. Columns are found by name, so the order of a later Comet does not matter.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <thread>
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

struct CometResultsHeader;

// Comet's results read while Comet writes them. Comet writes its text file of hits spectrum by
// spectrum once it has searched them all, and its list of the spectra searched after it: the
// hit lines written are read on a thread of its own meanwhile, so that little of the file is
// left to read once Comet has ended. What was read counts only for the file at the path once
// Comet has ended, read to its end (CCometResults::read).
class CCometResultsAhead {
  public:
    CCometResultsAhead() = default;
    ~CCometResultsAhead();
    CCometResultsAhead(const CCometResultsAhead&) = delete;
    CCometResultsAhead& operator=(const CCometResultsAhead&) = delete;

    // Follows the file at path from when it is made.
    void start(const QString& path);
    // Comet has ended (or is given up): no more is read on the thread.
    void stop();
    // The bytes of the file whose hit lines the thread has read (for tests).
    qsizetype bytesReadAhead() const { return readAhead_.load(); }

  private:
    friend class CCometResults;
    void follow();
    // Reads what the file holds beyond the bytes read; false when it cannot be read.
    bool readOn();

    QString path_;
    int fd_ = -1;
    struct stat followed_ {};
    bool following_ = false;  // fd_ is the file followed
    QByteArray bytes_;        // the file's bytes read so far
    bool headed_ = false;     // its first two lines read: the hit lines begin at linesFrom_
    qsizetype linesFrom_ = 0;
    std::vector<int> columns_;  // where each column is, as its second line tells
    qsizetype parsed_ = 0;      // the hit lines before it are read into pieces_
    std::vector<std::vector<CometHit>> pieces_;
    std::atomic<qsizetype> readAhead_{0};  // parsed_, as the thread last set it
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class CCometResults {
  public:
    // Reads the file at path (named in texts as `shown`, else as path); false with a text when it
    // cannot be read or lacks a needed column.
    bool read(const QString& path, QString& error, const QString& shown = QString());
    // The same, with what was read of it while Comet wrote it; the whole file is read when that
    // was not this very file.
    bool read(CCometResultsAhead& ahead, const QString& path, QString& error,
              const QString& shown = QString());
    // The hits of a scan and charge, best first; empty when Comet reported none.
    const std::vector<CometHit>& hits(int scan, int charge) const;
    int scanCount() const { return static_cast<int>(hits_.size()); }
    // Every hit, by scan and charge.
    const std::map<std::pair<int, int>, std::vector<CometHit>>& all() const { return hits_; }
    QString version() const { return version_; }

  private:
    static bool unreadable(const QString& path, const QString& shown, QString& error);
    // Takes the hits of bytes: those of pieces (read ahead), then those of the lines from
    // `from` on (0: after the header).
    bool take(const QByteArray& bytes, const CometResultsHeader& header, qsizetype from,
              std::vector<std::vector<CometHit>> pieces, const QString& path, const QString& shown,
              QString& error);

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
