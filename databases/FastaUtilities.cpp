/*
 * Helpers shared by the FASTA database tools, with AddDatabaseEntry built on the others. It checks
 * the database with CheckProteinDatabase, validates the description and sequence, and sums a mass
 * residue by residue (the protein table or NucleotideMass). It then builds the header and rewrites
 * the database through an AtomicTextWriter: CopyForAppend copies the old contents, then the header
 * and the SequenceLines layout follow. Nothing reaches the database unless commit succeeds.
 */
#include "databases/FastaUtilities.h"

#include "databases/SequenceMasses.h"

#include "platform/core/Numbers.h"
#include "platform/core/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace zar {

QByteArray SequenceLines(const QByteArray& sequence) {
    QByteArray out;
    // Room for one line end per full line plus two; e.g. 160 characters reserve 164.
    out.reserve(sequence.size() + sequence.size() / kFastaLineWidth + 2);
    if (sequence.isEmpty()) return QByteArrayLiteral("\n");
    // A 170-character sequence gives lines of 80, 80 and 10 characters.
    for (qsizetype at = 0; at < sequence.size(); at += kFastaLineWidth) {
        out += sequence.mid(at, kFastaLineWidth);
        out += '\n';
    }
    return out;
}

QString WithoutMassAnnotation(const QString& header) {
    const qsizetype at = header.indexOf(QLatin1String("[MASS="));
    if (at < 0) return header;
    QString before = header.left(at);
    // The blank before the annotation goes with it, so "P1 [MASS=500]" becomes "P1".
    if (before.endsWith(QLatin1Char(' '))) before.chop(1);
    const qsizetype close = header.indexOf(QLatin1Char(']'), at);
    // Without a closing ']' everything from "[MASS=" on is dropped; otherwise the text after it
    // stays, e.g. "P1 [MASS=500] human" gives "P1 human".
    return close < 0 ? before : before + header.mid(close + 1);
}

Status CheckProteinDatabase(const QString& path) {
    if (path.isEmpty()) return Status::Failed(QStringLiteral("Please select a database"));
    QFile file(path);
    if (!OpenRegularFile(file)) return Status::Failed(QStringLiteral("Problem opening database."));
    const QByteArray first = file.readLine(kMaxValidityLineChars + 1);
    // Valid when the first line starts an entry and the file goes on after it.
    if (!first.startsWith('>') || (!first.endsWith('\n') && file.atEnd()))
        return Status::Failed(QStringLiteral(
            "The database is not a valid Protein database.\nPlease select another file."));
    return Status::Done();
}

bool IsSameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // A canonical path needs an existing file, so a target not yet made is compared by its
    // absolute path.
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

bool CopyForAppend(const QString& path, AtomicTextWriter& writer) {
    QFile file(path);
    // A missing file has nothing to copy and counts as success, so the writer's output starts
    // empty.
    if (!file.exists()) return true;
    if (!OpenRegularFile(file)) return false;
    QByteArray last;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        // An empty read before the end counts as a failure rather than a finished copy.
        if (block.isEmpty()) return false;
        writer.writeBytes(block);
        last = block;
    }
    // Gives the header written after the copy a line of its own.
    if (!last.isEmpty() && !last.endsWith('\n')) writer.writeBytes(QByteArrayLiteral("\n"));
    return true;
}

double NucleotideMass(char c) {
    switch (c) {
        case 'A':
            return 313.21;
        case 'C':
            return 289.18;
        case 'G':
            return 329.21;
        case 'T':
            return 304.196;
        case 'U':
            return 290.17;
        case 'X':
            return 1.0;
        default:
            return 0.0;
    }
}

AddEntryResult AddDatabaseEntry(const AddEntryRequest& request) {
    AddEntryResult result;
    const SequenceMassTable masses = SequenceMassTable::For(false);
    // A protein's mass starts with the two termini; a nucleotide sum starts at zero.
    double mass = request.nucleotide ? 0.0 : masses.h + masses.oh;
    result.status = CheckProteinDatabase(request.databasePath);
    if (!result.status.ok()) return result;
    // An entry needs both: a header without a name or an entry without residues is of no use to
    // a search and spoils the database for the tools that read it.
    QStringView name = request.description;
    // A leading '>' is not part of the name, so ">" alone counts as empty.
    if (name.startsWith(QLatin1Char('>'))) name = name.mid(1);
    if (name.trimmed().isEmpty()) {
        result.field = AddEntryResult::Field::Description;
        result.status =
            Status::Failed(QStringLiteral("Please enter a description for the new entry."));
        return result;
    }
    if (request.sequence.trimmed().isEmpty()) {
        result.field = AddEntryResult::Field::Sequence;
        result.status =
            Status::Failed(QStringLiteral("Please enter the sequence of the new entry."));
        return result;
    }
    if (request.sequence.size() > kMaxEntrySequenceChars) {
        result.field = AddEntryResult::Field::Sequence;
        result.status = Status::Failed(QStringLiteral("The sequence is %1 characters long; an "
                                                      "entry may hold at most %2.")
                                           .arg(request.sequence.size())
                                           .arg(kMaxEntrySequenceChars));
        return result;
    }

    const QString upper = request.sequence.toUpper();
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const char16_t u = upper[i].unicode();
        // Characters outside ASCII become '\0', for which NucleotideMass gives 0.
        const char c = u < 128 ? static_cast<char>(u) : '\0';
        const double m =
            request.nucleotide ? NucleotideMass(c) : masses.residue[static_cast<unsigned char>(c)];
        // The first character without a mass stops the check; badIndex lets the caller highlight
        // it.
        if (m == 0.0) {
            result.badIndex = static_cast<int>(i);
            result.field = AddEntryResult::Field::Sequence;
            result.status = Status::Failed(
                request.nucleotide
                    ? QStringLiteral("Nucleotide sequence contains character that does "
                                     "not correspond to a base group.\nPlease change "
                                     "highlighted entry.")
                    : QStringLiteral("Protein sequence contains character that does not "
                                     "correspond to an amino acid.\nPlease change "
                                     "highlighted entry."));
            return result;
        }
        // For nucleotides, 'X' passes the check with its 1.0 but adds nothing to the mass; every
        // protein residue is summed.
        if (!request.nucleotide || m > 1.0) mass += m;
    }

    // The description is kept as typed, with '>' added only when it lacks one.
    QString header = request.description.startsWith(QLatin1Char('>'))
                         ? request.description
                         : QStringLiteral(">") + request.description;
    // Option 1 is ignored for nucleotide entries, and any other option adds no annotation; "%0.0f"
    // rounds the mass to a whole number, e.g. 1234.6 gives "[MASS=1235]".
    if (request.massOption == 0)
        header += QCFormat(" [MASS=%0.0f]", mass);
    else if (request.massOption == 1 && !request.nucleotide)
        header += QCFormat(" [MASS=%0.0lf]", request.userMass);

    // The database is rewritten whole through a temporary file, so a failure leaves it as it was.
    AtomicTextWriter writer(request.databasePath);
    // The old contents go in first, so the new entry ends up last in the rewritten file.
    if (!writer.open() || !CopyForAppend(request.databasePath, writer)) {
        result.status = Status::Failed(
            QStringLiteral(" ERROR -- Cannot open database file %1\n\n").arg(request.databasePath));
        return result;
    }
    writer.writeBytes(header.toLocal8Bit() + '\n');
    // The sequence is written upper-cased, in lines of kFastaLineWidth.
    writer.writeBytes(SequenceLines(upper.toLatin1()));
    if (!writer.commit()) {
        result.status =
            Status::Failed(QStringLiteral(" ERROR -- %1\n\n").arg(writer.errorString()));
        return result;
    }
    result.added = true;
    result.status = Status::Told(QStringLiteral("Entry added successfully."));
    return result;
}

}  // namespace zar
