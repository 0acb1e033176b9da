#include "document/SearchResults.h"

#include "document/IndexedDatabaseHeader.h"
#include "document/OutFileFormat.h"
#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "platform/core/Cores.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"
#include "platform/messages/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

const QString kFinished = QStringLiteral("Finished!");

// The next line of a ".out" file; the part of a line beyond the readers' limit is dropped.
// At the end the line is emptied, its storage kept for the next file.
bool NextLine(TextLineReader& reader, QString& line) {
    if (!reader.readLine(line)) {
        line.truncate(0);
        return false;
    }
    QString rest;
    while (reader.lastLineWasCut() && reader.readLine(rest)) {
    }
    return true;
}

// Copies text into `to`, in its own storage when that is large enough and not shared.
void AssignText(QString& to, QStringView text) {
    if (to.isDetached() && to.capacity() >= text.size()) {
        to.resize(text.size());
        std::copy(text.begin(), text.end(), to.data());
    } else {
        to = text.toString();
    }
}

// Makes the pages of a block that is about to be filled present in one call instead of one
// page fault each (each fault costs tens of microseconds on a virtual machine), in large pages
// where the system allows. A hint only: nothing happens where the system does not take it.
void PrepareMemory(void* block, size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
    if (page == 0 || end <= begin) return;
    void* const start = reinterpret_cast<void*>(begin);
    ::madvise(start, end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, end - begin, MADV_POPULATE_WRITE);
#endif
}

// A record's text that is the same in every record shares one string where it fits.
void SetSharedText(QString& field, const QString& text, int capacity) {
    if (text.size() < capacity)
        field = text;
    else
        SetLimitedText(field, text, capacity);
}

QStringView WithoutOutExtension(QStringView fileName) {
    if (fileName.endsWith(QLatin1String(".out"), Qt::CaseInsensitive)) return fileName.chopped(4);
    return fileName;
}

// base: the raw file's name up to its first '.'.
bool BeginsWithRawFileName(const QString& line, const QString& base) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
    return QStringView(line).mid(i).startsWith(base, Qt::CaseInsensitive);
}

// A file named in a header: relative names are taken in the header's folder; an absolute name
// from another machine that does not exist here is looked for there too.
QString PathBeside(const QString& folder, const QString& stored) {
    const QString portable = PortablePath(stored);
    if (!QFileInfo(portable).isAbsolute()) return JoinPath(folder, portable);
    if (QFileInfo::exists(portable)) return portable;
    return JoinPath(folder, FileNameOf(stored));
}

// The peptide-mapping builder: no correlation floor, rows with the line's mass and score.
const CSearchResults::ReaderStyle kPeptideMappingStyle{true, true, false, true};

int HitScore(int rank) {
    return std::max(0, 10 - 2 * (rank - 1));
}

// Marks the ion series whose number is above 0 in the set's "0"/"1" text.
void MarkIonSeries(QString& text, const double numbers[9]) {
    if (text.size() != kIonSeriesCount) text = QStringLiteral("000000000");
    for (int i = 0; i < kIonSeriesCount; ++i) {
        if (numbers[i] > 0.0) text[i] = QLatin1Char('1');
    }
}

std::uint16_t IonSeriesFlags(const std::array<int, 3>& series) {
    std::uint16_t flags = 0;
    if (series[0] != 0) flags |= SearchHitRecord::kIonSeriesFirst;
    if (series[1] != 0) flags |= SearchHitRecord::kIonSeriesSecond;
    if (series[2] != 0) flags |= SearchHitRecord::kIonSeriesThird;
    return flags;
}

double IonsRatio(int matched, int total) {
    return total == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(total);
}

// The ions-ratio order of records and rows: the higher ratio first; equal ratios, more ions
// matched first; equal in both is equal (a strict order).
template <typename Row>
bool IonsRatioBefore(const Row& a, const Row& b) {
    const double ra = IonsRatio(a.ionsMatched, a.ionsTotal);
    const double rb = IonsRatio(b.ionsMatched, b.ionsTotal);
    if (ra != rb) return ra > rb;
    return a.ionsMatched > b.ionsMatched;
}

// Hit-record order of a key (the order that sorting the hits by it keeps stable).
bool HitRecordLess(const SearchHitRecord& a, const SearchHitRecord& b, int key) {
    switch (key) {
        case kSortHitMass:
            return a.hitMass < b.hitMass;
        case kSortPeptide:
        case kSortPeptideWithFlank: {
            // Records without a peptide go to the end; the others ascend by the peptide from its
            // third (key 2) or second (key 3) character.
            if (a.peptide.isEmpty() || b.peptide.isEmpty())
                return b.peptide.isEmpty() && !a.peptide.isEmpty();
            const qsizetype from = key == kSortPeptide ? 2 : 1;
            return QStringView(a.peptide).mid(std::min(from, a.peptide.size())) <
                   QStringView(b.peptide).mid(std::min(from, b.peptide.size()));
        }
        case kSortReference:
            return a.reference > b.reference;
        case kSortCorrelation:
            return a.correlation > b.correlation;
        case kSortDeltaCorrelation:
            return a.deltaCorrelation > b.deltaCorrelation;
        case kSortPreliminaryScore:
            return a.preliminaryScore > b.preliminaryScore;
        case kSortPreliminaryRank:
            return a.preliminaryRank < b.preliminaryRank;
        case kSortIonsRatio:
            return IonsRatioBefore(a, b);
        case kSortFurtherReferences:
            return a.furtherReferences > b.furtherReferences;
        case kSortProteinMass:
            return a.proteinMass > b.proteinMass;
        case kSortQuantitationRatio:
            return a.quantitationRatio > b.quantitationRatio;
        default:
            return a.fileInformation < b.fileInformation;
    }
}

// Consensus-row order of a key; keys without an order of their own sort as key 0.
bool ConsensusRowLess(const CConsensusRow& a, const CConsensusRow& b, int key) {
    switch (key) {
        case 1:
            return a.hitMass < b.hitMass;
        case 5:
            return a.correlation > b.correlation;
        case 6:
            return a.deltaCorrelation > b.deltaCorrelation;
        case 7:
            return a.preliminaryScore > b.preliminaryScore;
        case 8:
            return a.rank < b.rank;
        case 9:
            return IonsRatioBefore(a, b);
        case 10:
            return a.furtherReferences > b.furtherReferences;
        default:
            if (a.firstScan != b.firstScan) return a.firstScan < b.firstScan;
            return a.lastScan < b.lastScan;
    }
}

}  // namespace

QString OutReadMessage(int code, const QString& fileName, bool peptideMapping) {
    switch (code) {
        case kOutRead:
            return QString();
        case kOutEmptyName:
            return QStringLiteral("Problem reading the results file");
        case kOutCannotOpen:
            return QStringLiteral("Unable to open the '.out' files - ") + fileName;
        case kOutRawFileMismatch:
            return QStringLiteral("The analysis file doesn't match the results file");
        case kOutWrongProgram:
            return peptideMapping
                       ? QStringLiteral("The output files weren't generated by Peptide Mapping")
                       : QStringLiteral("The output files weren't generated by TurboSORVEX");
        default:
            return QStringLiteral("Problem reading the results file");
    }
}

CSearchResults::CSearchResults(QObject* owner) : owner_(owner) {}

CSearchResults::~CSearchResults() {
    FreeResults();
    UnmapFastaDatabase();
}

void CSearchResults::SetStatus(const QString& text) const {
    if (status_) status_(text);
}

void CSearchResults::SetProgress(int percent) const {
    if (progress_) progress_(percent);
}

void CSearchResults::SetDirectory(const QString& directory) {
    directory_ = PortablePath(directory);
    if (!directory_.isEmpty() && !directory_.endsWith(QLatin1Char('/')))
        directory_.append(QLatin1Char('/'));
}

bool CSearchResults::Initialize() {
    SetStatus(QStringLiteral("Initializing results ..."));
    ++generation_;
    hitCount_ = 0;
    params_.revision = 0;
    sortKey_ = 0;
    cancel_.store(false);
    params_.proteinMassesWanted = 1;
    params_.databaseFile.clear();
    params_.databaseName.clear();
    params_.secondDatabaseName.clear();
    params_.ionSeriesText = QStringLiteral("000000000");
    // What the modifications line sets must not survive from the previous result.
    params_.modificationText.clear();
    params_.differentialMasses = {};
    params_.differentialSymbols = {QLatin1Char(' '), QLatin1Char(' '), QLatin1Char(' ')};
    params_.nTermPeptide = params_.cTermPeptide = 0.0;
    params_.nTermProtein = params_.cTermProtein = 0.0;
    failedIndexedName_.clear();
    incompleteAt_.clear();
    incompleteReason_.clear();
    filesRead_ = filesListed_ = 0;
    SetProgress(10);
    if (hits_.empty() || !proteinsAllocated_) {
        if (!AllocateHits()) {
            ZarMessageBox(QStringLiteral("Unable to allocate the required memory"));
            return false;
        }
    }
    SetProgress(40);
    // Nothing of the previous result stays: the block shrinks to its spare record, which keeps
    // no texts either. A folder's load makes room for what that folder needs.
    hits_.resize(1);
    ResetHits(0, 1);
    positionOfIndex_.clear();
    SetProgress(80);
    ClearProteins();
    SetProgress(0);
    return true;
}

bool CSearchResults::AllocateHits() {
    try {
        // The first block's capacity counts from here; records are made as files are read.
        if (hits_.empty()) {
            ResizeHitBlock(1);
            capacity_ = kInitialHitCapacity;
        }
        proteins_.clear();
        proteinsAllocated_ = true;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CSearchResults::ResetHits(int from, int to) {
    ++generation_;
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(hits_.size()));
    for (int i = from; i < to; ++i) hits_[static_cast<size_t>(i)].reset();
}

void CSearchResults::ClearProteins() {
    proteinPeptides_.clear();
    proteins_.clear();
    proteinByReference_.clear();
    proteinByGi_.clear();
}

void CSearchResults::FreeResults() {
    ++generation_;
    ClearProteins();
    proteinsAllocated_ = false;
    std::vector<SearchHitRecord>().swap(hits_);
    std::vector<SearchHitRecord>().swap(display_);
    positionOfIndex_.clear();
    hitCount_ = 0;
    capacity_ = 0;
    displayCount_ = 0;
    incompleteAt_.clear();
    incompleteReason_.clear();
    filesRead_ = filesListed_ = 0;
}

SearchHitRecord* CSearchResults::GetHit(int position) {
    if (position < 0 || position >= hitCount_) return nullptr;
    return &hits_[static_cast<size_t>(position)];
}

const SearchHitRecord* CSearchResults::GetHit(int position) const {
    if (position < 0 || position >= hitCount_) return nullptr;
    return &hits_[static_cast<size_t>(position)];
}

int CSearchResults::FindHitPosition(HitNumber hit) const {
    const int index = hit.recordIndex();
    if (index < 0 || index >= static_cast<int>(positionOfIndex_.size())) return -1;
    const int position = positionOfIndex_[static_cast<size_t>(index)];
    if (position < 0 || position >= hitCount_) return -1;
    return hits_[static_cast<size_t>(position)].recordIndex == index ? position : -1;
}

SearchHitRecord* CSearchResults::FindHit(HitNumber hit) {
    return GetHit(FindHitPosition(hit));
}

const SearchHitRecord* CSearchResults::FindHit(HitNumber hit) const {
    return GetHit(FindHitPosition(hit));
}

const SearchHitRecord* CSearchResults::GetDisplayRecord(int i) const {
    if (i < 0 || i >= displayCount_) return nullptr;
    return &display_[static_cast<size_t>(i)];
}

void CSearchResults::RebuildHitPositions() {
    positionOfIndex_.assign(static_cast<size_t>(std::max(hitCount_, 0)), -1);
    for (int p = 0; p < hitCount_; ++p) {
        const int index = hits_[static_cast<size_t>(p)].recordIndex;
        if (index >= 0 && index < hitCount_) positionOfIndex_[static_cast<size_t>(index)] = p;
    }
}

// ---- Sorting ----

void CSearchResults::SortHits(int key) {
    sortKey_ = key;
    SortHitRecords(key);
}

void CSearchResults::SortHitRecords(int key) {
    SortHitRecordsThen(key, -1);
}

void CSearchResults::SortHitRecordsThen(int key, int tieKey) {
    if (key < 0 || key >= kHitSortKeyCount) key = kSortFileInformation;
    const int count = std::max(hitCount_, 0);
    // The order is found on record numbers and the records are then moved once each: a record
    // is large, and moving it at every step of the sort costs more than the comparisons.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    const auto less = [this, key, tieKey](int a, int b) {
        const SearchHitRecord& ra = hits_[static_cast<size_t>(a)];
        const SearchHitRecord& rb = hits_[static_cast<size_t>(b)];
        if (HitRecordLess(ra, rb, key)) return true;
        if (tieKey < 0 || HitRecordLess(rb, ra, key)) return false;
        return HitRecordLess(ra, rb, tieKey);
    };
    if (!std::is_sorted(order.begin(), order.end(), less)) {
        std::stable_sort(order.begin(), order.end(), less);
        // Record order[p] goes to position p, cycle by cycle.
        for (int start = 0; start < count; ++start) {
            if (order[static_cast<size_t>(start)] < 0) continue;
            int position = start;
            SearchHitRecord moving = std::move(hits_[static_cast<size_t>(start)]);
            while (true) {
                const int from = order[static_cast<size_t>(position)];
                order[static_cast<size_t>(position)] = -1;
                if (from == start) {
                    hits_[static_cast<size_t>(position)] = std::move(moving);
                    break;
                }
                hits_[static_cast<size_t>(position)] = std::move(hits_[static_cast<size_t>(from)]);
                position = from;
            }
        }
    }
    RebuildHitPositions();
}

void CSearchResults::SortConsensusRows(std::vector<CConsensusRow>& rows, int key) {
    std::stable_sort(rows.begin(), rows.end(),
                     [key](const CConsensusRow& a, const CConsensusRow& b) {
                         return ConsensusRowLess(a, b, key);
                     });
}

void CSearchResults::SortConsensusRows(std::vector<const CConsensusRow*>& rows, int key) {
    std::stable_sort(rows.begin(), rows.end(),
                     [key](const CConsensusRow* a, const CConsensusRow* b) {
                         return ConsensusRowLess(*a, *b, key);
                     });
}

bool CSearchResults::GroupProteins(bool useScores, bool bySummedScore) {
    if (!proteinsAllocated_ || hits_.empty()) {
        ZarMessageBox(QStringLiteral("Unable to access the results"));
        return false;
    }
    for (auto& protein : proteins_) {
        if (!protein->valid || protein->reference.isEmpty()) continue;
        double score = 0.0;
        for (int r = 1; r <= kConsensusRanks; ++r) score += 2.0 * (6 - r) * protein->keptRows(r);
        protein->score = score;
    }
    if (!bySummedScore) {
        if (useScores) {
            for (auto& protein : proteins_) {
                if (!protein->valid || protein->score <= 0.0) continue;
                protein->score += 0.05 * protein->correlation + protein->deltaCorrelation;
                if (protein->rank <= 5) protein->score += 0.2;
            }
        }
        SortProteins(proteins_, false);
    } else {
        for (auto& protein : proteins_) {
            double sum = 0.0;
            if (protein->valid) {
                for (const auto& rows : protein->rowsByRank) {
                    for (const CConsensusRow& row : rows) {
                        if (row.kept) sum += row.combinedScore;
                    }
                }
            }
            protein->summedCombinedScore = sum;
        }
        SortProteins(proteins_, true);
    }
    return true;
}

void CSearchResults::SortProteins(ProteinArray& proteins, bool bySummedScore) {
    std::stable_sort(proteins.begin(), proteins.end(),
                     [bySummedScore](const std::unique_ptr<CProteinRecord>& a,
                                     const std::unique_ptr<CProteinRecord>& b) {
                         return bySummedScore ? a->summedCombinedScore > b->summedCombinedScore
                                              : a->score > b->score;
                     });
}

// ---- Consensus builder ----

void CSearchResults::RebuildProteinLookups() {
    proteinByReference_.clear();
    proteinByGi_.clear();
    for (auto& protein : proteins_) {
        if (!proteinByReference_.contains(protein->reference))
            proteinByReference_.insert(protein->reference, protein.get());
        if (protein->giNumber > 0 && !proteinByGi_.contains(protein->giNumber))
            proteinByGi_.insert(protein->giNumber, protein.get());
    }
}

CProteinRecord* CSearchResults::FindProteinForHit(const QString& reference, int giNumber) {
    if (giNumber > 0) {
        if (CProteinRecord* p = proteinByGi_.value(giNumber, nullptr)) return p;
    }
    return proteinByReference_.value(reference, nullptr);
}

void CSearchResults::RenameProtein(CProteinRecord* protein, const QString& reference) {
    const auto it = proteinByReference_.find(protein->reference);
    if (it != proteinByReference_.end() && it.value() == protein) proteinByReference_.erase(it);
    protein->reference = reference;
    if (!proteinByReference_.contains(reference)) proteinByReference_.insert(reference, protein);
}

std::unique_ptr<CConsensusRow> CSearchResults::MakeConsensusRow(const ConsensusHit& hit,
                                                                bool rowsCarryHitMass) {
    auto row = std::make_unique<CConsensusRow>();
    row->peptide = hit.peptide.toString();
    row->deltaCorrelation = hit.deltaCn;
    row->hitMass = rowsCarryHitMass ? hit.hitMass : 0.0;
    row->preliminaryScore = hit.sp;
    row->combinedScore = CombinedScore(hit.xcorr, hit.sp, hit.deltaCn);
    row->correlation = hit.xcorr;
    row->proteinNumber = hit.proteinNumber;
    row->charge = hit.charge;
    row->furtherReferences = hit.furtherReferences;
    row->hitNumber = hit.hitNumber;
    row->ionsMatched = hit.ionsMatched;
    row->ionsTotal = hit.ionsTotal;
    row->rank = hit.rank;
    row->firstScan = hit.firstScan;
    row->lastScan = hit.lastScan;
    row->kept = 1;
    return row;
}

void CSearchResults::AddConsensusHit(const ConsensusHit& hit, const ReaderStyle& style) {
    QString& sequence = scratch_.sequence;
    ExtractPeptideSequenceInto(hit.peptide, sequence);
    AddConsensusRow(MakeConsensusRow(hit, style.rowsCarryHitMass), hit.reference, sequence, style);
}

void CSearchResults::AddConsensusRow(std::unique_ptr<CConsensusRow> row, QStringView reference,
                                     QString& sequence, const ReaderStyle& style) {
    const CConsensusRow& hit = *row;
    const bool belowFloor =
        !style.peptideMappingBuilder && hit.correlation < params_.minimumCorrelation;
    if (belowFloor || hit.rank < 1 || hit.rank > kConsensusRanks || reference.isEmpty()) return;
    const int gi = GiNumberOf(reference);
    std::unique_ptr<CProteinRecord> created;
    CProteinRecord* protein = FindProteinForHit(LookUpKey(reference), gi);
    if (!protein) {
        created = std::make_unique<CProteinRecord>();
        created->reference = reference.toString();
        created->giNumber = gi;
        protein = created.get();
    } else if (style.searchEngineBuilder && reference.size() > protein->reference.size()) {
        RenameProtein(protein, reference.toString());
    }

    if (!style.peptideMappingBuilder) {
        protein->deltaCorrelation = hit.deltaCorrelation;
        if (!style.searchEngineBuilder) protein->preliminaryScore = hit.preliminaryScore;
        protein->correlation = hit.correlation;
        protein->summedCombinedScore = 0.0;
    }
    const int rank = hit.rank;
    const int proteinNumber = hit.proteinNumber;
    protein->rank = rank;
    protein->giNumber = gi;
    protein->valid = 1;
    protein->score += HitScore(rank);
    const HitNumber hitNumber = hit.hitNumber;
    protein->addRow(std::move(row), hitNumber);

    const bool kept = !created || (protein->score > 0.0 && !protein->reference.isEmpty());
    if (kept && IsNewProteinPeptide(*protein, sequence)) {
        AddProteinPeptide(*protein, sequence);
        if (proteinNumber > 0) protein->proteinNumbers.push_back(proteinNumber);
        sequence = QString();  // kept: the next sequence gets storage of its own
    }
    if (created && kept) {
        if (!proteinByReference_.contains(protein->reference))
            proteinByReference_.insert(protein->reference, protein);
        if (gi > 0 && !proteinByGi_.contains(gi)) proteinByGi_.insert(gi, protein);
        proteins_.push_back(std::move(created));
    }
}

bool CSearchResults::IsNewProteinPeptide(const CProteinRecord& protein,
                                         const QString& sequence) const {
    if (protein.peptides.size() < kPeptidesCompared) return !protein.peptides.contains(sequence);
    return !proteinPeptides_.contains({&protein, sequence});
}

void CSearchResults::AddProteinPeptide(CProteinRecord& protein, const QString& sequence) {
    protein.peptides.append(sequence);
    const qsizetype count = protein.peptides.size();
    if (count > kPeptidesCompared) {
        proteinPeptides_.insert({&protein, sequence});
    } else if (count == kPeptidesCompared) {
        for (const QString& peptide : std::as_const(protein.peptides))
            proteinPeptides_.insert({&protein, peptide});
    }
}

void CSearchResults::AddReferenceDescription(QStringView line) {
    const qsizetype at = line.indexOf(QLatin1String("gi"));
    if (at < 0) return;
    const QStringView text = line.mid(at);
    if (text.isEmpty()) return;
    CProteinRecord* protein = nullptr;
    if (text.startsWith(QLatin1String("gi|"))) {
        const int gi = GiNumberOf(text);
        if (gi > 0) protein = proteinByGi_.value(gi, nullptr);
    } else {
        protein = proteinByReference_.value(LookUpKey(text), nullptr);
    }
    if (protein && text.size() > protein->reference.size()) RenameProtein(protein, text.toString());
}

void CSearchResults::FinishConsensusScores() {
    QHash<QString, CProteinRecord*> firstByReference;
    firstByReference.reserve(static_cast<qsizetype>(proteins_.size()));
    for (auto& protein : proteins_) {
        if (!firstByReference.contains(protein->reference))
            firstByReference.insert(protein->reference, protein.get());
    }
    int lastPercent = -1;
    for (int i = 0; i < hitCount_; ++i) {
        const SearchHitRecord& record = hits_[static_cast<size_t>(i)];
        if (!record.reference.isEmpty()) {
            if (CProteinRecord* protein = firstByReference.value(record.reference, nullptr)) {
                protein->score += 0.05 * record.correlation + record.deltaCorrelation;
                if (record.preliminaryRank <= 5) protein->score += 0.2;
            }
        }
        const int percent = static_cast<int>(100LL * i / std::max(hitCount_, 1));
        if (percent != lastPercent) SetProgress(lastPercent = percent);
    }
}

// ---- Readers ----

QString CSearchResults::LookUpReference(const QString& database, int proteinNumber) {
    return ReadIndexedProtein(database, proteinNumber);
}

const QString& CSearchResults::RawFileBase() {
    if (rawBaseOf_ != rawFilePath_) {
        rawBaseOf_ = rawFilePath_;
        rawBase_ = StripAtDot(GetFileNamePart(rawFilePath_));
    }
    return rawBase_;
}

const QString& CSearchResults::LookUpKey(QStringView text) {
    AssignText(scratch_.key, text);
    return scratch_.key;
}

int CSearchResults::ReadOutFileBytes(const QString& folder, const QString& fileName,
                                     int recordIndex) {
    if (fileName.isEmpty()) return kOutEmptyName;
    if (recordIndex < 0 || recordIndex >= static_cast<int>(hits_.size())) return kOutEmptyName;
    // One read of the whole file into the set's reused buffer (done ahead while a folder is
    // loaded); a FIFO or device by the name of a result file is not waited for.
    bool read = false;
    const auto taken = prefetcher_ ? prefetcher_->takeNext(folder, fileName, outFileBytes_)
                                   : OutFilePrefetcher::Take::NotNext;
    if (taken == OutFilePrefetcher::Take::NotNext) {
        read = ReadRegularFile(folderPaths_.filePath(folder, fileName), outFileBytes_,
                               kMaxOutFileBytes);
    } else {
        read = taken == OutFilePrefetcher::Take::Read;
    }
    if (!read) {
        hits_[static_cast<size_t>(recordIndex)].setFileInformation(
            folderPaths_.filePath(folder, fileName));
        return kOutCannotOpen;
    }
    return kOutRead;
}

CSearchResults::OutParseContext CSearchResults::ParseContextFor(const QString& folder,
                                                                QLatin1StringView programWord,
                                                                bool checkRawFile,
                                                                bool rowsCarryHitMass) {
    OutParseContext context;
    context.folder = folder;
    context.rawFileBase = RawFileBase();
    context.programWord = programWord;
    context.checkRawFile = checkRawFile;
    context.rowsCarryHitMass = rowsCarryHitMass;
    return context;
}

void CSearchResults::ParseOutHeader(const OutParseContext& context, OutParseScratch& scratch,
                                    const QByteArray& bytes, TextLineReader& reader,
                                    const QString& fileName, int recordIndex,
                                    ParsedOutFile& parsed) {
    parsed.code = kOutRead;
    parsed.stage = 0;
    parsed.searchTime = 0;
    parsed.revision = 0;
    parsed.fragmentTolerance.reset();
    parsed.precursorTolerance.reset();
    parsed.monoPrecursor = parsed.monoFragments = 0;
    parsed.headerLines = 0;
    parsed.database.truncate(0);
    parsed.nucleotide = false;
    parsed.secondDatabase.truncate(0);
    parsed.hasModifications = false;
    parsed.hasHits = false;
    parsed.hits.clear();
    parsed.descriptions.clear();
    parsed.texts.truncate(0);
    parsed.record = SearchHitRecord();
    if (fileName.isEmpty()) {
        parsed.code = kOutEmptyName;
        return;
    }
    SearchHitRecord& record = parsed.record;
    reader = TextLineReader::fromBytes(bytes, kMaxOutLineLength);
    const QString name = GetFileNamePart(fileName);
    ParseOutFileName(name, parsed.firstScan, parsed.lastScan, parsed.charge);
    record.path = scratch.paths.join(context.folder, WithoutOutExtension(name));
    parsed.stage = 1;

    QString& line = scratch.line;
    NextLine(reader, line);  // line 1
    NextLine(reader, line);  // line 2
    record.setFileInformation(line);
    parsed.stage = 2;
    if (context.checkRawFile && !BeginsWithRawFileName(line, context.rawFileBase)) {
        parsed.code = kOutRawFileMismatch;
        return;
    }
    NextLine(reader, line);  // line 3
    if (!line.startsWith(context.programWord)) {
        parsed.code = kOutWrongProgram;
        return;
    }
    parsed.revision = RevisionFromProgramLine(line);

    QString* lines = scratch.lines;  // lines 4 to 12, as far as the file has them
    for (int i = 0; i < 9; ++i) lines[i].truncate(0);
    int count = 0;
    while (count < 9 && NextLine(reader, lines[count])) ++count;
    parsed.headerLines = count;

    parsed.searchTime = SearchTimeFromLine(lines[2]);  // line 6
    // The line gives the tolerances only where it names them (a number is never NaN).
    double fragmentTolerance = std::numeric_limits<double>::quiet_NaN();
    double precursorTolerance = fragmentTolerance;
    record.precursorMass = ParseMassLine(lines[3], &fragmentTolerance, &precursorTolerance,
                                         &parsed.monoPrecursor, &parsed.monoFragments);  // line 7
    if (!std::isnan(fragmentTolerance)) parsed.fragmentTolerance = fragmentTolerance;
    if (!std::isnan(precursorTolerance)) parsed.precursorTolerance = precursorTolerance;
    if (count > 5)  // line 9
        ParseDatabaseLine(lines[5], parsed.database, parsed.secondDatabase, parsed.nucleotide);
    if (count > 6) ParseIonSeriesLine(lines[6], parsed.ionSeries, parsed.ionNumbers);  // line 10
    if (parsed.revision == 12 && count > 7 && CodeLineSelectsFirstDatabase(lines[7]))  // line 11
        parsed.secondDatabase = parsed.database;
    if (recordIndex == 0 && count > 8 && lines[8].size() > 1) {  // line 12
        parsed.hasModifications = true;
        parsed.modifications = lines[8];
    }

    // The hit section follows the first " ---" line (line 12 itself counts).
    bool inHits = count > 8 && lines[8].startsWith(QLatin1String(" ---"));
    while (!inHits && NextLine(reader, line)) inHits = line.startsWith(QLatin1String(" ---"));

    record.recordIndex = recordIndex;
    parsed.hasHits = inHits && NextLine(reader, parsed.firstHitLine) &&
                     parsed.firstHitLine.size() > kHitSectionEndLength;
}

int CSearchResults::MergeOutHeader(ParsedOutFile& parsed, int recordIndex, int& searchTime) {
    searchTime = 0;
    if (parsed.code == kOutEmptyName) return kOutEmptyName;
    if (recordIndex < 0 || recordIndex >= static_cast<int>(hits_.size())) return kOutEmptyName;
    SearchHitRecord& record = hits_[static_cast<size_t>(recordIndex)];
    SearchHitRecord& from = parsed.record;
    if (parsed.stage >= 1) record.path = std::move(from.path);
    if (parsed.stage >= 2) record.fileInformation = std::move(from.fileInformation);
    if (parsed.code != kOutRead) return parsed.code;
    params_.revision = parsed.revision;
    searchTime = parsed.searchTime;

    const int count = parsed.headerLines;
    record.precursorMass = from.precursorMass;
    if (parsed.fragmentTolerance) params_.fragmentTolerance = *parsed.fragmentTolerance;
    if (parsed.precursorTolerance) params_.precursorTolerance = *parsed.precursorTolerance;
    if (recordIndex == 0 && count > 3) {
        params_.monoisotopicPrecursor = parsed.monoPrecursor;
        params_.monoisotopicFragments = parsed.monoFragments;
        InitAminoAcidMasses(params_.residueMasses, parsed.monoPrecursor != 0, &params_.hydroxyl,
                            &params_.hydrogen);
    }
    if (recordIndex == 0 && count > 5) params_.nucleotide = parsed.nucleotide ? 1 : 0;
    if (count > 6) {
        params_.ionSeries = {parsed.ionSeries[0], parsed.ionSeries[1], parsed.ionSeries[2]};
        MarkIonSeries(params_.ionSeriesText, parsed.ionNumbers);
    }
    record.ionSeriesFlags = IonSeriesFlags(params_.ionSeries);
    if (recordIndex == 0 && count > 5) {
        params_.databaseName = parsed.database;
        params_.secondDatabaseName = parsed.secondDatabase;
        params_.databaseFile = GetFileNamePart(parsed.database);
    }
    if (parsed.hasModifications) ParseModificationsLine(parsed.modifications, params_);

    record.recordIndex = recordIndex;
    if (!parsed.hasHits) record.hitMass = record.precursorMass;
    return kOutRead;
}

int CSearchResults::ReadOutHeader(const QByteArray& bytes, TextLineReader& reader,
                                  const QString& folder, const QString& fileName, int recordIndex,
                                  int& searchTime, QLatin1StringView programWord, bool checkRawFile,
                                  ParsedOutFile& header) {
    ParseOutHeader(ParseContextFor(folder, programWord, checkRawFile, false), parseScratch_, bytes,
                   reader, fileName, recordIndex, header);
    return MergeOutHeader(header, recordIndex, searchTime);
}

void CSearchResults::ReadReferenceDescriptions(TextLineReader& reader) {
    QString& line = parseScratch_.line;
    while (NextLine(reader, line)) {
        if (line.size() > kHitSectionEndLength) AddReferenceDescription(line);
    }
}

int CSearchResults::ReadSearchOutFile(const QString& folder, const QString& fileName,
                                      int recordIndex, int& searchTime, const ReaderStyle& style) {
    searchTime = 0;
    // A file of the folder being loaded was parsed ahead: only its merge is left.
    if (prefetcher_ && prefetcher_->parses() && !fileName.isEmpty() && recordIndex >= 0 &&
        recordIndex < static_cast<int>(hits_.size())) {
        ParsedOutFile& parsed = scratch_.parsed;
        switch (prefetcher_->takeNext(folder, fileName, outFileBytes_, &parsed)) {
            case OutFilePrefetcher::Take::Read:
                return MergeSearchOut(parsed, recordIndex, searchTime, style);
            case OutFilePrefetcher::Take::Failed:
                hits_[static_cast<size_t>(recordIndex)].setFileInformation(
                    folderPaths_.filePath(folder, fileName));
                return kOutCannotOpen;
            case OutFilePrefetcher::Take::NotNext:
                break;
        }
    }
    const int code = ReadOutFileBytes(folder, fileName, recordIndex);
    if (code != kOutRead) return code;
    return ReadSearchOutBytes(outFileBytes_, folder, fileName, recordIndex, searchTime, style);
}

int CSearchResults::ReadSearchOutBytes(const QByteArray& bytes, const QString& folder,
                                       const QString& fileName, int recordIndex, int& searchTime,
                                       const ReaderStyle& style) {
    ParsedOutFile& parsed = scratch_.parsed;
    ParseSearchOut(ParseContextFor(folder, QLatin1String(" TurboSORVEX"), style.checkRawFile,
                                   style.rowsCarryHitMass),
                   parseScratch_, bytes, fileName, recordIndex, parsed);
    return MergeSearchOut(parsed, recordIndex, searchTime, style);
}

void CSearchResults::ParseSearchOut(const OutParseContext& context, OutParseScratch& scratch,
                                    const QByteArray& bytes, const QString& fileName,
                                    int recordIndex, ParsedOutFile& parsed) {
    TextLineReader reader;
    ParseOutHeader(context, scratch, bytes, reader, fileName, recordIndex, parsed);
    if (parsed.code != kOutRead || !parsed.hasHits) return;
    SearchHitRecord& record = parsed.record;
    const bool revision12 = parsed.revision == 12;
    const bool secondDatabase = !parsed.secondDatabase.isEmpty();

    // The hit lines are read as views; strings are made only of what the records keep.
    OutHitView hit;
    HitWordsView words;
    const auto scan = [&](const QString& line, bool firstLine) {
        ScanSearchHitLine(QStringView(line), revision12, false, hit);
        words = SearchHitWords(hit, firstLine, secondDatabase && hit.proteinNumber > 0);
    };
    // A line adds a row when its rank is 1 to 5 and it names a reference; a reference looked
    // up by number is known only where the set merges the file.
    const auto consensus = [&](bool firstLine) {
        const bool rank = hit.correlationRank >= 1 && hit.correlationRank <= kConsensusRanks;
        const bool named = words.referenceByNumber || !words.reference.isEmpty();
        if (!words.referenceByNumber && !(rank && named)) return;
        ParsedOutHit& out = parsed.hits.emplace_back();
        out.lookUp = words.referenceByNumber;
        out.firstLine = firstLine;
        out.proteinNumber = hit.proteinNumber;
        if (!out.lookUp) {
            out.reference = {parsed.texts.size(), words.reference.size()};
            parsed.texts.append(words.reference);
        }
        if (!rank || !named) return;
        ConsensusHit c;
        c.peptide = words.peptide;
        c.proteinNumber = hit.proteinNumber;
        c.rank = hit.correlationRank;
        c.hitNumber = HitNumber::OfRecordIndex(recordIndex);
        c.hitMass = hit.hitMass;
        c.sp = hit.sp;
        c.xcorr = hit.xcorr;
        c.deltaCn = hit.deltaCn;
        c.furtherReferences = words.furtherReferences;
        c.ionsMatched = hit.ionsMatched;
        c.ionsTotal = hit.ionsTotal;
        c.firstScan = parsed.firstScan;
        c.lastScan = parsed.lastScan;
        c.charge = parsed.charge;
        out.row = MakeConsensusRow(c, context.rowsCarryHitMass);
        ExtractPeptideSequenceInto(words.peptide, out.sequence);
    };
    scan(parsed.firstHitLine, true);
    record.hitMass = hit.hitMass;
    record.deltaCorrelation = hit.deltaCn;
    record.correlation = hit.xcorr;
    record.preliminaryScore = hit.sp;
    record.combinedScore = CombinedScore(hit.xcorr, hit.sp, hit.deltaCn);
    record.proteinNumber = hit.proteinNumber;
    record.furtherReferences = words.furtherReferences;
    record.ionsMatched = hit.ionsMatched;
    record.ionsTotal = hit.ionsTotal;
    record.preliminaryRank = hit.preliminaryRank;
    record.correlationRank = hit.correlationRank;
    record.setSecondDatabase(parsed.secondDatabase);
    if (!words.referenceByNumber) record.setReference(words.reference);
    record.setPeptide(words.peptide);
    consensus(true);

    // The first hit line stays as it is while the others are read.
    const QStringView topPeptide = words.peptide;
    bool deltaOpen = true;
    QString& line = scratch.line;
    while (NextLine(reader, line)) {
        if (line.size() <= kHitSectionEndLength) {
            // The reference descriptions: only those with a "gi" can name a protein.
            while (NextLine(reader, line)) {
                if (line.size() <= kHitSectionEndLength) continue;
                const qsizetype at = line.indexOf(QLatin1String("gi"));
                if (at < 0) continue;
                parsed.descriptions.push_back({parsed.texts.size(), line.size() - at});
                parsed.texts.append(QStringView(line).mid(at));
            }
            break;
        }
        if (line.startsWith(QLatin1String("      "))) continue;  // a further reference
        scan(line, false);
        consensus(false);
        if (deltaOpen && !IsSimilarPeptide(topPeptide, words.peptide)) {
            record.deltaCorrelation = hit.deltaCn;
            deltaOpen = false;
        }
    }
    if (deltaOpen) record.deltaCorrelation = 1.0;
}

int CSearchResults::MergeSearchOut(ParsedOutFile& parsed, int recordIndex, int& searchTime,
                                   const ReaderStyle& style) {
    const int code = MergeOutHeader(parsed, recordIndex, searchTime);
    if (code != kOutRead || !parsed.hasHits) return code;
    SearchHitRecord& record = hits_[static_cast<size_t>(recordIndex)];
    SearchHitRecord& from = parsed.record;
    record.hitMass = from.hitMass;
    record.deltaCorrelation = from.deltaCorrelation;
    record.correlation = from.correlation;
    record.preliminaryScore = from.preliminaryScore;
    record.combinedScore = from.combinedScore;
    record.proteinNumber = from.proteinNumber;
    record.furtherReferences = from.furtherReferences;
    record.ionsMatched = from.ionsMatched;
    record.ionsTotal = from.ionsTotal;
    record.preliminaryRank = from.preliminaryRank;
    record.correlationRank = from.correlationRank;
    record.shown = 1;
    record.monoisotopicPrecursor = params_.monoisotopicPrecursor;
    SetSharedText(record.databaseFile, params_.databaseFile, kDatabaseFileCapacity);
    record.secondDatabase = std::move(from.secondDatabase);
    record.reference = std::move(from.reference);
    record.peptide = std::move(from.peptide);

    QString lookedUp;
    for (ParsedOutHit& hit : parsed.hits) {
        QStringView reference = parsed.text(hit.reference);
        if (hit.lookUp) {
            lookedUp = LookUpReference(parsed.secondDatabase, hit.proteinNumber);
            reference = lookedUp;
            if (hit.firstLine) record.setReference(lookedUp);
        }
        if (hit.row) AddConsensusRow(std::move(hit.row), reference, hit.sequence, style);
    }
    for (const ParsedText& description : parsed.descriptions)
        AddReferenceDescription(parsed.text(description));
    return kOutRead;
}

int CSearchResults::ReadMassmapOutFile(const QString& folder, const QString& fileName,
                                       int recordIndex, int& searchTime) {
    searchTime = 0;
    const int code = ReadOutFileBytes(folder, fileName, recordIndex);
    if (code != kOutRead) return code;
    return ReadMassmapOutBytes(outFileBytes_, folder, fileName, recordIndex, searchTime);
}

int CSearchResults::ReadMassmapOutBytes(const QByteArray& bytes, const QString& folder,
                                        const QString& fileName, int recordIndex, int& searchTime) {
    TextLineReader reader;
    ParsedOutFile& header = scratch_.parsed;
    const int code = ReadOutHeader(bytes, reader, folder, fileName, recordIndex, searchTime,
                                   QLatin1String(" MassMap"), true, header);
    // Only revision 1 files carry hit lines in this layout.
    if (code != kOutRead || !header.hasHits || params_.revision != 1) return code;
    SearchHitRecord& record = hits_[static_cast<size_t>(recordIndex)];

    bool first = true;
    int rank = 0;
    double previousScore = 0.0;
    QString lookedUp;
    for (const QString* line = &header.firstHitLine; line;
         line = NextLine(reader, parseScratch_.line) ? &parseScratch_.line : nullptr) {
        if (line->size() <= kHitSectionEndLength) {
            ReadReferenceDescriptions(reader);
            break;
        }
        if (line->startsWith(QLatin1String("      "))) continue;
        OutHitView hit;
        ScanMassmapHitLine(QStringView(*line), hit);
        const HitWordsView words = MassmapHitWords(hit);
        if (first) {
            // No rank column: equal scores share a rank; a first score of 0 ranks nothing.
            rank = hit.sp != 0.0 ? 1 : 0;
            record.hitMass = hit.hitMass;
            record.preliminaryScore = hit.sp;
            record.proteinNumber = hit.proteinNumber;
            record.furtherReferences = words.furtherReferences;
            record.ionsMatched = hit.ionsMatched;
            record.ionsTotal = hit.ionsTotal;
            record.correlationRank = rank;
            record.shown = 1;
            record.monoisotopicPrecursor = params_.monoisotopicPrecursor;
            SetSharedText(record.databaseFile, params_.databaseFile, kDatabaseFileCapacity);
            record.setSecondDatabase(header.secondDatabase);
            record.setReference(words.reference);
            record.setPeptide(words.peptide);
        } else if (rank > 0 && hit.sp != previousScore) {
            ++rank;
        }
        previousScore = hit.sp;
        first = false;
        if (rank < 1 || rank > kConsensusRanks) continue;
        ConsensusHit c;
        c.reference = words.reference;
        if (hit.proteinNumber > 0 && !header.secondDatabase.isEmpty()) {
            lookedUp = LookUpReference(header.secondDatabase, hit.proteinNumber);
            c.reference = lookedUp;
        }
        c.peptide = words.peptide;
        c.proteinNumber = hit.proteinNumber;
        c.rank = rank;
        c.hitNumber = HitNumber::OfRecordIndex(recordIndex);
        c.hitMass = hit.hitMass;
        c.sp = hit.sp;
        c.furtherReferences = words.furtherReferences;
        c.ionsMatched = hit.ionsMatched;
        c.ionsTotal = hit.ionsTotal;
        c.firstScan = header.firstScan;
        c.lastScan = header.lastScan;
        c.charge = header.charge;
        AddConsensusHit(c, kPeptideMappingStyle);
    }
    return kOutRead;
}

bool CSearchResults::OpenDisplayBytes(TextLineReader& reader, const QByteArray& bytes,
                                      int& revision, QString& database, QString& secondDatabase) {
    display_.assign(static_cast<size_t>(kMaxDisplayRecords), SearchHitRecord());
    displayCount_ = 0;
    revision = 0;
    reader = TextLineReader::fromBytes(bytes, kMaxOutLineLength);
    QString line;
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
    SearchHitRecord& r = display_[static_cast<size_t>(displayCount_)];
    r.hitMass = hit.hitMass;
    r.preliminaryScore = hit.sp;
    r.proteinNumber = hit.proteinNumber;
    r.recordIndex = displayCount_;
    r.ionsMatched = hit.ionsMatched;
    r.ionsTotal = hit.ionsTotal;
    r.monoisotopicPrecursor = params_.monoisotopicPrecursor;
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
        if (line.size() <= kHitSectionEndLength) break;
        if (line.startsWith(QLatin1String("      "))) continue;
        OutHitLine hit;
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

// ---- Folder loop ----

int CSearchResults::DefaultParseThreads() {
    // The loading thread merges while these parse; more would wait for its merging.
    constexpr unsigned kMostParseThreads = 4;
    return static_cast<int>(std::clamp(UsableCores(), 1u, kMostParseThreads));
}

bool NumberedNameLess(const QString& a, const QString& b) {
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Whole numbers compare by value: leading zeros aside, the longer is the larger.
            qsizetype ai = i, bj = j;
            while (ai < a.size() && a[ai] == u'0') ++ai;
            while (bj < b.size() && b[bj] == u'0') ++bj;
            qsizetype aEnd = ai, bEnd = bj;
            while (aEnd < a.size() && digit(a[aEnd])) ++aEnd;
            while (bEnd < b.size() && digit(b[bEnd])) ++bEnd;
            if (aEnd - ai != bEnd - bj) return aEnd - ai < bEnd - bj;
            for (; ai < aEnd; ++ai, ++bj)
                if (a[ai] != b[bj]) return a[ai] < b[bj];
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // The same numbers written with other zeros: the plain order decides.
    return a < b;
}

QStringList CSearchResults::ListOutFiles(const QString& folder) {
    QStringList files;
    QString path = PortablePath(folder);
    if (path.isEmpty()) path = QStringLiteral(".");
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return files;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        // "*.out" in any case, as the folder's name filter always took it.
        // Hidden files (a leading '.') are left out.
        if (length < 4 || entry->d_name[0] == '.' ||
            qstrnicmp(entry->d_name + length - 4, ".out", 4) != 0)
            continue;
        // Files only (links to files too); the entry's type spares a look at the file itself.
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            file = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (!file) continue;
        files.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    // Name order, the same on every machine, with the scan numbers in names read as numbers:
    // a run of more than 9,999 scans names its files "run.9999…" and "run.10000…", which a
    // plain order would list 10000 before 1630.
    std::sort(files.begin(), files.end(), NumberedNameLess);
    return files;
}

bool CSearchResults::EnsureCapacity(int count) {
    if (count < 0) return false;
    if (count < capacity_) {
        // Within the capacity the block holds the records asked for so far and a spare one.
        if (static_cast<size_t>(count) + 1 < hits_.size()) return true;
        try {
            ResizeHitBlock(static_cast<size_t>(count) + 2);
        } catch (const std::bad_alloc&) {
            ZarMessageBox(QStringLiteral("Unable to allocate the required memory"));
            return false;
        }
        return true;
    }
    try {
        ResizeHitBlock(static_cast<size_t>(capacity_) + kHitGrowth + 1);
    } catch (const std::bad_alloc&) {
        ZarMessageBox(QStringLiteral("Unable to allocate the required memory"));
        return false;
    }
    ResetHits(capacity_, capacity_ + kHitGrowth + 1);
    capacity_ += kHitGrowth;
    return true;
}

CSearchResults::FolderRead CSearchResults::ReadFolder(const QString& folder, int firstRecord,
                                                      bool peptideMapping, const FileReader& reader,
                                                      const ReaderStyle* parseStyle) {
    FolderRead result;
    readingFolder_ = PortablePath(folder);
    if (!readingFolder_.isEmpty() && !readingFolder_.endsWith(QLatin1Char('/')))
        readingFolder_.append(QLatin1Char('/'));
    const QStringList files = ListOutFiles(readingFolder_);
    if (files.isEmpty()) {
        ZarMessageBox(QStringLiteral("No '.out' files were found in the results directory"));
        return result;
    }
    result.listed = true;
    const int total = static_cast<int>(files.size());
    filesListed_ += total;
    // Room for the folder at once, so that the block is not copied as it grows.
    try {
        const size_t wanted = static_cast<size_t>(std::max(firstRecord, 0)) + total + 1;
        if (wanted > hits_.capacity()) {
            hits_.reserve(wanted);
            PrepareMemory(hits_.data(), hits_.capacity() * sizeof(SearchHitRecord));
        }
        const size_t now = std::min(wanted, static_cast<size_t>(capacity_) + 1);
        if (now > hits_.size()) ResizeHitBlock(now);
    } catch (const std::bad_alloc&) {
        // Growing record by record reports what cannot be had.
    }
    if (IsCancelled()) return result;
    if (notifyTarget_) PostMessage(notifyTarget_, kMsgDtaCount, static_cast<WPARAM>(total), 0);
    if (parseStyle && parseThreads_ > 0) {
        // Each file is parsed on a reading thread into a record of its own; the loop below
        // merges them into the set in the folder's order.
        const OutParseContext context =
            ParseContextFor(readingFolder_, QLatin1String(" TurboSORVEX"), parseStyle->checkRawFile,
                            parseStyle->rowsCarryHitMass);
        const int first = std::max(firstRecord, 0);
        prefetcher_ = std::make_unique<OutFilePrefetcher>(
            readingFolder_, files, parseThreads_, [context, files, first] {
                return [context, files, first, scratch = std::make_shared<OutParseScratch>()](
                           int i, bool read, const QByteArray& bytes, ParsedOutFile& parsed) {
                    if (read) ParseSearchOut(context, *scratch, bytes, files[i], first + i, parsed);
                };
            });
    } else {
        prefetcher_ = std::make_unique<OutFilePrefetcher>(readingFolder_, files);
    }
    int lastPercent = -1;
    for (const QString& file : files) {
        if (IsCancelled()) break;
        const int index = firstRecord + result.filesRead;
        if (!EnsureCapacity(index)) {
            result.stopped = true;
            if (incompleteAt_.isEmpty()) {
                incompleteAt_ = readingFolder_ + file;
                incompleteReason_ = QStringLiteral("Unable to allocate the required memory");
            }
            break;
        }
        int searchTime = 0;
        const int code = reader(readingFolder_, file, index, searchTime);
        if (code != kOutRead) {
            // The user learns which file stopped the load (the open failure names it already).
            QString message = OutReadMessage(code, file, peptideMapping);
            if (code != kOutCannotOpen) message += QLatin1Char('\n') + file;
            ZarMessageBox(message);
            result.stopped = true;
            if (incompleteAt_.isEmpty()) {
                incompleteAt_ = readingFolder_ + file;
                incompleteReason_ = OutReadMessage(code, file, peptideMapping);
            }
            break;
        }
        ++result.filesRead;
        ++filesRead_;
        if (notifyTarget_) {
            PostMessage(notifyTarget_, kMsgDtaFileName, 0, result.filesRead, file);
            PostMessage(notifyTarget_, kMsgDtaSearchTime, static_cast<WPARAM>(searchTime),
                        result.filesRead);
        }
        SetStatus(file);
        const int percent = static_cast<int>(100LL * result.filesRead / total);
        if (percent != lastPercent) SetProgress(lastPercent = percent);
    }
    prefetcher_.reset();
    SetStatus(kFinished);
    SetProgress(100);
    return result;
}

// ---- Protein databases ----

QString CSearchResults::ResolveDatabasePath(const QString& name) const {
    return ResolveDatabasePathIn(readingFolder_.isEmpty() ? directory_ : readingFolder_, name);
}

QString CSearchResults::ResolveDatabasePathIn(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    const QString portable = PortablePath(name);
    if (!QFileInfo(portable).isAbsolute()) return JoinPath(folder, portable);
    if (QFileInfo::exists(portable) || folder.isEmpty()) return portable;
    // A database named by its place on another machine: look beside the results.
    const QString beside = JoinPath(folder, FileNameOf(name));
    return QFileInfo::exists(beside) ? beside : portable;
}

bool CSearchResults::OpenIndexedDatabase(const QString& name) {
    if (name.isEmpty()) {
        ZarMessageBox(QStringLiteral("Invalid indexed database name"));
        return false;
    }
    if (indexView_ && fastaFile_.isOpen() && indexedName_ == name) return true;
    // A database that failed once is not tried (and reported) again for every hit line.
    if (name == failedIndexedName_) return false;
    UnmapFastaDatabase();
    failedIndexedName_ = name;
    params_.numberOfProteins = 0;
    const QString path = ResolveDatabasePath(name);
    const QString folder = FolderOf(path);
    QString original, indexName;
    if (name.contains(QLatin1String(".hdr"))) {
        IndexedDatabaseHeader header;
        if (!ReadIndexedDatabaseHeader(path, header)) {
            ZarMessageBox(QStringLiteral("Unable to open the indexed database"));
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
        ZarMessageBox(QStringLiteral("Unable to access the indexed database parameters"));
        return false;
    }
    indexFile_.setFileName(PathBeside(folder, indexName));
    if (!OpenRegularFile(indexFile_)) {
        ZarMessageBox(QStringLiteral("Unable to access the database index"));
        return false;
    }
    indexSize_ = indexFile_.size();
    indexView_ = indexSize_ > 0 ? indexFile_.map(0, indexSize_) : nullptr;
    if (!indexView_) {
        indexFile_.close();
        indexSize_ = 0;
        return false;
    }
    // The header's count is believed only as far as the index has records.
    const qint64 records = indexSize_ / kIndexRecordSize;
    if (params_.numberOfProteins <= 0 || params_.numberOfProteins > records)
        params_.numberOfProteins = static_cast<int>(std::min<qint64>(records, INT_MAX));

    fastaFile_.setFileName(name.contains(QLatin1String(".hdr")) ? PathBeside(folder, original)
                                                                : ResolveDatabasePath(original));
    if (!OpenRegularFile(fastaFile_)) {
        ZarMessageBox(QStringLiteral("Unable to open the fasta database"));
        UnmapFastaDatabase();
        return false;
    }
    indexedName_ = name;
    failedIndexedName_.clear();
    return true;
}

void CSearchResults::SetProteinMassesFromIndex(const QString& name, int count) {
    if (!OpenIndexedDatabase(name)) return;
    count = std::min(count, static_cast<int>(hits_.size()));
    for (int i = 0; i < count; ++i) {
        SearchHitRecord& record = hits_[static_cast<size_t>(i)];
        const int number = record.proteinNumber;
        if (number < 1 || number > params_.numberOfProteins) continue;
        const uchar* entry = indexView_ + static_cast<qint64>(number - 1) * kIndexRecordSize;
        record.proteinMass = qFromLittleEndian<double>(entry + 24);
    }
}

QString CSearchResults::ReadIndexedProtein(const QString& name, int proteinNumber) {
    if (!OpenIndexedDatabase(name)) return QString();
    if (proteinNumber < 1 || proteinNumber > params_.numberOfProteins) return QString();
    const uchar* entry = indexView_ + static_cast<qint64>(proteinNumber - 1) * kIndexRecordSize;
    const qint64 offset = qFromLittleEndian<qint64>(entry + 8);
    const qint32 length = qFromLittleEndian<qint32>(entry + 16);
    if (offset < 0 || offset >= fastaFile_.size() || length <= 0) return QString();
    if (!fastaFile_.seek(offset)) return QString();
    const QByteArray bytes = fastaFile_.read(std::min<qint32>(length, kMaxIndexedHeader));
    QString text = DecodeLine(bytes.constData(), bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            text.truncate(i);
            break;
        }
    }
    const qsizetype mass = text.indexOf(QLatin1String("[MASS"));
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
        if (list.empty()) lengths.push_back(reference.size());
        list.push_back(i);
    }
    if (hitsByReference.isEmpty()) return;
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

    const char* bytes = reinterpret_cast<const char*>(data);
    qint64 pos = 0;
    while (pos < size) {
        const char* marker = static_cast<const char*>(std::memchr(bytes + pos, '>', size - pos));
        if (!marker) break;
        const qint64 headerStart = marker - bytes + 1;
        const char* newline =
            static_cast<const char*>(std::memchr(bytes + headerStart, '\n', size - headerStart));
        const qint64 headerEnd = newline ? newline - bytes : size;
        qint64 kept = std::min<qint64>(headerEnd - headerStart, kMaxFastaHeader);
        if (kept > 0 && bytes[headerStart + kept - 1] == '\r') --kept;
        const QString header = DecodeLine(bytes + headerStart, static_cast<qsizetype>(kept));
        const qint64 sequenceStart = std::min(headerEnd + 1, size);
        const char* next =
            static_cast<const char*>(std::memchr(bytes + sequenceStart, '>', size - sequenceStart));
        const qint64 sequenceEnd = next ? next - bytes : size;

        // The longest reference that begins the header is the one the reference order finds
        // first (references sort descending).
        for (qsizetype length : lengths) {
            if (length > header.size()) continue;
            // Looked up through the set's scratch key: no string made per header and length.
            const auto it = hitsByReference.constFind(LookUpKey(QStringView(header).left(length)));
            if (it == hitsByReference.constEnd()) continue;
            double mass = 0.0;
            for (qint64 i = sequenceStart; i < sequenceEnd; ++i)
                mass += params_.residueMasses[static_cast<unsigned char>(bytes[i])];
            for (int hit : it.value()) hits_[static_cast<size_t>(hit)].proteinMass = mass;
            break;
        }
        pos = sequenceEnd;
    }
}

void CSearchResults::UnmapFastaDatabase() {
    if (indexView_) indexFile_.unmap(const_cast<uchar*>(indexView_));
    indexView_ = nullptr;
    indexSize_ = 0;
    if (indexFile_.isOpen()) indexFile_.close();
    if (fastaFile_.isOpen()) fastaFile_.close();
    indexedName_.clear();
}

}  // namespace zar
