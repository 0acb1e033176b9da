#pragma once
// Sequence files (".pep"): one protein or peptide sequence as plain text. The program writes the
// residues on one line; files made elsewhere often wrap them over many lines, or are FASTA files.
// Every place that reads a sequence file reads it here, so that line ends and blanks never
// become residues and a file that holds no sequence (a parameter file, a run) is never taken
// for one.

#include "platform/core/Status.h"

#include <QString>
#include <QStringView>

namespace zar {

// The residues of a sequence text: every character but line ends and blanks.
QString SequenceResidues(QStringView text);

// Whether a character may stand in a sequence: a letter A-Z in either case.
bool IsResidueLetter(QChar c);

// Reads the sequence of a file: the residues of all its lines, in order, upper-cased as the
// sequence editor takes them; of a FASTA file, the residues of its first entry (its header line
// is no sequence). Blanks and line ends are no residues and are skipped, and so is the '*' that
// ends a protein (nothing may follow it). Fails, naming the file, when it cannot be opened or
// read, when its sequence holds a character that is no residue letter (the character and its
// line are named), or when it holds no residue at all (it is empty, or a header alone); the
// sequence is then left as it was.
Status ReadSequenceFile(const QString& path, QString& sequence);

}  // namespace zar
