#pragma once
// The size of a protein database as the search programs report it: its entries and residues.

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace zar {

class CFastaReader;
struct FastaEntryStart;

struct DatabaseTally {
    int proteins = 0;
    qint64 residues = 0;
    QString fastaPath;  // the FASTA file counted
};

// Counts a FASTA file; an indexed database (".hdr") is counted through its FASTA file. Each
// entry's header line (without its '>') goes to onHeader when given. False with a text for the
// user when the database cannot be read, or when a sequence holds what is no residue: the sheets
// look at the first line of residues only, and a file sound at its top and not further down is
// no database either.
bool TallyDatabase(const QString& path, DatabaseTally& tally, QString& error,
                   const std::function<void(const QByteArray& header)>& onHeader = {});

// The residues of the reader's current entry (the number-th, from 1), letters only and
// upper-cased, appended to residues. False with the text for the user (naming the database at
// fastaPath, the entry and the byte) when its sequence holds a byte that is no residue letter,
// '*', '-' or a blank.
bool ReadCheckedResidues(CFastaReader& reader, const QString& fastaPath, int number,
                         const FastaEntryStart& entry, std::string& residues, QString& error);

// The FASTA file a database path names: the path itself, or an indexed database's FASTA file.
// False with a text when an indexed database cannot be opened.
bool DatabaseFastaPath(const QString& path, QString& fasta, QString& error);

}  // namespace zar
