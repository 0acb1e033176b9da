#pragma once
// Search databases: telling a usable database file from anything else, and taking over the
// settings (enzyme, mass type, modifications, mass range) of an indexed database's ".hdr"
// description into the search set-up.

#include "search/ModificationTables.h"

#include "document/IndexedDatabaseHeader.h"

#include <QString>

#include <array>

namespace zar {

// The longest residue set of a differential modification in a header.
inline constexpr int kMaxHeaderResidues = 9;

// Said first when the database chosen for a search is missing or no database; its path and why
// follow it.
inline constexpr const char* kInvalidDatabaseMessage =
    "Can't find that database or database is invalid!";
// That text, the path and why, as a sheet and the search programs tell it.
QString InvalidDatabaseText(const QString& path, const QString& why);

// Whether a byte may stand in a line of residues: a letter, the '*' that ends a protein, the '-'
// of a gap, or a blank.
bool IsResidueCharacter(char c);
// A byte as a message names it: "\",\"" for a printable one, else "the byte 0x0C".
QString CharacterText(char c);

// Why the file at path is no database a search can use, as a sentence to follow its path; empty
// when it is one: an indexed-database header (its first line begins with the magic text) or a
// FASTA file (its first byte is '>', after the byte-order mark of UTF-8 text when it has one)
// that holds at least one protein's residues, its first line of them letters (with '*', '-' and
// blanks). The reasons: it does not exist, it is not a regular file (and what it is), it cannot
// be read, it is not a FASTA file (UTF-16 text, a first line that is no header, a first line of
// residues that holds something else, named), or it holds no protein sequences.
QString DatabaseFault(const QString& path);
// The same for the first bytes of a file: the first line, and as much as was read after it.
QString DatabaseBytesFault(const QByteArray& bytes);
bool IsValidDatabaseFile(const QString& path);
bool IsValidDatabaseBytes(const QByteArray& bytes);

// Sets the static modifications named by a header's text: "Cterm=" and "Nterm=" tokens set the
// peptide-terminal entries, a residue token ("C=57.02") its residue's entry; other entries are
// left as they were. A text of one character or none sets all 28 to 0.0.
void ApplyHeaderStaticModifications(const QString& text, ModificationTables& tables);

// Reads up to three "(residues mass)" groups; a residue set loses a final "*". Entries not read
// are empty with 0.0. More than three groups, or none, read nothing. Returns the groups read.
int ParseHeaderDifferentialModifications(
    const QString& text,
    std::array<DifferentialModification, ModificationTables::kDifferentialCount>& out);

// The whole-number "MinimumMass:" and "MaximumMass:" of a header, read up to the "EnzymeName:"
// line; true when both are found and not zero.
bool ReadHeaderMassRange(const QString& path, double& minimum, double& maximum);
// The same from the bytes of a header.
bool ReadHeaderMassRangeBytes(const QByteArray& bytes, double& minimum, double& maximum);

}  // namespace zar
