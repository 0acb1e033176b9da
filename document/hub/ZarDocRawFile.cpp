// The document's access to the run: opening it, times and scans, filters, MSn precursors,
// spectra and chromatograms.

#include "document/hub/ZarDoc.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/fileio/VXCore.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/RawFileMessages.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace zar {

// Shared by the document and the reader's thread. The whenOpen callback from RunOpenOptions fills
// it under `lock`, and TakeMSnList later reads it under the same lock. The document's copy lives
// in msnListMade_, and the callback holds its own reference.
struct CZarDoc::MSnListMade {
    std::mutex lock;
    // The reader and the file it had open when the list was made: a reader opened again on
    // another file is the same object.
    const VRawfile* run = nullptr;
    // TakeMSnList compares this with the reader's file name, so a list made for an earlier file in
    // the same reader object is refused.
    QString path;
    // Null when the run had no MSn scans (MakeMSnList returns null) or when TakeMSnList has
    // already moved it out.
    std::unique_ptr<CMSnPrecursorList> list;
};

namespace {

constexpr char kControllerFailed[] = "Failed in call to SetCurrentController.";
constexpr char kChromatogramFailed[] = "Failed in call to GetChroData2Multi.";
constexpr char kSpectrumFailed[] = "Failed to read spectrum from raw file.";

// The MSn scans of an open run grouped by precursor; null when it has none.
std::unique_ptr<CMSnPrecursorList> MakeMSnList(VRawfile& run) {
    // Every scan of the run is visited. A scan whose filter text cannot be read is left out, and a
    // scan whose time cannot be read is added at time 0.0.
    auto list = std::make_unique<CMSnPrecursorList>();
    for (int scan : run.scanNumbers()) {
        QString filter;
        double time = 0.0;
        if (run.filterForScan(scan, filter))
            list->AddScan(filter, scan, run.scanToRetentionTime(scan, time) ? time : 0.0);
    }
    // An empty list becomes null, so callers treat null as a run without MSn precursors.
    if (list->IsEmpty()) list.reset();
    return list;
}

QString TraceName(const CVXUserTraceDef& def) {
    // The user's title wins; otherwise the name TranslateTraceTypeToString gives the trace type.
    if (!def.Title().isEmpty()) return def.Title();
    QString name;
    TranslateTraceTypeToString(def.traceType, name);
    return name;
}

}  // namespace

CVXUserTraceDefWrapper DefaultTraceDefinitions() {
    CVXUserTraceDefWrapper defs;
    // The TIC first, then the base peak, both enabled and both on the mass spectrometer.
    for (int type : {int(kVXTICTrace), int(kVXBasePeakTrace)}) {
        CVXUserTraceDef* d = defs.GetAt(defs.GetSize());
        d->enabled = 1;
        d->detectorType = kVXMSDevice;
        d->traceType = type;
    }
    return defs;
}

// The document's own reader opens the run here; the three-argument form with `opened` is for a
// reader opened on a worker.
bool CZarDoc::OpenRawFile(bool readTraces, bool readAll) {
    return OpenRawFile(readTraces, readAll, false);
}

// Needs current results: without them nothing is opened and the result is false. The document's
// rawFilePath_ wins over the path the results hold, unless it is empty.
bool CZarDoc::OpenRawFile(bool readTraces, bool readAll, bool opened) {
    CVXResults* results = GetCurrentResults();
    if (!results) return false;
    QString path = rawFilePath_.isEmpty() ? results->RawFilePath() : rawFilePath_;
    if (!rawFile_) {
        ZarMessageBox(QStringLiteral(
            "Error - failed to open raw file.\nThe raw file may be a newer revision or damaged."));
        return false;
    }
    // A run already open on the same file, which the results also name (compared without case), is
    // kept as it is and nothing is read again. This shortcut never applies to a reader opened
    // elsewhere.
    if (!opened && rawFile_->isOpen() &&
        rawFile_->fileName().compare(path, Qt::CaseInsensitive) == 0 &&
        results->RawFilePath().compare(path, Qt::CaseInsensitive) == 0)
        return true;
    results->SetRawFilePath(path);
    // With readTraces the old run's filter list is dropped, so LoadScanFilterList or
    // GetScanFilterList reads it again.
    if (readTraces) results->scanFilters.clear();
    // The list made beside a reader opened elsewhere, or beside the open here; either way the
    // last one made, which no later open takes for its own.
    std::shared_ptr<MSnListMade> made = std::exchange(msnListMade_, nullptr);
    // A reader opened elsewhere is only asked whether it is open. Otherwise the open happens here,
    // with RunOpenOptions when readAll (traces and the MSn callback) and with default options
    // otherwise.
    const bool open = opened ? rawFile_->isOpen()
                             : rawFile_->open(path, readAll ? RunOpenOptions() : RawOpenOptions());
    // An open done here replaces `made` with the holder its own RunOpenOptions just made, so a
    // list from an earlier call is dropped. When readAll is false, RunOpenOptions was not called
    // and `made` becomes null.
    if (!opened) made = std::exchange(msnListMade_, nullptr);
    if (!open) {
        // Clearing the path keeps the results from naming a run that was never read.
        results->SetRawFilePath(QString());
        ZarMessageBox(RawFileOpenFailedText(rawFile_->lastError()));
        return false;
    }
    if (rawFile_->isAcquiring()) {
        ZarMessageBox(
            QStringLiteral("Zarvik Browser cannot use files as they are being acquired."));
        return false;
    }
    // Controller type 0, number 1 is the first mass-spectrometer controller. Without it the path
    // is cleared, the reader closed and the read contents dropped through ResetContents.
    if (!rawFile_->setCurrentController(0, 1)) {
        ZarMessageBox(
            QStringLiteral("Error - this raw file does not contain any MS data.\n\nRaw files used "
                           "within Zarvik Browser must contain MS data."));
        results->SetRawFilePath(QString());
        rawFile_->close();
        ResetContents();
        return false;
    }
    results->fileValue = rawFile_->totalIonCurrent();
    // The filter list first, then the three chromatogram steps, each only after the one before
    // succeeded. Then the MSn list from the reader's thread, or built here when none was made for
    // this file.
    if (readAll) {
        LoadScanFilterList();
        // The user's traces (or the run's TIC and base peak) are read with the run.
        if (ReadChromatogram(true, true) && ReadChromatogramsRange(true, true, true))
            ReadChromatograms(true, true, true);
        if (!TakeMSnList(made)) ParseMSnFilter();
    }
    const double start = GetStartTime();
    const double end = GetEndTime();
    // The summary and mass-map tables get the run's full time span; the multi-consensus options
    // are not touched.
    for (ResultsDisplayOptions* o : {&summaryOptions_, &massmapOptions_}) {
        o->retentionTimeMin = start;
        o->retentionTimeMax = end;
    }
    return true;
}

void CZarDoc::ResetContents() {
    CVXResults* results = GetCurrentResults();
    if (!results) return;
    // Keep what describes the run and the user's traces; drop what was read.
    const QString path = results->RawFilePath();
    const double fileValue = results->fileValue;
    const CVXUserTraceDefWrapper traces = results->userTraceDefs;
    CVXGeneralChroResult chro = results->generalChro;
    const QStringList filters = results->scanFilters;
    results->Empty();
    results->SetRawFilePath(path);
    results->fileValue = fileValue;
    results->userTraceDefs = traces;
    results->scanFilters = filters;
    // A results path that differs from rawFilePath_ (without case) means the run is no longer the
    // document's. Its chromatogram is emptied and the reader closed.
    if (path.compare(rawFilePath_, Qt::CaseInsensitive) != 0) {
        chro.EmptyResult();
        if (rawFile_) rawFile_->close();
    }
    results->generalChro = chro;
}

double CZarDoc::ScanToRetentionTime(int scan) const {
    double t = 0.0;
    // 0.0 stands for both "no reader" and "time not read".
    if (!rawFile_ || !rawFile_->scanToRetentionTime(scan, t)) return 0.0;
    return t;
}

int CZarDoc::RetentionTimeToScan(double time) const {
    int scan = 0;
    // 0 on failure; ReadSpectrumHeader relies on this and treats a scan of 0 or less as failure.
    if (!rawFile_ || !rawFile_->retentionTimeToScan(time, scan)) return 0;
    return scan;
}

double CZarDoc::GetStartTime() const {
    return rawFile_ ? rawFile_->startTime() : 0.0;
}
double CZarDoc::GetEndTime() const {
    return rawFile_ ? rawFile_->endTime() : 0.0;
}

// Binary search over times sorted ascending. An empty list gives -1 and a one-element list gives 0
// for any time. Example with times {1,2,3,4} and time 2.6: the loop ends with low=1 (2.0) and
// high=2 (3.0). Mode 0 returns 2, because times[low] < 2.6. Mode 1 returns 1, because times[high]
// > 2.6. Mode 2 returns 2, because 0.4 < 0.6.
int CZarDoc::FindScanIndex(double time, const std::vector<double>& times, int mode) {
    if (times.empty()) return -1;
    int low = 0;
    int high = static_cast<int>(times.size()) - 1;
    if (high == 0) return 0;
    int probe = high / 2;
    while (high > low + 1) {
        if (times[probe] == time) return probe;
        if (times[probe] < time) {
            low = probe;
            probe += (high - low) / 2;
        } else {
            high = probe;
            probe = low + (probe - low) / 2;
        }
        // The probe has met an end, so the answer lies between low and high, which may be
        // neighbours or the ends of the list.
        if (probe == low || probe == high) break;
    }
    if (times[low] == time) return low;
    if (times[high] == time) return high;
    switch (mode) {
        case 0:
            return times[low] >= time ? low : high;
        case 1:
            return times[high] <= time ? high : low;
        default:
            break;
    }
    // Nearer of the two; a tie goes to the earlier scan.
    return (time - times[low]) <= (times[high] - time) ? low : high;
}

// -1 when the current retention time is not positive, or when `times` is empty.
int CZarDoc::FindNearestScan(const std::vector<double>& times) const {
    const double t = GetCurrentRetentionTime();
    if (t <= 0.0) return -1;
    return FindScanIndex(t, times, 2);
}

QStringList CZarDoc::GetScanFilterList() {
    CVXResults* results = GetCurrentResults();
    if (!results) return {};
    // Filters are read on first use; a run with no filters is asked again at each call.
    if (results->scanFilters.isEmpty()) LoadScanFilterList();
    return results->scanFilters;
}

void CZarDoc::LoadScanFilterList() {
    CVXResults* results = GetCurrentResults();
    if (!results) return;
    // Emptied first, so a closed or missing run leaves an empty list rather than the last run's.
    results->scanFilters.clear();
    if (rawFile_ && rawFile_->isOpen()) results->scanFilters = rawFile_->filters();
}

void CZarDoc::ParseMSnFilter() {
    // Built on the calling thread from every scan's filter; null when no run is open. The frame is
    // told in either case.
    msnList_ = rawFile_ && rawFile_->isOpen() ? MakeMSnList(*rawFile_) : nullptr;
    if (frame_) frame_->MSnListChanged();
}

bool CZarDoc::TakeMSnList(const std::shared_ptr<MSnListMade>& made) {
    if (!made) return false;
    {
        std::lock_guard<std::mutex> guard(made->lock);
        // The callback may still be writing from the reader's thread, so the check and the move
        // happen under the lock. Both the reader object and its file name must match the run now
        // open.
        if (!made->run || made->run != rawFile_.get() || made->path != rawFile_->fileName())
            return false;
        msnList_ = std::move(made->list);
    }
    // The frame is told outside the lock, so its handlers never wait on the reader's thread.
    if (frame_) frame_->MSnListChanged();
    return true;
}

bool CZarDoc::ReadScan(int scan, std::vector<CVXDataPeak>& peaks, RawScanHeader* header) {
    if (!rawFile_ || !rawFile_->isOpen()) return false;
    // Only scans of the run are read.
    if (scan < rawFile_->firstScan() || scan > rawFile_->lastScan()) return false;
    if (!rawFile_->spectrum(scan, peaks, header)) {
        ZarMessageBox(QStringLiteral("Failed to read spectrum from raw file."));
        return false;
    }
    return true;
}

bool CZarDoc::ReadSpectrum(int type, int number, const CVXFilter* filterObject, double time,
                           CVXSpec* spectrum, CVXFilter* filter) {
    if (!rawFile_ || !rawFile_->isOpen()) return false;
    // Only a controller the run holds is read (numbers count from 1).
    const int controllers = rawFile_->controllerCount(type);
    // Controller numbers run from 1 to controllerCount(type); type 0 needs no switch because the
    // mass spectrometer is the controller kept current.
    if (controllers < 1 || number < 1 || number > controllers) return false;
    if (type != 0 && !rawFile_->setCurrentController(type, number)) {
        ZarMessageBox(QString::fromLatin1(kControllerFailed));
        return false;
    }
    std::vector<CVXDataPeak> peaks;
    RawScanHeader read;
    const bool ok = rawFile_->spectrumAtTime(time, filterObject, peaks, &read);
    // The mass spectrometer is made current again whatever the read gave, so ReadScan and the
    // other reads that never set a controller still read it.
    if (type != 0) rawFile_->setCurrentController(0, 1);
    if (!ok) {
        ZarMessageBox(QString::fromLatin1(kSpectrumFailed));
        return false;
    }
    // With no spectrum to fill, the call only tells whether the read worked.
    if (!spectrum) return true;
    spectrum->peaks = std::move(peaks);
    // The header of the scan that was read (its time is that scan's, not the one asked for).
    ReadScanHeader(read.scanNumber, spectrum, filter ? filter : &spectrum->filter);
    // The scan's filter went into the caller's filter, so it is copied into the spectrum as well.
    if (filter && filter != &spectrum->filter) spectrum->filter = *filter;
    CVXSpectrumHeaderData& h = spectrum->header.data;
    if (type == 3) {
        TakeIntensityExtremes(spectrum->peaks, h);
    } else if (!spectrum->peaks.empty()) {
        const auto smallest = std::min_element(
            spectrum->peaks.begin(), spectrum->peaks.end(),
            [](const CVXDataPeak& a, const CVXDataPeak& b) { return a.dIntensity < b.dIntensity; });
        h.dMinPeakIntensity = smallest->dIntensity;
        h.dMinPeakMass = smallest->dPosition;
    }
    spectrum->massRanges = {CVX_MassRange(h.dLowMass, h.dHighMass)};
    // One segment holds every peak of the spectrum.
    spectrum->segmentSizes = {static_cast<int>(spectrum->peaks.size())};
    return true;
}

bool CZarDoc::ReadSpectrumHeader(double time, CVXSpec* spectrum, CVXFilter* filter) {
    const int scan = RetentionTimeToScan(time);
    if (scan <= 0) return false;
    return ReadScanHeader(scan, spectrum, filter);
}

bool CZarDoc::ReadScanHeader(int scan, CVXSpec* spectrum, CVXFilter* filter) {
    if (!rawFile_ || !rawFile_->isOpen() || !spectrum) return false;
    RawScanHeader h;
    if (!rawFile_->scanHeader(scan, h)) return false;
    CVXSpectrumHeaderData& d = spectrum->header.data;
    d.nScanNumber = h.scanNumber;
    d.bIsCentroid = h.isCentroid;
    // Times keep six decimals, as the run's header texts give them.
    double rounded = h.retentionTime;
    ParseDouble(QCFormat("%.6lf", h.retentionTime), rounded);
    d.dRT = rounded;
    d.dTIC = h.totalIonCurrent;
    d.dBasePeakIntensity = h.basePeakIntensity;
    d.dBasePeakMass = h.basePeakMass;
    d.dLowMass = h.lowMass;
    d.dHighMass = h.highMass;
    if (filter) {
        QString text;
        // When the scan's filter text cannot be read, the filter keeps its earlier contents.
        if (rawFile_->filterForScan(scan, text)) filter->FilterString(text);
    }
    return true;
}

void CZarDoc::TakeIntensityExtremes(const std::vector<CVXDataPeak>& peaks,
                                    CVXSpectrumHeaderData& header) {
    if (peaks.empty()) return;
    double smallest = std::numeric_limits<double>::max();
    double largest = -1.0;
    double smallestAt = -1.0;
    double largestAt = -1.0;
    // Strict comparisons keep the first peak on ties. With intensities {5,2,5}, the largest is
    // taken at the first peak's position.
    for (const CVXDataPeak& p : peaks) {
        if (p.dIntensity < smallest) {
            smallest = p.dIntensity;
            smallestAt = p.dPosition;
        }
        if (p.dIntensity > largest) {
            largest = p.dIntensity;
            largestAt = p.dPosition;
        }
    }
    // The -1.0 starting positions stay when no peak beat them. Peaks all of negative intensity, or
    // extremes at negative positions, leave the header unchanged.
    if (smallestAt < 0.0 || largestAt < 0.0) return;
    header.dMinPeakIntensity = smallest;
    header.dMinPeakMass = smallestAt;
    header.dBasePeakIntensity = largest;
    header.dBasePeakMass = largestAt;
}

std::vector<CVX_MassRange> CZarDoc::WidenedRanges(const std::vector<CVX_MassRange>& ranges,
                                                  double tolerance, int unit) {
    std::vector<CVX_MassRange> widened = ranges;
    for (CVX_MassRange& r : widened) {
        // Only single-mass ranges are widened; a real range keeps its ends.
        if (r.low != r.high) continue;
        double half = tolerance;
        // For mass 500: tolerance 0.5 in milli-mass units gives 499.9995–500.0005. Tolerance 10 in
        // ppm gives ±0.005. Any other unit is read as mass units, so 0.5 gives 499.5–500.5.
        if (unit == CVXGeneralChroResult::kMmu)
            half = tolerance * 0.001;
        else if (unit == CVXGeneralChroResult::kPpm)
            half = tolerance * r.low * 1e-6;
        r.low -= half;
        r.high += half;
    }
    return widened;
}

RawOpenOptions CZarDoc::RunOpenOptions() const {
    RawOpenOptions options;
    // The MSn list reads every scan's filter: 50 ms of the window's thread at 200,000 spectra.
    auto made = std::make_shared<MSnListMade>();
    msnListMade_ = made;
    options.whenOpen = [made](VRawfile& run) {
        // The list is built before the lock is taken, so TakeMSnList waits only for the three
        // assignments.
        std::unique_ptr<CMSnPrecursorList> list = MakeMSnList(run);
        std::lock_guard<std::mutex> guard(made->lock);
        made->run = &run;
        made->path = run.fileName();
        made->list = std::move(list);
    };
    const CVXResults* results = GetCurrentResults();
    // Without current results the options carry the MSn callback but no traces.
    if (!results) return options;
    // The request that ReadChromatogram (TRUE, TRUE) will make.
    CVXGeneralChroResult general;
    // The default definitions are used only for this request here; unlike ReadChromatogram, the
    // user's definitions in the results are not replaced.
    AddTraceRequests(results->userTraceDefs.CountEnabled() == 0 ? DefaultTraceDefinitions()
                                                                : results->userTraceDefs,
                     general);
    options.traces = RunRequests(general, nullptr);
    return options;
}

bool CZarDoc::ReadChromatogram(bool resetTraces, bool build) {
    // With neither flag set, the request is left as it is.
    if (!resetTraces && !build) return true;
    CVXResults* results = GetCurrentResults();
    if (!results) return false;
    CVXGeneralChroResult& general = results->generalChro;
    general.request.clear();
    general.EmptyResult();
    CVXUserTraceDefWrapper& defs = results->userTraceDefs;
    // resetTraces writes the TIC and base peak into the results' own definitions when none is
    // enabled, so later reads and saves see them.
    if (resetTraces && defs.CountEnabled() == 0) defs = DefaultTraceDefinitions();
    AddTraceRequests(defs, general);
    return true;
}

void CZarDoc::AddTraceRequests(const CVXUserTraceDefWrapper& defs, CVXGeneralChroResult& general) {
    // Every request is built with a fixed tolerance of 0.5 mass units, used to widen single-mass
    // ranges.
    general.massTolerance = 0.5;
    general.toleranceUnit = CVXGeneralChroResult::kAmu;
    for (int i = 0; i < defs.GetSize(); ++i) {
        const CVXUserTraceDef* d = defs.GetAt(i);
        if (!d || d->IsEmpty() || !d->enabled) continue;
        // Definitions past kMaxTraces requests are not requested.
        if (static_cast<int>(general.request.size()) >= CVXUserTraceDefWrapper::kMaxTraces) break;
        CVXUserTraceDef entry = *d;
        // Each request carries a name, which ReadChromatograms gives the user result made from it.
        entry.Title(TraceName(*d));
        // A neutral fragment's range names the neutral mass itself.
        if (d->traceType != kVXNeutralFragmentTrace)
            entry.ranges = WidenedRanges(d->ranges, general.massTolerance, general.toleranceUnit);
        general.request.push_back(std::move(entry));
    }
}

std::vector<RawChroRequest> CZarDoc::RunRequests(const CVXGeneralChroResult& general,
                                                 std::vector<int>* requestOf) {
    // Only the mass spectrometer's traces come from the run; one read for all of them.
    std::vector<RawChroRequest> requests;
    // Each general request maps to its reader request's index, or -1. Example: MS TIC, an analog
    // trace, MS base peak give reader requests TIC and base peak, and requestOf {0,-1,1}.
    if (requestOf) requestOf->assign(general.request.size(), -1);
    for (std::size_t i = 0; i < general.request.size(); ++i) {
        const CVXUserTraceDef& d = general.request[i];
        if (d.detectorType != kVXMSDevice) continue;
        RawChroRequest r;
        r.traceType = d.traceType;
        // A filter is passed only when it restricts scans; an accept-all filter leaves the
        // reader's filter empty.
        if (!d.filter.IsAcceptAll()) r.filter = d.filter.FilterString(2, -1, 2);
        r.massRanges = d.ranges;
        if (requestOf) (*requestOf)[i] = static_cast<int>(requests.size());
        requests.push_back(std::move(r));
    }
    return requests;
}

bool CZarDoc::ReadChromatogramsRange(bool, bool, bool) {
    CVXResults* results = GetCurrentResults();
    if (!results || !rawFile_ || !rawFile_->isOpen()) return false;
    CVXGeneralChroResult& general = results->generalChro;
    std::vector<int> requestOf;
    const std::vector<RawChroRequest> requests = RunRequests(general, &requestOf);
    std::vector<CVXChro> read;
    // Without mass-spectrometer requests the reader is not asked, and every trace stays empty.
    if (!requests.empty() &&
        !rawFile_->chromatograms(requests, general.startTime, general.endTime, read)) {
        ZarMessageBox(QString::fromLatin1(kChromatogramFailed) + QStringLiteral("\n\n") +
                      rawFile_->lastError());
        // A failed read drops the read contents through ResetContents after the message.
        ResetContents();
        return false;
    }
    // One trace per request, so the traces of other detectors stay empty at their indices.
    general.traces.assign(general.request.size(), CVXChro());
    // A run of 200,000 scans gives traces of megabytes: each goes where it is wanted without a
    // copy, unless two entries want the same one.
    std::vector<int> wanted(read.size(), 0);
    for (const int r : requestOf)
        if (r >= 0 && r < static_cast<int>(read.size())) ++wanted[static_cast<std::size_t>(r)];
    for (std::size_t i = 0; i < general.request.size(); ++i) {
        if (requestOf[i] < 0 || requestOf[i] >= static_cast<int>(read.size())) continue;
        const auto r = static_cast<std::size_t>(requestOf[i]);
        // The last entry wanting a read trace takes it by move and earlier ones copy it.
        // RunRequests gives each read trace one entry, so each is moved.
        if (--wanted[r] == 0)
            general.traces[i] = std::move(read[r]);
        else
            general.traces[i] = read[r];
    }
    return true;
}

bool CZarDoc::ReadChromatograms(bool, bool, bool) {
    CVXResults* results = GetCurrentResults();
    if (!results || !rawFile_ || !rawFile_->isOpen()) return false;
    // The mass spectrometer must be current; failing that, the read contents are dropped.
    if (!rawFile_->setCurrentController(0, 1)) {
        ZarMessageBox(QString::fromLatin1(kControllerFailed));
        ResetContents();
        return false;
    }
    CVXGeneralChroResult& general = results->generalChro;
    results->userResults.clear();
    for (std::size_t i = 0; i < general.request.size(); ++i) {
        const CVXUserTraceDef& d = general.request[i];
        // GetUserResultAt is relied on to give an entry for each index after the clear, one user
        // result per request in request order.
        CVXUserResult* u = results->GetUserResultAt(static_cast<int>(i));
        u->Name(d.Title());
        // The traces read go to the user's results (a copy of megabytes each held the window).
        if (i < general.traces.size()) u->chro = std::move(general.traces[i]);
        u->chro.detectorType = d.detectorType;
        u->chro.traceType = d.traceType;
        // Traces of the mass spectrometer get no delay; other detectors keep the definition's
        // delay.
        u->chro.delay = d.detectorType == kVXMSDevice ? 0.0 : d.delay;
        u->chro.smoothingPoints = d.smoothingPoints;
        u->chro.filter = d.filter;
        u->chro.massRanges = d.ranges;
        u->chro.UpdateDataRanges();
        u->currentScanPosition = -1.0;
    }
    // The traces were moved out above; this empties what is left of them.
    general.EmptyResult();
    ApplyDisplaySettings();
    const int count = static_cast<int>(general.request.size());
    results->tracesDefined = count;
    // At most two slots per page. Three traces give two slots and two traces per page; no traces
    // give no slots, one trace per page and -1 for the current trace.
    results->displaySlotCount =
        std::min({count, kDefaultTracesPerPage, int(CVXResults::kMaxDisplaySlots)});
    results->tracesPerPage = std::max(1, results->displaySlotCount);
    results->slotArray.clear();
    for (int k = 0; k < results->displaySlotCount; ++k) results->slotArray.push_back(k);
    results->currentTraceNumber = count > 0 ? 0 : -1;
    results->currentTraceSlot = count > 0 ? 0 : -1;
    results->currentUserResult = results->currentTraceNumber;
    return true;
}

double CZarDoc::GetRangeValue(const std::vector<CVXDataPeak>* list, double time) {
    // The list must be sorted by time. Its positions are copied into a time list on each call, and
    // the nearest point is chosen with FindScanIndex's mode 2.
    if (!list || list->empty()) return -1.0;
    std::vector<double> times;
    times.reserve(list->size());
    for (const CVXDataPeak& p : *list) times.push_back(p.dPosition);
    const int i = FindScanIndex(time, times, 2);
    return i < 0 ? -1.0 : (*list)[static_cast<std::size_t>(i)].dIntensity;
}

void CZarDoc::GetChroTraceInfo(double& left, double& right) const {
    const CVXAxesPositions& p = configuration_.axesPositions;
    // Mode 1 gives the side's custom spacing; any other mode gives 0.0.
    left = p.leftMode == 1 ? p.leftSpacing : 0.0;
    right = p.rightMode == 1 ? p.rightSpacing : 0.0;
}

int CZarDoc::GetSpectrumDisplay(int index, bool byIndex, bool current) const {
    CVXResults* results = GetCurrentResults();
    // A user result at `index` wins, then the current user result. Otherwise `index` is read as a
    // detector type in the configuration, and kVXScaleRelative is used when it has no defaults
    // there.
    if (byIndex && results && index >= 0 && index < static_cast<int>(results->userResults.size()))
        return results->userResults[static_cast<std::size_t>(index)].specDisplay.yAxisScaleType;
    if (current && results) {
        if (const CVXUserResult* u = results->GetCurrentUserResult())
            return u->specDisplay.yAxisScaleType;
    }
    const CVXAxesDefaults* defaults = configuration_.GetAxesDefaults(index);
    return defaults ? defaults->specYScaleType : kVXScaleRelative;
}

void CZarDoc::ApplyDisplaySettings(const QString& xChromatogram, const QString& xSpectrum,
                                   const QString& yRelative, const QString& yAbsolute) {
    CVXResults* results = GetCurrentResults();
    if (!results) return;
    // Every trace the results define gets a display, made when missing.
    const int count =
        std::max(results->tracesDefined, static_cast<int>(results->userResults.size()));
    for (int i = 0; i < count; ++i) {
        CVXChroDisplay& d = results->GetUserResultAt(i)->chroDisplay;
        d.XAxisChromatogramLabel(xChromatogram);
        d.XAxisSpectraLabel(xSpectrum);
        d.YAxisRelativeLabel(yRelative);
        d.YAxisAbsoluteLabel(yAbsolute);
    }
}

void CZarDoc::ApplyDisplaySettings() {
    CVXResults* results = GetCurrentResults();
    if (!results) return;
    for (CVXUserResult& u : results->userResults) {
        // A user result whose detector type has no configured defaults keeps its titles and scale
        // types.
        const CVXAxesDefaults* a = configuration_.GetAxesDefaults(u.chro.detectorType);
        if (!a) continue;
        CVXChroDisplay& d = u.chroDisplay;
        d.XAxisChromatogramLabel(a->XAxisChromatograms());
        d.XAxisSpectraLabel(a->XAxisSpectra());
        d.YAxisRelativeLabel(a->YAxisRelative());
        d.YAxisAbsoluteLabel(a->YAxisAbsolute());
        // Relative or absolute intensities, as the settings say for the detector type.
        d.yAxisScaleType = a->chroYScaleType;
        u.specDisplay.yAxisScaleType = a->specYScaleType;
    }
}

}  // namespace zar
