/*
 * Holds Comet's output against the spectra the run gave it, before anything is written from it.
 * PairCometOutput works in three passes. First, every entry of Comet's list of searched spectra
 * must name a run spectrum by number, charge and (M+H)+. Second, every hit must fit its spectrum,
 * stand in that list and lie within the peptide tolerance. Third, each spectrum is marked searched
 * or noted with the reason WhyNotSearched gives. Each helper takes scan i as spectra[i-1], and the
 * first misfit found ends the pairing with failure set.
 */
#include "tools/sorvex/CometPairing.h"

#include "platform/core/Numbers.h"

#include <cmath>

namespace zar {

namespace {

// Added to Comet's experimental mass so that it can be compared with a spectrum's (M+H)+.
constexpr double kProton = 1.00727646688;
constexpr const char* kNotThisRun =
    "Comet's results are not this run's (another run's left in its folder?); no .out file was "
    "written";

QString MassText(double mh) {
    return QString::number(mh, 'f', 4);
}

// "2+, (M+H)+ 1000.5327"
QString ChargeAndMass(int charge, double mh) {
    return QStringLiteral("%1+, (M+H)+ %2").arg(charge).arg(MassText(mh));
}

// Why Comet passed over a spectrum it was given, as the settings it was given tell it.
QString WhyNotSearched(const CDtaSpectrum& s, const CometRunShape& shape) {
    // The checks run in this order and the first that holds is the reason given, so a spectrum
    // whose charge is too high and which also has too few peaks is named for its charge.
    if (s.charge() > kCometHighestCharge)
        return QStringLiteral("its charge %1+ is above the highest Comet searches, %2+")
            .arg(s.charge())
            .arg(kCometHighestCharge);
    if (static_cast<int>(s.peaks().size()) < kCometFewestPeaks)
        return QStringLiteral("it holds fewer than %1 peaks").arg(kCometFewestPeaks);
    if (s.precursor() < shape.lowestMH || s.precursor() > shape.highestMH)
        return QStringLiteral("its (M+H)+ %1 lies outside the span Comet was given, %2 to %3")
            .arg(MassText(s.precursor()), MassText(shape.lowestMH), MassText(shape.highestMH));
    return QStringLiteral(
               "Comet gave no reason, and none of the settings it was given keeps it out (%1, "
               "%2 peaks)")
        .arg(ChargeAndMass(s.charge(), s.precursor()))
        .arg(s.peaks().size());
}

// The run's spectrum that Comet's scan and charge name, when they name one: null otherwise.
const ListedSpectrum* Named(const std::vector<ListedSpectrum>& spectra, int scan, int charge) {
    // Only the charge is checked here, not the mass; scan 0, a negative scan or one past the last
    // spectrum names none.
    if (scan < 1 || static_cast<size_t>(scan) > spectra.size()) return nullptr;
    const ListedSpectrum& listed = spectra[static_cast<size_t>(scan - 1)];
    return listed.spectrum.charge() == charge ? &listed : nullptr;
}

// Why what Comet says of scan and charge at (M+H)+ mh is not said of the run's spectrum; empty
// when it is.
QString Misfit(const std::vector<ListedSpectrum>& spectra, int scan, int charge, double mh) {
    if (scan < 1 || static_cast<size_t>(scan) > spectra.size())
        return QStringLiteral("spectrum %1 (%2), where the run gave Comet %3 spectra")
            .arg(scan)
            .arg(ChargeAndMass(charge, mh))
            .arg(spectra.size());
    const CDtaSpectrum& s = spectra[static_cast<size_t>(scan - 1)].spectrum;
    // Example: charge 2 at 1000.5327 against a charge-2 spectrum at 1000.5331 differs by 0.0004,
    // within kCometMassEcho, so it fits; at 1000.5347 (0.002 off) it does not.
    if (s.charge() == charge && std::fabs(mh - s.precursor()) <= kCometMassEcho) return {};
    return QStringLiteral("spectrum %1 as %2, where %3 is %4")
        .arg(scan)
        .arg(ChargeAndMass(charge, mh), SpectrumText(spectra, scan),
             ChargeAndMass(s.charge(), s.precursor()));
}

}  // namespace

// A scan out of range is shown by its number alone, with no name.
QString SpectrumText(const std::vector<ListedSpectrum>& spectra, int scan) {
    if (scan < 1 || static_cast<size_t>(scan) > spectra.size())
        return QStringLiteral("spectrum %1").arg(scan);
    return QStringLiteral("%1 (spectrum %2 of %3)")
        .arg(spectra[static_cast<size_t>(scan - 1)].name)
        .arg(scan)
        .arg(spectra.size());
}

bool PairCometOutput(const std::vector<ListedSpectrum>& spectra, const SearchParamsFile& params,
                     const CometRunShape& shape,
                     const std::map<std::pair<int, int>, CometSearched>& searched,
                     const CCometResults& comets, std::vector<bool>& wasSearched,
                     QStringList& notes, QString& failure) {
    // Every spectrum starts unsearched and only the last pass marks any, so after a failure the
    // spectra it had not reached stay false.
    wasSearched.assign(spectra.size(), false);
    for (const auto& [key, spectrum] : searched) {
        const QString misfit = Misfit(spectra, key.first, key.second, spectrum.mh);
        if (misfit.isEmpty()) continue;
        failure = QStringLiteral("Comet's list of the spectra it searched names %1: %2")
                      .arg(misfit, QLatin1String(kNotThisRun));
        return false;
    }
    // Comet finds a peptide within the tolerance of the (M+H)+ it searched at, which is the
    // spectrum's; a hit further off is not this spectrum's.
    const double tolerance = std::fabs(params.peptideTolerance) + kCometMassEcho;
    for (const auto& [key, hits] : comets.all()) {
        const ListedSpectrum* listed = Named(spectra, key.first, key.second);
        const bool listedSearched = searched.count(key) > 0;
        for (const CometHit& hit : hits) {
            const double mh = hit.experimentalMass + kProton;
            QString misfit = Misfit(spectra, key.first, key.second, mh);
            // A hit may fit its spectrum yet come under a scan and charge that the searched list
            // never named; that is refused too.
            if (misfit.isEmpty() && !listedSearched)
                misfit = QStringLiteral("%1, which its list does not name as searched")
                             .arg(SpectrumText(spectra, key.first));
            // listed is not null here: an empty misfit means Misfit found the scan in range with
            // the spectrum's own charge, which is all Named asks. Example: with tolerance 3.001, a
            // calculated 1000.0 and an experimental 1003.5 differ by 3.5, so the hit is refused.
            if (misfit.isEmpty() &&
                std::fabs(hit.calculatedMass - hit.experimentalMass) > tolerance)
                misfit = QStringLiteral(
                             "%1, whose (M+H)+ is %2, %3 Da from the peptide's %4, beyond the "
                             "peptide tolerance of %5")
                             .arg(SpectrumText(spectra, key.first),
                                  MassText(listed->spectrum.precursor()),
                                  MassText(std::fabs(hit.calculatedMass - hit.experimentalMass)),
                                  MassText(hit.calculatedMass + kProton),
                                  QString::fromStdString(DoubleToText(params.peptideTolerance)));
            if (misfit.isEmpty()) continue;
            failure = QStringLiteral("Comet's hit %1.%2.%3 is given for %4: %5")
                          .arg(hit.previousResidue, hit.peptide, hit.nextResidue, misfit,
                               QLatin1String(kNotThisRun));
            return false;
        }
    }
    for (size_t k = 0; k < spectra.size(); ++k) {
        const int scan = static_cast<int>(k) + 1;
        const CDtaSpectrum& s = spectra[k].spectrum;
        // The first pass refused any listed entry whose charge is not its spectrum's, so looking
        // up the spectrum's own charge finds each entry that is left.
        const auto it = searched.find({scan, s.charge()});
        if (it == searched.end()) {
            notes << QStringLiteral("%1: Comet did not search it: %2")
                         .arg(spectra[k].name, WhyNotSearched(s, shape));
            continue;
        }
        // Comet's list counts the peptides it found; a count above zero with no hits kept for that
        // scan and charge means the results were cut or changed.
        if (it->second.peptides > 0 && comets.hits(scan, s.charge()).empty()) {
            failure = QStringLiteral(
                          "Comet's results lack the peptides it found for %1: they were cut or "
                          "changed; no .out file was written")
                          .arg(SpectrumText(spectra, scan));
            return false;
        }
        wasSearched[k] = true;
    }
    return true;
}

}  // namespace zar
