#include "platform/rawfile/VRawfile.h"

#include "platform/rawfile/RawSource.h"
#include "platform/rawfile/ScanRanges.h"

#include "platform/core/Cores.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/RegularFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include <unistd.h>

namespace zar {

using rawfile::RawScanRecord;
using rawfile::RawSource;
using rawfile::ScanRanges;

namespace {

// Times come from seconds divided by 60; differences this small are ties.
constexpr double kTimeTieTolerance = 1e-9;
constexpr double kMiB = 1024.0 * 1024.0;
// Runs of this many spectra or more are read in parts at once, by a reader a core the process
// may use and at most kMaxReaders readers.
constexpr std::size_t kScansReadInParts = 256;
constexpr std::size_t kMaxReaders = 8;
// Ranges a reader takes over at most: each jump starts a markup check of its own in the
// reader's buffer, which keeps only a few.
constexpr int kMaxTakeOvers = 4;

enum class PeakCacheState { NotRead, InMemory, TooBig };

const char* const kIonizationCodes[] = {"EI",  "CI",  "FAB", "ESI",   "APCI",
                                        "NSI", "TSP", "FD",  "MALDI", "GD"};

// One scan of the open run.
struct ScanEntry {
    int number = 0;
    std::size_t index = 0;  // in the file
    RawScanRecord record;
    QString filterText;
    CVXFilter filter;
    double tic = 0.0;
    double basePeakMass = 0.0;
    double basePeakIntensity = 0.0;
    double lowPeak = 0.0;
    double highPeak = 0.0;
    int peakCount = 0;
    // The peaks as the open read them, when it kept this scan's (keepPeaksAtOpen).
    bool peaksKept = false;
    std::vector<double> keptMz;
    std::vector<double> keptIntensity;
};

CVXFilter ComposeFilter(const RawScanRecord& record) {
    CVXFilter filter;
    if (record.polarity == 0) filter.polarity = CVXFilter::kNegative;
    if (record.polarity == 1) filter.polarity = CVXFilter::kPositive;
    if (record.centroid == 1) filter.scanData = CVXFilter::kCentroid;
    if (record.centroid == 0) filter.scanData = CVXFilter::kProfile;
    for (int i = 0; i < 10; ++i) {
        if (record.ionization == QLatin1String(kIonizationCodes[i])) filter.ionizationMode = i;
    }
    filter.scanType = CVXFilter::kFull;
    filter.msOrder = std::clamp(record.msLevel, 1, int{CVXFilter::kMaxMsOrderValue});
    if (filter.msOrder >= 2) {
        for (const rawfile::RawPrecursor& p : record.precursors) {
            if (static_cast<int>(filter.precursors.size()) >= CVXFilter::kMaxPrecursors) break;
            CVXFilter::Precursor precursor;
            precursor.mass = p.mz;
            precursor.energyValid = p.hasEnergy;
            precursor.energy = p.energy;
            precursor.activation = p.hasEnergy ? p.activation : QString();
            filter.precursors.push_back(precursor);
        }
    }
    if (record.windowHigh > record.windowLow && record.windowLow >= 0.0)
        filter.massRanges.emplace_back(record.windowLow, record.windowHigh);
    return filter;
}

// What an open works out for each scan on its own, on the thread that read it: its total ion
// current (the file's, else the sum of its peaks) and its filter (the file's own text, else one
// composed from what the file says of the scan).
void DescribeScan(ScanEntry& scan, double peakSum) {
    const RawScanRecord& record = scan.record;
    scan.tic = record.totalIonCurrent >= 0.0 ? record.totalIonCurrent : peakSum;
    scan.filterText = record.filterString.trimmed();
    if (scan.filterText.isEmpty() || !scan.filter.FilterString(scan.filterText)) {
        scan.filter = ComposeFilter(record);
        if (scan.filterText.isEmpty()) scan.filterText = scan.filter.FilterString(2, -1, 2);
    }
}

// Whether a trace is made of the scans' peaks rather than of the scan table.
bool NeedsPeaks(const RawChroRequest& request) {
    return request.traceType == kVXMassRangeTrace || request.traceType == kVXNeutralFragmentTrace ||
           (request.traceType == kVXBasePeakTrace && !request.massRanges.empty());
}

// A trace that needs peaks in one scan: what lies in its ranges, summed, and the largest peak
// there; not counted where the scan has no point on the trace (a neutral fragment needs a
// precursor).
struct PeakTraceValue {
    double total = 0.0;
    double best = 0.0;
    double bestMass = 0.0;
    bool counted = true;
};

// The value of a trace in a scan from its peaks (mass ascending); intensityAt(k) gives the
// intensity of peak k.
template <typename IntensityAt>
PeakTraceValue PeakValue(const RawChroRequest& request, const RawScanRecord& record,
                         const double* peakMz, std::size_t peakCount, IntensityAt intensityAt) {
    PeakTraceValue v;
    const auto sumIn = [&](double low, double high) {
        double total = 0.0;
        const double* first = std::lower_bound(peakMz, peakMz + peakCount, low);
        for (const double* p = first; p != peakMz + peakCount && *p <= high; ++p) {
            const double value = intensityAt(static_cast<std::size_t>(p - peakMz));
            total += value;
            if (value > v.best) {
                v.best = value;
                v.bestMass = *p;
            }
        }
        return total;
    };
    if (request.traceType == kVXNeutralFragmentTrace) {
        if (record.precursors.empty()) {
            v.counted = false;
            return v;
        }
        const double precursor = record.precursors.back().mz;
        for (const CVX_MassRange& loss : request.massRanges) {
            const double target = precursor - loss.low;
            v.total +=
                sumIn(target - VRawfile::kFragmentTolerance, target + VRawfile::kFragmentTolerance);
        }
    } else {
        for (const CVX_MassRange& range : request.massRanges)
            v.total += sumIn(range.low, range.high);
    }
    return v;
}

// The peak cache keeps intensities in single precision; a trace made at the open from the
// decoded peaks takes them as the cache would give them, so that it is the same trace.
double AsCached(double intensity) {
    return static_cast<double>(static_cast<float>(intensity));
}

// What an open does with each spectrum beside its figures.
struct ScanWork {
    int keepLevel = 0;  // the level whose peaks are kept; 0: none
    // Traces made of peaks, and each one's value in every scan (file order).
    const std::vector<RawChroRequest>* traces = nullptr;
    std::vector<std::vector<PeakTraceValue>>* traceValues = nullptr;
};

// Reads spectrum i of a run into its entry, with its peak figures and its values on the traces
// of the work, and describes the scan; the peaks of a scan of the work's level are kept while
// they fit in keepBytes, which they are taken from. False, with the text, when the spectrum
// cannot be read.
bool ReadScan(const RawSource& source, std::size_t i, const ScanWork& work, std::size_t& keepBytes,
              ScanEntry& scan, QString& error) {
    // The peaks are summed as they come from the decoder, without a copy; a copy is taken only
    // of the peaks that stay: those of the kept level, while they fit (the record is read
    // before its peaks).
    const int keepLevel = work.keepLevel;
    const auto keeps = [&](std::size_t peaks) {
        return scan.record.msLevel == keepLevel && peaks * 2 * sizeof(double) <= keepBytes;
    };
    double peakSum = 0.0;
    std::size_t peaks = 0;
    const rawfile::PeakSink sink = [&](const double* mz, const double* intensity, std::size_t n) {
        for (std::size_t t = 0; work.traces && t < work.traces->size(); ++t) {
            (*work.traceValues)[t][i] =
                PeakValue((*work.traces)[t], scan.record, mz, n,
                          [intensity](std::size_t k) { return AsCached(intensity[k]); });
        }
        peaks = n;
        if (keepLevel > 0 && keeps(n)) {
            scan.keptMz.assign(mz, mz + n);
            scan.keptIntensity.assign(intensity, intensity + n);
        }
        scan.peakCount = static_cast<int>(n);
        peakSum = 0.0;
        if (n == 0) return;
        // Summed in locals: the entry's fields could alias the peaks for all the compiler knows.
        double sum = 0.0;
        double best = intensity[0];
        std::size_t base = 0;
        for (std::size_t k = 0; k < n; ++k) {
            sum += intensity[k];
            if (intensity[k] > best) {
                best = intensity[k];
                base = k;
            }
        }
        peakSum = sum;
        scan.basePeakIntensity = best;
        scan.basePeakMass = mz[base];
        scan.lowPeak = mz[0];
        scan.highPeak = mz[n - 1];
    };
    scan.index = i;
    if (!source.read(i, scan.record, &sink, error)) return false;
    if (keepLevel > 0 && keeps(peaks)) {
        keepBytes -= peaks * 2 * sizeof(double);
        scan.peaksKept = true;
    }
    DescribeScan(scan, peakSum);
    return true;
}

// How a reader's reading at an open ended.
struct ScanReading {
    std::size_t index = std::numeric_limits<std::size_t>::max();  // the spectrum it stopped at
    QString error;
};

QString RequestKey(const RawChroRequest& request, const CVXFilter& filter, double start,
                   double end) {
    QString key = QString::number(request.traceType) + u'|' + filter.FilterString(6, -1, 6);
    for (const CVX_MassRange& range : request.massRanges)
        key += QCFormat("|%.9g-%.9g", range.low, range.high);
    key += QCFormat("|%.9g|%.9g", start, end);
    return key;
}

}  // namespace

struct VRawfile::Impl {
    QString path;
    QString sourcePath;  // the run file's absolute path; empty for bytes
    QString error;
    std::unique_ptr<RawSource> source;
    std::vector<ScanEntry> scans;     // file order
    std::vector<std::size_t> byTime;  // indices into scans, ascending time (stable)
    std::unordered_map<int, std::size_t> byNumber;
    std::vector<int> numbers;  // ascending
    QStringList filterTexts;
    double runLowMass = 0.0;
    double runHighMass = 0.0;
    double runTic = 0.0;
    bool controllerSelected = false;

    // Peaks of every scan, read when a chromatogram first needs them and kept while the run
    // fits the limit: scan i spans [offsets[i], offsets[i + 1]). No limit set: automatic.
    std::optional<std::size_t> cacheLimit;
    int keepLevel = 0;  // MS level whose peaks the open keeps; 0: none
    PeakCacheState peakCache = PeakCacheState::NotRead;
    std::vector<std::size_t> offsets;
    std::unique_ptr<double[]> cachedMz;
    std::unique_ptr<float[]> cachedIntensity;

    // Traces made of peaks whose values the open worked out as it read the peaks: each one's
    // value in every scan (file order).
    std::vector<RawChroRequest> openTraces;
    std::vector<std::vector<PeakTraceValue>> openTraceValues;

    // What the open noted of the file beside its spectra; empty when nothing.
    QString note;
    // The first spectrum the last reading could not read.
    ScanReading readFailure;

    std::map<QString, CVXChro> chroCache;
    // The traces the open was told of, made by the thread that opened the run: the first call
    // that asks for one takes it as it is, without a copy (the cache keeps its own).
    std::map<QString, CVXChro> madeAtOpen;
    long long diskReads = 0;
    long long chroComputed = 0;
    std::size_t readers = 0;

    bool fail(const QString& text) {
        error = text;
        return false;
    }
    bool refuse(const QString& file, const QString& why) {
        QString text = QStringLiteral(
                           "The file \"%1\" cannot be read as a run (mzML, mzXML or "
                           "MGF): %2")
                           .arg(file, why);
        if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
        return fail(text);
    }
    bool requireOpen() {
        if (!source) return fail(QStringLiteral("No run file is open."));
        return true;
    }
    const ScanEntry* findScan(int number) {
        if (!requireOpen()) return nullptr;
        const auto it = byNumber.find(number);
        if (it == byNumber.end()) {
            if (scans.empty()) {
                fail(QStringLiteral("The run holds no scans."));
            } else {
                fail(QStringLiteral("Scan %1 is not in the run (scans %2 to %3).")
                         .arg(number)
                         .arg(numbers.front())
                         .arg(numbers.back()));
            }
            return nullptr;
        }
        return &scans[it->second];
    }

    bool load(const QString& file, const RawOpenOptions& options);
    // Reads every spectrum of the source into `read` (file order), in parts at once where the
    // run is long; the first that cannot be read is kept in readFailure.
    void readSpectra(const RawOpenOptions& options, std::vector<ScanEntry>& read);
    bool fillPeakCache();
    bool readPeaks(const ScanEntry& scan, std::vector<double>& mz, std::vector<double>& intensity);
    RawScanHeader headerOf(const ScanEntry& scan) const;
    bool computeTrace(const RawChroRequest& request, const CVXFilter& filter, double start,
                      double end, CVXChro& trace);
    // Makes the traces of the open's requests over the whole run, for the first call to take.
    void makeOpenTraces(const RawOpenOptions& options);
};

void VRawfile::Impl::makeOpenTraces(const RawOpenOptions& options) {
    for (const RawChroRequest& request : options.traces) {
        if (options.cancel && options.cancel->load()) return;
        CVXFilter filter;
        if (!filter.FilterString(request.filter)) continue;
        const QString key = RequestKey(request, filter, 0.0, 0.0);
        if (chroCache.count(key)) continue;
        CVXChro trace;
        // One that cannot be made is left to the call that asks for it, which says why.
        if (!computeTrace(request, filter, 0.0, 0.0, trace)) {
            error.clear();
            continue;
        }
        chroCache.emplace(key, trace);
        madeAtOpen.emplace(key, std::move(trace));
    }
}

bool VRawfile::Impl::load(const QString& file, const RawOpenOptions& options) {
    // A trace of peaks asked for at the open is made as the peaks are decoded: no second pass
    // over the file, and no peak cache for it.
    for (const RawChroRequest& request : options.traces) {
        if (!NeedsPeaks(request)) continue;
        const bool known =
            std::any_of(openTraces.begin(), openTraces.end(), [&request](const RawChroRequest& t) {
                return t.traceType == request.traceType && t.massRanges == request.massRanges;
            });
        if (!known) openTraces.push_back({request.traceType, QString(), request.massRanges});
    }
    const auto cancelled = [&] {
        return options.cancel && options.cancel->load() &&
               !fail(QStringLiteral("The opening of \"%1\" was cancelled.").arg(file));
    };
    std::vector<ScanEntry> read;
    // A run whose index does not match its body is read once more, by its body.
    for (bool byIndex = true;; byIndex = false) {
        readSpectra(options, read);
        if (cancelled()) return false;
        // A fault of the markup anywhere in the file is what the run is refused for, before a
        // spectrum that cannot be read.
        QString markupError;
        const bool markupSound = source->finishMarkupCheck(markupError, options.cancel);
        if (cancelled()) return false;
        if (!markupSound) return refuse(file, markupError);
        if (byIndex) {
            if (const QString wrong = source->indexFault(); !wrong.isEmpty()) {
                QString bodyError;
                if (!source->readByBody(bodyError)) return refuse(file, bodyError);
                note = QStringLiteral(
                           "The index of \"%1\" does not match its spectra (%2): they "
                           "were read where the file holds them.")
                           .arg(file, wrong);
                LogLine(note);
                continue;
            }
        }
        break;
    }
    const std::size_t count = read.size();
    if (readFailure.index < count) {
        return fail(QStringLiteral("The file \"%1\" is damaged: spectrum %2 of %3 cannot be "
                                   "read (%4).")
                        .arg(file)
                        .arg(readFailure.index + 1)
                        .arg(count)
                        .arg(readFailure.error));
    }
    diskReads += static_cast<long long>(count);

    // The scan numbers are the file's when every scan has one of its own, which the table by
    // number, made as the scans come, tells.
    bool numbersValid = true;
    byNumber.reserve(count);
    QSet<QString> filtersSeen;
    filtersSeen.reserve(static_cast<qsizetype>(count));
    double lowWindow = std::numeric_limits<double>::max();
    double highWindow = 0.0;
    double lowPeak = std::numeric_limits<double>::max();
    double highPeak = 0.0;
    scans = std::move(read);
    // What depends on the scans before: the run's ranges and sums, and first appearances.
    for (std::size_t i = 0; i < count; ++i) {
        const ScanEntry& scan = scans[i];
        const RawScanRecord& record = scan.record;
        if (scan.peakCount > 0) {
            lowPeak = std::min(lowPeak, scan.lowPeak);
            highPeak = std::max(highPeak, scan.highPeak);
        }
        if (record.windowHigh > record.windowLow) {
            lowWindow = std::min(lowWindow, record.windowLow);
            highWindow = std::max(highWindow, record.windowHigh);
        }
        runTic += scan.tic;
        const qsizetype filtersBefore = filtersSeen.size();
        filtersSeen.insert(scan.filterText);
        if (filtersSeen.size() > filtersBefore) filterTexts.append(scan.filterText);
        if (numbersValid &&
            (record.scanNumber <= 0 || !byNumber.emplace(record.scanNumber, i).second))
            numbersValid = false;
    }
    if (!numbersValid) byNumber.clear();
    for (std::size_t i = 0; i < count; ++i) {
        scans[i].number = numbersValid ? scans[i].record.scanNumber : static_cast<int>(i) + 1;
        if (!numbersValid) byNumber.emplace(scans[i].number, i);
    }
    numbers.reserve(count);
    for (const ScanEntry& scan : scans) numbers.push_back(scan.number);
    std::sort(numbers.begin(), numbers.end());
    byTime.resize(scans.size());
    for (std::size_t i = 0; i < byTime.size(); ++i) byTime[i] = i;
    std::stable_sort(byTime.begin(), byTime.end(), [this](std::size_t a, std::size_t b) {
        return scans[a].record.retentionTime < scans[b].record.retentionTime;
    });
    if (highWindow > 0.0) {
        runLowMass = lowWindow;
        runHighMass = highWindow;
    } else if (highPeak > 0.0) {
        runLowMass = lowPeak;
        runHighMass = highPeak;
    }
    return true;
}

void VRawfile::Impl::readSpectra(const RawOpenOptions& options, std::vector<ScanEntry>& read) {
    const std::size_t count = source->size();
    read.clear();
    read.resize(count);
    readFailure = ScanReading();
    openTraceValues.assign(openTraces.size(), std::vector<PeakTraceValue>(count));
    const std::size_t keepLimit =
        keepLevel > 0 ? (cacheLimit ? *cacheLimit : AutomaticPeakCacheLimit()) : 0;
    const ScanWork work{keepLevel, &openTraces, &openTraceValues};
    // Spectra read by all readers, for the progress told, and whether the open is to stop.
    std::atomic<std::size_t> done{0};
    std::atomic<int> percentTold{-1};
    std::mutex progressLock;
    const auto cancelled = [&options] { return options.cancel && options.cancel->load(); };
    const auto oneMore = [&] {
        if (!options.progress || count == 0) return;
        const int percent = static_cast<int>((done.fetch_add(1) + 1) * 100 / count);
        if (percent <= percentTold.load(std::memory_order_relaxed)) return;
        // Told under a lock, so that a reader that got further never tells its share before
        // one that got less far.
        std::lock_guard<std::mutex> guard(progressLock);
        if (percent <= percentTold.load(std::memory_order_relaxed)) return;
        percentTold.store(percent, std::memory_order_relaxed);
        options.progress(percent);
    };

    // Parsing the spectra is most of an open: a long run is read in parts at once, by readers of
    // their own on the same file (one done early takes over part of another's), each checking
    // the markup of what it reads; this source then checks what none of them read. A short run,
    // one given as bytes, or one whose readers would each have to find its spectra again, is
    // read by this source.
    const std::size_t wanted = options.readers > 0
                                   ? options.readers
                                   : std::clamp<std::size_t>(UsableCores(), 1, kMaxReaders);
    const std::size_t parts =
        sourcePath.isEmpty() || count < kScansReadInParts || !source->worthReadingInParts()
            ? 1
            : wanted;
    readers = parts;
    ScanRanges ranges(count, parts);
    // Reads reader k's range, and with takeOvers those it takes over after it, until a
    // spectrum cannot be read.
    const auto readRanges = [&](std::size_t k, const RawSource& reader, int takeOvers,
                                ScanReading& reading) {
        std::size_t keepBytes = keepLimit / parts;
        do {
            std::size_t i = 0;
            while (ranges.next(k, i)) {
                if (cancelled()) {
                    ranges.stop(k);
                    return;
                }
                if (!ReadScan(reader, i, work, keepBytes, read[i], reading.error)) {
                    reading.index = i;
                    ranges.stop(k);
                    return;
                }
                oneMore();
            }
        } while (takeOvers-- > 0 && ranges.takeOver(k));
    };
    std::vector<ScanReading> readings(parts);
    if (parts == 1) {
        readRanges(0, *source, 0, readings[0]);
    } else {
        // With no more threads to be had, this source reads the rest.
        ThreadTeam team(parts, [&](std::size_t k) {
            QString openError;
            // Opened and let go on its own thread: freeing it holds nothing up.
            const std::unique_ptr<RawSource> reader = source->openAgain(openError);
            if (reader) readRanges(k, *reader, kMaxTakeOvers, readings[k]);
        });
        team.Join();
        // What a reader that could not start or open the file again left is read by this source.
        for (std::size_t k = 0; k < parts && !cancelled(); ++k) {
            ScanReading left;
            readRanges(k, *source, 0, left);
            if (left.index < readings[k].index) readings[k] = left;
        }
    }
    // The first spectrum that cannot be read is the one told.
    for (const ScanReading& reading : readings)
        if (reading.index < readFailure.index) readFailure = reading;
}

bool VRawfile::Impl::fillPeakCache() {
    if (peakCache != PeakCacheState::NotRead) return true;
    // The scan table knows every scan's peak count: the cache is made to the run's size and
    // filled in place.
    offsets.assign(scans.size() + 1, 0);
    for (std::size_t i = 0; i < scans.size(); ++i)
        offsets[i + 1] = offsets[i] + static_cast<std::size_t>(scans[i].peakCount);
    const std::size_t peaks = offsets.back();
    const std::size_t bytes =
        peaks * (sizeof(double) + sizeof(float)) + offsets.size() * sizeof(std::size_t);
    const std::size_t limit = cacheLimit ? *cacheLimit : AutomaticPeakCacheLimit();
    if (bytes > limit) {
        std::vector<std::size_t>().swap(offsets);
        peakCache = PeakCacheState::TooBig;
        LogLine(QStringLiteral("The run \"%1\" holds %2 peaks (%3 MiB), more than the peak cache "
                               "may take (%4 MiB): chromatograms read the run's peaks from the "
                               "file each time.")
                    .arg(path)
                    .arg(peaks)
                    .arg(static_cast<double>(bytes) / kMiB, 0, 'f', 1)
                    .arg(static_cast<double>(limit) / kMiB, 0, 'f', 1));
        return true;
    }
    cachedMz.reset(new double[peaks]);
    cachedIntensity.reset(new float[peaks]);
    std::size_t at = 0;
    std::size_t expected = 0;
    bool sameCounts = true;
    const rawfile::PeakSink sink = [&](const double* mz, const double* intensity, std::size_t n) {
        if (n != expected) {
            sameCounts = false;
            return;
        }
        std::copy(mz, mz + n, cachedMz.get() + at);
        float* kept = cachedIntensity.get() + at;
        for (std::size_t k = 0; k < n; ++k) kept[k] = static_cast<float>(intensity[k]);
    };
    for (std::size_t i = 0; i < scans.size() && sameCounts; ++i) {
        at = offsets[i];
        expected = offsets[i + 1] - offsets[i];
        RawScanRecord record;
        QString readError;
        const bool read = source->read(scans[i].index, record, &sink, readError);
        ++diskReads;
        if (!read || !sameCounts) {
            std::vector<std::size_t>().swap(offsets);
            cachedMz.reset();
            cachedIntensity.reset();
            if (!read)
                return fail(QStringLiteral("Scan %1 cannot be read from \"%2\" (%3).")
                                .arg(scans[i].number)
                                .arg(path, readError));
            return fail(QStringLiteral("The file \"%1\" has changed since it was opened; open "
                                       "it again.")
                            .arg(path));
        }
    }
    peakCache = PeakCacheState::InMemory;
    return true;
}

bool VRawfile::Impl::readPeaks(const ScanEntry& scan, std::vector<double>& mz,
                               std::vector<double>& intensity) {
    if (scan.peaksKept) {
        mz = scan.keptMz;
        intensity = scan.keptIntensity;
        return true;
    }
    RawScanRecord record;
    QString readError;
    std::vector<double> readMz;
    std::vector<double> readIntensity;
    const rawfile::PeakSink sink = [&](const double* m, const double* y, std::size_t n) {
        readMz.assign(m, m + n);
        readIntensity.assign(y, y + n);
    };
    if (!source->read(scan.index, record, &sink, readError)) {
        return fail(QStringLiteral("Scan %1 cannot be read from \"%2\" (%3).")
                        .arg(scan.number)
                        .arg(path, readError));
    }
    ++diskReads;
    mz.swap(readMz);
    intensity.swap(readIntensity);
    return true;
}

RawScanHeader VRawfile::Impl::headerOf(const ScanEntry& scan) const {
    RawScanHeader header;
    header.scanNumber = scan.number;
    header.isCentroid = scan.record.centroid == 0 ? 0 : 1;
    header.retentionTime = scan.record.retentionTime;
    if (scan.record.windowHigh > scan.record.windowLow) {
        header.lowMass = scan.record.windowLow;
        header.highMass = scan.record.windowHigh;
    } else {
        header.lowMass = scan.lowPeak;
        header.highMass = scan.highPeak;
    }
    header.totalIonCurrent = scan.tic;
    header.basePeakMass = scan.basePeakMass;
    header.basePeakIntensity = scan.basePeakIntensity;
    header.peakCount = scan.peakCount;
    header.msLevel = scan.record.msLevel;
    if (!scan.record.precursors.empty()) {
        header.precursorMass = scan.record.precursors.front().mz;
        header.precursorCharge = scan.record.precursors.front().charge;
    }
    return header;
}

bool VRawfile::Impl::computeTrace(const RawChroRequest& request, const CVXFilter& filter,
                                  double start, double end, CVXChro& trace) {
    const int type = request.traceType;
    if (type != kVXMassRangeTrace && type != kVXTICTrace && type != kVXBasePeakTrace &&
        type != kVXNeutralFragmentTrace) {
        return fail(QStringLiteral("Trace type %1 is not available in a run file; only mass "
                                   "range, TIC, base peak and neutral fragment traces are.")
                        .arg(type));
    }
    if (type == kVXMassRangeTrace && request.massRanges.empty())
        return fail(QStringLiteral("A mass range trace needs at least one mass range."));
    if (type == kVXNeutralFragmentTrace && request.massRanges.empty())
        return fail(QStringLiteral("A neutral fragment trace needs at least one mass."));

    trace = CVXChro();
    trace.detectorType = kVXMSDevice;
    trace.traceType = type;
    trace.filter = filter;
    trace.massRanges = request.massRanges;
    const bool wholeRun = !(start < end);
    // TIC and an unrestricted base peak come from the scan table; the rest needs peaks, unless
    // the open worked the trace's values out as it read them.
    const bool needsPeaks = NeedsPeaks(request);
    const std::vector<PeakTraceValue>* openValues = nullptr;
    for (std::size_t t = 0; needsPeaks && t < openTraces.size(); ++t) {
        if (openTraces[t].traceType == type && openTraces[t].massRanges == request.massRanges)
            openValues = &openTraceValues[t];
    }
    if (needsPeaks && !openValues && !fillPeakCache()) return false;
    const bool peaksCached = peakCache == PeakCacheState::InMemory;
    std::vector<double> mz;
    std::vector<double> intensity;
    // A point a scan at most, written once: growing the array would copy it and touch twice
    // the memory (pages the trace does not use are never touched).
    trace.points.reserve(byTime.size());

    for (std::size_t order : byTime) {
        const ScanEntry& scan = scans[order];
        const double time = scan.record.retentionTime;
        if (!wholeRun && (time < start || time > end)) continue;
        if (!filter.IsAcceptAll() && !filter.Matches(scan.filter)) continue;

        CVXDataPeak point;
        point.dPosition = time;
        point.nScanPosition = scan.number;
        point.fBasePeakMass = static_cast<float>(scan.basePeakMass);
        if (!needsPeaks) {
            point.dIntensity = type == kVXTICTrace ? scan.tic : scan.basePeakIntensity;
            trace.points.push_back(point);
            continue;
        }

        PeakTraceValue v;
        if (openValues) {
            v = (*openValues)[order];
        } else if (peaksCached) {
            const std::size_t first = offsets[order];
            v = PeakValue(request, scan.record, cachedMz.get() + first, offsets[order + 1] - first,
                          [&](std::size_t k) { return double{cachedIntensity[first + k]}; });
        } else {
            if (!readPeaks(scan, mz, intensity)) return false;
            v = PeakValue(request, scan.record, mz.data(), mz.size(),
                          [&intensity](std::size_t k) { return intensity[k]; });
        }
        if (!v.counted) continue;
        point.dIntensity = type == kVXBasePeakTrace ? v.best : v.total;
        if (v.best > 0.0) point.fBasePeakMass = static_cast<float>(v.bestMass);
        trace.points.push_back(point);
    }
    trace.UpdateDataRanges();
    trace.normalizationLevel = trace.dataIntensityHigh;
    ++chroComputed;
    return true;
}

VRawfile::VRawfile() : d_(std::make_unique<Impl>()) {}

VRawfile::~VRawfile() = default;

bool VRawfile::open(const QString& path) {
    return open(path, RawOpenOptions());
}

bool VRawfile::open(const QString& path, const RawOpenOptions& options) {
    close();
    Impl& d = *d_;
    if (path.trimmed().isEmpty()) return d.fail(QStringLiteral("No file name was given."));
    if (const QString why = UnreadableFileReason(path); !why.isEmpty()) return d.fail(why);
    // An empty file is told as such: a reader of some formats takes it for a run without
    // spectra, which would be said as a run holding no MS data.
    if (QFileInfo(path).size() == 0)
        return d.refuse(path, QStringLiteral("it is empty (0 bytes), so it holds no spectra"));

    QString error;
    d.sourcePath = QFileInfo(path).absoluteFilePath();
    return take(rawfile::OpenRunFile(d.sourcePath, error), path, error, options);
}

bool VRawfile::openBytes(const QByteArray& bytes, const QString& name) {
    close();
    QString error;
    return take(rawfile::OpenRunBytes(bytes, name, error), name, error, RawOpenOptions());
}

bool VRawfile::take(std::unique_ptr<rawfile::RawSource> source, const QString& path,
                    const QString& error, const RawOpenOptions& options) {
    Impl& d = *d_;
    if (!source) return d.refuse(path, error);
    d.source = std::move(source);
    d.path = path;
    if (!d.load(path, options)) {
        const QString loadError = d.error;
        close();  // replaces the state: `d` is gone from here on
        d_->error = loadError;
        return false;
    }
    d.makeOpenTraces(options);
    d.error.clear();
    if (options.whenOpen) options.whenOpen(*this);
    return true;
}

void VRawfile::close() {
    const std::optional<std::size_t> limit = d_->cacheLimit;
    const int keepLevel = d_->keepLevel;
    std::unique_ptr<Impl> old = std::exchange(d_, std::make_unique<Impl>());
    d_->cacheLimit = limit;
    d_->keepLevel = keepLevel;
    // A long run's scan table, peaks and traces take a while to free: they go on the thread
    // that gives memory back, not on the caller's (the window's, for File > New or Open).
    if (old->source || !old->scans.empty() || !old->chroCache.empty())
        GiveFreedMemoryBackSoon(std::shared_ptr<const Impl>(std::move(old)));
}

bool VRawfile::isOpen() const {
    return d_->source != nullptr;
}

QString VRawfile::fileName() const {
    return d_->path;
}

QString VRawfile::lastError() const {
    return d_->error;
}

QString VRawfile::openNote() const {
    return d_->note;
}

int VRawfile::controllerCount(int type) const {
    return type == 0 && d_->source && !d_->scans.empty() ? 1 : 0;
}

bool VRawfile::setCurrentController(int type, int number) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    if (type != 0 || number != 1) {
        return d.fail(QStringLiteral("The run has no controller of type %1 number %2; only the "
                                     "mass spectrometer (0, 1).")
                          .arg(type)
                          .arg(number));
    }
    if (d.scans.empty())
        return d.fail(QStringLiteral("The file \"%1\" holds no mass spectra.").arg(d.path));
    d.controllerSelected = true;
    return true;
}

int VRawfile::numSpectra() const {
    return static_cast<int>(d_->scans.size());
}

int VRawfile::firstScan() const {
    return d_->numbers.empty() ? 0 : d_->numbers.front();
}

int VRawfile::lastScan() const {
    return d_->numbers.empty() ? 0 : d_->numbers.back();
}

const std::vector<int>& VRawfile::scanNumbers() const {
    return d_->numbers;
}

double VRawfile::startTime() const {
    return d_->byTime.empty() ? 0.0 : d_->scans[d_->byTime.front()].record.retentionTime;
}

double VRawfile::endTime() const {
    return d_->byTime.empty() ? 0.0 : d_->scans[d_->byTime.back()].record.retentionTime;
}

double VRawfile::lowMass() const {
    return d_->runLowMass;
}

double VRawfile::highMass() const {
    return d_->runHighMass;
}

double VRawfile::totalIonCurrent() const {
    return d_->runTic;
}

QStringList VRawfile::filters() const {
    return d_->filterTexts;
}

bool VRawfile::scanToRetentionTime(int scan, double& time) {
    const ScanEntry* entry = d_->findScan(scan);
    if (!entry) return false;
    time = entry->record.retentionTime;
    return true;
}

bool VRawfile::retentionTimeToScan(double time, int& scan) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    if (d.byTime.empty()) return d.fail(QStringLiteral("The run holds no scans."));
    const auto timeOf = [&d](std::size_t order) { return d.scans[order].record.retentionTime; };
    const auto after =
        std::lower_bound(d.byTime.begin(), d.byTime.end(), time,
                         [&](std::size_t order, double t) { return timeOf(order) < t; });
    std::size_t chosen = 0;
    if (after == d.byTime.end()) {
        chosen = d.byTime.back();
    } else if (after == d.byTime.begin()) {
        chosen = *after;
    } else {
        const std::size_t before = *(after - 1);
        chosen =
            time - timeOf(before) <= timeOf(*after) - time + kTimeTieTolerance ? before : *after;
    }
    scan = d.scans[chosen].number;
    return true;
}

bool VRawfile::scanRangeForTimes(double start, double end, int msLevel, int& first, int& last) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    if (end < start) std::swap(start, end);
    const auto timeOf = [&d](std::size_t order) { return d.scans[order].record.retentionTime; };
    const auto ofLevel = [&d, msLevel](std::size_t order) {
        return msLevel <= 0 || d.scans[order].record.msLevel == msLevel;
    };
    int low = 0;
    int high = 0;
    bool found = false;
    auto it = std::lower_bound(d.byTime.begin(), d.byTime.end(), start - kTimeTieTolerance,
                               [&](std::size_t order, double t) { return timeOf(order) < t; });
    for (; it != d.byTime.end() && timeOf(*it) <= end + kTimeTieTolerance; ++it) {
        if (!ofLevel(*it)) continue;
        const int number = d.scans[*it].number;
        low = found ? std::min(low, number) : number;
        high = found ? std::max(high, number) : number;
        found = true;
    }
    if (!found) {
        // Between two scans of the level: the one nearest to the middle (the earlier on a tie).
        const double middle = (start + end) / 2.0;
        double best = 0.0;
        for (std::size_t order : d.byTime) {
            if (!ofLevel(order)) continue;
            const double distance = std::fabs(timeOf(order) - middle);
            if (!found || distance < best - kTimeTieTolerance) {
                best = distance;
                low = high = d.scans[order].number;
                found = true;
            }
        }
        if (!found)
            return d.fail(QStringLiteral("The run holds no scans of MS level %1.").arg(msLevel));
    }
    first = low;
    last = high;
    return true;
}

bool VRawfile::filterForScan(int scan, QString& filter) {
    const ScanEntry* entry = d_->findScan(scan);
    if (!entry) return false;
    filter = entry->filterText;
    return true;
}

bool VRawfile::scanHeader(int scan, RawScanHeader& header) {
    const ScanEntry* entry = d_->findScan(scan);
    if (!entry) return false;
    header = d_->headerOf(*entry);
    return true;
}

bool VRawfile::spectrum(int scan, std::vector<CVXDataPeak>& peaks, RawScanHeader* header) {
    const ScanEntry* entry = d_->findScan(scan);
    if (!entry) return false;
    std::vector<double> mz;
    std::vector<double> intensity;
    // Peaks the open kept are taken where they are, without a copy between.
    if (!entry->peaksKept && !d_->readPeaks(*entry, mz, intensity)) return false;
    const std::vector<double>& peakMz = entry->peaksKept ? entry->keptMz : mz;
    const std::vector<double>& peakIntensity = entry->peaksKept ? entry->keptIntensity : intensity;
    peaks.resize(peakMz.size());
    for (std::size_t i = 0; i < peakMz.size(); ++i)
        peaks[i] = CVXDataPeak{peakMz[i], peakIntensity[i], 0.0f, entry->number};
    if (header) *header = d_->headerOf(*entry);
    return true;
}

bool VRawfile::spectrumAtTime(double time, const CVXFilter* filter, std::vector<CVXDataPeak>& peaks,
                              RawScanHeader* header) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    const bool all = !filter || filter->IsAcceptAll();
    const auto passes = [&](std::size_t order) {
        return all || filter->Matches(d.scans[d.byTime[order]].filter);
    };
    const auto timeAt = [&](std::size_t order) {
        return d.scans[d.byTime[order]].record.retentionTime;
    };
    // From the time outwards to the nearest scan that passes on either side, so that a step
    // costs what lies between two passing scans, not the run: the earlier side's scan is the
    // first (in time order) of those at its time, and it wins a tie.
    const std::size_t count = d.byTime.size();
    const std::size_t after =
        static_cast<std::size_t>(std::lower_bound(d.byTime.begin(), d.byTime.end(), time,
                                                  [&](std::size_t i, double t) {
                                                      return d.scans[i].record.retentionTime < t;
                                                  }) -
                                 d.byTime.begin());
    std::optional<std::size_t> earlier;
    for (std::size_t order = after; order-- > 0;) {
        if (earlier && timeAt(order) < timeAt(*earlier) - kTimeTieTolerance) break;
        if (passes(order)) earlier = order;
    }
    std::optional<std::size_t> later;
    for (std::size_t order = after; order < count && !later; ++order)
        if (passes(order)) later = order;
    std::optional<std::size_t> best = earlier;
    if (later && (!best || std::fabs(timeAt(*later) - time) <
                               std::fabs(timeAt(*best) - time) - kTimeTieTolerance))
        best = later;
    if (!best) {
        if (d.scans.empty()) return d.fail(QStringLiteral("The run holds no scans."));
        return d.fail(QStringLiteral("No scan of the run passes the filter \"%1\".")
                          .arg(filter ? filter->FilterString() : QString()));
    }
    return spectrum(d.scans[d.byTime[*best]].number, peaks, header);
}

bool VRawfile::averageSpectrum(const std::vector<int>& scans, std::vector<CVXDataPeak>& peaks,
                               RawAverageInfo* info) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    if (scans.empty()) return d.fail(QStringLiteral("No scans were given to average."));
    std::vector<std::pair<double, double>> all;
    RawAverageInfo made;
    std::vector<double> mz;
    std::vector<double> intensity;
    for (int number : scans) {
        const ScanEntry* scan = d.findScan(number);
        if (!scan || !d.readPeaks(*scan, mz, intensity)) return false;
        for (std::size_t k = 0; k < mz.size(); ++k) all.emplace_back(mz[k], intensity[k]);
        if (made.scansAveraged == 0 || number < made.firstScan) {
            made.firstScan = number;
            made.firstTime = scan->record.retentionTime;
        }
        if (made.scansAveraged == 0 || number > made.lastScan) {
            made.lastScan = number;
            made.lastTime = scan->record.retentionTime;
        }
        ++made.scansAveraged;
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CVXDataPeak> merged;
    const double count = made.scansAveraged;
    for (std::size_t i = 0; i < all.size();) {
        double weighted = 0.0;
        double sum = 0.0;
        std::size_t j = i;
        for (; j < all.size() && all[j].first - all[i].first < kAverageMergeTolerance; ++j) {
            weighted += all[j].first * all[j].second;
            sum += all[j].second;
        }
        const double mass = sum > 0.0 ? weighted / sum : all[i].first;
        merged.push_back(CVXDataPeak{mass, sum / count, 0.0f, made.firstScan});
        i = j;
    }
    peaks = std::move(merged);
    if (info) *info = made;
    return true;
}

bool VRawfile::chromatograms(const std::vector<RawChroRequest>& requests, double startTime,
                             double endTime, std::vector<CVXChro>& traces) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    std::vector<CVXChro> result(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const RawChroRequest& request = requests[i];
        CVXFilter filter;
        if (!filter.FilterString(request.filter)) {
            return d.fail(QStringLiteral("The scan filter \"%1\" of trace %2 is invalid.")
                              .arg(request.filter)
                              .arg(i + 1));
        }
        const QString key = RequestKey(request, filter, startTime, endTime);
        const auto cached = d.chroCache.find(key);
        if (cached != d.chroCache.end()) {
            if (const auto made = d.madeAtOpen.find(key); made != d.madeAtOpen.end()) {
                result[i] = std::move(made->second);
                d.madeAtOpen.erase(made);
            } else {
                result[i] = cached->second;
            }
            continue;
        }
        if (!d.computeTrace(request, filter, startTime, endTime, result[i])) return false;
        d.chroCache.emplace(key, result[i]);
    }
    traces = std::move(result);
    return true;
}

bool VRawfile::hasMSMS(int firstScan, int lastScan, bool& result) {
    Impl& d = *d_;
    if (!d.requireOpen()) return false;
    if (firstScan > lastScan)
        return d.fail(
            QStringLiteral("The scan range %1 to %2 is empty.").arg(firstScan).arg(lastScan));
    result = std::any_of(d.scans.begin(), d.scans.end(), [&](const ScanEntry& scan) {
        return scan.number >= firstScan && scan.number <= lastScan && scan.record.msLevel >= 2;
    });
    return true;
}

void VRawfile::setPeakCacheLimit(std::size_t bytes) {
    d_->cacheLimit = bytes;
}

void VRawfile::keepPeaksAtOpen(int msLevel) {
    d_->keepLevel = std::max(msLevel, 0);
}

bool VRawfile::peaksInMemory() const {
    return d_->peakCache == PeakCacheState::InMemory;
}

std::size_t VRawfile::AutomaticPeakCacheLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::size_t{1} << 30;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 4;
}

long long VRawfile::spectraReadFromDisk() const {
    return d_->diskReads;
}

long long VRawfile::chromatogramsComputed() const {
    return d_->chroComputed;
}

std::size_t VRawfile::readersAtOpen() const {
    return d_->readers;
}

}  // namespace zar
