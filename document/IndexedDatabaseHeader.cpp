/*
 * Reads the few-line description at the top of an indexed database: a magic first line, then "Key:
 * value" lines whose values fill an IndexedDatabaseHeader. The file is read whole, then split into
 * lines of a bounded length, and each line is matched against the known keys. Unknown keys are
 * skipped, and keys not present leave their fields as they were. Only a read error makes parsing
 * fail.
 */
#include "document/IndexedDatabaseHeader.h"

#include "platform/core/Numbers.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextFile.h"

#include <algorithm>
#include <climits>

namespace zar {
namespace {

// The next line; the part of a line beyond the limit is dropped, never taken for a line start.
bool NextHeaderLine(TextLineReader& reader, QString& line) {
    // When a line is longer than the reader's limit, its remaining pieces are read and dropped, so
    // they are never matched as keys.
    if (!reader.readLine(line)) return false;
    QString rest;
    while (reader.lastLineWasCut() && reader.readLine(rest)) {
    }
    return true;
}

// The first blank-separated word from a position on, as "%s" reads it.
QString WordFrom(const QString& line, qsizetype start) {
    // A start past the end gives an empty word rather than reading out of range.
    qsizetype begin = std::min(start, line.size());
    while (begin < line.size() && line[begin].isSpace()) ++begin;
    qsizetype end = begin;
    while (end < line.size() && !line[end].isSpace()) ++end;
    return line.mid(begin, end - begin);
}

std::optional<double> NumberFrom(const QString& line, qsizetype start) {
    const QByteArray text = line.mid(start).toLatin1();
    std::size_t used = 0;
    const double value = LeadingDouble(std::string_view(text.constData(), text.size()), &used);
    // No number at the position gives nullopt, and the caller leaves its field unchanged.
    if (used == 0) return std::nullopt;
    return value;
}

std::optional<long long> IntegerFrom(const QString& line, qsizetype start) {
    const QByteArray text = line.mid(start).toLatin1();
    std::size_t used = 0;
    const long long value = LeadingInt(std::string_view(text.constData(), text.size()), 10, &used);
    if (used == 0) return std::nullopt;
    return value;
}

bool ParseHeader(TextLineReader& reader, IndexedDatabaseHeader& header);

}  // namespace

Status ReadIndexedDatabaseHeader(const QString& path, IndexedDatabaseHeader& header) {
    // A description is a few lines; only a regular file is read (a FIFO would never answer).
    constexpr qint64 kMaxHeaderFile = qint64{64} << 20;
    QByteArray bytes;
    QString why;
    if (!ReadRegularFile(path, bytes, kMaxHeaderFile, &why) ||
        !ReadIndexedDatabaseHeaderBytes(bytes, header)) {
        // The file was read but its lines were not, so there is no reason from the file layer to
        // pass on.
        if (why.isEmpty()) why = QStringLiteral("its lines could not be read");
        return Status::Failed(QStringLiteral("Database file %1 not open: %2.").arg(path, why));
    }
    return Status::Done();
}

bool ReadIndexedDatabaseHeaderBytes(const QByteArray& bytes, IndexedDatabaseHeader& header) {
    TextLineReader reader = TextLineReader::fromBytes(bytes, kMaxHdrLineLength);
    return ParseHeader(reader, header);
}

namespace {

bool ParseHeader(TextLineReader& reader, IndexedDatabaseHeader& header) {
    QString line;
    // An empty input succeeds with nothing set; it fails only when the reader reported an error.
    if (!NextHeaderLine(reader, line)) return !reader.hadError();
    // Only the first line is checked for the magic; a missing magic still lets the keys be read.
    header.hasMagic = line.startsWith(QLatin1String("SORVEX_INDEXED_DATABASE"));
    while (NextHeaderLine(reader, line)) {
        qsizetype rest = 0;
        const auto starts = [&line, &rest](const char* key) {
            if (!line.startsWith(QLatin1String(key))) return false;
            rest = static_cast<qsizetype>(qstrlen(key));
            return true;
        };
        // The names and the count follow their key after one separator character.
        if (starts("OrigDatabaseName:")) {
            // Starting one character after the key skips the separator. WordFrom also skips
            // blanks, so "IndexName: x" and "IndexName:x" both give "x".
            header.origDatabaseName = WordFrom(line, rest + 1);
        } else if (starts("IndexName:")) {
            header.indexName = WordFrom(line, rest + 1);
        } else if (starts("PeptideTableName:")) {
            header.peptideTableName = WordFrom(line, rest + 1);
        } else if (starts("NumberOfProteins:")) {
            // A negative count is stored as 0.
            if (const auto n = IntegerFrom(line, rest + 1))
                header.numberOfProteins = std::max<long long>(*n, 0);
        } else if (starts("OrigDatabaseType:")) {
            header.origDatabaseType = WordFrom(line, rest);
        } else if (starts("EnzymeName:")) {
            header.enzymeName = WordFrom(line, rest);
        } else if (starts("MassType:")) {
            header.massType = WordFrom(line, rest);
        } else if (starts("NumIntCleavageSites:")) {
            if (const auto n = IntegerFrom(line, rest))
                header.numIntCleavageSites =
                    static_cast<int>(std::clamp<long long>(*n, INT_MIN, INT_MAX));
        } else if (starts("StaticModifications:")) {
            // The rest of the line is kept whole, blanks inside included, since the modifications
            // are not one word.
            header.staticModifications = line.mid(rest + 1);
        } else if (starts("MinimumMass:")) {
            if (const auto v = NumberFrom(line, rest)) header.minimumMass = v;
        } else if (starts("MaximumMass:")) {
            if (const auto v = NumberFrom(line, rest)) header.maximumMass = v;
        } else if (starts("DifferentialModifications:")) {
            header.differentialModifications = line.mid(rest);
        }
    }
    // Unknown keys never fail the parse; only the reader's error does.
    return !reader.hadError();
}

}  // namespace

}  // namespace zar
