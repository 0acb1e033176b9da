#pragma once
// The .out files of a run, made while Comet searches. A file system may take its time over
// making a file: ext4 without a journal passes over every inode freed in the last minute for each
// new one, and a search follows the removal of its folder's old .dta and .out files, so that the
// run's last step, once Comet is done, was mostly the making of a thousand files. So each .out
// file is made unnamed (O_TMPFILE) in its folder while Comet runs, on a thread of its own, and is
// written and given its name once its hits are known: a reader sees no file until it is whole,
// and a run that ends before leaves none. A file for which none was made in time (Comet was
// quicker, the folder takes no unnamed files, too many files are open) or that cannot take its
// name so (a file stands there) is written the ordinary way.

#include "tools/common/SpectrumFiles.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace zar {

class COutFilesAhead {
  public:
    COutFilesAhead() = default;
    // Stops the making and closes what was not written: those files never were.
    ~COutFilesAhead();
    COutFilesAhead(const COutFilesAhead&) = delete;
    COutFilesAhead& operator=(const COutFilesAhead&) = delete;

    // Begins making a file for each spectrum's .out file (as many as may be open at once).
    void start(const std::vector<ListedSpectrum>& spectra);
    // Comet is done: no more are made.
    void stop();
    // Writes `bytes` as the .out file of spectrum k (from 0) at `path`, whole or not at all;
    // false with why. For files of different spectra at once, after stop().
    bool write(std::size_t k, const QString& path, const QByteArray& bytes, QString* why);

  private:
    std::vector<int> made_;  // by spectrum; -1: none
    std::atomic<bool> stopping_{false};
    std::thread making_;
};

}  // namespace zar
