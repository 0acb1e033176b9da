// The searched protein database: an indexed database's header, index and FASTA file, the
// references and masses read from it, and masses summed over a plain FASTA file.
#include "document/SearchResults.h"

#include "document/IndexedDatabaseHeader.h"
#include "document/TextHelpers.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace zar {

namespace {

// A file named in a header: relative names are taken in the header's folder; an absolute name
// from another machine that does not exist here is looked for there too.
QString PathBeside(const QString& folder, const QString& stored) {
    // A relative name is joined to the header's folder, so "db/x.fasta" beside "/data/h.hdr"
    // becomes "/data/db/x.fasta". An absolute name that exists is kept. Any other name falls back
    // to the folder plus its bare file name, and that path is not checked, so a later open reports
    // the miss.
    const QString portable = PortablePath(stored);
    if (!QFileInfo(portable).isAbsolute()) return JoinPath(folder, portable);
    if (QFileInfo::exists(portable)) return portable;
    return JoinPath(folder, FileNameOf(stored));
}

}  // namespace

// While a folder is being read, readingFolder_ takes precedence, so databases are looked for
// beside the results of that folder rather than beside the document.
QString CSearchResults::ResolveDatabasePath(const QString& name) const {
    return ResolveDatabasePathIn(readingFolder_.isEmpty() ? directory_ : readingFolder_, name);
}

QString CSearchResults::ResolveDatabasePathIn(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    const QString portable = PortablePath(name);
    if (!QFileInfo(portable).isAbsolute()) return JoinPath(folder, portable);
    // Without a folder there is nowhere else to look, so an absolute name that is missing here is
    // returned unchanged.
    if (QFileInfo::exists(portable) || folder.isEmpty()) return portable;
    // A database named by its place on another machine: look beside the results.
    const QString beside = JoinPath(folder, FileNameOf(name));
    // If the file is not beside the results either, the stored path is returned, and opening it
    // fails later with the usual message.
    return QFileInfo::exists(beside) ? beside : portable;
}

bool CSearchResults::OpenIndexedDatabase(const QString& name) {
    if (name.isEmpty()) {
        Tell(QStringLiteral("Invalid indexed database name"));
        return false;
    }
    // The same name with its index still mapped and its FASTA still open is reused, so repeated
    // lookups cost nothing.
    if (indexView_ && fastaFile_.isOpen() && indexedName_ == name) return true;
    // A database that failed once is not tried (and reported) again for every hit line.
    if (name == failedIndexedName_) return false;
    UnmapFastaDatabase();
    // The name is marked as failed before anything is tried and cleared only on success, so every
    // early return below leaves it marked.
    failedIndexedName_ = name;
    params_.numberOfProteins = 0;
    const QString path = ResolveDatabasePath(name);
    const QString folder = FolderOf(path);
    QString original, indexName;
    // Any name containing ".hdr" is read as a header that names the FASTA and index files. Any
    // other name is itself the FASTA file, and its index is GetFileNamePart of the name plus
    // ".idx".
    if (name.contains(QLatin1String(".hdr"))) {
        IndexedDatabaseHeader header;
        if (!ReadIndexedDatabaseHeader(path, header).ok()) {
            Tell(QStringLiteral("Unable to open the indexed database"));
            return false;
        }
        // Without the format's first line the names count as missing.
        if (header.hasMagic) {
            original = header.origDatabaseName;
            indexName = header.indexName;
            params_.numberOfProteins =
                static_cast<int>(std::min<qint64>(header.numberOfProteins, INT_MAX));
        }
    } else {
        original = name;
        indexName = GetFileNamePart(name) + QStringLiteral(".idx");
    }
    if (original.isEmpty() || indexName.isEmpty()) {
        Tell(QStringLiteral("Unable to access the indexed database parameters"));
        return false;
    }
    indexFile_.setFileName(PathBeside(folder, indexName));
    if (!OpenRegularFile(indexFile_)) {
        Tell(QStringLiteral("Unable to access the database index"));
        return false;
    }
    indexSize_ = indexFile_.size();
    // An empty index is never mapped and counts as a failure, with no message.
    indexView_ = indexSize_ > 0 ? indexFile_.map(0, indexSize_) : nullptr;
    if (!indexView_) {
        indexFile_.close();
        indexSize_ = 0;
        return false;
    }
    // The header's count is believed only as far as the index has records.
    const qint64 records = indexSize_ / kIndexRecordSize;
    // Example: a header claiming 1000 proteins with an index of 500 records gives 500. A missing
    // or zero count also takes the record count.
    if (params_.numberOfProteins <= 0 || params_.numberOfProteins > records)
        params_.numberOfProteins = static_cast<int>(std::min<qint64>(records, INT_MAX));

    // A header's FASTA name is taken beside the header itself. A plain name is resolved like any
    // other database name.
    fastaFile_.setFileName(name.contains(QLatin1String(".hdr")) ? PathBeside(folder, original)
                                                                : ResolveDatabasePath(original));
    if (!OpenRegularFile(fastaFile_)) {
        Tell(QStringLiteral("Unable to open the fasta database"));
        // This also unmaps and closes the index, so a failure leaves nothing open.
        UnmapFastaDatabase();
        return false;
    }
    indexedName_ = name;
    failedIndexedName_.clear();
    return true;
}

void CSearchResults::SetProteinMassesFromIndex(const QString& name, int count) {
    if (!OpenIndexedDatabase(name)) return;
    // Only the first count hits are touched, and never more than the block holds.
    count = std::min(count, static_cast<int>(hits_.size()));
    for (int i = 0; i < count; ++i) {
        SearchHitRecord& record = hits_[static_cast<size_t>(i)];
        const int number = record.proteinNumber;
        // Protein numbers are 1-based. A number outside the index is skipped, so that hit keeps
        // its earlier mass.
        if (number < 1 || number > params_.numberOfProteins) continue;
        const uchar* entry = indexView_ + static_cast<qint64>(number - 1) * kIndexRecordSize;
        // Each index record holds the protein's mass at byte 24, as a little-endian double.
        record.proteinMass = qFromLittleEndian<double>(entry + 24);
    }
}

QString CSearchResults::ReadIndexedProtein(const QString& name, int proteinNumber) {
    if (!OpenIndexedDatabase(name)) return QString();
    if (proteinNumber < 1 || proteinNumber > params_.numberOfProteins) return QString();
    const uchar* entry = indexView_ + static_cast<qint64>(proteinNumber - 1) * kIndexRecordSize;
    // The record gives the header's byte offset in the FASTA at byte 8 and its length at byte 16.
    const qint64 offset = qFromLittleEndian<qint64>(entry + 8);
    const qint32 length = qFromLittleEndian<qint32>(entry + 16);
    // An offset outside the FASTA, or a length that is not positive, yields an empty reference.
    if (offset < 0 || offset >= fastaFile_.size() || length <= 0) return QString();
    if (!fastaFile_.seek(offset)) return QString();
    // At most kMaxIndexedHeader bytes are read, however long the record says the header is.
    const QByteArray bytes = fastaFile_.read(std::min<qint32>(length, kMaxIndexedHeader));
    QString text = DecodeLine(bytes.constData(), bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            text.truncate(i);
            break;
        }
    }
    const qsizetype mass = text.indexOf(QLatin1String("[MASS"));
    // Everything from a "[MASS" tag onward is dropped, leaving the reference text alone.
    if (mass >= 0) text.truncate(mass);
    return text;
}

void CSearchResults::CalculateProteinMasses(const QString& name, int count) {
    QFile file(ResolveDatabasePath(name));
    if (name.isEmpty() || !OpenRegularFile(file)) return;
    const qint64 size = file.size();
    if (size <= 0) return;
    const uchar* data = file.map(0, size);
    QByteArray copy;
    // If mapping fails, the whole file is read instead. A short read gives up rather than summing
    // a partial file.
    if (!data) {
        copy = file.readAll();
        if (copy.size() != size) return;
        data = reinterpret_cast<const uchar*>(copy.constData());
    }

    // Hits by reference, and the reference lengths to try against each header.
    count = std::min(count, hitCount_ > 0 ? hitCount_ : static_cast<int>(hits_.size()));
    QHash<QString, std::vector<int>> hitsByReference;
    std::vector<qsizetype> lengths;
    for (int i = 0; i < count; ++i) {
        const QString& reference = hits_[static_cast<size_t>(i)].reference;
        if (reference.isEmpty()) continue;
        auto& list = hitsByReference[reference];
        // Each distinct reference adds its length once. Hits sharing a reference are grouped, so
        // one header serves them all.
        if (list.empty()) lengths.push_back(reference.size());
        list.push_back(i);
    }
    if (hitsByReference.isEmpty()) return;
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    // The lengths are sorted descending and made unique. For example, with references of 4 and 5
    // characters, the 5-character prefix is tried first.
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

    const char* bytes = reinterpret_cast<const char*>(data);
    qint64 pos = 0;
    while (pos < size) {
        // Each record runs from a '>' to the next '>' or to the end of the file.
        const char* marker = static_cast<const char*>(std::memchr(bytes + pos, '>', size - pos));
        if (!marker) break;
        const qint64 headerStart = marker - bytes + 1;
        const char* newline =
            static_cast<const char*>(std::memchr(bytes + headerStart, '\n', size - headerStart));
        const qint64 headerEnd = newline ? newline - bytes : size;
        // The header is capped at kMaxFastaHeader bytes, and a trailing '\r' from CRLF files is
        // dropped.
        qint64 kept = std::min<qint64>(headerEnd - headerStart, kMaxFastaHeader);
        if (kept > 0 && bytes[headerStart + kept - 1] == '\r') --kept;
        const QString header = DecodeLine(bytes + headerStart, static_cast<qsizetype>(kept));
        // A header with no newline ends the file, which leaves an empty sequence.
        const qint64 sequenceStart = std::min(headerEnd + 1, size);
        const char* next =
            static_cast<const char*>(std::memchr(bytes + sequenceStart, '>', size - sequenceStart));
        const qint64 sequenceEnd = next ? next - bytes : size;

        // The longest reference that begins the header is the one the reference order finds
        // first (references sort descending).
        for (qsizetype length : lengths) {
            // A reference longer than the header cannot prefix it.
            if (length > header.size()) continue;
            // Looked up through the set's scratch key: no string made per header and length.
            const auto it = hitsByReference.constFind(LookUpKey(QStringView(header).left(length)));
            if (it == hitsByReference.constEnd()) continue;
            double mass = 0.0;
            for (qint64 i = sequenceStart; i < sequenceEnd; ++i)
                mass += params_.residueMasses[static_cast<unsigned char>(bytes[i])];
            for (int hit : it.value()) hits_[static_cast<size_t>(hit)].proteinMass = mass;
            // Only the longest matching reference takes the mass. The mass is computed only for
            // headers that match.
            break;
        }
        // The next search starts at that '>', so it is found at once.
        pos = sequenceEnd;
    }
}

void CSearchResults::UnmapFastaDatabase() {
    if (indexView_) indexFile_.unmap(const_cast<uchar*>(indexView_));
    indexView_ = nullptr;
    indexSize_ = 0;
    if (indexFile_.isOpen()) indexFile_.close();
    if (fastaFile_.isOpen()) fastaFile_.close();
    // Clearing the name forces the next open to remap. A failed name stays marked, so it is not
    // retried.
    indexedName_.clear();
}

}  // namespace zar
