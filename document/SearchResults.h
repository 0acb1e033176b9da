#pragma once
// The common base of the three result sets: the hit records of one opened result, the search
// parameters of its first ".out" file, the protein records built from the hits, and access to
// the searched protein database (FASTA, or an indexed database with its ".hdr"/".idx").
//
// Loading runs on a worker thread: it reports progress through the status and progress
// callbacks, posts the Dta-list messages to the notify target, and stops at the next check
// once Cancel() was called from any thread. Views read the set only after the load ended.

#include "document/ConsensusRow.h"
#include "document/OutFileFormat.h"
#include "document/OutFilePrefetcher.h"
#include "document/ParsedOutFile.h"
#include "document/ProteinRecord.h"
#include "document/SearchHitRecord.h"
#include "document/SearchParameters.h"
#include "document/ViewKinds.h"
#include "platform/core/Status.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zar {

// The order of result file names: character by character, but a run of digits against a run of
// digits by its value ("run.1630.1630.2.out" before "run.10080.10080.2.out").
bool NumberedNameLess(const QString& a, const QString& b);

class TextLineReader;

// The message a loader shows for a reader's code (empty for kOutRead).
QString OutReadMessage(int code, const QString& fileName, bool peptideMapping);

// Hit sort keys (menu commands 8880 to 8892 minus 8880).
enum HitSortKey {
    kSortFileInformation = 0,
    kSortHitMass = 1,
    kSortPeptide = 2,
    kSortPeptideWithFlank = 3,
    kSortReference = 4,
    kSortCorrelation = 5,
    kSortDeltaCorrelation = 6,
    kSortPreliminaryScore = 7,
    kSortPreliminaryRank = 8,
    kSortIonsRatio = 9,
    kSortFurtherReferences = 10,
    kSortProteinMass = 11,
    kSortQuantitationRatio = 12,
};
constexpr int kHitSortKeyCount = 13;

using ProteinArray = std::vector<std::unique_ptr<CProteinRecord>>;

// A record's place in a sort of the hits (SearchResultsSort.cpp): its key's image, what orders
// equal images, and its position before the sort.
struct HitSortEntry {
    std::uint64_t image;
    std::uint32_t tie;
    std::int32_t index;
};

class CSearchResults {
  public:
    static constexpr int kInitialHitCapacity = 10000;
    static constexpr int kHitGrowth = 5000;
    static constexpr int kMaxDisplayRecords = 500;
    static constexpr int kIndexRecordSize = 32;
    static constexpr int kMaxIndexedHeader = 99;
    static constexpr int kMaxFastaHeader = 1999;

    explicit CSearchResults(QObject* owner = nullptr);
    QObject* GetOwner() const { return owner_; }
    virtual ~CSearchResults();
    CSearchResults(const CSearchResults&) = delete;
    CSearchResults& operator=(const CSearchResults&) = delete;

    // --- Set up by the thread that starts a load.
    // Receiver of 0x40B0, 0x40B2 and 0x40B3 (the main window); null posts nothing.
    void SetNotifyTarget(QObject* target) { notifyTarget_ = target; }
    QObject* GetNotifyTarget() const { return notifyTarget_; }
    void SetStatusCallback(std::function<void(const QString&)> status) {
        status_ = std::move(status);
    }
    void SetProgressCallback(std::function<void(int)> progress) { progress_ = std::move(progress); }
    // The document's raw file; line 2 of every file must name it (its base name).
    void SetRawFilePath(const QString& path) { rawFilePath_ = path; }
    QString GetRawFilePath() const { return rawFilePath_; }
    // Threads that read and parse a folder's search-engine files ahead of their merge into the
    // set; 0 parses them on the loading thread itself (one thread still reads ahead).
    void SetParseThreads(int threads) { parseThreads_ = std::max(threads, 0); }
    int GetParseThreads() const { return parseThreads_; }
    // Safe from any thread.
    void Cancel() { cancel_.store(true); }
    bool IsCancelled() const { return cancel_.load(); }
    // What the set has had to tell since it was last asked (oldest first), and forgets it: the
    // window that started the work shows it. Safe from any thread.
    std::vector<Status> TakeStatuses();

    // First step of every load: empties the set (allocating the hit block when missing).
    bool Initialize();
    bool AllocateHits();
    // Clears records from..to-1 (their paths are kept).
    void ResetHits(int from, int to);
    void ClearProteins();
    // Frees everything: count and capacity become 0.
    void FreeResults();

    // --- Reading a loaded set (user-interface thread, after the load).
    int GetHitCount() const { return hitCount_; }
    int GetCapacity() const { return capacity_; }
    // The file at which the last load stopped (bad, vanished, unreadable, or no room for it):
    // the set holds only the files before it. Empty for a set read whole.
    const QString& IncompleteAt() const { return incompleteAt_; }
    // Why the load stopped there, as the user was told it.
    const QString& IncompleteReason() const { return incompleteReason_; }
    // The files the last load read and the files its folders listed, over every folder it read.
    int FilesRead() const { return filesRead_; }
    int FilesListed() const { return filesListed_; }
    // The same for each folder the last load read, in its order (several for multiple results).
    struct FolderFiles {
        QString folder;  // as the load named it, without a final '/'
        int read = 0;
        int listed = 0;
        // The file at which the load of this folder stopped, and why; empty for one read whole.
        QString stoppedAt;
        QString reason;
        // The results whose spectrum (the ".dta" file beside the ".out") is not in the folder,
        // and the first of them by name.
        int withoutDta = 0;
        QString firstWithoutDta;
        // The files read whole though their last line has no line end (it follows the line
        // that closes the hits), and the first of them by name.
        int lastLineOpen = 0;
        QString firstLastLineOpen{};
    };
    const std::vector<FolderFiles>& FilesByFolder() const { return filesByFolder_; }
    SearchHitRecord* GetHit(int position);
    const SearchHitRecord* GetHit(int position) const;
    // The record of a hit, wherever a sort has moved it; null when there is none.
    SearchHitRecord* FindHit(HitNumber hit);
    const SearchHitRecord* FindHit(HitNumber hit) const;
    // Its position in the block, -1 when there is none.
    int FindHitPosition(HitNumber hit) const;
    ProteinArray& GetProteins() { return proteins_; }
    const ProteinArray& GetProteins() const { return proteins_; }
    int GetDisplayCount() const { return displayCount_; }
    const SearchHitRecord* GetDisplayRecord(int i) const;
    SearchParameters& Parameters() { return params_; }
    const SearchParameters& Parameters() const { return params_; }
    // The results folder (portable form, ending in '/' once reading started).
    QString GetDirectory() const { return directory_; }
    void SetDirectory(const QString& directory);
    int GetSortKey() const { return sortKey_; }
    // Which reading of the set its records are: it changes whenever they are read or emptied
    // again, so that a view can tell its rows from those of records read since (of this set or
    // any other).
    int GetGeneration() const { return generation_; }

    // --- Sorting and grouping.
    void SortHits(int key);
    void SortHitRecords(int key);
    // The same, records equal by key ordered by tieKey (as sorting by tieKey first would leave
    // them); a tieKey below 0 leaves them in their order.
    void SortHitRecordsThen(int key, int tieKey);
    // Works out the records' order by each key of texts (the file names, the peptides, the
    // references) for this reading of the set, the keys side by side on the kept threads: a sort
    // by such a key then orders numbers alone. For the thread that read the set, while it is the
    // set's only user; the first sort by a key otherwise works it out.
    void PrepareTextOrders();
    static void SortConsensusRows(std::vector<CConsensusRow>& rows, int key);
    static void SortConsensusRows(std::vector<const CConsensusRow*>& rows, int key);
    // Rescores the proteins from their kept rows and sorts them; false (after a message) when
    // there is nothing to group.
    bool GroupProteins(bool useScores, bool bySummedScore);
    // The same with what the caller knows of each protein's kept rows already: how many of a
    // rank (1 to 5) and the sum of their combined scores (asked for with bySummedScore only).
    struct KeptRowsOf {
        std::function<int(const CProteinRecord&, int rank)> count;
        std::function<double(const CProteinRecord&)> combinedScoreSum;
    };
    bool GroupProteins(bool useScores, bool bySummedScore, const KeptRowsOf& kept);
    static void SortProteins(ProteinArray& proteins, bool bySummedScore);

    // --- Consensus builder pieces shared by the readers.
    // A reference description line of a file: lengthens the matching protein's reference.
    void AddReferenceDescription(QStringView line);
    // Adds 0.05 * XCorr + delta Cn (and 0.2 for a preliminary rank of 5 or less) of every hit
    // to the first protein with its reference.
    void FinishConsensusScores();

    // --- Protein database access. Names are as the files give them; a relative name is
    // taken in the results folder.
    bool OpenIndexedDatabase(const QString& name);
    void SetProteinMassesFromIndex(const QString& name, int count);
    // The header text of a protein (at most 99 characters, cut at "[MASS"); empty when the
    // number or its record is outside the database.
    QString ReadIndexedProtein(const QString& name, int proteinNumber);
    void CalculateProteinMasses(const QString& name, int count);
    void UnmapFastaDatabase();
    // The path a database name of the files stands for.
    QString ResolveDatabasePath(const QString& name) const;
    // The same for the files of the results folder `folder`.
    static QString ResolveDatabasePathIn(const QString& folder, const QString& name);

    // How a reader differs between the sets.
    struct ReaderStyle {
        bool checkRawFile = true;
        bool rowsCarryHitMass = false;
        // The search-engine builder: lengthens stored references, leaves the protein's Sp.
        bool searchEngineBuilder = false;
        // The peptide-mapping builder: no correlation floor; the protein takes only rank, gi
        // number and valid flag from the line.
        bool peptideMappingBuilder = false;
    };

  protected:
    // The search-engine and multiple-consensus reader: fills record recordIndex from
    // folder/fileName.
    int ReadSearchOutFile(const QString& folder, const QString& fileName, int recordIndex,
                          int& searchTime, const ReaderStyle& style);
    // The same from the file's bytes in memory (what the file reader reads and hands over).
    int ReadSearchOutBytes(const QByteArray& bytes, const QString& folder, const QString& fileName,
                           int recordIndex, int& searchTime, const ReaderStyle& style);
    // The peptide-mapping reader, from the file and from its bytes.
    int ReadMassmapOutFile(const QString& folder, const QString& fileName, int recordIndex,
                           int& searchTime);
    int ReadMassmapOutBytes(const QByteArray& bytes, const QString& folder, const QString& fileName,
                            int recordIndex, int& searchTime);
    // The next line of a ".out" file; the part of a line beyond the readers' limit is dropped.
    // At the end the line is emptied, its storage kept for the next file.
    static bool NextLine(TextLineReader& reader, QString& line);
    // Reads folder/fileName into outFileBytes_; kOutCannotOpen puts the path into the record.
    int ReadOutFileBytes(const QString& folder, const QString& fileName, int recordIndex);
    // What a parse of one file needs of the set, fixed for a whole folder.
    struct OutParseContext {
        QString folder;
        QString rawFileBase;  // RawFileBase()
        QLatin1StringView programWord;
        bool checkRawFile = true;
        bool rowsCarryHitMass = false;
    };
    OutParseContext ParseContextFor(const QString& folder, QLatin1StringView programWord,
                                    bool checkRawFile, bool rowsCarryHitMass);
    // Texts kept from file to file by whoever parses them.
    struct OutParseScratch {
        FolderPaths paths;
        QString line;
        QString lines[9];  // lines 4 to 12
    };
    // Lines 1 to 12 of a ".out" file into parsed, up to the first hit line. Touches nothing of
    // the set (any thread may run it); MergeOutHeader then files the values into record
    // recordIndex and (for record 0) the parameters.
    static void ParseOutHeader(const OutParseContext& context, OutParseScratch& scratch,
                               const QByteArray& bytes, TextLineReader& reader,
                               const QString& fileName, int recordIndex, ParsedOutFile& parsed);
    // The short line that closes the hits was just read: a file whose last line has no line
    // end is cut when that line is its last, and read whole otherwise (noted for the load).
    static void CloseHits(TextLineReader& reader, const QString& fileName, ParsedOutFile& parsed);
    int MergeOutHeader(ParsedOutFile& parsed, int recordIndex, int& searchTime);
    int ReadOutHeader(const QByteArray& bytes, TextLineReader& reader, const QString& folder,
                      const QString& fileName, int recordIndex, int& searchTime,
                      QLatin1StringView programWord, bool checkRawFile, ParsedOutFile& header);
    // The whole search-engine file, parsed and merged the same way.
    static void ParseSearchOut(const OutParseContext& context, OutParseScratch& scratch,
                               const QByteArray& bytes, const QString& fileName, int recordIndex,
                               ParsedOutFile& parsed);
    // `lent`, when given, holds `parsed` (a reading thread's), which the filing threads then
    // take by pointer instead of its contents.
    int MergeSearchOut(ParsedOutFile& parsed, int recordIndex, int& searchTime,
                       const ReaderStyle& style, ParsedOutPool::Handle* lent = nullptr);
    void ReadReferenceDescriptions(TextLineReader& reader);
    // The show-output readers: fill the display block from one file (nothing when it cannot be
    // read) or from its bytes.
    bool OpenDisplayBytes(TextLineReader& reader, const QByteArray& bytes, int& revision,
                          QString& database, QString& secondDatabase);
    SearchHitRecord& NextDisplayRecord(const OutHitLine& hit, const HitWords& words,
                                       const QString& database, const QString& secondDatabase);
    void ParseSearchOutFileForDisplay(const QString& path);
    void ParseSearchOutBytesForDisplay(const QByteArray& bytes);
    void ParseMassmapOutFileForDisplay(const QString& path);
    void ParseMassmapOutBytesForDisplay(const QByteArray& bytes);

    // A hit line as the consensus builder takes it: the texts point into the line read.
    struct ConsensusHit {
        QStringView reference;
        QStringView peptide;
        int proteinNumber = 0;
        int rank = 0;
        HitNumber hitNumber;
        double hitMass = 0.0;
        double sp = 0.0;
        double xcorr = 0.0;
        double deltaCn = 0.0;
        int furtherReferences = 0;
        int ionsMatched = 0;
        int ionsTotal = 0;
        int firstScan = 0;
        int lastScan = 0;
        int charge = 0;

        // The numbers and words of a hit line; the rank, hit number and scans are left to the
        // reader.
        static ConsensusHit Of(const OutHitNumbers& hit, const HitWordsView& words);
    };
    void AddConsensusHit(const ConsensusHit& hit, const ReaderStyle& style);
    // The consensus row of a hit line, written whole into `row`.
    static void FillConsensusRow(CConsensusRow& row, const ConsensusHit& hit,
                                 bool rowsCarryHitMass);
    // Files a row made by FillConsensusRow under the protein of reference; sequence is the
    // peptide's letters (taken when the protein keeps them).
    void AddConsensusRow(CConsensusRow&& row, QStringView reference, QString& sequence,
                         const ReaderStyle& style);

    // The ".out" names of a folder, sorted by name: every name, whatever stands there.
    static QStringList ListOutFiles(const QString& folder);
    struct OutFileListing {
        QStringList names;
        // The names that stand for no regular file (a named pipe, a device, a folder, a link to
        // nothing), each with the sentence that says what stands there.
        QHash<QString, QString> notFiles;
        // The names whose ".dta" file is not in the folder: how many, and the first in order.
        int withoutDta = 0;
        QString firstWithoutDta;
    };
    static OutFileListing ListOutFileNames(const QString& folder);

    // The file loop of one folder: reads its files into records from firstRecord on, posting
    // the Dta-list messages and progress. Stops at a reader error (after its message), at a
    // growth failure (after its message) or on cancel.
    struct FolderRead {
        int filesRead = 0;
        bool listed = false;   // the folder had ".out" files
        bool stopped = false;  // a reader error or a growth failure ended the loop
    };
    using FileReader = std::function<int(const QString& folder, const QString& fileName,
                                         int recordIndex, int& searchTime)>;
    // parseStyle: the files are the search engine's, read with that style by `reader`; they are
    // then parsed ahead on the parse threads.
    FolderRead ReadFolder(const QString& folder, int firstRecord, bool peptideMapping,
                          const FileReader& reader, const ReaderStyle* parseStyle = nullptr);
    // The load of the folder being read stopped at the file `path`: the set is incomplete there
    // (the first such file of a load is the set's IncompleteAt).
    void StoppedAt(const QString& path, const QString& reason);
    // Makes room for one more record after position count - 1; false (after the message)
    // when memory runs out, the block then unchanged.
    bool EnsureCapacity(int count);
    // Grows the hit block to records (its first record too, and as a folder's files need
    // more); throws std::bad_alloc (block unchanged) when it cannot.
    virtual void ResizeHitBlock(size_t records) { hits_.resize(records); }

    void SetStatus(const QString& text) const;
    void SetProgress(int percent) const;
    // Keeps a message for the window (see TakeStatuses).
    void Tell(const QString& text, StatusKind kind = StatusKind::Warning);
    void RebuildHitPositions();
    // Rebuilds the reference and gi look-ups of the protein array.
    void RebuildProteinLookups();
    // The text as a string to look up with (the set's scratch string, valid until the next call).
    const QString& LookUpKey(QStringView text);
    // The raw file's name up to its first '.', which line 2 of every file must begin with.
    const QString& RawFileBase();
    QString LookUpReference(const QString& database, int proteinNumber);

    QObject* owner_ = nullptr;
    QPointer<QObject> notifyTarget_;
    std::function<void(const QString&)> status_;
    std::function<void(int)> progress_;
    QString rawFilePath_;
    std::atomic<bool> cancel_{false};
    std::mutex statusesLock_;
    std::vector<Status> statuses_;

    ProteinArray proteins_;
    bool proteinsAllocated_ = false;
    std::vector<SearchHitRecord> hits_;  // capacity_ + 1 records once allocated
    std::vector<int> positionOfIndex_;   // record index -> position in hits_
    // Kept from one sort to the next: memory first touched costs a large set's sort more than
    // its comparisons.
    std::vector<HitSortEntry> sortEntries_;
    // By key of texts (HasTextPlaces): each record's place in the key's order, by record index,
    // records of equal texts in the same place, for a reading of the set and its count of hits.
    // Texts do not change once read: a 200,000-hit set's sort by them compared texts for most of
    // its time.
    struct TextPlacesOfKey {
        std::vector<std::uint32_t> places;
        int of = -1;
        int count = -1;
    };
    std::array<TextPlacesOfKey, kSortReference + 1> textPlaces_;
    static bool HasTextPlaces(int key);
    // The places of a key of texts for this reading (worked out when they are not); empty for
    // another key, or for records that are not each of their own index.
    const std::vector<std::uint32_t>& TextPlaces(int key);
    std::vector<std::uint32_t> WorkOutTextPlaces(int key) const;
    std::vector<SearchHitRecord> display_;
    int displayCount_ = 0;
    QString directory_;
    SearchParameters params_;
    int hitCount_ = 0;
    int capacity_ = 0;
    int sortKey_ = 0;
    // Unique over every set of the process: a reading of one set is never taken for a reading of
    // another made where it stood.
    int generation_ = NextGeneration();
    static int NextGeneration();
    // The keys the records were last found or put in order of, and the reading of the set.
    int orderKey_ = -1;
    int orderTieKey_ = -1;
    int orderOf_ = -1;
    // The reading and count of records the positions of the records were last found for.
    int positionsOf_ = -1;
    int positionsCount_ = -1;

    // Where each protein stood when the proteins of this reading were first grouped (the load's
    // order): proteins of equal scores are grouped in it, whatever orders the filters left.
    QHash<const CProteinRecord*, std::int32_t> proteinReadOrder_;
    int proteinReadOrderOf_ = -1;
    void SortGroupedProteins(bool bySummedScore);

    // Look-ups of the protein array while reading.
    QHash<QString, CProteinRecord*> proteinByReference_;
    QHash<int, CProteinRecord*> proteinByGi_;
    // The peptide sequences of the proteins with kPeptidesCompared or more of them, one table
    // for all (a table per protein would take more memory than the proteins); a protein's
    // fewer peptides are compared one by one.
    struct ProteinPeptide {
        const CProteinRecord* protein;
        QString sequence;
        bool operator==(const ProteinPeptide&) const = default;
        friend size_t qHash(const ProteinPeptide& key, size_t seed = 0) {
            return qHashMulti(seed, key.protein, key.sequence);
        }
    };
    QSet<ProteinPeptide> proteinPeptides_;
    static constexpr qsizetype kPeptidesCompared = 16;

    // Where rows are filed under their proteins: the set's own look-ups (filing_), or those of
    // one of the threads that file a folder's rows while it is read (ConsensusShards), which
    // find the proteins of earlier folders in the set's look-ups as they were before the load.
    struct ProteinFiling {
        QHash<QString, CProteinRecord*>* byReference = nullptr;
        QHash<int, CProteinRecord*>* byGi = nullptr;
        QSet<ProteinPeptide>* peptides = nullptr;
        const QHash<QString, CProteinRecord*>* earlierByReference = nullptr;
        const QHash<int, CProteinRecord*>* earlierByGi = nullptr;
        const QSet<ProteinPeptide>* earlierPeptides = nullptr;
        // The proteins made: into the set at once (null), or kept here with where their first
        // row stands in the folder (`at` of that row).
        std::vector<std::pair<std::uint64_t, std::unique_ptr<CProteinRecord>>>* made = nullptr;
        std::uint64_t at = 0;
        QString key;  // the text looked up, kept from row to row
    };
    ProteinFiling filing_;
    CProteinRecord* FindProtein(ProteinFiling& filing, QStringView reference, int giNumber);
    void RenameProtein(ProteinFiling& filing, CProteinRecord* protein, const QString& reference);
    void FileConsensusRow(ProteinFiling& filing, CConsensusRow&& row, QStringView reference,
                          QString& sequence, const ReaderStyle& style);
    void FileReferenceDescription(ProteinFiling& filing, QStringView line);
    static bool IsNewProteinPeptide(const ProteinFiling& filing, const CProteinRecord& protein,
                                    const QString& sequence);
    static void AddProteinPeptide(ProteinFiling& filing, CProteinRecord& protein,
                                  const QString& sequence);
    // What threads of each key file while a folder of the search engine's files is read.
    class ConsensusShards;
    std::unique_ptr<ConsensusShards> consensusShards_;
    // Filing the rows takes a quarter of parsing the files: four threads keep up with eight.
    static constexpr int kMostConsensusThreads = 4;

    // The open indexed database.
    QString readingFolder_;  // folder of the files being read; relative databases are there
    QString indexedName_;
    QString failedIndexedName_;
    QString incompleteAt_;
    QString incompleteReason_;
    int filesRead_ = 0;
    int filesListed_ = 0;
    std::vector<FolderFiles> filesByFolder_;
    QFile indexFile_;
    const uchar* indexView_ = nullptr;
    qint64 indexSize_ = 0;
    QFile fastaFile_;
    // The bytes of the ".out" file being read and the texts made of them, kept from file to
    // file so that reading a folder makes strings only of what the records keep.
    QByteArray outFileBytes_;
    struct OutReadScratch {
        ParsedOutFile parsed;
        QString key;
        QString sequence;
    } scratch_;
    OutParseScratch parseScratch_;
    QString rawBase_;
    QString rawBaseOf_;  // the raw file path rawBase_ was taken from
    FolderPaths folderPaths_;
    // Reads the files of the folder being loaded ahead of their parsing.
    std::unique_ptr<OutFilePrefetcher> prefetcher_;
    int parseThreads_ = DefaultParseThreads();
    static int DefaultParseThreads();
};

}  // namespace zar
