/*
 * Judges whether a file is a search database a search can use, and takes settings over from the
 * text of an indexed database's header. DatabaseFault checks that the path exists, is a regular
 * file and opens. It then reads only the first line and, for a FASTA file, the first line of
 * residues, and passes those bytes to DatabaseBytesFault, which decides the reason or returns
 * empty. The IsValid wrappers only test for an empty reason. The header helpers parse
 * static-modification tokens and "(residues mass)" groups, and read the mass range through
 * ReadMassRange, which is shared by the path and byte readers.
 */
#include "search/DatabaseHeader.h"

#include "platform/core/Numbers.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zar {
namespace {

// The most a single readLine takes, so a longer line arrives in several pieces that the loop below
// has to join or skip.
constexpr qint64 kValidityLineLength = 1024;
// The byte-order marks a text editor may begin a file with.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LittleMark[] = "\xFF\xFE";
constexpr char kUtf16BigMark[] = "\xFE\xFF";

// Defined at the end of this namespace; both ReadHeaderMassRange overloads wrap it around a
// TextLineReader.
bool ReadMassRange(TextLineReader& reader, double& minimum, double& maximum);

}  // namespace

// Compares ASCII ranges directly, so the result does not depend on the locale, and any byte of
// 0x80 or above is rejected.
bool IsResidueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' || c == ' ' ||
           c == '\t' || c == '\r';
}

// Printable ASCII from 0x21 to 0x7E is quoted; everything else, the blank included, becomes two
// upper-case hex digits, so a tab (9) reads "the byte 0x09".
QString CharacterText(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return QStringLiteral("\"%1\"").arg(QLatin1Char(c));
    return QStringLiteral("the byte 0x%1")
        .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

// Message, blank line, the path in the platform's separators, then the reason on its own line.
QString InvalidDatabaseText(const QString& path, const QString& why) {
    return QStringLiteral("%1\n\n%2\n%3")
        .arg(QString::fromLatin1(kInvalidDatabaseMessage), QDir::toNativeSeparators(path), why);
}

// The checks run in order of cost: existence, then kind of file, then opening. Only a file that
// passes all three is read.
QString DatabaseFault(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return QStringLiteral("does not exist.");
    if (const QString what = NotRegularFileReason(path); !what.isEmpty()) return what;
    QFile file(path);
    QString why;
    if (!OpenRegularFile(file, QIODevice::ReadOnly, &why)) {
        if (why.isEmpty()) why = file.errorString();
        return QStringLiteral("cannot be read: %1.").arg(why);
    }
    // The first line decides the kind; a FASTA file is read on until its first residue, which
    // for a real database comes on its second line. Lines are read in pieces: a piece that goes
    // on a line (a header of more than a piece) is of that line's kind, and only the headers'
    // first pieces are kept.
    QByteArray bytes = file.readLine(kValidityLineLength);
    // Drops the three-byte UTF-8 mark, so the '>' test sees the first real byte.
    if (bytes.startsWith(kUtf8Mark)) bytes.remove(0, 3);
    if (bytes.startsWith('>')) {
        // Whether the next piece starts a new line. It starts true only when the first read
        // reached its line end.
        bool lineStart = bytes.endsWith('\n');
        bool header = true;
        while (!file.atEnd()) {
            const QByteArray piece = file.readLine(kValidityLineLength);
            // A piece that continues a line keeps that line's kind; the kind changes only at a
            // line start.
            if (lineStart) header = piece.startsWith('>');
            lineStart = piece.endsWith('\n');
            if (header) {
                if (!bytes.endsWith('\n')) continue;
            } else if (piece.trimmed().isEmpty()) {
                // Blank residue lines are skipped, so a blank line after the header does not count
                // as the first line of residues.
                continue;
            }
            if (!bytes.endsWith('\n')) bytes += '\n';
            bytes += piece;
            // After the first non-blank residue piece nothing more is needed, so at most one piece
            // of residues is judged.
            if (!header) break;
        }
    }
    // A read error part way through is reported, instead of judging the partial bytes.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot be read: %1.").arg(file.errorString());
    return DatabaseBytesFault(bytes);
}

QString DatabaseBytesFault(const QByteArray& file) {
    if (file.isEmpty()) return QStringLiteral("is empty.");
    // An indexed-database header is accepted from its magic text alone, before any FASTA rule.
    if (file.startsWith(kIndexedDatabaseMagic)) return QString();
    if (file.startsWith(kUtf16LittleMark) || file.startsWith(kUtf16BigMark))
        return QStringLiteral(
            "is not a FASTA file: it is UTF-16 text; a FASTA file is plain text (UTF-8).");
    // A mark of UTF-8 text (an editor's "UTF-8 with BOM") is no part of the first line.
    const QByteArray bytes = file.startsWith(kUtf8Mark) ? file.mid(3) : file;
    // The first byte read as it is: a byte of 0x80 or above is no '>', whatever the sign of char.
    if (bytes.isEmpty() || static_cast<unsigned char>(bytes.front()) != '>')
        return QStringLiteral("is not a FASTA file: its first line does not begin with \">\".");
    // Header and blank lines are passed over; the first other line decides, and trimming removes a
    // CR at its end.
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith('>')) continue;
        // Any text after a header is no database: its first line of residues is looked at.
        for (const char c : text) {
            if (IsResidueCharacter(c)) continue;
            return QStringLiteral(
                       "is not a FASTA file: its first line of residues holds %1, which is no "
                       "residue letter.")
                .arg(CharacterText(c));
        }
        // Every byte of the first residue line is allowed, so the database is usable.
        return QString();
    }
    // Reached when the bytes hold only headers and blank lines.
    return QStringLiteral("holds no protein sequences: no line of residues follows its headers.");
}

bool IsValidDatabaseFile(const QString& path) {
    return DatabaseFault(path).isEmpty();
}

bool IsValidDatabaseBytes(const QByteArray& bytes) {
    return DatabaseBytesFault(bytes).isEmpty();
}

// A text of one character or none clears every static entry; otherwise only named entries change.
void ApplyHeaderStaticModifications(const QString& text, ModificationTables& tables) {
    if (text.size() <= 1) {
        for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
            tables.SetStaticModification(i, 0.0);
        }
        return;
    }
    // Splitting on blanks and skipping empty parts lets tokens be separated by several blanks.
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token.startsWith(QLatin1String("Cterm="))) {
            tables.SetStaticModification(ModificationTables::kCtermPeptideEntry,
                                         LeadingDouble(token.mid(6)));
        } else if (token.startsWith(QLatin1String("Nterm="))) {
            tables.SetStaticModification(ModificationTables::kNtermPeptideEntry,
                                         LeadingDouble(token.mid(6)));
        } else {
            // A residue token is its letter, a separator and the number: in "C=57.02" the letter
            // is 'C' and mid(2) is "57.02". A letter with no entry (a negative result) is ignored.
            const int entry = ModificationTables::StaticEntryOfResidue(token.front());
            if (entry >= 0) tables.SetStaticModification(entry, LeadingDouble(token.mid(2)));
        }
    }
}

int ParseHeaderDifferentialModifications(
    const QString& text,
    std::array<DifferentialModification, ModificationTables::kDifferentialCount>& out) {
    // Cleared first, so every entry not read is empty with 0.0, even when 0 is returned.
    out.fill({});
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (text.size() <= 1 || open < 0) return 0;
    // Counts the '(' characters from the first one on; more groups than the table holds reads
    // nothing.
    const int groups = static_cast<int>(text.mid(open).count(QLatin1Char('(')));
    if (groups < 1 || groups > ModificationTables::kDifferentialCount) return 0;

    // "(%s %lf) (%s %lf) ...": each group needs its "(" and both values; reading stops at the
    // first group that does not match.
    const QString s = text.mid(open);
    qsizetype pos = 0;
    const auto skipBlanks = [&s, &pos] {
        while (pos < s.size() && s[pos].isSpace()) ++pos;
    };
    int read = 0;
    // Example "(STY 79.97) (M 16.0)": the first pass takes "STY", then 79.97, then the ')'; the
    // second pass skips the blank and takes "M" and 16.0, so 2 is returned.
    for (int g = 0; g < groups; ++g) {
        if (g > 0) skipBlanks();
        if (pos >= s.size() || s[pos] != QLatin1Char('(')) break;
        ++pos;
        skipBlanks();
        const qsizetype wordStart = pos;
        while (pos < s.size() && !s[pos].isSpace()) ++pos;
        QString residues = s.mid(wordStart, pos - wordStart);
        // The length limit is applied before the '*' is dropped, so "STY*" counts as four
        // residues.
        if (residues.isEmpty() || residues.size() > kMaxHeaderResidues) break;
        const QByteArray rest = s.mid(pos).toLatin1();
        std::size_t used = 0;
        const double mass = LeadingDouble(std::string_view(rest.constData(), rest.size()), &used);
        // used is the count of characters LeadingDouble consumed; zero means no number, and
        // reading ends.
        if (used == 0) break;
        pos += static_cast<qsizetype>(used);
        if (residues.endsWith(QLatin1Char('*'))) residues.chop(1);
        out[static_cast<std::size_t>(read)] = {residues, mass};
        ++read;
        // The group is already stored and counted; a missing ')' only stops further groups.
        if (pos >= s.size() || s[pos] != QLatin1Char(')')) break;
        ++pos;
    }
    return read;
}

bool ReadHeaderMassRange(const QString& path, double& minimum, double& maximum) {
    TextLineReader reader;
    // An empty path or a file that will not open gives false and leaves both outputs as they were.
    if (path.isEmpty() || !reader.open(path)) return false;
    return ReadMassRange(reader, minimum, maximum);
}

bool ReadHeaderMassRangeBytes(const QByteArray& bytes, double& minimum, double& maximum) {
    TextLineReader reader = TextLineReader::fromBytes(bytes);
    return ReadMassRange(reader, minimum, maximum);
}

namespace {

// Scans until "EnzymeName:" or until both values are non-zero. A value of 0 counts as not found,
// and a later line replaces an earlier one only while either is still 0.
bool ReadMassRange(TextLineReader& reader, double& minimum, double& maximum) {
    long long low = 0;
    long long high = 0;
    QString line;
    while (reader.readLine(line)) {
        if (line.startsWith(QLatin1String("EnzymeName:"))) break;
        // mid(12) skips the twelve characters of "MinimumMass:" (and of "MaximumMass:").
        if (line.startsWith(QLatin1String("MinimumMass:"))) low = LeadingInt(line.mid(12));
        if (line.startsWith(QLatin1String("MaximumMass:"))) high = LeadingInt(line.mid(12));
        if (low != 0 && high != 0) break;
    }
    // Both outputs are written only on success.
    if (low == 0 || high == 0) return false;
    minimum = static_cast<double>(low);
    maximum = static_cast<double>(high);
    return true;
}

}  // namespace

}  // namespace zar
