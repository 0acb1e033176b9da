#pragma once
// Builds the ".idx" index of a FASTA file: one 32-byte record per entry with the header's offset
// and length and the entry's mass, then the closing record. The new index replaces the old one
// only when the whole file was read; on failure or cancel the old index stays as it was.

#include "databases/FastaReader.h"
#include "databases/SequenceMasses.h"
#include "databases/WorkProgress.h"
#include "platform/core/Status.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace zar {

// Progress is reported once per this many entries.
constexpr int kIndexProgressEntries = 100;

struct FastaIndexBuildResult {
    // Written: told with the entries processed. Not written (the old index stays): failed with
    // why, one of "Unable to open the fasta database", "Unable to open the fasta index" (or why
    // the new index could not replace the old), "Problem encountered while reading the fasta
    // database", "Unable to access the fasta database" or "Fasta index creation cancelled". The
    // text is the dialog's status line.
    Status status;
    int entries = 0;
};

class CFastaIndexBuilder {
  public:
    // nucleotide: every record's mass is H + OH. Masses of the chosen type (average when the
    // dialog's mass type is 0).
    CFastaIndexBuilder(bool nucleotide, SequenceMassTable masses,
                       qint64 blockSize = kFastaBlockSize);

    // Indexes fastaPath into indexPath (by default fastaPath + ".idx").
    FastaIndexBuildResult build(const QString& fastaPath, const WorkProgress& progress,
                                QString indexPath = QString()) const;
    // The same from the bytes of a FASTA file into the bytes of its index.
    FastaIndexBuildResult buildBytes(const QByteArray& fasta, QByteArray& index) const;

  private:
    // The records of an opened FASTA file, handed to `write` in batches.
    FastaIndexBuildResult index(CFastaReader& reader, const WorkProgress& progress,
                                const std::function<void(const QByteArray&)>& write) const;

    bool nucleotide_;
    SequenceMassTable masses_;
    qint64 blockSize_;
};

// The question the window asks before an existing index is replaced.
QString ReplaceIndexQuestion(const QString& databaseName);

}  // namespace zar
