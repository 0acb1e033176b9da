// Scanning a large FASTA database: looking up a peptide, building its index and reading
// entries through it. The database is made at start-up ($ZAR_FASTA_BENCH_MB megabytes, 200 by
// default) in a temporary folder of the real proteins of proteins.fasta written again and again
// (scripts/fetch-real-data.sh), 60 residues a line; the peptide is one of serum albumin's.
//
// BM_FindPeptideVsGrep: our look-up of the peptide (the Find Sequence worker's scan) and, in
// turn in every iteration, grep -c -F over a copy of the same database with each sequence on
// one line, so that grep counts exactly the entries we find (a peptide across a line break is
// one grep cannot see in the original). Both run the same way, as whole processes started
// without a shell (ours is this program as a child). Counters: both times, their ratio (goal:
// at most 1), the load average, and both counts, which must agree after every iteration.
//
// BM_BuildIndexVsLineScan: our index build and, in turn in every iteration, the plain read of
// the same file in this process (std::ifstream, line by line, counting headers and residues):
// what any reader of the file pays. Both in this process; the header counts must agree.

#include "bench/BenchSupport.h"
#include "bench/RealProteins.h"
#include "databases/DatabaseSearch.h"
#include "databases/FastaIndexBuilder.h"
#include "databases/FastaIndexRecord.h"
#include "databases/IndexedDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A tryptic peptide of serum albumin, of the most common residues: a scan that looks for its
// first letter finds it in one residue of ten.
constexpr char kPeptide[] = "LVNELTEFAK";
constexpr int kLineLength = 60;

struct Database {
    QTemporaryDir dir;
    QString path;     // 60 residues a line
    QString oneLine;  // the same entries, each sequence on one line
    qint64 size = 0;
    int entries = 0;
    int withPeptide = 0;
};

// The real proteins of proteins.fasta written again and again (each copy's references made its
// own: "sp|P02769|ALBU_BOVIN.3"), 60 residues a line, until the file has
// $ZAR_FASTA_BENCH_MB megabytes (200 by default). The peptide lies wherever the proteins hold
// it: inside a line or across a line break.
Database& TheDatabase() {
    static Database db = [] {
        Database d;
        qputenv("ZAR_CONFIG_DIR", (d.dir.path() + "/config").toLocal8Bit());
        const char* mb = std::getenv("ZAR_FASTA_BENCH_MB");
        const qint64 target = qint64(mb ? std::atoi(mb) : 200) * 1000 * 1000;
        d.path = d.dir.filePath("bench.fasta");
        d.oneLine = d.dir.filePath("one-line.fasta");
        QFile file(d.path);
        QFile flat(d.oneLine);
        const std::vector<zarbench::RealProtein>& proteins = zarbench::RealProteinEntries();
        if (proteins.empty() || !file.open(QIODevice::WriteOnly) ||
            !flat.open(QIODevice::WriteOnly))
            return d;
        QByteArray chunk;
        for (int copy = 1; d.size < target; ++copy) {
            for (const zarbench::RealProtein& protein : proteins) {
                ++d.entries;
                const qsizetype space = protein.header.indexOf(' ');
                const QByteArray header =
                    '>' + protein.header.left(space < 0 ? protein.header.size() : space) + '.' +
                    QByteArray::number(copy) +
                    (space < 0 ? QByteArray() : protein.header.mid(space)) + '\n';
                if (protein.residues.contains(kPeptide)) ++d.withPeptide;
                chunk = header;
                for (qsizetype at = 0; at < protein.residues.size(); at += kLineLength)
                    chunk += protein.residues.mid(at, kLineLength) + '\n';
                file.write(chunk);
                flat.write(header + protein.residues + '\n');
                d.size += chunk.size();
            }
        }
        return d;
    }();
    return db;
}

void ReportMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxRSS_MB"] = double(usage.ru_maxrss) / 1024.0;
}

std::size_t FindPeptide(const QString& path) {
    zar::DatabaseLookupRequest request;
    request.databaseFile = path;
    request.peptide = kPeptide;
    zar::CDatabaseSearch search("/", "/");
    return search.FindSequence(request).rows.size();
}

long FindPeptideInChild(const Database& db) {
    return zarbench::SpawnNumber({zarbench::SelfPath(), zarbench::kChildFlag, "find",
                                  QFile::encodeName(db.path).toStdString()});
}

long GrepCount(const Database& db) {
    return zarbench::SpawnNumber(
        {"grep", "-c", "-F", kPeptide, QFile::encodeName(db.oneLine).toStdString()});
}

void BM_FindPeptideVsGrep(benchmark::State& state) {
    Database& db = TheDatabase();
    if (db.entries == 0) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    std::size_t rows = 0;
    long grepped = 0;
    bool differ = false;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "grep", [&] { rows = static_cast<std::size_t>(FindPeptideInChild(db)); },
        [&] { grepped = GrepCount(db); },
        [&] {
            differ =
                differ || rows != static_cast<std::size_t>(grepped) || grepped != db.withPeptide;
        });
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["grep_count"] = double(grepped);
    state.counters["entries_with_peptide"] = db.withPeptide;
    state.counters["MB"] = static_cast<double>(db.size) / 1e6;
    state.counters["ours_MB/s"] = db.size * n / total.ours / 1e6;
    if (differ) state.SkipWithError("the counts differ");
    ReportMemory(state);
}
BENCHMARK(BM_FindPeptideVsGrep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Headers and residues of a FASTA file, read line by line.
struct LineScan {
    long long headers = 0;
    long long residues = 0;
};

LineScan ScanLines(const QString& path) {
    LineScan scan;
    std::ifstream file(QFile::encodeName(path).toStdString());
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.front() == '>')
            ++scan.headers;
        else
            scan.residues += static_cast<long long>(line.size());
    }
    return scan;
}

void BM_BuildIndexVsLineScan(benchmark::State& state) {
    Database& db = TheDatabase();
    if (db.entries == 0) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    const zar::CFastaIndexBuilder builder(false, zar::SequenceMassTable::For(true));
    int entries = 0;
    LineScan scan;
    const zarbench::Interleaved total = zarbench::RunInterleaved(
        state, "line_scan", [&] { entries = builder.build(db.path, {}).entries; },
        [&] { scan = ScanLines(db.path); });
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = entries;
    state.counters["line_scan_headers"] = static_cast<double>(scan.headers);
    state.counters["line_scan_residues"] = static_cast<double>(scan.residues);
    state.counters["ours_MB/s"] = static_cast<double>(db.size) * n / total.ours / 1e6;
    if (entries != db.entries || scan.headers != db.entries)
        state.SkipWithError("wrong entry count");
    ReportMemory(state);
}
BENCHMARK(BM_BuildIndexVsLineScan)->Unit(benchmark::kMillisecond)->UseManualTime();

// The anchor of reading entries: the same entries' bytes read with pread from the FASTA file at
// the offsets of their index records (the header line, then the sequence up to the next entry),
// the sequence's letters kept as ours keeps them. Both in this process, with the file and the
// index opened beforehand; the residues read must agree.
class PlainEntryReader {
  public:
    explicit PlainEntryReader(const QString& fasta)
        : fd_(::open(QFile::encodeName(fasta).constData(), O_RDONLY | O_CLOEXEC)) {
        QFile index(zar::FastaIndexPathFor(fasta));
        if (index.open(QIODevice::ReadOnly)) records_ = index.readAll();
    }
    ~PlainEntryReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    PlainEntryReader(const PlainEntryReader&) = delete;
    PlainEntryReader& operator=(const PlainEntryReader&) = delete;

    // Entry n (from 1): its residues; false when it cannot be read.
    bool read(int n, std::string& residues) {
        const auto* records = reinterpret_cast<const unsigned char*>(records_.constData());
        if (fd_ < 0 || n < 1 || qsizetype(n + 1) * zar::kFastaIndexRecordSize > records_.size())
            return false;
        const zar::FastaIndexRecord own =
            zar::ReadFastaIndexRecord(records + qsizetype(n - 1) * zar::kFastaIndexRecordSize);
        const zar::FastaIndexRecord next =
            zar::ReadFastaIndexRecord(records + qsizetype(n) * zar::kFastaIndexRecordSize);
        bytes_.resize(static_cast<std::size_t>(next.offset - own.offset));
        if (pread(fd_, bytes_.data(), bytes_.size(), own.offset) !=
            static_cast<ssize_t>(bytes_.size()))
            return false;
        residues.clear();
        for (std::size_t i = static_cast<std::size_t>(own.headerLength); i < bytes_.size(); ++i)
            if (std::isalpha(static_cast<unsigned char>(bytes_[i]))) residues += bytes_[i];
        return true;
    }

  private:
    int fd_;
    QByteArray records_;
    std::vector<char> bytes_;
};

// 1,000 entries picked at random, the same for ours and the anchor, read in every iteration.
void BM_ReadIndexedEntries(benchmark::State& state) {
    Database& db = TheDatabase();
    if (db.entries == 0) {
        state.SkipWithError("no real proteins (scripts/fetch-real-data.sh)");
        return;
    }
    if (!QFile::exists(db.path + ".idx")) {
        const zar::CFastaIndexBuilder builder(false, zar::SequenceMassTable::For(true));
        builder.build(db.path, {});
    }
    zar::CIndexedDatabase index;
    if (!index.open(db.path).ok()) {
        state.SkipWithError("index cannot be opened");
        return;
    }
    PlainEntryReader plain(db.path);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, index.proteinCount());
    std::vector<int> entries(1000);
    for (int& n : entries) n = pick(random);
    zar::FastaEntry entry;
    std::string residues;
    long long oursResidues = 0;
    long long plainResidues = 0;
    bool read = true;
    zarbench::RunInterleaved(
        state, "pread",
        [&] {
            oursResidues = 0;
            for (const int n : entries) {
                read = index.readEntry(n, entry) && read;
                oursResidues += static_cast<long long>(entry.residues.size());
            }
        },
        [&] {
            plainResidues = 0;
            for (const int n : entries) {
                read = plain.read(n, residues) && read;
                plainResidues += static_cast<long long>(residues.size());
            }
        });
    state.counters["entries"] = static_cast<double>(entries.size());
    state.counters["residues"] = static_cast<double>(oursResidues);
    state.counters["pread_residues"] = static_cast<double>(plainResidues);
    if (!read) state.SkipWithError("an entry was not read");
    if (oursResidues != plainResidues) state.SkipWithError("the residues read differ");
}
BENCHMARK(BM_ReadIndexedEntries)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], zarbench::kChildFlag) == 0 &&
        std::strcmp(argv[2], "find") == 0) {
        std::printf("%zu\n", FindPeptide(QFile::decodeName(argv[3])));
        return 0;
    }
    return zarbench::RunBenchmarks(argc, argv);
}
