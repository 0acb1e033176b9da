#include "tools/dravel/DtaExtraction.h"

#include "tools/common/SpectrumFiles.h"
#include "tools/common/StopSignal.h"
#include "tools/common/ToolArguments.h"
#include "tools/common/ToolReporter.h"

#include "databases/SequenceMasses.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"
#include "platform/rawfile/VRawfile.h"
#include "search/PrecursorMasses.h"
#include "search/SearchLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace zar {

namespace {

double MHOf(double mz, int charge) {
    return PrecursorMH(mz, charge);
}

// One spectrum to write: a scan, or a group of scans of one precursor.
struct PlannedSpectrum {
    std::vector<int> scans;
    double precursorMz = 0.0;  // mean of the scans'
    int charge = 0;            // the precursor's; 0 unknown
};

bool SamePrecursor(const PlannedSpectrum& group, double mz, int charge, double tolerance) {
    if (group.charge != charge) return false;
    const double mean = group.precursorMz;
    if (charge > 0) return std::fabs(MHOf(mean, charge) - MHOf(mz, charge)) <= tolerance;
    return std::fabs(mean - mz) <= tolerance;
}

// The MS/MS scans of the range in groups of one precursor, in order of their first scan.
std::vector<PlannedSpectrum> GroupScans(VRawfile& raw, int first, int last,
                                        const DtaExtractionOptions& o,
                                        DtaExtractionCounts& counts) {
    std::vector<PlannedSpectrum> groups;
    std::vector<size_t> open;  // groups that a later scan may still join
    for (int scan = first; scan <= last; ++scan) {
        RawScanHeader header;
        if (!raw.scanHeader(scan, header) || header.msLevel != 2 || header.precursorMass <= 0.0)
            continue;
        std::erase_if(open, [&](size_t g) {
            return scan - groups[g].scans.back() - 1 > std::max(o.groupScan, 0);
        });
        auto joined = std::find_if(open.begin(), open.end(), [&](size_t g) {
            return SamePrecursor(groups[g], header.precursorMass, header.precursorCharge,
                                 o.precursorTolerance);
        });
        if (joined != open.end()) {
            PlannedSpectrum& group = groups[*joined];
            const double n = static_cast<double>(group.scans.size());
            group.precursorMz = (group.precursorMz * n + header.precursorMass) / (n + 1.0);
            group.scans.push_back(scan);
        } else {
            groups.push_back({{scan}, header.precursorMass, header.precursorCharge});
            open.push_back(groups.size() - 1);
        }
    }
    // Groups too small to be merged are written scan by scan.
    std::vector<PlannedSpectrum> planned;
    for (const PlannedSpectrum& group : groups) {
        if (static_cast<int>(group.scans.size()) >= std::max(o.minGroupCount, 1)) {
            counts.merged += static_cast<int>(group.scans.size()) - 1;
            planned.push_back(group);
            continue;
        }
        for (int scan : group.scans) {
            RawScanHeader header;
            raw.scanHeader(scan, header);
            planned.push_back({{scan}, header.precursorMass, header.precursorCharge});
        }
    }
    std::stable_sort(planned.begin(), planned.end(),
                     [](const PlannedSpectrum& a, const PlannedSpectrum& b) {
                         return a.scans.front() < b.scans.front();
                     });
    return planned;
}

struct Peaks {
    std::vector<double> mz;
    std::vector<double> intensity;
    double total = 0.0;
};

// The peaks above 0, within [low, high] when those are above 0.
Peaks KeepPeaks(const std::vector<CVXDataPeak>& raw, double low, double high) {
    Peaks peaks;
    peaks.mz.reserve(raw.size());
    peaks.intensity.reserve(raw.size());
    for (const CVXDataPeak& p : raw) {
        if (p.dIntensity <= 0.0 || p.dPosition <= 0.0) continue;
        if ((low > 0.0 && p.dPosition < low) || (high > 0.0 && p.dPosition > high)) continue;
        peaks.mz.push_back(p.dPosition);
        peaks.intensity.push_back(p.dIntensity);
        peaks.total += p.dIntensity;
    }
    return peaks;
}

DtaExtractionResult Stopped() {
    DtaExtractionResult result;
    result.exitCode = kToolStopped;
    result.message = QStringLiteral("stopped");
    return result;
}

// Counts a spectrum that a count setting drops, under the first setting that drops it; false
// when it passes them all.
bool CountDropped(const Peaks& peaks, const DtaExtractionOptions& o, DtaExtractionCounts& counts) {
    if (peaks.mz.empty()) {
        ++(o.minIonCount > 0 ? counts.minIonCount : counts.noPeaks);
        return true;
    }
    if (static_cast<int>(peaks.mz.size()) < o.minIonCount) {
        ++counts.minIonCount;
        return true;
    }
    if (peaks.total < o.threshold) {
        ++counts.threshold;
        return true;
    }
    return false;
}

// Writes the .dta files on threads of their own while the next spectra are read: a file is
// formatted and written in about the time its spectrum takes to be found, and a run's thousand
// files written one by one outlasted the extraction. The files are named in the order they
// were given. A file is written whole or not at all. After a stop request the files still
// waiting are left out; after a file that could not be written, the files given after it are
// left out, and those of them already written are removed: the run ends at that file, as it
// did when the files were written one after the other. A file's name is made where it is
// written, base.first.last.charge.dta in the folder.
class DtaWriter {
  public:
    struct File {
        int first = 0;
        int last = 0;
        int charge = 0;
        double mh = 0.0;
        Peaks peaks;
    };

    // The files given wait for a writer: at least one must start.
    DtaWriter(QString folder, QString base)
        : folder_(std::move(folder)),
          base_(std::move(base)),
          threads_(
              kThreads, [this](std::size_t) { run(); }, 1) {}
    ~DtaWriter() { finish(); }
    DtaWriter(const DtaWriter&) = delete;
    DtaWriter& operator=(const DtaWriter&) = delete;

    void add(File file) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back({states_.size(), std::move(file)});
            states_.push_back({});
        }
        wake_.notify_one();
    }
    // Waits until every file given is written or left out.
    void finish() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        threads_.Join();
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failed_ == kNone) return;
        for (std::size_t k = failed_ + 1; k < states_.size(); ++k) {
            if (!states_[k].written) continue;
            QFile::remove(states_[k].path);
            states_[k].written = false;
            --count_;
        }
    }
    // The names of the files written since the last call, in the order given: up to the first
    // file still being written.
    std::vector<QString> takeWritten() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<QString> names;
        for (; named_ < states_.size() && named_ < failed_ && states_[named_].done; ++named_)
            if (states_[named_].written) names.push_back(std::move(states_[named_].name));
        return names;
    }
    // The file that could not be written and why; false when none failed.
    bool failure(QString& path, QString& why) {
        // Asked before every file given: while all went well, the writers are not held up.
        if (!anyFailed_.load(std::memory_order_acquire)) return false;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failed_ == kNone) return false;
        path = states_[failed_].path;
        why = failedWhy_;
        return true;
    }
    int filesWritten() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    // Whether a stop left out files that were given before any failure.
    bool leftOutByStop() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return leftOutByStop_;
    }

  private:
    static constexpr unsigned kThreads = 4;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct State {
        bool done = false;  // written or left out
        bool written = false;
        QString name;
        QString path;
    };

    void run() {
        for (;;) {
            std::pair<std::size_t, File> next;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty() || closing_; });
                if (waiting_.empty()) return;
                next = std::move(waiting_.front());
                waiting_.pop_front();
                if (next.first > failed_ || StopRequested()) {
                    states_[next.first].done = true;
                    if (next.first < failed_) leftOutByStop_ = true;
                    continue;
                }
            }
            File& file = next.second;
            QString name = SpectrumFileBase(base_, file.first, file.last, file.charge) +
                           QStringLiteral(".dta");
            QString path = JoinPath(folder_, name);
            QString why;
            // A .dta file can be made again from the run: not waiting for the disk to hold each
            // of a thousand files keeps extraction short, and a reader still sees whole files.
            const bool written = WriteFileUnsynced(
                path, DtaBytes(file.mh, file.charge, file.peaks.mz, file.peaks.intensity), &why);
            const std::lock_guard<std::mutex> lock(mutex_);
            State& state = states_[next.first];
            state.done = true;
            state.written = written;
            state.path = std::move(path);
            if (written) {
                ++count_;
                state.name = std::move(name);
            } else if (next.first < failed_) {
                failed_ = next.first;
                anyFailed_.store(true, std::memory_order_release);
                failedWhy_ = why;
            }
        }
    }

    const QString folder_;
    const QString base_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::size_t, File>> waiting_;
    std::vector<State> states_;           // of every file given, in order
    std::size_t named_ = 0;               // files before it named or left out
    std::size_t failed_ = kNone;          // the first file that could not be written
    std::atomic<bool> anyFailed_{false};  // set with failed_
    QString failedWhy_;
    int count_ = 0;
    bool leftOutByStop_ = false;
    bool closing_ = false;
    ThreadTeam threads_;  // last: starts when the rest is made
};

class Extraction {
  public:
    Extraction(const DtaExtractionOptions& o, const DtaExtractionEvents& e, const QString& folder,
               const QString& base)
        : o_(o), events_(e), writer_(folder, base) {}

    // Reports the scans of the range up to `scan` that are not reported yet.
    void reachScan(int scan) {
        for (; nextScan_ <= scan && nextScan_ <= lastScan_; ++nextScan_)
            if (events_.scanDone) events_.scanDone(nextScan_);
    }
    void setRange(int first, int last) {
        nextScan_ = first;
        lastScan_ = last;
    }

    bool write(int first, int last, int charge, double mh, Peaks peaks,
               DtaExtractionResult& result) {
        if (StopRequested()) {
            result.exitCode = kToolStopped;
            result.message = QStringLiteral("stopped");
            return false;
        }
        if (!announceWritten(result)) return false;
        writer_.add({first, last, charge, mh, std::move(peaks)});
        return true;
    }

    // Waits for the files still being written and names them; a file that could not be
    // written is the run's failure, as it ended the run when it came. A stop that came while
    // files waited to be written ends the run as stopped: those files are left out.
    void finish(DtaExtractionResult& result) {
        writer_.finish();
        if (announceWritten(result) && result.exitCode == kToolOk && writer_.leftOutByStop()) {
            result.exitCode = kToolStopped;
            result.message = QStringLiteral("stopped");
        }
        result.filesWritten = writer_.filesWritten();
    }

    bool inMassRange(double mh) const {
        return !(o_.lowMass > 0.0 && mh < o_.lowMass) && !(o_.highMass > 0.0 && mh > o_.highMass);
    }

  private:
    // Names the files written so far; false, with the failure in result, when one could not be.
    bool announceWritten(DtaExtractionResult& result) {
        for (const QString& name : writer_.takeWritten())
            if (events_.fileWritten) events_.fileWritten(name);
        QString path;
        QString why;
        if (!writer_.failure(path, why)) return true;
        result.exitCode = kToolFailed;
        result.message =
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }

    const DtaExtractionOptions& o_;
    const DtaExtractionEvents& events_;
    int nextScan_ = 0;
    int lastScan_ = -1;
    DtaWriter writer_;
};

DtaExtractionResult ReadFailure(VRawfile& raw, int scan, const QString& runPath) {
    DtaExtractionResult result;
    result.exitCode = kToolNoSpectra;
    result.message = QStringLiteral("Cannot read scan %1 of %2: %3")
                         .arg(scan)
                         .arg(QDir::toNativeSeparators(runPath), raw.lastError());
    return result;
}

// The spectra of the scan range, handed to the extraction as they are read; the result of the
// reading (the files are judged when they are all written).
DtaExtractionResult ExtractSpectra(VRawfile& raw, const QString& runPath, int first, int last,
                                   const DtaExtractionOptions& o, Extraction& extraction,
                                   DtaExtractionCounts& counts) {
    DtaExtractionResult result;
    std::vector<CVXDataPeak> read;
    if (o.msLevel == 1) {
        for (int scan = first; scan <= last; ++scan) {
            RawScanHeader header;
            if (raw.scanHeader(scan, header) && header.msLevel == 1) {
                if (!raw.spectrum(scan, read)) return ReadFailure(raw, scan, runPath);
                Peaks peaks = KeepPeaks(read, o.lowMass, o.highMass);
                // A spectrum with peaks none of which lies in the mass range is the range's.
                const bool rangeEmptied = peaks.mz.empty() &&
                                          (o.lowMass > 0.0 || o.highMass > 0.0) &&
                                          !KeepPeaks(read, 0.0, 0.0).mz.empty();
                if (rangeEmptied) {
                    ++counts.massRange;
                } else if (!CountDropped(peaks, o, counts)) {
                    ++counts.written;
                    const int charge = o.charge > 0 ? o.charge : 1;
                    const auto base =
                        std::max_element(peaks.intensity.begin(), peaks.intensity.end());
                    const double mh =
                        o.proteinMass > 0.0
                            ? o.proteinMass
                            : MHOf(peaks.mz[static_cast<size_t>(base - peaks.intensity.begin())],
                                   charge);
                    if (!extraction.write(scan, scan, charge, mh, std::move(peaks), result))
                        return result;
                }
            }
            extraction.reachScan(scan);
            if (StopRequested()) return Stopped();
        }
        return result;
    }

    for (const PlannedSpectrum& planned : GroupScans(raw, first, last, o, counts)) {
        extraction.reachScan(planned.scans.front() - 1);
        if (StopRequested()) return Stopped();
        const bool read1 = planned.scans.size() == 1 ? raw.spectrum(planned.scans.front(), read)
                                                     : raw.averageSpectrum(planned.scans, read);
        if (!read1) return ReadFailure(raw, planned.scans.front(), runPath);
        // The precursor mass range decides which charges are written, not which peaks.
        const Peaks peaks = KeepPeaks(read, 0.0, 0.0);
        if (CountDropped(peaks, o, counts)) {
            extraction.reachScan(planned.scans.front());
            continue;
        }
        if (!HasSequenceLadder(peaks.mz, o.subsequence)) {
            ++counts.subsequence;
            extraction.reachScan(planned.scans.front());
            continue;
        }
        bool written = false;
        for (int charge : WrittenCharges(planned.charge, o.charge)) {
            const double mh = MHOf(planned.precursorMz, charge);
            if (!extraction.inMassRange(mh)) continue;
            if (!extraction.write(planned.scans.front(), planned.scans.back(), charge, mh, peaks,
                                  result))
                return result;
            written = true;
        }
        if (written) {
            ++counts.written;
        } else {
            // Out of the range at the charge asked for; at its own charges it would be in.
            bool ownChargesIn = false;
            if (o.charge > 0)
                for (int charge : WrittenCharges(planned.charge))
                    ownChargesIn =
                        ownChargesIn || extraction.inMassRange(MHOf(planned.precursorMz, charge));
            ++(ownChargesIn ? counts.chargeState : counts.massRange);
        }
        extraction.reachScan(planned.scans.front());
    }
    extraction.reachScan(last);
    return result;
}

// The spectra of the run of the level extracted, those outside the scan range, and the MS/MS
// scans of the range that name no precursor.
void CountRunSpectra(VRawfile& raw, int first, int last, const DtaExtractionOptions& o,
                     DtaExtractionCounts& counts) {
    RawScanHeader header;
    for (int scan = raw.firstScan(), end = raw.lastScan(); scan <= end; ++scan) {
        if (!raw.scanHeader(scan, header) || header.msLevel != o.msLevel) continue;
        ++counts.spectra;
        if (scan < first || scan > last)
            ++counts.scanRange;
        else if (o.msLevel == 2 && header.precursorMass <= 0.0)
            ++counts.noPrecursor;
    }
}

}  // namespace

QStringList DtaExtractionCounts::Lines(int msLevel) const {
    QStringList lines;
    lines << QStringLiteral("%1 of %2 %3 spectra written")
                 .arg(written)
                 .arg(spectra)
                 .arg(msLevel == 1 ? QStringLiteral("MS") : QStringLiteral("MS/MS"));
    const std::pair<const char*, int> drops[] = {
        {"Scan Limits", scanRange},
        {"No precursor", noPrecursor},
        {"No peaks", noPeaks},
        {"Minimum Ion Count", minIonCount},
        {"Threshold", threshold},
        {"Subsequence", subsequence},
        {"Use Charge State", chargeState},
        {"Mass Range", massRange},
    };
    for (const auto& [setting, count] : drops)
        if (count > 0)
            lines << QStringLiteral("%1 dropped %2").arg(QLatin1String(setting)).arg(count);
    if (msLevel == 2) lines << QStringLiteral("Group Scan merged %1").arg(merged);
    return lines;
}

bool ReadDtaExtractionArguments(CToolArguments& a, DtaExtractionOptions& o, QString& runPath,
                                QString& error) {
    // The limits the parameter sheets check too, told as given.
    const std::vector<ProgramRefusal> refused = CheckExtractionOptions(a.options());
    if (!refused.empty()) {
        error = refused.front().Text();
        return false;
    }
    const bool numbers = a.number('F', o.firstScan) && a.number('L', o.lastScan) &&
                         a.number('E', o.threshold) && a.number('M', o.precursorTolerance) &&
                         a.number('S', o.groupScan) && a.number('G', o.minGroupCount) &&
                         a.number('I', o.minIonCount) && a.number('B', o.lowMass) &&
                         a.number('T', o.highMass) && a.number('C', o.charge) &&
                         a.number('P', o.proteinMass);
    if (!numbers) {
        error = a.error();
        return false;
    }
    if (a.has('D')) o.outputFolder = a.text('D');
    o.subsequence = a.text('Y').toUpper();
    if (o.firstScan > 0 && o.lastScan > 0 && o.firstScan > o.lastScan) {
        error = QStringLiteral("The scan range %1 to %2 is empty").arg(o.firstScan).arg(o.lastScan);
        return false;
    }
    if (o.lowMass > 0.0 && o.highMass > 0.0 && o.lowMass > o.highMass) {
        error = QStringLiteral("The mass range %1 to %2 is empty").arg(o.lowMass).arg(o.highMass);
        return false;
    }
    const QStringList words = a.words();
    if (words.size() != 1) {
        error = words.isEmpty() ? QStringLiteral("No run file was given")
                                : QStringLiteral("One run file is expected, not %1: %2")
                                      .arg(words.size())
                                      .arg(words.join(QStringLiteral(", ")));
        return false;
    }
    runPath = words.front();
    return true;
}

bool HasSequenceLadder(const std::vector<double>& mz, const QString& subsequence,
                       double tolerance) {
    if (subsequence.isEmpty()) return true;
    const SequenceMassTable table = SequenceMassTable::For(true);
    std::vector<double> steps;
    for (QChar c : subsequence) {
        const double mass = c.unicode() < 128 ? table.residue[c.toUpper().toLatin1()] : 0.0;
        if (mass <= 0.0) return false;
        steps.push_back(mass);
    }
    const auto follows = [&](const std::vector<double>& order) {
        // Depth-first along the steps from every peak.
        std::function<bool(size_t, size_t)> extend = [&](size_t peak, size_t step) {
            if (step == order.size()) return true;
            const double target = mz[peak] + order[step];
            auto it = std::lower_bound(mz.begin(), mz.end(), target - tolerance);
            for (; it != mz.end() && *it <= target + tolerance; ++it)
                if (extend(static_cast<size_t>(it - mz.begin()), step + 1)) return true;
            return false;
        };
        for (size_t i = 0; i < mz.size(); ++i)
            if (extend(i, 0)) return true;
        return false;
    };
    if (follows(steps)) return true;
    std::reverse(steps.begin(), steps.end());
    return follows(steps);
}

DtaExtractionResult ExtractDtaFiles(const QString& runPath, const DtaExtractionOptions& o,
                                    const DtaExtractionEvents& events) {
    DtaExtractionResult result;
    const QString folder =
        o.outputFolder.isEmpty() ? QDir::currentPath() : PortablePath(o.outputFolder);
    if (!QFileInfo(folder).isDir()) {
        result.exitCode = kToolFailed;
        result.message = QStringLiteral("The output folder %1 does not exist")
                             .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    VRawfile raw;
    // The open decodes every spectrum anyway: the ones to extract are kept, not decoded again.
    raw.keepPeaksAtOpen(o.msLevel);
    if (!raw.open(runPath)) {
        result.exitCode = kToolNoSpectra;
        result.message = QStringLiteral("Cannot open the run %1: %2")
                             .arg(QDir::toNativeSeparators(runPath), raw.lastError());
        return result;
    }
    if (!raw.setCurrentController(0, 1)) {
        result.exitCode = kToolNoSpectra;
        result.message =
            QStringLiteral("The run %1 holds no spectra").arg(QDir::toNativeSeparators(runPath));
        return result;
    }
    const int first = o.firstScan > 0 ? std::max(o.firstScan, raw.firstScan()) : raw.firstScan();
    const int last = o.lastScan > 0 ? std::min(o.lastScan, raw.lastScan()) : raw.lastScan();
    Extraction extraction(o, events, folder, QFileInfo(runPath).baseName());
    extraction.setRange(first, last);
    DtaExtractionCounts counts;
    CountRunSpectra(raw, first, last, o, counts);
    result = ExtractSpectra(raw, runPath, first, last, o, extraction, counts);
    result.counts = counts;
    // The run is let go while the last files are written.
    raw.close();
    extraction.finish(result);
    return result;
}

}  // namespace zar
