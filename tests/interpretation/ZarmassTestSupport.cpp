/*
 * Builds the inputs for the Zarmass tests: synthetic centroid and profile spectra of multiply
 * charged ions, spectra read from fixture files, preset parameter and scan records, and a recorder
 * for the messages the transform posts. CentroidSeries and ProfileSpectrum place every ion at
 * IonMz(mass, z, adduct), and weight it by a Gaussian envelope over charge that is highest at the
 * middle charge. MyoglobinProfile builds its spectrum once and hands every caller the same vector.
 * MessageRecorder registers its handlers when it is constructed. Posted messages reach seen() and
 * results() only after Drain delivers them.
 */
#include "tests/interpretation/ZarmassTestSupport.h"

#include "platform/core/Numbers.h"
#include "platform/core/TextFile.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace zarmasstest {

using zar::PeakRecord;

std::vector<PeakRecord> CentroidSeries(double mass, int zLow, int zHigh, double adduct) {
    std::vector<PeakRecord> peaks;
    const double middle = 0.5 * (zLow + zHigh);
    // Charges run from high to low so that m/z = mass / z + adduct rises along the vector.
    for (int z = zHigh; z >= zLow; --z) {
        PeakRecord p;
        p.mass = IonMz(mass, z, adduct);
        // With zLow 12 and zHigh 22 the middle is 17. z 17 gets 1000, and z 12 or 22 gets 1000 *
        // exp(-2.5), about 82.
        p.intensity = 1000.0 * std::exp(-0.1 * (z - middle) * (z - middle));
        peaks.push_back(p);
    }
    return peaks;
}

std::vector<PeakRecord> ProfileSpectrum(const std::vector<ProfileComponent>& components,
                                        double adduct, double mzLow, double mzHigh, double step,
                                        double fwhm, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Converts the full width at half maximum to the Gaussian sigma (2 * sqrt(2 ln 2) is about
    // 2.3548). A fwhm of 0.3 gives a sigma of about 0.127.
    const double sigma = fwhm / 2.3548;
    struct Ion {
        double mz, height;
    };
    std::vector<Ion> ions;
    for (const ProfileComponent& c : components) {
        const double middle = 0.5 * (c.zLow + c.zHigh);
        for (int z = c.zLow; z <= c.zHigh; ++z) {
            // This envelope is wider than the centroid one (0.08 against 0.1), so the outer
            // charges keep more height.
            const double envelope = std::exp(-0.08 * (z - middle) * (z - middle));
            ions.push_back({IonMz(c.mass, z, adduct), c.height * envelope});
        }
    }
    std::vector<PeakRecord> peaks;
    // Both ends are included when the span is a whole number of steps. For example, 800 to 1200
    // every 0.5 gives 800 + 1 = 801 points.
    const int count = static_cast<int>(std::floor((mzHigh - mzLow) / step)) + 1;
    peaks.reserve(count);
    for (int i = 0; i < count; ++i) {
        PeakRecord p;
        // Each position is computed from i rather than summed step by step, so rounding error does
        // not build up along the grid.
        p.mass = mzLow + i * step;
        // One noise draw is taken per point, in grid order, so a given seed always yields the same
        // spectrum.
        double intensity = noise * uniform(random);
        for (const Ion& ion : ions) {
            const double d = (p.mass - ion.mz) / sigma;
            // Ions more than 8 sigma away are skipped, because their share, exp(-32), is
            // negligible.
            if (std::abs(d) < 8.0) intensity += ion.height * std::exp(-0.5 * d * d);
        }
        p.intensity = intensity;
        peaks.push_back(p);
    }
    return peaks;
}

std::vector<PeakRecord> ReadFixtureSpectrum(const QString& name) {
    QStringList lines;
    if (!zar::ReadTextLines(zartest::DataPath(QStringLiteral("interpretation/zarmass/") + name),
                            lines))
        throw std::runtime_error("missing fixture " + name.toStdString());
    std::vector<PeakRecord> peaks;
    for (const QString& raw : lines) {
        // Drops everything from '#' on and trims the rest, so blank lines and comment-only lines
        // are skipped below. Fields split on spaces only, and any field after the second is
        // ignored. Lines keep their file order.
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        PeakRecord p;
        if (fields.size() < 2 || !zar::ParseDouble(fields[0], p.mass) ||
            !zar::ParseDouble(fields[1], p.intensity))
            throw std::runtime_error("bad fixture line in " + name.toStdString());
        peaks.push_back(p);
    }
    return peaks;
}

zar::ZarmassParams ParamsWith(const std::vector<double>& values, double adduct) {
    zar::ZarmassParams params;
    // At most mz.size() values are copied, and count records how many were taken.
    params.count = static_cast<int>(std::min<std::size_t>(values.size(), params.mz.size()));
    std::copy_n(values.begin(), params.count, params.mz.begin());
    params.adduct = adduct;
    params.peakWidth = 2.0;
    return params;
}

zar::ZarmassParams TransformParams(double massLow, double massHigh, double step) {
    zar::ZarmassParams params;
    params.mzLow = 700.0;
    params.mzHigh = 1300.0;
    params.massLow = massLow;
    params.massHigh = massHigh;
    params.massStep = step;
    params.adduct = kProtonAdduct;
    params.peakWidth = 1.0;
    return params;
}

const std::vector<PeakRecord>& MyoglobinProfile() {
    // The function-local static is built on the first call only. Every test then reads the same
    // noisy spectrum, made with the default seed.
    static const auto peaks = ProfileSpectrum({{kMyoglobinMass, 13, 24, 1000.0}}, kProtonAdduct,
                                              600.0, 1400.0, 0.02, 0.3, 5.0);
    return peaks;
}

zar::ZarmassScanInfo CentroidScan() {
    zar::ZarmassScanInfo scan;
    scan.retentionTime = 12.5;
    scan.scanNumber = 321;
    scan.isCentroid = 1;
    scan.positive = 1;
    scan.filter = QStringLiteral("FTMS + p ESI Full ms [600.00-2000.00]");
    return scan;
}

zar::ZarmassScanInfo ProfileScan() {
    // The only difference from CentroidScan is the isCentroid flag.
    zar::ZarmassScanInfo scan = CentroidScan();
    scan.isCentroid = 0;
    return scan;
}

MessageRecorder::MessageRecorder() {
    // One handler per message id. Each handler logs the id with its two parameters. When the
    // message carries a ZarmassTransformResult, the handler also keeps a copy of it, in arrival
    // order.
    for (unsigned message : {zar::kMsgZarmassNoPeaksInRange, zar::kMsgZarmassProgress,
                             zar::kMsgZarmassSelectedDone, zar::kMsgZarmassTransformDone}) {
        receiver_.messageMap().on(message, [this](const zar::Message& m) -> zar::LRESULT {
            seen_.push_back({m.message, m.wParam, m.lParam});
            if (const auto* result = m.payloadAs<zar::ZarmassTransformResult>())
                results_.push_back(*result);
            return 0;
        });
    }
}

void MessageRecorder::Drain() {
    // Delivers, on the calling thread, the events already posted to receiver_. Until this runs,
    // the handlers above have not been called.
    QCoreApplication::sendPostedEvents(&receiver_);
}

}  // namespace zarmasstest
