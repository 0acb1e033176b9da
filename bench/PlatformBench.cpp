// Reading large text files line by line: the path every result and database reader takes.
//
// The text sits in memory, so the figure is the reader's own cost (goal: at least 1 GB/s on
// ASCII and UTF-8 text). Anchor: a plain count of the line ends with memchr over the same
// bytes, measured in the same run; BM_ReadLines* report "vs_memchr", their time over its.

#include "bench/BenchSupport.h"
#include "platform/core/TextFile.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

// FASTA-like text with CRLF ends; `utf8` puts a two-byte letter into every header line.
QByteArray MakeText(int entries, bool utf8) {
    QByteArray bytes;
    for (int i = 0; i < entries; ++i) {
        bytes += ">sp|P" + QByteArray::number(i) + "| protein " + QByteArray::number(i);
        if (utf8) bytes += " \xCE\xB1-helix";
        bytes += "\r\nMKVLAAGIVGLLLAQMKVLAAGIVGLLLAQMKVLAAGIVGLLLAQMKVLAAGIVGLLLAQ\r\n";
    }
    return bytes;
}

const QByteArray& Text(bool utf8) {
    static const QByteArray ascii = MakeText(200000, false);
    static const QByteArray letters = MakeText(200000, true);
    return utf8 ? letters : ascii;
}

qsizetype CountLineEnds(const QByteArray& bytes) {
    qsizetype lines = 0;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
        ++lines;
        ++p;
    }
    return lines;
}

qsizetype ReadEveryLine(const QByteArray& bytes) {
    zar::TextLineReader r = zar::TextLineReader::fromBytes(bytes);
    QString line;
    qsizetype total = 0;
    while (r.readLine(line)) total += line.size();
    return total;
}

// Reader and anchor in turn in every iteration, so that both see the same load.
void ReadLines(benchmark::State& state, bool utf8) {
    const QByteArray& bytes = Text(utf8);
    zarbench::Interleaved total;
    for (auto _ : state) {
        total.addOurs(zarbench::Measure([&] { benchmark::DoNotOptimize(ReadEveryLine(bytes)); }));
        state.PauseTiming();
        total.addAnchor(zarbench::Measure([&] { benchmark::DoNotOptimize(CountLineEnds(bytes)); }));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    zarbench::ReportInterleaved(state, "memchr", total);
    state.counters["MB"] = bytes.size() / 1e6;
}

void BM_ReadLinesAscii(benchmark::State& state) {
    ReadLines(state, false);
}
BENCHMARK(BM_ReadLinesAscii)->Unit(benchmark::kMillisecond);

void BM_ReadLinesUtf8(benchmark::State& state) {
    ReadLines(state, true);
}
BENCHMARK(BM_ReadLinesUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
