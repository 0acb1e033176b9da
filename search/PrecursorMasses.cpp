/*
 * Computes the (M+H)+ masses at which MS/MS scans are written. PrecursorMassSpan and
 * PrecursorsOutsideMassRange walk scans first..last through reader.scanHeader. Both skip
 * unreadable headers, non-MS2 scans and scans without a precursor.
 */
#include "search/PrecursorMasses.h"

#include "platform/rawfile/VRawfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zar {

// For m/z 500.5 at charge 2: (500.5 − 1.00727646688) × 2 + 1.00727646688 = 999.99272353312.
double PrecursorMH(double mz, int charge) {
    return (mz - kProtonMass) * charge + kProtonMass;
}

// A forced charge wins over a known precursor charge; with neither, both 2 and 3 are written.
std::vector<int> WrittenCharges(int precursorCharge, int forcedCharge) {
    if (forcedCharge > 0) return {forcedCharge};
    if (precursorCharge > 0) return {precursorCharge};
    return {2, 3};
}

bool PrecursorMassSpan(VRawfile& reader, int first, int last, double& low, double& high) {
    // Start at ±infinity so the first mass replaces both; if no scan qualifies, least stays
    // infinite and false is returned.
    double least = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    RawScanHeader header;
    for (int scan = first; scan <= last; ++scan) {
        if (!reader.scanHeader(scan, header) || header.msLevel != 2 || header.precursorMass <= 0.0)
            continue;
        for (int charge : WrittenCharges(header.precursorCharge)) {
            const double mh = PrecursorMH(header.precursorMass, charge);
            least = std::min(least, mh);
            largest = std::max(largest, mh);
        }
    }
    if (!std::isfinite(least)) return false;
    // Rounded outward: 999.9927 gives low 999.99 and high 1000.00.
    low = std::floor(least * 100.0) / 100.0;
    high = std::ceil(largest * 100.0) / 100.0;
    return true;
}

int PrecursorsOutsideMassRange(VRawfile& reader, int first, int last, double low, double high,
                               int forcedCharge, int& total) {
    int outside = 0;
    total = 0;
    RawScanHeader header;
    for (int scan = first; scan <= last; ++scan) {
        if (!reader.scanHeader(scan, header) || header.msLevel != 2 || header.precursorMass <= 0.0)
            continue;
        ++total;
        bool in = false;
        for (int charge : WrittenCharges(header.precursorCharge, forcedCharge)) {
            const double mh = PrecursorMH(header.precursorMass, charge);
            in = in || ((low <= 0.0 || mh >= low) && (high <= 0.0 || mh <= high));
        }
        if (!in) ++outside;
    }
    return outside;
}

}  // namespace zar
