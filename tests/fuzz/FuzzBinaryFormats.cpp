// Binary and XML formats: bitmaps, and run files (mzML, mzXML, MGF) through the raw-file
// reader, from memory and (one target) from a file.

#include "tests/fuzz/FuzzSupport.h"

#include "app/BitmapFile.h"
#include "platform/rawfile/VRawfile.h"

#include <algorithm>
#include <vector>

namespace zarfuzz {
namespace {

// Scans whose peaks are read, at most.
constexpr int kMaxScansRead = 50;

// Every reader call is exercised and its result discarded; only controller selection decides
// whether the rest runs.
void ReadRun(zar::VRawfile& raw) {
    if (!raw.setCurrentController(0, 1)) return;
    raw.filters();
    const int first = raw.firstScan();
    // The scan count is capped, e.g. first 10 and last 200 give last 60, so the inclusive loop
    // reads 51 scans.
    const int last = std::min(raw.lastScan(), first + kMaxScansRead);
    std::vector<zar::CVXDataPeak> peaks;
    // The scan > 0 test stops the loop at once when the reader reports no valid first scan.
    for (int scan = first; scan <= last && scan > 0; ++scan) {
        zar::RawScanHeader header;
        raw.scanHeader(scan, header);
        raw.spectrum(scan, peaks, &header);
        double time = 0.0;
        int back = 0;
        // The time-to-scan round trip runs only when a retention time was found for the scan.
        if (raw.scanToRetentionTime(scan, time)) raw.retentionTimeToScan(time, back);
    }
    // Range-based calls are skipped when there is no valid first scan.
    if (first > 0) {
        bool msms = false;
        raw.hasMSMS(first, last, msms);
        raw.averageSpectrum({first, last}, peaks);
    }
    zar::RawChroRequest tic;
    tic.traceType = zar::kVXTICTrace;
    zar::RawChroRequest basePeak;
    basePeak.traceType = zar::kVXBasePeakTrace;
    std::vector<zar::CVXChro> traces;
    // Both traces are asked for in a single call, so the reader handles two request types
    // together.
    raw.chromatograms({tic, basePeak}, 0.0, 0.0, traces);
}

}  // namespace

int FuzzBitmap(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The input is a whole ".bmp" file, or the packed bitmap inside one.
    const std::optional<QByteArray> stream = zar::ReadBitmapStream(file);
    // Each accessor sees both the packed bitmap taken from a file (or an empty array when there is
    // none) and the raw input taken as a packed bitmap.
    for (const QByteArray& dib : {stream.value_or(QByteArray()), file}) {
        zar::BitmapColorCount(dib);
        zar::BitmapPaletteSize(dib);
        zar::BitmapWidth(dib);
        zar::BitmapHeight(dib);
        zar::FindBitmapBits(dib);
        zar::BitmapToImage(dib);
    }
    return 0;
}

int FuzzMzml(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    zar::VRawfile raw;
    // The file name's extension chooses which parser reads the bytes.
    if (raw.openBytes(InputBytes(data, size), QStringLiteral("run.mzML"))) ReadRun(raw);
    return 0;
}

int FuzzMzxml(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    zar::VRawfile raw;
    if (raw.openBytes(InputBytes(data, size), QStringLiteral("run.mzXML"))) ReadRun(raw);
    return 0;
}

int FuzzMgf(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    zar::VRawfile raw;
    if (raw.openBytes(InputBytes(data, size), QStringLiteral("run.mgf"))) ReadRun(raw);
    return 0;
}

int FuzzMzmlOnDisk(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    // The file's name tells its format, as a user's would.
    const QByteArray bytes = InputBytes(data, size);
    // The mzXML markers are tested first, so input containing both "<mzXML" and "<mzML" is named
    // run.mzXML; input with neither is treated as MGF.
    const QString name =
        bytes.contains("<mzXML") || bytes.contains("<msRun")        ? QStringLiteral("run.mzXML")
        : bytes.contains("<mzML") || bytes.contains("<indexedmzML") ? QStringLiteral("run.mzML")
                                                                    : QStringLiteral("run.mgf");
    zar::VRawfile raw;
    // The bytes are written to disk under the chosen name and opened by path, which reaches the
    // file-based reading path instead of openBytes.
    if (raw.open(WriteInput(name, bytes))) ReadRun(raw);
    return 0;
}

}  // namespace zarfuzz
