/*
 * Implements the user-trace helpers of the open run. It loads the trace chromatograms through the
 * document, converts between a clicked time and a scan time using the trace's delay, and maps each
 * detector to the plot types its combo offers. TraceTypeAt indexes the lists that
 * TraceTypesOfDetector returns. DefaultTraceTypeOfDetector uses its own switch, and each default
 * it returns appears in that detector's list.
 */
#include "spectrumviews/views/UserTraces.h"

#include "document/hub/ZarDoc.h"
#include "platform/core/Numbers.h"
#include "platform/fileio/VXCore.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/views/PlotFeeding.h"

#include <algorithm>

namespace zar {

bool ReadUserTraces(CZarDoc& doc) {
    VRawfile* raw = doc.GetRawFile();
    // Nothing is read without current results and an open raw file.
    if (!doc.GetCurrentResults() || !raw || !raw->isOpen()) return false;
    // The three reads run in this order, and && stops at the first one that fails, so a later read
    // never runs after an earlier one failed.
    return doc.ReadChromatogram(true, true) && doc.ReadChromatogramsRange(true, true, true) &&
           doc.ReadChromatograms(true, true, true);
}

double TraceScanTime(const CVXChro& chro, double clickedTime) {
    const int i = NearestPointIndex(chro.points, clickedTime);
    // A negative index means no point was found, as happens for a trace with no points.
    if (i < 0) return -1.0;
    double t = chro.points[i].dPosition;
    // Only traces not from the mass spectrometer are shifted by their delay. For example, a UV
    // point at 2.50 with a delay of 0.10 gives a scan time of 2.40.
    if (chro.detectorType != kVXMSDevice) t -= chro.delay;
    return t;
}

double TraceMarkerTime(const CVXChro& chro, double scanTime) {
    // This undoes TraceScanTime's shift. On a non-MS trace with a delay of 0.10, scan time 2.40 is
    // drawn at 2.50; MS traces keep the time unchanged.
    return chro.detectorType != kVXMSDevice ? scanTime + chro.delay : scanTime;
}

std::vector<int> TraceTypesOfDetector(int detectorType) {
    switch (detectorType) {
        case kVXMSDevice:
            return {kVXMassRangeTrace, kVXTICTrace, kVXBasePeakTrace, kVXNeutralFragmentTrace};
        case kVXMSAnalogDevice:
            return {kVXAnalog1Trace, kVXAnalog2Trace, kVXAnalog3Trace, kVXAnalog4Trace};
        case kVXAnalogDevice:
            return {kVXA2DChannel1Trace, kVXA2DChannel2Trace, kVXA2DChannel3Trace,
                    kVXA2DChannel4Trace};
        case kVXPDADevice:
            return {kVXWavelengthRangeTrace, kVXTotalAbsorbanceTrace, kVXSpectrumMaxTrace};
        case kVXUVDevice:
            return {kVXChannelATrace, kVXChannelBTrace, kVXChannelCTrace, kVXChannelDTrace};
        default:
            return {};
    }
}

int DefaultTraceTypeOfDetector(int detectorType) {
    switch (detectorType) {
        case kVXMSDevice:
            return kVXTICTrace;
        case kVXMSAnalogDevice:
            return kVXAnalog1Trace;
        case kVXAnalogDevice:
            return kVXA2DChannel1Trace;
        case kVXPDADevice:
            return kVXTotalAbsorbanceTrace;
        case kVXUVDevice:
            return kVXChannelATrace;
        default:
            return -1;
    }
}

int TraceTypeAt(int detectorType, int index) {
    const std::vector<int> types = TraceTypesOfDetector(detectorType);
    // A negative index, an index past the list, or any index for an unknown detector (whose list
    // is empty) gives -1.
    if (index < 0 || index >= static_cast<int>(types.size())) return -1;
    return types[index];
}

bool TraceTypeTakesRanges(int t) {
    return t == kVXMassRangeTrace || t == kVXBasePeakTrace || t == kVXNeutralFragmentTrace ||
           t == kVXWavelengthRangeTrace || t == kVXSpectrumMaxTrace;
}

}  // namespace zar
