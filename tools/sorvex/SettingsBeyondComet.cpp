#include "tools/sorvex/SettingsBeyondComet.h"

#include "tools/common/DatabaseTally.h"
#include "tools/common/ToolReporter.h"

#include "databases/FastaReader.h"
#include "databases/SequenceMasses.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace zar {

namespace {

constexpr double kProtonMass = 1.00727646688;
// Fragments Comet scores are of charges up to this (max_fragment_charge).
constexpr int kCometFragmentCharge = 3;
// Residues per line of the database copy.
constexpr qsizetype kResiduesPerLine = 80;
// Letters Comet takes for residues of the user's own (their mass is their static addition).
constexpr const char* kCometUserResidues = "BJXZ";

// The series of ion_series' weights Comet scores (a, b, c, x, y, z), in that order; the N-terminal
// ones first.
struct IonSeries {
    char name;
    int weight;  // index of its weight in ion_series
    bool nTerminal;
};
constexpr IonSeries kSeries[] = {{'a', 0, true},  {'b', 1, true},  {'c', 2, true},
                                 {'x', 6, false}, {'y', 7, false}, {'z', 8, false}};

struct Masses {
    double water;
    double ammonia;
    double carbonMonoxide;
    double amine;  // NH2: z ions (z-dot) are y ions without it
};

Masses MassesOf(bool monoisotopic) {
    const SequenceMassTable t = SequenceMassTable::For(monoisotopic);
    const double nitrogen = monoisotopic ? 14.0030740 : 14.0067;
    const double carbon = monoisotopic ? 12.0 : 12.0107;
    const double oxygen = t.oh - t.h;
    return {t.h + t.oh, nitrogen + 3.0 * t.h, carbon + oxygen, nitrogen + 2.0 * t.h};
}

// The masses of a hit's residues, each with what Comet put on it ("4_V_15.9949", "1_S_42.01_n":
// static, variable and terminal additions by position from 1).
std::vector<double> ResidueMasses(const CometHit& hit, bool monoisotopic) {
    const SequenceMassTable table = SequenceMassTable::For(monoisotopic);
    std::vector<double> masses;
    masses.reserve(static_cast<size_t>(hit.peptide.size()));
    for (const QChar c : hit.peptide)
        masses.push_back(c.unicode() < 256 ? table.residue[c.unicode()] : 0.0);
    for (const QString& item : hit.modifications) {
        const QStringList parts = item.split(QLatin1Char('_'));
        if (parts.size() < 3) continue;
        long long position = 0;
        if (!ParseInt(parts[0], position) || position < 1 || position > hit.peptide.size())
            continue;
        masses[static_cast<size_t>(position - 1)] += LeadingDouble(parts[2]);
    }
    return masses;
}

double Charged(double singly, int charge) {
    return (singly + (charge - 1) * kProtonMass) / charge;
}

// The singly charged ions of a series for the hit, from the first residue on (N-terminal series)
// or from the last (C-terminal series): ions[i] is the ion of i + 1 residues.
std::vector<double> SeriesIons(const std::vector<double>& residues, const IonSeries& series,
                               const Masses& m) {
    std::vector<double> ions;
    if (residues.size() < 2) return ions;
    double sum = 0.0;
    for (size_t i = 0; i + 1 < residues.size(); ++i) {
        sum += series.nTerminal ? residues[i] : residues[residues.size() - 1 - i];
        double ion = 0.0;
        switch (series.name) {
            case 'a':
                ion = sum + kProtonMass - m.carbonMonoxide;
                break;
            case 'b':
                ion = sum + kProtonMass;
                break;
            case 'c':
                ion = sum + kProtonMass + m.ammonia;
                break;
            case 'x':
                ion = sum + m.water + kProtonMass + m.carbonMonoxide - 2.0 * (m.ammonia - m.amine);
                break;
            case 'y':
                ion = sum + m.water + kProtonMass;
                break;
            default:  // z
                ion = sum + m.water + kProtonMass - m.amine;
                break;
        }
        ions.push_back(ion);
    }
    return ions;
}

bool BeginsWithUtf8Mark(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == "\xEF\xBB\xBF";
}

bool Uses(const SearchParamsFile& p, const IonSeries& series) {
    return CometScoresSeries(p, series.weight);
}

// Whether the hit's fragments match all but the allowed misses of the spectrum's strongest peaks.
bool MatchesStrongestPeaks(const SearchParamsFile& p, const CometHit& hit,
                           const CDtaSpectrum& spectrum) {
    std::vector<DtaPeak> peaks = spectrum.peaks();
    const size_t count = std::min(peaks.size(), static_cast<size_t>(p.matchPeakCount));
    std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(count),
                      peaks.end(),
                      [](const DtaPeak& a, const DtaPeak& b) { return a.intensity > b.intensity; });
    const std::vector<double> residues = ResidueMasses(hit, p.monoFragment);
    const Masses m = MassesOf(p.monoFragment);
    const int charges = std::clamp(spectrum.charge() - 1, 1, kCometFragmentCharge);
    std::vector<double> fragments;
    for (const IonSeries& series : kSeries) {
        if (!Uses(p, series)) continue;
        for (const double ion : SeriesIons(residues, series, m))
            for (int z = 1; z <= charges; ++z) fragments.push_back(Charged(ion, z));
    }
    int misses = 0;
    for (size_t i = 0; i < count; ++i) {
        const double mz = peaks[i].mz;
        const bool matched = std::any_of(fragments.begin(), fragments.end(), [&](double f) {
            return std::fabs(f - mz) <= p.matchPeakTolerance;
        });
        if (!matched) ++misses;
    }
    return misses <= p.matchPeakAllowedError;
}

}  // namespace

CSettingsBeyondComet::CSettingsBeyondComet(const SearchSetup& setup)
    : params_(setup.params), setup_(setup) {
    bool first = true;
    for (const ListedSpectrum& listed : setup.spectra) {
        const double mh = listed.spectrum.precursor();
        lowestPrecursor_ = first ? mh : std::min(lowestPrecursor_, mh);
        highestPrecursor_ = first ? mh : std::max(highestPrecursor_, mh);
        first = false;
    }
}

qint64 CometStoredHitsAtMost() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kCometStoredHits;
    return std::max(kCometStoredHits,
                    static_cast<qint64>(pages) * pageSize / 4 / kCometBytesPerHit);
}

CometRunShape CSettingsBeyondComet::runShape(qint64 storedHitsAtMost) const {
    CometRunShape shape;
    // Four decimals hold the span whole: its low end is taken down, its high end up.
    shape.lowestMH =
        std::max(0.0, std::floor((lowestPrecursor_ - params_.peptideTolerance) * 1e4) / 1e4);
    shape.highestMH = std::ceil((highestPrecursor_ + params_.peptideTolerance) * 1e4) / 1e4;
    // Comet scores every candidate peptide of a spectrum whatever num_results says; it keeps
    // num_results of them, and the more it keeps the longer it takes (500 took three times as
    // long as 12 on a real run). It keeps what the output needs: the lines shown, or, when some
    // hits are left out here, the results scored, all written, so that those shown are the best
    // of them.
    shape.keptHits = filtersHits() ? params_.numResults : params_.outputLines;
    shape.outputLines = shape.keptHits;
    // Comet holds the hits it keeps of every spectrum it has taken in: a run too long for them to
    // fit in memory is taken in batches, which gives the same hits with a pass over the database
    // for each batch.
    const qint64 stored = static_cast<qint64>(setup_.spectra.size()) * shape.keptHits;
    if (stored > storedHitsAtMost)
        shape.spectrumBatch =
            static_cast<int>(std::max<qint64>(storedHitsAtMost / shape.keptHits, 1));
    return shape;
}

QString CSettingsBeyondComet::runNote(qint64 storedHitsAtMost) const {
    const CometRunShape shape = runShape(storedHitsAtMost);
    QStringList told;
    if (shape.keptHits != params_.numResults)
        told << QStringLiteral(
                    "num_results = %1: Comet scores every candidate peptide whatever this "
                    "number; it keeps the %2 best of each spectrum, the num_output_lines shown")
                    .arg(params_.numResults)
                    .arg(shape.keptHits);
    if (shape.spectrumBatch > 0)
        told << QStringLiteral(
                    "Comet takes the %1 spectra %2 at a time, each time a pass over the "
                    "database, so that the %3 hits it keeps of each fit in memory")
                    .arg(setup_.spectra.size())
                    .arg(shape.spectrumBatch)
                    .arg(shape.keptHits);
    return told.join(QStringLiteral("; "));
}

bool CSettingsBeyondComet::filtersProteins() const {
    return !params_.sequenceHeaderFilter.isEmpty() || params_.FiltersProteinMass() ||
           (!params_.partialSequence.isEmpty() && params_.readingFrame == 0);
}

bool CSettingsBeyondComet::filtersHits() const {
    return !params_.partialSequence.isEmpty() || params_.ionCutoff > 0.0 ||
           params_.matchPeakCount > 0;
}

int CSettingsBeyondComet::database(const QString& folder, QString& path,
                                   ProteinsSearched& proteinsSearched, QString& error) const {
    path = setup_.fasta;
    proteinsSearched = ProteinsSearched();
    // Comet reads the byte-order mark of UTF-8 text as part of the first header and leaves the
    // first protein out: it is given a copy without the mark.
    if (!filtersProteins() && !BeginsWithUtf8Mark(setup_.fasta)) return kToolOk;
    const QString shown = QDir::toNativeSeparators(setup_.fasta);
    CFastaReader reader;
    if (!reader.open(setup_.fasta)) {
        error = QStringLiteral("Cannot read the database %1").arg(shown);
        return kToolNoDatabase;
    }
    SequenceMassTable masses = SequenceMassTable::For(params_.monoParent);
    for (int i = 0; i < 26; ++i)
        masses.residue[static_cast<size_t>('A' + i)] +=
            params_.staticResidue[static_cast<size_t>(i)];
    const std::string partial =
        params_.readingFrame == 0 ? params_.partialSequence.toStdString() : std::string();
    QByteArray copy;
    int proteins = 0;
    int entries = 0;
    qint64 residuesSearched = 0;
    FastaEntryStart entry;
    std::string residues;
    while (reader.nextEntry(entry)) {
        residues.clear();
        if (!ReadCheckedResidues(reader, setup_.fasta, ++entries, entry, residues, error))
            return kToolNoDatabase;
        if (!params_.sequenceHeaderFilter.isEmpty() &&
            !FastaHeaderText(entry.header).contains(params_.sequenceHeaderFilter))
            continue;
        if (params_.FiltersProteinMass() &&
            !params_.InProteinMassRange(NeutralMass(masses, residues)))
            continue;
        if (!partial.empty() && residues.find(partial) == std::string::npos) continue;
        ++proteins;
        residuesSearched += static_cast<qint64>(residues.size());
        copy += '>';
        copy += entry.header;
        copy += '\n';
        for (size_t at = 0; at < residues.size(); at += kResiduesPerLine) {
            copy.append(residues.data() + at, static_cast<qsizetype>(std::min<size_t>(
                                                  kResiduesPerLine, residues.size() - at)));
            copy += '\n';
        }
    }
    if (reader.readFailed()) {
        error = QStringLiteral("Cannot read the database %1").arg(shown);
        return kToolNoDatabase;
    }
    const QStringList filters = params_.ProteinFilterTexts(!partial.empty());
    if (proteins == 0) {
        error = QStringLiteral("No protein of the database %1 is searched: none passes %2")
                    .arg(shown, filters.join(QStringLiteral(", ")));
        return kToolNoParams;
    }
    proteinsSearched = {filters, proteins, entries, residuesSearched};
    path = JoinPath(folder, QString::fromLatin1(kSearchedProteinsFile));
    QString why;
    if (!WriteFileUnsynced(path, copy, &why)) {
        error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return kToolFailed;
    }
    return kToolOk;
}

std::vector<CometHit> CSettingsBeyondComet::kept(const std::vector<CometHit>& hits,
                                                 const CDtaSpectrum& spectrum) const {
    if (!filtersHits()) return hits;
    std::vector<CometHit> shown;
    for (const CometHit& hit : hits) {
        if (static_cast<int>(shown.size()) >= params_.outputLines) break;
        if (!params_.partialSequence.isEmpty() && !hit.peptide.contains(params_.partialSequence))
            continue;
        if (params_.ionCutoff > 0.0 && hit.ionsMatched < params_.ionCutoff * hit.ionsTotal)
            continue;
        if (params_.matchPeakCount > 0 && !MatchesStrongestPeaks(params_, hit, spectrum)) continue;
        shown.push_back(hit);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const CometHit& a, const CometHit& b) { return a.xcorr > b.xcorr; });
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i].rank = i > 0 && shown[i].xcorr == shown[i - 1].xcorr ? shown[i - 1].rank
                                                                      : static_cast<int>(i) + 1;
    return shown;
}

QStringList CSettingsBeyondComet::fragmentLines(const std::vector<CometHit>& hits) const {
    if (!params_.showFragmentIons || hits.empty()) return {};
    const CometHit& top = hits.front();
    const std::vector<double> residues = ResidueMasses(top, params_.monoFragment);
    const Masses m = MassesOf(params_.monoFragment);
    std::vector<const IonSeries*> nSeries, cSeries;
    std::vector<std::vector<double>> nIons, cIons;
    for (const IonSeries& series : kSeries) {
        if (!Uses(params_, series)) continue;
        (series.nTerminal ? nSeries : cSeries).push_back(&series);
        (series.nTerminal ? nIons : cIons).push_back(SeriesIons(residues, series, m));
    }
    // An empty line first: the readers take none of these for a reference's description.
    QStringList lines = {QString()};
    lines << QStringLiteral("Fragment ions of %1.%2.%3, singly charged, %4:")
                 .arg(top.previousResidue, top.peptide, top.nextResidue,
                      QLatin1String(params_.monoFragment ? "MONO" : "AVG"));
    QString title = QStringLiteral("   #");
    for (const IonSeries* s : nSeries) title += QCFormat("%11c", s->name);
    title += QStringLiteral("  Seq  ");
    for (const IonSeries* s : cSeries) title += QCFormat("%-11c", s->name);
    lines << title + QStringLiteral("   #");
    const int n = static_cast<int>(residues.size());
    for (int i = 0; i < n; ++i) {
        QString line = QCFormat("%4d", i + 1);
        // The ion of the first i + 1 residues, and of the last n - i.
        for (const std::vector<double>& ions : nIons)
            line += i < n - 1 ? QCFormat("%11.4f", ions[static_cast<size_t>(i)])
                              : QString(11, QLatin1Char(' '));
        line += QStringLiteral("   %1   ").arg(top.peptide[i]);
        for (const std::vector<double>& ions : cIons)
            line += i > 0 ? QCFormat("%-11.4f", ions[static_cast<size_t>(n - 1 - i)])
                          : QString(11, QLatin1Char(' '));
        lines << line + QCFormat("%4d", n - i);
    }
    return lines;
}

double CSettingsBeyondComet::heaviestPeptide() const {
    const SequenceMassTable table = SequenceMassTable::For(params_.monoParent);
    double heaviest = 0.0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto at = static_cast<unsigned char>(letter);
        const double add = params_.staticResidue[static_cast<size_t>(letter - 'A')];
        // Comet's own residues of the user weigh their addition, and only when it is given.
        const bool user =
            std::string_view(kCometUserResidues).find(letter) != std::string_view::npos;
        if (user && add == 0.0) continue;
        double mass = (user ? 0.0 : table.residue[at]) + add;
        if (mass <= 0.0) continue;
        double modification = 0.0;
        if (params_.maxDifferentialPerMod > 0)
            for (const SearchDifferentialMod& d : params_.differential)
                if (d.residues.contains(QLatin1Char(letter)))
                    modification = std::max(modification, d.mass);
        heaviest = std::max(heaviest, mass + modification);
    }
    return kCometLongestPeptide * heaviest + table.h + table.oh + kProtonMass +
           params_.nTermPeptide + params_.cTermPeptide + std::max(0.0, params_.nTermProtein) +
           std::max(0.0, params_.cTermProtein);
}

QString CSettingsBeyondComet::unreachableNote() const {
    const double heaviest = heaviestPeptide();
    int count = 0;
    for (const ListedSpectrum& listed : setup_.spectra)
        if (listed.spectrum.precursor() - params_.peptideTolerance > heaviest) ++count;
    if (count == 0) return {};
    return QStringLiteral(
               "%1 of the %2 spectra (up to %3 (M+H)+) weigh more than any peptide Comet "
               "scores (%4 residues at most, up to %5): their .out files hold no hits")
        .arg(count)
        .arg(setup_.spectra.size())
        .arg(QCFormat("%.2f", highestPrecursor_))
        .arg(kCometLongestPeptide)
        .arg(QCFormat("%.2f", heaviest));
}

}  // namespace zar
