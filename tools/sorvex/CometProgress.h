#pragma once
// How far a Comet search has gone, told file by file as the launcher's progress window reads it:
// "file k of n is searched, at p %", "file k is done, in s seconds".
//
// Comet reads the spectra, then scores them all in a pass over the database, printing how much of
// the pass it has done ("Search progress:  42%", of all the spectra), then analyses its hits and
// writes them; sorvex27 then writes the .out files. A run too long for Comet's memory is taken in
// batches ("Load spectra: 508" each time), each a pass of its own, its percentages going on from
// the last batch's. The work after the last pass was measured on real runs at about one and a half
// times the reading before the first pass, and the break between two batches (the first one's
// analysis, the next one's reading) likewise until one has been seen; once Comet has ended, what
// is left (its results read, the .out files written) at half of it.
//
// From the first pass on, the share of the whole search done is the time so far over that time
// and what is left: the rest of the passes at their pace so far, the breaks still to come and the
// work after the last pass. The files are reported done in list order as that share grows, each
// announced first; the last of them is held back until the .out files are written, and all those
// after the share are reported as their .out files are made. The percentage told is that share,
// so that a window that bounds its estimate by the rest of the pass bounds it by the rest of the
// search. The whole seconds of the files add up to the time from the start of the first pass.

#include "tools/common/SearchSetup.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace zar {

class CCometProgress {
  public:
    // Seconds from any start.
    using Clock = std::function<double()>;

    // files: the spectra Comet searches, in its order; batch: the spectra it takes at a time (0:
    // all at once). Without a clock, the process's monotonic clock.
    CCometProgress(int files, int batch, const SearchRunEvents& events, Clock clock = {});

    // Comet's console output, as it comes, in pieces of any size.
    void output(QByteArrayView bytes);
    // Comet has ended: what is left is reading its results and writing the .out files.
    void cometEnded();
    // The hits of file f (from 1) are ready for its .out file: the files up to it are done.
    void finishUpTo(int f);
    // The whole seconds reported for file f (from 1).
    int fileSeconds(int f) const { return seconds_[static_cast<size_t>(f - 1)]; }

    // How many seconds of the search are left, as the reports so far tell it (for tests).
    double remainingSeconds() const { return remaining(now()); }

  private:
    void batchRead();
    void passStarted();
    void passPercent(int percent);
    void passEnded();
    double now() const;
    double remaining(double at) const;
    // The share of the search done, which the share told follows.
    double share(double at);
    void report(double at);

    int files_;
    int batches_;
    const SearchRunEvents& events_;
    Clock clock_;
    std::vector<int> seconds_;
    QString pending_;  // output not yet read

    double start_ = 0.0;         // when Comet was started
    double reading_ = -1.0;      // seconds before the first pass; -1: no pass yet
    double firstPass_ = 0.0;     // when the first pass began
    double passBegan_ = 0.0;     // when the pass under way began
    double passSeconds_ = 0.0;   // of the passes that have ended
    double passEnd_ = 0.0;       // when the last pass ended
    double breakSeconds_ = 0.0;  // of the breaks between batches seen
    int breaks_ = 0;
    int batchesRead_ = 0;
    bool inPass_ = false;
    bool ended_ = false;
    double endedAt_ = 0.0;
    int percent_ = 0;  // Comet's, of all the spectra
    int shown_ = 0;    // the share of the search, in percent
    int told_ = -1;    // the last share told
    double reportedAt_ = 0.0;
    long long secondsReported_ = 0;
    int done_ = 0;
    int announced_ = 0;
};

}  // namespace zar
