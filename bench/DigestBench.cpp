// Digesting a proteome with trypsin, and matching a digest against the spectra of a run.
//
// The proteome is real: the 9,439 proteins of proteins.fasta (scripts/fetch-real-data.sh), and
// the long sequences are those proteins one after the other. The digests of the proteome run in
// turn with their anchor in every iteration, both in this process: a plain tryptic cleavage written
// here (after K and R, the rule the benchmark gives ours, which has no proline exception; every
// peptide of up to as many missed cleavages as ours is allowed, with its average mass), over the
// same proteins. Both sides must make the same peptides: the same residues of the same proteins,
// whatever their order.

#include "databases/FastaReader.h"
#include "databases/PepmapDigest.h"
#include "databases/PepmapMatcher.h"
#include "databases/PepmapRules.h"

#include "bench/BenchSupport.h"
#include "bench/RealProteins.h"

#include "document/AminoAcidMasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zar;

// The real proteome of proteins.fasta (RealProteins.h); empty when it is not at hand.
const std::vector<QString>& Proteome() {
    static const std::vector<QString> proteins =
        zarbench::RealProteins(static_cast<int>(zarbench::RealProteinEntries().size()));
    return proteins;
}

class Quiet : public PepmapProgress {
  public:
    void showMessage(const QString&) override {}
};

PepmapDigestInput TrypsinInput() {
    PepmapDigestInput in;
    in.rule = MakePepmapRule(1, "KR", "-");
    return in;
}

// What both sides make, whatever its order: every peptide (its protein and its residues from
// start to end, inclusive) mixed into one number, and their count. Equal fingerprints are the
// same peptides (but for a chance of 2^-64).
struct PeptideFingerprint {
    std::uint64_t sum = 0;
    long long count = 0;
    void add(int protein, int start, int last) {
        std::uint64_t x = (static_cast<std::uint64_t>(protein) << 42) ^
                          (static_cast<std::uint64_t>(start) << 21) ^
                          static_cast<std::uint64_t>(last);
        // splitmix64: neighbouring peptides give unrelated numbers.
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        sum += x ^ (x >> 31);
        ++count;
    }
    bool operator==(const PeptideFingerprint&) const = default;
};

// One peptide of the anchor's digest: residues [start, end) and its average mass.
struct PlainPeptide {
    int start = 0;
    int end = 0;
    double mass = 0.0;
};

// The bounds a plain digest keeps its peptides within (residues and average mass); the widest
// by default.
struct PlainBounds {
    int lengthMin = 0;
    int lengthMax = 1 << 30;
    double massMin = 0.0;
    double massMax = 1e300;
};

// The anchor: every peptide of the protein cut after K and R, with up to `missed` cleavages
// missed and within `bounds`, into `out` (replaced).
class PlainTrypsin {
  public:
    explicit PlainTrypsin(int missed, PlainBounds bounds = {}) : missed_(missed), bounds_(bounds) {
        masses_ = ZeroResidueMasses();
        InitAminoAcidMasses(masses_, false, &hydroxyl_, &hydrogen_);
    }
    void digest(const QString& protein, std::vector<PlainPeptide>& out) {
        const int n = static_cast<int>(protein.size());
        out.clear();
        sites_.assign(1, 0);
        prefix_.assign(1, 0.0);
        for (int i = 0; i < n; ++i) {
            const QChar c = protein[i];
            prefix_.push_back(prefix_.back() + (c.unicode() < 256 ? masses_[c.unicode()] : 0.0));
            if ((c == u'K' || c == u'R') && i + 1 < n) sites_.push_back(i + 1);
        }
        sites_.push_back(n);
        const int pieces = static_cast<int>(sites_.size()) - 1;
        for (int first = 0; first < pieces; ++first) {
            for (int last = first; last < pieces && last <= first + missed_; ++last) {
                const int start = sites_[static_cast<std::size_t>(first)];
                const int end = sites_[static_cast<std::size_t>(last) + 1];
                if (end - start > bounds_.lengthMax) break;
                const double mass = prefix_[static_cast<std::size_t>(end)] -
                                    prefix_[static_cast<std::size_t>(start)] + hydrogen_ +
                                    hydroxyl_;
                if (end - start >= bounds_.lengthMin && mass >= bounds_.massMin &&
                    mass <= bounds_.massMax)
                    out.push_back({start, end, mass});
            }
        }
    }

  private:
    int missed_;
    PlainBounds bounds_;
    ResidueMassTable masses_;
    double hydroxyl_ = 0.0;
    double hydrogen_ = 0.0;
    std::vector<int> sites_;
    std::vector<double> prefix_;
};

// Ours and the plain digest of the whole proteome, in turn; `missed` is the most missed
// cleavages ours makes with `base`.
void DigestProteome(benchmark::State& state, const PepmapDigestInput& base, int missed) {
    const std::vector<QString>& proteins = Proteome();
    PepmapDigestInput in = base;
    Quiet quiet;
    PepmapCancelFlag cancel{false};
    PepmapPeptideList rows;
    PlainTrypsin plain(missed);
    std::vector<PlainPeptide> plainRows;
    PeptideFingerprint ours, anchor;
    bool differ = false;
    if (proteins.empty()) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    // Each side notes what it made of each protein as it goes, the same way (a protein's rows
    // are replaced by the next one's); the fingerprints are compared after both.
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "plain",
        [&] {
            ours = {};
            for (std::size_t k = 0; k < proteins.size(); ++k) {
                in.sequence = proteins[k];
                DigestSequence(in, &rows, cancel, quiet);
                for (const CPepmapPeptide& r : rows) ours.add(static_cast<int>(k), r.start, r.end);
            }
        },
        [&] {
            anchor = {};
            for (std::size_t k = 0; k < proteins.size(); ++k) {
                plain.digest(proteins[k], plainRows);
                for (const PlainPeptide& r : plainRows)
                    anchor.add(static_cast<int>(k), r.start, r.end - 1);
            }
        },
        [&] { differ = differ || !(ours == anchor); });
    state.counters["peptides"] = static_cast<double>(ours.count);
    state.counters["plain_peptides"] = static_cast<double>(anchor.count);
    const double n = static_cast<double>(state.iterations());
    state.counters["peptides/s"] = static_cast<double>(ours.count) * n / total.ours;
    state.counters["proteins/s"] = static_cast<double>(proteins.size()) * n / total.ours;
    if (differ || !(ours == anchor)) state.SkipWithError("the two digests made other peptides");
}

void BM_DigestProteomeComplete(benchmark::State& state) {
    DigestProteome(state, TrypsinInput(), 0);
}
BENCHMARK(BM_DigestProteomeComplete)->Unit(benchmark::kMillisecond)->UseManualTime();

// Trypsin with up to two missed cleavages and no other limit.
PepmapDigestInput TwoMissedCleavagesInput() {
    PepmapDigestInput in = TrypsinInput();
    in.options.incompleteDigest = 1;
    in.options.limitFragments = 1;
    in.options.lengthMin = 0;
    in.options.lengthMax = 100000;
    in.options.massMin = 0;
    in.options.massMax = 1000000;
    in.options.undigestedSitesMax = 2;
    return in;
}

void BM_DigestProteomeTwoMissedCleavages(benchmark::State& state) {
    DigestProteome(state, TwoMissedCleavagesInput(), 2);
}
BENCHMARK(BM_DigestProteomeTwoMissedCleavages)->Unit(benchmark::kMillisecond)->UseManualTime();

// A bounded digest of one very long sequence: stays linear in the number of sites. The anchor
// is the plain digest within the same bounds (no bound on missed cleavages, as ours has none
// here); the peptide counts must agree.
void BM_DigestLongSequenceBounded(benchmark::State& state) {
    PepmapDigestInput in = TrypsinInput();
    in.sequence = zarbench::RealSequence(static_cast<int>(state.range(0)));
    if (in.sequence.isEmpty()) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    in.options.incompleteDigest = 1;
    in.options.limitFragments = 1;
    in.options.lengthMin = 6;
    in.options.lengthMax = 40;
    in.options.massMin = 500;
    in.options.massMax = 5000;
    Quiet quiet;
    PepmapCancelFlag cancel{false};
    PepmapPeptideList rows;
    PlainTrypsin plain(1 << 30, {6, 40, 500.0, 5000.0});
    std::vector<PlainPeptide> plainRows;
    PeptideFingerprint ours, anchor;
    bool differ = false;
    zarbench::RunInterleaved(
        state, "plain", [&] { DigestSequence(in, &rows, cancel, quiet); },
        [&] { plain.digest(in.sequence, plainRows); },
        [&] {
            ours = {};
            for (const CPepmapPeptide& r : rows) ours.add(0, r.start, r.end);
            anchor = {};
            for (const PlainPeptide& r : plainRows) anchor.add(0, r.start, r.end - 1);
            differ = differ || !(ours == anchor);
        });
    state.SetComplexityN(state.range(0));
    state.counters["peptides"] = static_cast<double>(rows.size());
    state.counters["plain_peptides"] = static_cast<double>(plainRows.size());
    if (differ || !(ours == anchor)) state.SkipWithError("the two digests made other peptides");
}
BENCHMARK(BM_DigestLongSequenceBounded)
    ->RangeMultiplier(4)
    ->Range(10000, 640000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity();

// Memory of the rows: a bounded digest of a 640,000-residue sequence with up to two missed
// cleavages (about half a million peptides). "bytes_per_peptide" is what the list holds, its
// room included (goal: at most 64); "resident_per_peptide" the process's resident growth while
// it holds them (free heap given back to the system before both readings). The anchor is the
// plain digest's list of the same peptides (start, end and mass, in a std::vector), measured
// the same way in turn: "plain_bytes_per_peptide" and "plain_resident_per_peptide" beside ours.
struct RowMemory {
    double peptides = 0.0;
    double bytes = 0.0;
    double resident = 0.0;
    PeptideFingerprint made;
};

// Resident growth while `make` holds the list it makes; `make` returns its peptides and bytes.
template <typename Make>
RowMemory MeasureRows(Make make) {
    malloc_trim(0);
    const long before = zarbench::ProcessStatusKiB("VmRSS");
    RowMemory memory;
    make(memory, [&] {
        malloc_trim(0);  // what the digest used on the way and gave back does not count
        memory.resident =
            1024.0 * static_cast<double>(zarbench::ProcessStatusKiB("VmRSS") - before);
    });
    return memory;
}

void BM_DigestRowMemory(benchmark::State& state) {
    PepmapDigestInput in = TwoMissedCleavagesInput();
    in.sequence = zarbench::RealSequence(640000);
    if (in.sequence.isEmpty()) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    Quiet quiet;
    PepmapCancelFlag cancel{false};
    PlainTrypsin plain(2);
    RowMemory ours, anchor;
    zarbench::RunInterleaved(
        state, "plain",
        [&] {
            ours = MeasureRows([&](RowMemory& m, const auto& held) {
                PepmapPeptideList list;
                DigestSequence(in, &list, cancel, quiet);
                held();
                m.peptides = static_cast<double>(list.size());
                m.bytes = static_cast<double>(list.memoryBytes());
                m.made = {};
                for (const CPepmapPeptide& r : list) m.made.add(0, r.start, r.end);
            });
        },
        [&] {
            anchor = MeasureRows([&](RowMemory& m, const auto& held) {
                std::vector<PlainPeptide> list;
                plain.digest(in.sequence, list);
                held();
                m.peptides = static_cast<double>(list.size());
                m.bytes = static_cast<double>(list.capacity() * sizeof(PlainPeptide));
                m.made = {};
                for (const PlainPeptide& r : list) m.made.add(0, r.start, r.end - 1);
            });
        });
    state.counters["peptides"] = ours.peptides;
    state.counters["plain_peptides"] = anchor.peptides;
    state.counters["bytes_per_peptide"] = ours.bytes / ours.peptides;
    state.counters["plain_bytes_per_peptide"] = anchor.bytes / anchor.peptides;
    state.counters["resident_per_peptide"] = ours.resident / ours.peptides;
    state.counters["plain_resident_per_peptide"] = anchor.resident / anchor.peptides;
    state.counters["row_bytes"] = sizeof(CPepmapPeptide);
    state.counters["plain_row_bytes"] = sizeof(PlainPeptide);
    if (!(ours.made == anchor.made)) state.SkipWithError("the two digests made other peptides");
}
BENCHMARK(BM_DigestRowMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The anchor of the matching: for every scan and every peptide, the peaks within the tolerance
// of each charge's m/z found with std::lower_bound over the scan's ascending m/z, their
// intensities summed, and each peptide's strongest scan kept.
class PlainMatch {
  public:
    PlainMatch(const std::vector<PepmapMatchEntry>& entries, double proton)
        : entries_(entries), proton_(proton), best_(entries.size(), 0.0) {}
    void reset() { std::fill(best_.begin(), best_.end(), 0.0); }
    void match(const std::vector<PepmapPeak>& peaks) {
        const auto below = [](const PepmapPeak& p, double mz) { return p.mz < mz; };
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            double sum = 0.0;
            double covered = -1.0;  // a peak in two charges' windows counts once
            for (int z = 1; z <= entries_[e].maxCharge; ++z) {
                const double mz = (entries_[e].mass + z * proton_) / z;
                const double low = std::max(mz - kPepmapMatchTolerance, covered);
                auto p = std::lower_bound(peaks.begin(), peaks.end(), low, below);
                for (; p != peaks.end() && p->mz <= mz + kPepmapMatchTolerance; ++p)
                    if (p->mz > covered) sum += p->intensity;
                covered = std::max(covered, mz + kPepmapMatchTolerance);
            }
            best_[e] = std::max(best_[e], sum);
        }
    }
    double bestTotal() const { return std::accumulate(best_.begin(), best_.end(), 0.0); }

  private:
    const std::vector<PepmapMatchEntry>& entries_;
    double proton_;
    std::vector<double> best_;
};

// Matching the tryptic peptides of 50 proteins against 2000 centroided scans.
void BM_MatchSpectra(benchmark::State& state) {
    if (Proteome().size() < 50) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    std::mt19937 random(9);
    PepmapDigestInput in = TrypsinInput();
    Quiet quiet;
    PepmapCancelFlag cancel{false};
    std::vector<PepmapMatchEntry> entries;
    for (int k = 0; k < 50; ++k) {
        in.sequence = Proteome()[k];
        PepmapPeptideList rows;
        DigestSequence(in, &rows, cancel, quiet);
        for (const CPepmapPeptide& r : rows)
            entries.push_back({rows.averageMass(r), 0, 0, 0, 0, r.maxCharge, 0, 0, 0});
    }
    const int scanCount = 2000;
    std::vector<PepmapScan> scans(scanCount);
    std::uniform_real_distribution<double> mz(300.0, 2000.0);
    std::exponential_distribution<double> intensity(1e-4);
    for (int s = 0; s < scanCount; ++s) {
        scans[s].retentionTime = 0.05 * s;
        scans[s].peaks.resize(300);
        for (PepmapPeak& p : scans[s].peaks) p = {mz(random), intensity(random)};
    }
    PepmapMatchSettings settings;
    settings.proton = kHydrogenAverage;
    PlainMatch plain(entries, settings.proton);
    PepmapScanList source(1, std::move(scans));
    double plainBest = 0.0;
    zarbench::RunInterleaved(
        state, "plain",
        [&] {
            std::vector<PepmapMatchEntry> work = entries;
            MatchSpectra(source, 1, scanCount, settings, work, cancel, quiet);
            benchmark::DoNotOptimize(work.data());
        },
        [&] {
            PepmapScan scan;
            plain.reset();
            for (int s = 1; s <= scanCount; ++s) {
                source.readScan(s, &scan);
                plain.match(scan.peaks);
            }
            plainBest = plain.bestTotal();
        });
    benchmark::DoNotOptimize(plainBest);
    state.counters["spectra x peptides/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * scanCount * static_cast<double>(entries.size()),
        benchmark::Counter::kIsRate);
    state.counters["peptides"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_MatchSpectra)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- A proteome digested from a FASTA file, against OpenMS's Digestor ----
//
// The real proteome above, written once as a FASTA file; trypsin without the proline rule, up
// to two missed cleavages, no length or mass limit, so that both make the same peptides. Both
// run as whole processes in turn: this program as a child (it reads the FASTA file, digests
// every protein and writes each peptide as a FASTA entry named after its protein), and the
// Digestor of Debian's topp package, writing the same. Without Digestor the benchmark times
// ours alone.

QString ProteomeFasta() {
    const QString folder = zarbench::BenchDataFolder();
    const QString path = folder + QStringLiteral("/digest-proteome-real.fasta");
    if (QFile::exists(path)) return path;
    if (Proteome().empty()) return QString();
    QDir().mkpath(folder);
    QByteArray text;
    int n = 0;
    for (const QString& protein : Proteome()) {
        ++n;
        text += QStringLiteral(">P%1 Protein %2 of the real proteome\n")
                    .arg(n, 5, 10, QLatin1Char('0'))
                    .arg(n)
                    .toLatin1();
        const QByteArray residues = protein.toLatin1();
        for (qsizetype at = 0; at < residues.size(); at += 60) text += residues.mid(at, 60) + '\n';
    }
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return QString();
    file.close();
    return QFile::rename(file.fileName(), path) ? path : QString();
}

// The peptides of a FASTA file written by a digest: each entry's residues (its lines joined),
// sorted, so that two digests that wrote them in another order or under other names compare.
std::vector<QByteArray> FastaPeptides(const QString& path) {
    std::vector<QByteArray> peptides;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return peptides;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('>')) {
            peptides.emplace_back();
            inEntry = true;
        } else if (inEntry) {
            peptides.back() += line;
        }
    }
    std::sort(peptides.begin(), peptides.end());
    return peptides;
}

// The child's work: every protein of `in` digested, its peptides written to `out`; the peptides.
long long DigestFastaFile(const QString& in, const QString& out) {
    CFastaReader reader;
    std::FILE* file = std::fopen(QFile::encodeName(out).constData(), "w");
    if (!reader.open(in) || !file) return -1;
    std::string text;
    PepmapDigestInput input = TwoMissedCleavagesInput();
    Quiet quiet;
    PepmapCancelFlag cancel{false};
    PepmapPeptideList rows;
    FastaEntryStart entry;
    std::string residues;
    long long peptides = 0;
    while (reader.nextEntry(entry)) {
        residues.clear();
        reader.readResidues(residues);
        input.sequence =
            QString::fromLatin1(residues.data(), static_cast<qsizetype>(residues.size()));
        if (DigestSequence(input, &rows, cancel, quiet) != PepmapDigestStatus::kDone) continue;
        const qsizetype blank = entry.header.indexOf(' ');
        const QByteArray id = blank < 0 ? entry.header : entry.header.left(blank);
        for (const CPepmapPeptide& row : rows) {
            text += '>';
            text.append(id.constData(), static_cast<std::size_t>(id.size()));
            text += '\n';
            text.append(residues, static_cast<std::size_t>(row.start),
                        static_cast<std::size_t>(row.end - row.start + 1));
            text += '\n';
            ++peptides;
        }
        if (text.size() >= (std::size_t{1} << 20)) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0 ? peptides : -1;
}

void BM_DigestProteomeFileVsDigestor(benchmark::State& state) {
    const QString fasta = ProteomeFasta();
    QTemporaryDir folder;
    if (fasta.isEmpty() || !folder.isValid()) {
        state.SkipWithError("the proteome could not be written");
        return;
    }
    const std::string in = QFile::encodeName(fasta).toStdString();
    const std::string ours =
        QFile::encodeName(folder.filePath(QStringLiteral("ours.fasta"))).toStdString();
    const std::string theirs =
        QFile::encodeName(folder.filePath(QStringLiteral("digestor.fasta"))).toStdString();
    const std::string self = zarbench::SelfPath();
    long long peptides = 0;
    const auto digest = [&] {
        peptides = zarbench::SpawnNumber({self, zarbench::kChildFlag, "digest", in, ours});
    };
    if (!zarbench::OnPath("Digestor")) {
        // Ours alone: the comparison needs Debian's topp package.
        double cpu = 0.0;
        for (auto _ : state) {
            const zarbench::Spent spent = zarbench::Measure(digest);
            cpu += spent.cpu;
            state.SetIterationTime(spent.wall);
        }
        zarbench::ReportCpu(state, cpu);
        state.counters["peptides"] = static_cast<double>(peptides);
        state.counters["digestor_missing"] = 1;
        return;
    }
    bool anchorRan = true;
    zarbench::RunInterleaved(state, "digestor", digest, [&] {
        anchorRan = anchorRan &&
                    zarbench::SpawnQuietly({"Digestor", "-in", in, "-out", theirs, "-enzyme",
                                            "Trypsin/P", "-missed_cleavages", "2", "-min_length",
                                            "1", "-max_length", "1000000", "-threads", "1"});
    });
    const std::vector<QByteArray> made =
        FastaPeptides(QFile::decodeName(QByteArray::fromStdString(ours)));
    const std::vector<QByteArray> digestorMade =
        FastaPeptides(QFile::decodeName(QByteArray::fromStdString(theirs)));
    state.counters["peptides"] = static_cast<double>(peptides);
    state.counters["digestor_peptides"] = static_cast<double>(digestorMade.size());
    if (peptides <= 0 || !anchorRan)
        state.SkipWithError("a digest failed");
    else if (made != digestorMade)
        state.SkipWithError("the two digests made other peptides");
}
BENCHMARK(BM_DigestProteomeFileVsDigestor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], zarbench::kChildFlag) == 0 &&
        std::strcmp(argv[2], "digest") == 0) {
        std::printf("%lld\n",
                    DigestFastaFile(QFile::decodeName(argv[3]), QFile::decodeName(argv[4])));
        return 0;
    }
    return zarbench::RunBenchmarks(argc, argv);
}
