#pragma once
// Real proteins for the benchmarks of look-ups and digests: the entries of proteins.fasta (18
// proteins and a bacterial proteome, 9,439 entries; scripts/fetch-real-data.sh), whose residues,
// lengths and repeats no generator has.

#include "bench/BenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace zarbench {

struct RealProtein {
    QByteArray header;  // without its '>'
    QByteArray residues;
};

// The entries of proteins.fasta in file order; empty when it is not at hand.
inline const std::vector<RealProtein>& RealProteinEntries() {
    static const std::vector<RealProtein> entries = [] {
        std::vector<RealProtein> read;
        QFile file(RealDataFile("proteins.fasta"));
        if (!file.open(QIODevice::ReadOnly)) return read;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QByteArray text = line.trimmed();
            if (text.startsWith('>'))
                read.push_back({text.mid(1), {}});
            else if (!read.empty())
                read.back().residues += text;
        }
        return read;
    }();
    return entries;
}

// `count` proteins: the real ones, again from the first when there are fewer.
inline std::vector<QString> RealProteins(int count) {
    std::vector<QString> proteins;
    const std::vector<RealProtein>& entries = RealProteinEntries();
    for (int k = 0; k < count && !entries.empty(); ++k)
        proteins.push_back(
            QString::fromLatin1(entries[static_cast<size_t>(k) % entries.size()].residues));
    return proteins;
}

// One sequence of `length` residues: the real proteins one after the other.
inline QString RealSequence(int length) {
    QString sequence;
    sequence.reserve(length);
    const std::vector<RealProtein>& entries = RealProteinEntries();
    for (size_t k = 0; sequence.size() < length && !entries.empty(); ++k)
        sequence += QString::fromLatin1(entries[k % entries.size()].residues);
    sequence.truncate(length);
    return sequence;
}

}  // namespace zarbench
