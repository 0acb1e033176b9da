// Opening a run until its traces are drawn: what the user waits for after File > Open.
//
// Runs: BSA2's spectra (MS1 and MS2 in turn, as the instrument took them, with their peaks)
// repeated into runs of 10,000, 30,000 and 100,000 spectra, their scan times carried on from
// copy to copy, written once as indexed mzML, and the 30,000 also without its index (as many
// converters write runs), into $ZAR_BENCH_DATA/runs (else ~/.cache/zar-bench/runs). Where BSA2
// is not at hand (scripts/fetch-real-data.sh; ZAR_REAL_DATA names its folder), the demo
// generator's run of as many spectra, with BSA2's mean peak count, stands in.
//
// Every ratio compares two child processes of this program, run in turn in each iteration
// (which goes first alternates): ours opens the run through the document as File > Open does
// (a reader opened with the document's traces, then taken by the document) and draws its traces;
// the anchor, the run-file library alone, reads every spectrum with its peaks. Each child times
// its work (ours after its application, document and fonts exist), and reports its processor
// time and its memory's high-water mark; this program times each child as a whole process too,
// from its start to its end, with the processor time the system counted for it. Each child also
// reports, outside its time, the peaks it read (ours as its open counted them) and writes what
// its work gave, scan by scan in time order: the time, the total ion current (as the run states
// it, else the sum of the peaks) and the base peak's intensity (ours from the TIC and base peak
// traces its open drew, the anchor from the peaks it read); the two sides of a pair must agree
// on every scan.
//
// Each comparison prints the ratio of the medians and the range of the ratios of the pairs run
// in turn (_min, _max): of the work's time (time_ratio), of its processor time (cpu_ratio), of
// the whole process's time (process_ratio) and of its processor time (process_cpu_ratio).
//
// BM_OpenVsLibrary/spectra:N: the time ratio (goal: at most 1.2 at every size), the processor
// time ratio (goal: at most 1.2, the readers of all cores together against the library's one),
// both memories, and at 100,000 the growth of our time from 10,000 (goal: at most 12).
// Our readers run on every core at once; the anchor's one read runs wherever the system puts it.
// On a machine whose cores differ in speed, or slow down when all are busy (a virtual machine's
// cores share their hosts' with other guests), that read's processor time depends on where it
// ran as much as on the work: so each pair is also followed by the anchor held to each core this
// program may use, all at once, and cpu_ratio_every_core sets ours against the processor time of
// a read at the mean speed of those cores while all are busy, as ours runs (the harmonic mean of
// theirs; library_every_core_spread: the slowest core's time over the fastest's). Each of those
// reads must give the same peaks and values as ours.
// BM_OpenVsLibrary_OneCore: the same with both held to one core (taskset), at 10,000 and
// 100,000 spectra (goal: at most 1.2).
// BM_OpenVsLibrary_WithoutIndex: the run without its index (goal: at most 1.1).
// BM_OpenWithMassRangeVsPlainOpen: ours with a mass-range trace of the user's against ours
// without (goal: at most 1.2 the time, 1.3 the memory).
// BM_ScanStep: stepping from scan to scan of the 100,000-spectrum run, as Next Scan does: the
// spectrum of the trace's next point, with its header (goal: at most 20 ms).
// BM_AnotherMassRangeTrace: a further mass-range trace on an open run, from the peaks kept in
// memory (no disk reads).

#include "bench/BenchRuns.h"
#include "bench/BenchSupport.h"
#include "document/hub/ZarDoc.h"
#include "platform/core/FreedMemory.h"
#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"
#include "plot/elements/PlotArea.h"
#include "plot/elements/Trace.h"
#include "tools/demo/DemoRun.h"

#include <pwiz/data/msdata/DefaultReaderList.hpp>
#include <pwiz/data/msdata/MSDataFile.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zarbench::BenchRun;
using zarbench::RealRun;

// ---- the children ----

// What a child reports: its work's wall and processor seconds, its memory's high-water mark and
// what it had at the start, and a check (the peaks read; -1: the work failed).
struct Measure {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    long peakKiB = 0;
    long startKiB = 0;
    long long check = -1;
    // The whole process, from its start to its end, as this program saw it.
    double processSeconds = 0.0;
    double processCpuSeconds = 0.0;
};

double CpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double RusageSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// The cores this process may use.
std::vector<int> UsableCoreList() {
    std::vector<int> cores;
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0) return cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) cores.push_back(cpu);
    return cores;
}

// Holds this process to `core`.
void HoldToCore(int core) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Holds this process to the first core it may use.
void HoldToOneCore() {
    const std::vector<int> cores = UsableCoreList();
    if (!cores.empty()) HoldToCore(cores.front());
}

// The document's traces drawn as the trace pane's plots draw them, each over a full-HD width.
void DrawTraces(const zar::CZarDoc& doc) {
    QImage image(1920, 540, QImage::Format_RGB32);
    image.fill(Qt::white);
    zar::plot::PlotFont font;
    font.height = -14;
    std::vector<zar::CVXUserResult> shown = doc.GetCurrentResults()->userResults;
    if (shown.empty()) shown.emplace_back();  // an empty plot: axes and their texts
    for (const zar::CVXUserResult& u : shown) {
        std::vector<zar::plot::TracePoint> points(u.chro.points.size());
        double highest = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i].position = u.chro.points[i].dPosition;
            points[i].intensity = u.chro.points[i].dIntensity;
            points[i].basePeakMass = u.chro.points[i].fBasePeakMass;
            points[i].scanNumber = u.chro.points[i].nScanPosition;
            highest = std::max(highest, points[i].intensity);
        }
        zar::plot::CChroTrace trace;
        trace.SetPoints(points.data(), points.size());
        zar::plot::TraceScaling scaling;
        scaling.yMin = 0.0;
        scaling.yMax = highest > 0.0 ? highest : 1.0;
        trace.SetScaling(scaling);
        zar::plot::PlotRegionList regions;
        zar::plot::CZoomFactorLabel magnification;
        zar::plot::CPlotArea area({&trace}, &regions, &magnification, &font);
        area.SetVisibleXRange(doc.GetStartTime(),
                              std::max(doc.GetEndTime(), doc.GetStartTime() + 1.0));
        area.SetRect(0, 0, 1919, 539);
        QPainter painter(&image);
        zar::plot::PlotDC dc(painter, zar::plot::PlotDC::Target{});
        area.Draw(dc);
    }
}

// The peaks of every scan of an open run, as its open counted them.
long long PeaksRead(zar::VRawfile& run) {
    long long peaks = 0;
    for (const int scan : run.scanNumbers()) {
        zar::RawScanHeader header;
        if (!run.scanHeader(scan, header)) return -1;
        peaks += header.peakCount;
    }
    return peaks;
}

// A scan's time, total ion current and base peak, as a side's work gave them.
struct ScanValues {
    double time = 0.0;
    double tic = 0.0;
    double basePeak = 0.0;
};

// The anchor's work: every spectrum of the run with its peaks through the run-file library
// alone, and each one's time, total ion current (the run's, else the sum of its peaks) and base
// peak; false when the run cannot be read.
bool ReadEveryPeak(const QString& path, long long& peaks, std::vector<ScanValues>& scans) {
    namespace pm = pwiz::msdata;
    try {
        pm::DefaultReaderList readers;
        pm::MSDataFile data(QFile::encodeName(path).toStdString(), &readers);
        const pm::SpectrumListPtr spectra = data.run.spectrumListPtr;
        if (!spectra) return false;
        peaks = 0;
        scans.clear();
        scans.reserve(spectra->size());
        for (std::size_t i = 0; i < spectra->size(); ++i) {
            const pm::SpectrumPtr spectrum = spectra->spectrum(i, true);
            const pm::BinaryDataArrayPtr mz = spectrum->getMZArray();
            const pm::BinaryDataArrayPtr intensity = spectrum->getIntensityArray();
            const std::size_t n =
                mz && intensity ? std::min(mz->data.size(), intensity->data.size()) : 0;
            ScanValues v;
            double sum = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                sum += intensity->data[k];
                v.basePeak = std::max(v.basePeak, intensity->data[k]);
            }
            const pm::CVParam tic = spectrum->cvParam(pwiz::cv::MS_total_ion_current);
            v.tic = tic.empty() ? sum : tic.valueAs<double>();
            if (!spectrum->scanList.scans.empty())
                v.time = spectrum->scanList.scans.front()
                             .cvParam(pwiz::cv::MS_scan_start_time)
                             .timeInSeconds() /
                         60.0;
            peaks += static_cast<long long>(n);
            scans.push_back(v);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Ours: the open document's TIC and base peak traces, point by point.
std::vector<ScanValues> TraceValues(const zar::CZarDoc& doc) {
    std::vector<ScanValues> scans;
    const std::vector<zar::CVXUserResult>& traces = doc.GetCurrentResults()->userResults;
    const zar::CVXUserResult* tic = nullptr;
    const zar::CVXUserResult* base = nullptr;
    for (const zar::CVXUserResult& u : traces) {
        if (u.chro.traceType == zar::kVXTICTrace && u.chro.filter.IsAcceptAll()) tic = &u;
        if (u.chro.traceType == zar::kVXBasePeakTrace && u.chro.filter.IsAcceptAll() &&
            u.chro.massRanges.empty())
            base = &u;
    }
    if (!tic || !base || tic->chro.points.size() != base->chro.points.size()) return scans;
    for (std::size_t i = 0; i < tic->chro.points.size(); ++i)
        scans.push_back({tic->chro.points[i].dPosition, tic->chro.points[i].dIntensity,
                         base->chro.points[i].dIntensity});
    return scans;
}

// Writes a side's values into $ZAR_BENCH_SCAN_VALUES (when set), in time order.
void WriteScanValues(std::vector<ScanValues> scans) {
    const QByteArray path = qgetenv("ZAR_BENCH_SCAN_VALUES");
    if (path.isEmpty()) return;
    std::stable_sort(scans.begin(), scans.end(),
                     [](const ScanValues& a, const ScanValues& b) { return a.time < b.time; });
    if (FILE* out = std::fopen(path.constData(), "w")) {
        for (const ScanValues& v : scans)
            std::fprintf(out, "%.17g %.17g %.17g\n", v.time, v.tic, v.basePeak);
        std::fclose(out);
    }
}

std::vector<ScanValues> ReadScanValues(const std::string& path) {
    std::vector<ScanValues> scans;
    if (FILE* in = std::fopen(path.c_str(), "r")) {
        ScanValues v;
        while (std::fscanf(in, "%lf %lf %lf", &v.time, &v.tic, &v.basePeak) == 3)
            scans.push_back(v);
        std::fclose(in);
    }
    return scans;
}

// Two numbers that should be the same, summed in another order.
bool Same(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12;
}

// Whether two sides gave the same values for every scan.
bool SameScanValues(const std::vector<ScanValues>& a, const std::vector<ScanValues>& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i].time, b[i].time) || !Same(a[i].tic, b[i].tic) ||
            !Same(a[i].basePeak, b[i].basePeak))
            return false;
    return true;
}

// Gives the document a mass-range trace of its user's beside the run's TIC and base peak.
void AddMassRangeTrace(zar::CZarDoc& doc) {
    zar::CVXUserTraceDefWrapper& defs = doc.GetCurrentResults()->userTraceDefs;
    defs = zar::DefaultTraceDefinitions();
    zar::CVXUserTraceDef* d = defs.GetAt(defs.GetSize());
    d->enabled = 1;
    d->detectorType = zar::kVXMSDevice;
    d->traceType = zar::kVXMassRangeTrace;
    d->ranges = {{582.3, 582.3}};  // a doubly charged albumin peptide
}

// A child's work: "library" reads every spectrum through the run-file library alone; "open" and
// "open-mass-range" open the run through the document and draw its traces. With "one-core" the
// child is held to one core first, with "core=N" to core N.
int RunChild(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string kind = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    if (argc > 4 && std::strcmp(argv[4], "one-core") == 0) HoldToOneCore();
    if (argc > 4 && std::strncmp(argv[4], "core=", 5) == 0) HoldToCore(std::atoi(argv[4] + 5));
    QTemporaryDir settings;
    qputenv("ZAR_CONFIG_DIR", QFile::encodeName(settings.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Measure m;
    if (kind == "library") {
        m.startKiB = zarbench::ProcessStatusKiB("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = RusageSeconds();
        long long peaks = 0;
        std::vector<ScanValues> scans;
        const bool read = ReadEveryPeak(path, peaks, scans);
        m.seconds = zarbench::Seconds(std::chrono::steady_clock::now() - t0);
        m.cpuSeconds = RusageSeconds() - cpu0;
        if (read) {
            m.check = peaks;
            WriteScanValues(std::move(scans));
        }
    } else {
        // The program is running with its document when the user opens a run.
        QGuiApplication app(argc, argv);
        zar::CZarDoc doc;
        DrawTraces(doc);  // the program has drawn its windows' texts before: its fonts are loaded
        if (kind == "open-mass-range") AddMassRangeTrace(doc);
        m.startKiB = zarbench::ProcessStatusKiB("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = RusageSeconds();
        auto reader = std::make_unique<zar::VRawfile>();
        reader->open(path, doc.RunOpenOptions());
        const bool opened = doc.OnOpenDocument(path, std::move(reader));
        if (opened) DrawTraces(doc);
        m.seconds = zarbench::Seconds(std::chrono::steady_clock::now() - t0);
        m.cpuSeconds = RusageSeconds() - cpu0;
        // What the open read, outside its time: the peaks of every scan, which the library's
        // read must have found too, and its traces.
        if (opened) {
            m.check = PeaksRead(*doc.GetRawFile());
            WriteScanValues(TraceValues(doc));
        }
    }
    m.peakKiB = zarbench::ProcessStatusKiB("VmHWM");
    std::printf("%.6f %.6f %ld %ld %lld\n", m.seconds, m.cpuSeconds, m.peakKiB, m.startKiB,
                m.check);
    return m.check >= 0 ? 0 : 1;
}

// A child started and not yet waited for.
struct Child {
    pid_t pid = 0;
    int out = -1;  // what it reports
    std::chrono::steady_clock::time_point started;
};

// Starts this program as a child doing one piece of work, held to `placement` ("one-core",
// "core=N"; empty: free). With `values`, the child writes what its work gave there
// (WriteScanValues). A child that cannot start has no pid.
Child StartChild(const char* kind, const QString& path, const std::string& placement,
                 const std::string& values) {
    if (values.empty())
        unsetenv("ZAR_BENCH_SCAN_VALUES");
    else
        setenv("ZAR_BENCH_SCAN_VALUES", values.c_str(), 1);
    Child child;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return child;
    const std::string self = zarbench::SelfPath();
    const std::string file = QFile::encodeName(path).toStdString();
    std::vector<std::string> args = {self, zarbench::kChildFlag, kind, file};
    if (!placement.empty()) args.push_back(placement);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    child.started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        child.pid = 0;
        return child;
    }
    child.out = out[0];
    return child;
}

// Waits for a child; what it reported.
Measure FinishChild(Child& child) {
    Measure m;
    if (child.pid == 0) return m;
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(child.out);
    int status = 0;
    rusage usage{};
    while (wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    child.pid = 0;
    const double processSeconds =
        zarbench::Seconds(std::chrono::steady_clock::now() - child.started);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Measure{};
    if (std::sscanf(text.c_str(), "%lf %lf %ld %ld %lld", &m.seconds, &m.cpuSeconds, &m.peakKiB,
                    &m.startKiB, &m.check) != 5)
        return Measure{};
    m.processSeconds = processSeconds;
    m.processCpuSeconds = CpuSeconds(usage);
    return m;
}

// Runs this program as a child doing one piece of work; what it reports.
Measure InChild(const char* kind, const QString& path, bool oneCore,
                const std::string& values = std::string()) {
    Child child = StartChild(kind, path, oneCore ? "one-core" : "", values);
    return FinishChild(child);
}

// Ours against an anchor, each a child, in turn; the counters of both.
struct Sides {
    const char* ours;
    const char* anchor;
    const char* anchorName;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Our median times by run size, for the growth from 10,000 to 100,000 spectra.
std::map<int, double>& OurMedians() {
    static std::map<int, double> medians;
    return medians;
}

// The median of the ratios of the pairs and their range, as counters named `name`.
void RatioCounters(benchmark::State& state, const std::string& name,
                   const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        if (anchor[i] > 0.0) ratios.push_back(ours[i] / anchor[i]);
    if (ratios.empty()) return;
    state.counters[name] = Median(ours) / Median(anchor);
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// The anchor run on each of `cores` at once, one child held to each, every one writing what its
// work gave to its own file under `dir`: the processor time a read takes at the cores' mean
// speed while every core is busy (the harmonic mean of theirs: ours spreads its work over the
// same cores, the faster ones taking more of it), and the slowest core's time over the
// fastest's. Zero time when a child failed or read other peaks or values than `check` and
// `values`.
struct EveryCoreRun {
    double cpuSeconds = 0.0;
    double spread = 0.0;
};
EveryCoreRun AnchorOnEveryCore(const char* kind, const QString& path, const std::vector<int>& cores,
                               const QDir& dir, long long check,
                               const std::vector<ScanValues>& values) {
    std::vector<Child> children;
    std::vector<std::string> files;
    for (int core : cores) {
        files.push_back(QFile::encodeName(dir.filePath(QStringLiteral("anchor-core-%1").arg(core)))
                            .toStdString());
        std::remove(files.back().c_str());
        children.push_back(StartChild(kind, path, "core=" + std::to_string(core), files.back()));
    }
    std::vector<double> cpu;
    bool sound = true;
    for (Child& child : children) {
        const Measure m = FinishChild(child);
        sound = sound && m.check == check && m.cpuSeconds > 0.0;
        cpu.push_back(m.cpuSeconds);
    }
    if (!sound || cpu.empty()) return {};
    for (const std::string& file : files)
        if (!SameScanValues(values, ReadScanValues(file))) return {};
    double inverse = 0.0;
    for (double seconds : cpu) inverse += 1.0 / seconds;
    const auto [fastest, slowest] = std::minmax_element(cpu.begin(), cpu.end());
    return {static_cast<double>(cpu.size()) / inverse, *slowest / *fastest};
}

// Our median time; 0 when the comparison failed. With `anchorOnEveryCore`, each pair is
// followed by the anchor run on every core this program may use at once (AnchorOnEveryCore).
double CompareChildren(benchmark::State& state, const QString& path, const Sides& sides,
                       bool oneCore, bool anchorOnEveryCore = false) {
    if (path.isEmpty()) {
        state.SkipWithError("the run is not at hand");
        return 0.0;
    }
    // Work and whole process, time and processor time, of each side, pair by pair.
    struct Side {
        std::vector<double> seconds, cpu, process, processCpu;
        long peak = 0;
        void add(const Measure& m) {
            seconds.push_back(m.seconds);
            cpu.push_back(m.cpuSeconds);
            process.push_back(m.processSeconds);
            processCpu.push_back(m.processCpuSeconds);
            peak = std::max(peak, m.peakKiB);
        }
    };
    Side ours, anchor;
    long long peaks = 0;
    QTemporaryDir valuesDir;
    const std::string oursValues = QFile::encodeName(valuesDir.filePath("ours")).toStdString();
    const std::string anchorValues = QFile::encodeName(valuesDir.filePath("anchor")).toStdString();
    const std::vector<int> cores = UsableCoreList();
    std::vector<double> everyCore, everyCoreSpread;
    for (auto _ : state) {
        const bool oursFirst = ours.seconds.size() % 2 == 0;
        Measure o, a;
        std::remove(oursValues.c_str());
        std::remove(anchorValues.c_str());
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == oursFirst)
                o = InChild(sides.ours, path, oneCore, oursValues);
            else
                a = InChild(sides.anchor, path, oneCore, anchorValues);
        }
        if (o.check < 0 || a.check < 0) {
            state.SkipWithError("a child failed");
            return 0.0;
        }
        if (o.check != a.check) {
            state.SkipWithError("the two sides read other peaks");
            return 0.0;
        }
        const std::vector<ScanValues> oursGave = ReadScanValues(oursValues);
        if (!SameScanValues(oursGave, ReadScanValues(anchorValues))) {
            state.SkipWithError("the two sides gave other times, TICs or base peaks");
            return 0.0;
        }
        if (anchorOnEveryCore) {
            const EveryCoreRun busy = AnchorOnEveryCore(sides.anchor, path, cores,
                                                        QDir(valuesDir.path()), o.check, oursGave);
            if (busy.cpuSeconds <= 0.0) {
                state.SkipWithError("the anchor on every core failed or read other peaks");
                return 0.0;
            }
            everyCore.push_back(busy.cpuSeconds);
            everyCoreSpread.push_back(busy.spread);
        }
        state.SetIterationTime(o.seconds);
        ours.add(o);
        anchor.add(a);
        peaks = o.check;
    }
    const std::string name = sides.anchorName;
    state.counters["peaks"] = static_cast<double>(peaks);
    state.counters["ours_ms"] = 1e3 * Median(ours.seconds);
    state.counters[name + "_ms"] = 1e3 * Median(anchor.seconds);
    state.counters["ours_cpu_ms"] = 1e3 * Median(ours.cpu);
    state.counters[name + "_cpu_ms"] = 1e3 * Median(anchor.cpu);
    state.counters["ours_process_ms"] = 1e3 * Median(ours.process);
    state.counters[name + "_process_ms"] = 1e3 * Median(anchor.process);
    RatioCounters(state, "time_ratio", ours.seconds, anchor.seconds);
    RatioCounters(state, "cpu_ratio", ours.cpu, anchor.cpu);
    if (!everyCore.empty()) {
        state.counters[name + "_every_core_cpu_ms"] = 1e3 * Median(everyCore);
        state.counters[name + "_every_core_spread"] = Median(everyCoreSpread);
        state.counters["cores"] = static_cast<double>(cores.size());
        RatioCounters(state, "cpu_ratio_every_core", ours.cpu, everyCore);
    }
    RatioCounters(state, "process_ratio", ours.process, anchor.process);
    RatioCounters(state, "process_cpu_ratio", ours.processCpu, anchor.processCpu);
    state.counters["ours_MiB"] = static_cast<double>(ours.peak) / 1024.0;
    state.counters[name + "_MiB"] = static_cast<double>(anchor.peak) / 1024.0;
    state.counters["memory_ratio"] =
        static_cast<double>(ours.peak) / static_cast<double>(anchor.peak);
    state.counters["load"] = zarbench::LoadAverage();
    return Median(ours.seconds);
}

const Sides kOpenVsLibrary{"open", "library", "library"};

void BM_OpenVsLibrary(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    OurMedians()[count] =
        CompareChildren(state, BenchRun(count, true), kOpenVsLibrary, false, true);
    const auto& medians = OurMedians();
    if (count == 100000 && medians.count(10000) && medians.count(100000))
        state.counters["growth_from_10k"] = medians.at(100000) / medians.at(10000);
}
BENCHMARK(BM_OpenVsLibrary)
    ->ArgName("spectra")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_OpenVsLibrary_OneCore(benchmark::State& state) {
    CompareChildren(state, BenchRun(static_cast<int>(state.range(0)), true), kOpenVsLibrary, true);
}
BENCHMARK(BM_OpenVsLibrary_OneCore)
    ->ArgName("spectra")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_OpenVsLibrary_WithoutIndex(benchmark::State& state) {
    CompareChildren(state, BenchRun(static_cast<int>(state.range(0)), false), kOpenVsLibrary,
                    false);
}
BENCHMARK(BM_OpenVsLibrary_WithoutIndex)
    ->ArgName("spectra")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_OpenWithMassRangeVsPlainOpen(benchmark::State& state) {
    CompareChildren(state, BenchRun(static_cast<int>(state.range(0)), true),
                    {"open-mass-range", "open", "plain_open"}, false);
}
BENCHMARK(BM_OpenWithMassRangeVsPlainOpen)
    ->ArgName("spectra")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_OpenVsLibrary_BSA2(benchmark::State& state) {
    CompareChildren(state, RealRun(), kOpenVsLibrary, false);
}
BENCHMARK(BM_OpenVsLibrary_BSA2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The run-file library's own reader of a run, opened once: what a step or a trace must at least
// cost is its read of the spectra concerned.
class LibraryRun {
  public:
    explicit LibraryRun(const QString& path) {
        try {
            file_ = std::make_unique<pwiz::msdata::MSDataFile>(
                QFile::encodeName(path).toStdString(), &readers_);
            spectra_ = file_->run.spectrumListPtr;
        } catch (const std::exception&) {
            spectra_.reset();
        }
    }
    std::size_t size() const { return spectra_ ? spectra_->size() : 0; }
    // Spectrum `index` with its peaks; nullptr when it cannot be read.
    pwiz::msdata::SpectrumPtr read(std::size_t index) const {
        if (index >= size()) return {};
        try {
            return spectra_->spectrum(index, true);
        } catch (const std::exception&) {
            return {};
        }
    }

  private:
    pwiz::msdata::DefaultReaderList readers_;
    std::unique_ptr<pwiz::msdata::MSDataFile> file_;
    pwiz::msdata::SpectrumListPtr spectra_;
};

// Next Scan: the spectrum at the time of the TIC's next point, read as the spectrum pane reads
// it (the nearest scan that the trace's filter passes, with its header and filter), over every
// scan and over the MS1 scans of a trace filtered to them in turn. The anchor, in turn in every
// step: the run-file library's read by index of the TIC point's scan with its peaks (the scan
// ours reads when unfiltered, the nearest MS1 scan's neighbour or itself when filtered), with
// the run opened beforehand as ours is. After both (outside their times), where both read the
// same scan, ours must have its number and the library's peaks.
void BM_ScanStep(benchmark::State& state) {
    const QString path = BenchRun(static_cast<int>(state.range(0)), true);
    QTemporaryDir settings;
    qputenv("ZAR_CONFIG_DIR", QFile::encodeName(settings.path()));
    zar::CZarDoc doc;
    if (path.isEmpty() || !doc.OnOpenDocument(path)) {
        state.SkipWithError("the run cannot be opened");
        return;
    }
    const LibraryRun library(path);
    const std::vector<zar::CVXDataPeak>& tic = doc.GetCurrentResults()->userResults[0].chro.points;
    zar::CVXFilter ms1;
    ms1.FilterString(QStringLiteral("ms"));
    std::size_t point = tic.size() / 3;
    long long steps = 0;
    long long turns = 0;  // of both sides: odd when the other side has had this step's turn
    std::size_t oursRead = point;
    long long sameScan = 0;  // library reads of the TIC point's own scan
    long long compared = 0;  // steps where both read the same scan
    bool read = true;
    bool differ = false;
    // What each side read in this step.
    zar::CVXSpec spectrum;
    bool oursUnfiltered = false;
    pwiz::msdata::SpectrumPtr libraryRead;
    int libraryScan = 0;
    zarbench::RunInterleaved(
        state, "library",
        [&] {
            spectrum = zar::CVXSpec();
            const zar::CVXFilter* filter = steps % 2 == 0 ? nullptr : &ms1;
            oursUnfiltered = filter == nullptr;
            read =
                doc.ReadSpectrum(0, 1, filter, tic[point].dPosition, &spectrum, &spectrum.filter) &&
                read;
            benchmark::DoNotOptimize(spectrum.peaks.data());
            oursRead = point;
            point = (point + 1) % tic.size();
            ++steps;
            ++turns;
        },
        [&] {
            // The point ours reads (or has just read) in this step.
            const std::size_t at = turns++ % 2 == 0 ? point : oursRead;
            libraryScan = tic[at].nScanPosition;
            libraryRead =
                library.read(static_cast<std::size_t>(std::max(tic[at].nScanPosition - 1, 0)));
            read = libraryRead != nullptr && read;
            if (libraryRead)
                sameScan += libraryRead->id == "spectrum=" + std::to_string(tic[at].nScanPosition);
        },
        [&] {
            // Unfiltered, both read the scan of the TIC's point.
            if (!oursUnfiltered || !libraryRead) return;
            ++compared;
            const auto mz = libraryRead->getMZArray();
            const auto intensity = libraryRead->getIntensityArray();
            std::vector<std::pair<double, double>> theirs, ours;
            for (std::size_t k = 0; mz && intensity && k < mz->data.size(); ++k)
                theirs.emplace_back(mz->data[k], intensity->data[k]);
            for (const zar::CVXDataPeak& p : spectrum.peaks)
                ours.emplace_back(p.dPosition, p.dIntensity);
            std::sort(theirs.begin(), theirs.end());
            std::sort(ours.begin(), ours.end());
            differ = differ || theirs.empty() || ours != theirs ||
                     spectrum.header.data.nScanNumber != libraryScan;
        });
    state.counters["library_spectra"] = static_cast<double>(library.size());
    state.counters["library_same_scan"] =
        static_cast<double>(sameScan) / static_cast<double>(std::max(steps, 1LL));
    state.counters["compared"] = static_cast<double>(compared);
    if (!read) state.SkipWithError("a spectrum was not read");
    if (differ || compared == 0)
        state.SkipWithError("ours read another scan or other peaks than the library");
}
BENCHMARK(BM_ScanStep)
    ->ArgName("spectra")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The MS1 spectra's peaks of a run (ascending m/z), read once through the run-file library.
std::vector<std::vector<std::pair<double, double>>> FullScanPeaks(const LibraryRun& library) {
    std::vector<std::vector<std::pair<double, double>>> scans;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const auto spectrum = library.read(i);
        if (!spectrum || spectrum->cvParam(pwiz::cv::MS_ms_level).valueAs<int>() != 1) continue;
        const auto mz = spectrum->getMZArray();
        const auto intensity = spectrum->getIntensityArray();
        if (!mz || !intensity) continue;
        auto& peaks = scans.emplace_back();
        for (std::size_t k = 0; k < mz->data.size() && k < intensity->data.size(); ++k)
            peaks.emplace_back(mz->data[k], intensity->data[k]);
        std::sort(peaks.begin(), peaks.end());
    }
    return scans;
}

// A further mass-range trace on an open run, from the peaks kept in memory. The anchor, in turn:
// the plain sum of the same mass range over every MS1 scan's peaks already in memory (read once
// through the run-file library beforehand), found with std::lower_bound.
void BM_AnotherMassRangeTrace(benchmark::State& state) {
    const QString path = BenchRun(30000, true);
    zar::VRawfile raw;
    std::vector<zar::CVXChro> traces;
    // The first mass range fills the peak cache.
    if (!raw.open(path) ||
        !raw.chromatograms({{zar::kVXMassRangeTrace, "", {{400.0, 401.0}}}}, 0, 0, traces)) {
        state.SkipWithError(qPrintable(raw.lastError()));
        return;
    }
    const auto scans = FullScanPeaks(LibraryRun(path));
    const long long readsBefore = raw.spectraReadFromDisk();
    int oursTurn = 0;
    int anchorTurn = 0;
    const auto rangeStart = [](int turn) { return 500.0 + 0.37 * (turn + 1); };
    bool made = true;
    bool differ = false;
    std::vector<double> plain;
    zarbench::RunInterleaved(
        state, "plain_sum",
        [&] {
            // A new range each time, so nothing comes from the trace cache.
            const double low = rangeStart(oursTurn++);
            const zar::RawChroRequest request{zar::kVXMassRangeTrace, "+ ms", {{low, low + 2.0}}};
            made = raw.chromatograms({request}, 0.0, 0.0, traces) && made;
            benchmark::DoNotOptimize(traces);
        },
        [&] {
            // The range ours sums (or has just summed) in this iteration.
            const double low = rangeStart(anchorTurn++);
            plain.clear();
            for (const auto& peaks : scans) {
                double sum = 0.0;
                for (auto p =
                         std::lower_bound(peaks.begin(), peaks.end(), std::make_pair(low, 0.0));
                     p != peaks.end() && p->first <= low + 2.0; ++p)
                    sum += p->second;
                plain.push_back(sum);
            }
            benchmark::DoNotOptimize(plain.data());
        },
        [&] {
            // Both summed the same range over the same scans (the peaks ours keeps in memory
            // hold their intensities in single precision).
            const std::vector<zar::CVXDataPeak>* points =
                traces.size() == 1 ? &traces[0].points : nullptr;
            bool same = points && !points->empty() && points->size() == plain.size();
            for (std::size_t i = 0; same && i < plain.size(); ++i)
                same = std::fabs((*points)[i].dIntensity - plain[i]) <=
                       1e-6 * std::fabs(plain[i]) + 1e-9;
            differ = differ || !same;
        });
    state.counters["disk_reads"] = static_cast<double>(raw.spectraReadFromDisk() - readsBefore);
    state.counters["peaks_in_memory"] = raw.peaksInMemory() ? 1 : 0;
    state.counters["points"] = traces.empty() ? 0.0 : static_cast<double>(traces[0].points.size());
    state.counters["plain_points"] = static_cast<double>(plain.size());
    if (!made) state.SkipWithError(qPrintable(raw.lastError()));
    if (differ) state.SkipWithError("the trace is not the plain sums of its range");
}
BENCHMARK(BM_AnotherMassRangeTrace)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The allocator's rules of the program, set before any thread starts, as its entry does.
    zar::SetAllocatorRules();
    if (argc > 1 && std::strcmp(argv[1], zarbench::kChildFlag) == 0) return RunChild(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zarbench::RunBenchmarks(argc, argv);
}
