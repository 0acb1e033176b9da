// The show-output readers: every hit line of one file into the display block.
#include "document/SearchResults.h"

#include "document/OutFileFormat.h"
#include "document/TextHelpers.h"
#include "platform/core/TextFile.h"

namespace zar {

bool CSearchResults::OpenDisplayBytes(TextLineReader& reader, const QByteArray& bytes,
                                      int& revision, QString& database, QString& secondDatabase) {
    // The block is reset before anything is read, so bytes without the expected lines leave an
    // empty display.
    display_.assign(static_cast<size_t>(kMaxDisplayRecords), SearchHitRecord());
    displayCount_ = 0;
    revision = 0;
    reader = TextLineReader::fromBytes(bytes, kMaxOutLineLength);
    QString line;
    // The first two lines are skipped. The third is the program line, which carries the revision.
    NextLine(reader, line);
    NextLine(reader, line);
    NextLine(reader, line);
    revision = RevisionFromProgramLine(line);
    bool nucleotide = false;
    bool found = false;
    while (!found && NextLine(reader, line)) found = line.startsWith(QLatin1String(" # "));
    if (found) ParseDatabaseLine(line, database, secondDatabase, nucleotide);
    bool inHits = false;
    while (!inHits && NextLine(reader, line)) inHits = line.startsWith(QLatin1String(" ---"));
    return inHits;
}

SearchHitRecord& CSearchResults::NextDisplayRecord(const OutHitLine& hit, const HitWords& words,
                                                   const QString& database,
                                                   const QString& secondDatabase) {
    // Callers must keep displayCount_ below kMaxDisplayRecords. Both loops check this before each
    // call.
    SearchHitRecord& r = display_[static_cast<size_t>(displayCount_)];
    r.hitMass = hit.hitMass;
    r.preliminaryScore = hit.sp;
    r.proteinNumber = hit.proteinNumber;
    // recordIndex is the record's position in display order, starting at 0.
    r.recordIndex = displayCount_;
    r.ionsMatched = hit.ionsMatched;
    r.ionsTotal = hit.ionsTotal;
    r.monoisotopicPrecursor = params_.monoisotopicPrecursor;
    // Only the file-name part of the database is stored.
    r.setDatabaseFile(GetFileNamePart(database));
    r.setSecondDatabase(secondDatabase);
    r.setReference(words.reference);
    r.furtherReferences = words.furtherReferences;
    r.setPeptide(words.peptide);
    r.displayed = 1;
    ++displayCount_;
    return r;
}

void CSearchResults::ParseSearchOutFileForDisplay(const QString& path) {
    // A file that cannot be read shows nothing, as an empty one does.
    QByteArray bytes;
    ReadRegularFile(path, bytes, kMaxOutFileBytes);
    ParseSearchOutBytesForDisplay(bytes);
}

void CSearchResults::ParseSearchOutBytesForDisplay(const QByteArray& bytes) {
    TextLineReader reader;
    int revision = 0;
    QString database, secondDatabase;
    if (!OpenDisplayBytes(reader, bytes, revision, database, secondDatabase)) return;
    QString line;
    while (displayCount_ < kMaxDisplayRecords && NextLine(reader, line)) {
        // A line no longer than kHitSectionEndLength ends the hit section.
        if (line.size() <= kHitSectionEndLength) break;
        // Lines indented by six spaces are skipped rather than read as hits.
        if (line.startsWith(QLatin1String("      "))) continue;
        OutHitLine hit;
        // Revision 12 is scanned with its own flag.
        ScanSearchHitLine(line, revision == 12, true, hit);
        HitWords words = SearchHitWords(hit, displayCount_ == 0,
                                        !secondDatabase.isEmpty() && hit.proteinNumber > 0);
        if (words.referenceByNumber)
            words.reference = LookUpReference(secondDatabase, hit.proteinNumber);
        SearchHitRecord& r = NextDisplayRecord(hit, words, database, secondDatabase);
        r.deltaCorrelation = hit.deltaCn;
        r.correlation = hit.xcorr;
        r.combinedScore = CombinedScore(hit.xcorr, hit.sp, hit.deltaCn);
        r.preliminaryRank = hit.preliminaryRank;
        r.correlationRank = hit.correlationRank;
    }
}

void CSearchResults::ParseMassmapOutFileForDisplay(const QString& path) {
    QByteArray bytes;
    ReadRegularFile(path, bytes, kMaxOutFileBytes);
    ParseMassmapOutBytesForDisplay(bytes);
}

void CSearchResults::ParseMassmapOutBytesForDisplay(const QByteArray& bytes) {
    TextLineReader reader;
    int revision = 0;
    QString database, secondDatabase;
    // Only revision 1 of the mass-map output is read. Any other revision shows nothing.
    if (!OpenDisplayBytes(reader, bytes, revision, database, secondDatabase) || revision != 1)
        return;
    QString line;
    while (displayCount_ < kMaxDisplayRecords && NextLine(reader, line)) {
        if (line.size() <= kHitSectionEndLength) break;
        if (line.startsWith(QLatin1String("      "))) continue;
        OutHitLine hit;
        ScanMassmapHitLine(line, hit);
        NextDisplayRecord(hit, MassmapHitWords(hit), database, secondDatabase);
    }
}

}  // namespace zar
