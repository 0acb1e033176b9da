/*
 * Counts the entries and residues of a FASTA database, first turning an indexed ".hdr" path into
 * its FASTA file, and checks every sequence byte so that a file sound at its top but bad further
 * down is refused. TallyDatabase and ReadCheckedResidues walk the reader the same way: nextEntry
 * for each entry, then sequencePiece until it returns false. Both word a bad byte through
 * NoResidueText. Every failure returns false with the text for the user in error.
 */
#include "tools/common/DatabaseTally.h"

#include "tools/common/OutFileText.h"

#include "databases/FastaReader.h"
#include "databases/IndexedDatabase.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "search/DatabaseHeader.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

namespace zar {

namespace {

// The entry number counts from 1, and the reference is the first word of the entry's header.
QString NoResidueText(const QString& fastaPath, qint64 number, const FastaEntryStart& entry,
                      char c) {
    return InvalidDatabaseText(
        fastaPath, QStringLiteral("is not a FASTA file: the sequence of its entry %1 (%2) holds "
                                  "%3, which is no residue letter.")
                       .arg(number)
                       .arg(FastaReference(FastaHeaderText(entry.header)), CharacterText(c)));
}

}  // namespace

// Each piece is checked whole before it is appended, so on a bad byte the pieces before it stay in
// residues and the bad piece is left out.
bool ReadCheckedResidues(CFastaReader& reader, const QString& fastaPath, int number,
                         const FastaEntryStart& entry, std::string& residues, QString& error) {
    const char* data = nullptr;
    qint64 size = 0;
    while (reader.sequencePiece(data, size)) {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            // Line breaks inside the sequence are skipped; every other byte must pass
            // IsResidueCharacter.
            if (c != '\n' && !IsResidueCharacter(c)) {
                error = NoResidueText(fastaPath, number, entry, c);
                return false;
            }
        }
        AppendResidues(residues, data, size);
    }
    return true;
}

bool DatabaseFastaPath(const QString& path, QString& fasta, QString& error) {
    const QString portable = PortablePath(path);
    // The test ignores case, so "DB.HDR" is opened as an indexed database too; any other path is
    // taken as the FASTA file itself, without checking that it exists.
    if (!portable.endsWith(QLatin1String(".hdr"), Qt::CaseInsensitive)) {
        fasta = portable;
        return true;
    }
    CIndexedDatabase indexed;
    if (const Status opened = indexed.open(path); !opened.ok()) {
        // The status text is used only when it tells something; otherwise a general sentence names
        // the path.
        error = QStringLiteral("%1: %2").arg(
            opened.tells() ? opened.text : QStringLiteral("Unable to open the indexed database"),
            QDir::toNativeSeparators(portable));
        return false;
    }
    fasta = indexed.fastaPath();
    return true;
}

bool TallyDatabase(const QString& path, DatabaseTally& tally, QString& error,
                   const std::function<void(const QByteArray& header)>& onHeader) {
    // Reset first, so a failure leaves the counts at zero, with at most fastaPath filled in.
    tally = DatabaseTally();
    if (path.isEmpty()) {
        error = QStringLiteral("No database was given");
        return false;
    }
    if (!DatabaseFastaPath(path, tally.fastaPath, error)) return false;
    CFastaReader reader;
    // A folder is refused before the reader is asked to open it.
    if (QFileInfo(tally.fastaPath).isDir() || !reader.open(tally.fastaPath)) {
        error = QStringLiteral("Cannot read the database %1")
                    .arg(QDir::toNativeSeparators(tally.fastaPath));
        return false;
    }
    FastaEntryStart entry;
    qint64 proteins = 0;
    while (reader.nextEntry(entry)) {
        ++proteins;
        if (onHeader) onHeader(entry.header);
        const char* data = nullptr;
        qint64 size = 0;
        while (reader.sequencePiece(data, size)) {
            for (qint64 i = 0; i < size; ++i) {
                const char c = data[i];
                // Only ASCII letters are counted; the other bytes that IsResidueCharacter accepts
                // pass uncounted.
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                    ++tally.residues;
                } else if (c != '\n' && !IsResidueCharacter(c)) {
                    error = NoResidueText(tally.fastaPath, proteins, entry, c);
                    return false;
                }
            }
        }
    }
    // The entry loop also ends on a read error, so this tells a broken read from the end of the
    // file.
    if (reader.readFailed()) {
        error = QStringLiteral("Cannot read the database %1")
                    .arg(QDir::toNativeSeparators(tally.fastaPath));
        return false;
    }
    // The entry count is capped at INT_MAX to fit the int field.
    tally.proteins = static_cast<int>(std::min<qint64>(proteins, INT_MAX));
    return true;
}

}  // namespace zar
