// The consensus builder the readers share: hit lines filed as rows under their proteins, the
// proteins' look-ups, and the scores finished over all hits.
#include "document/SearchResults.h"

#include "document/ConsensusShards.h"
#include "document/LoadHeap.h"
#include "document/TextHelpers.h"

#include <algorithm>
#include <utility>

namespace zar {

namespace {

int HitScore(int rank) {
    return std::max(0, 10 - 2 * (rank - 1));
}

}  // namespace

// Indexes every protein by its reference and by its gi number; a gi of 0 or less is not indexed.
// When two proteins share a key, the first in array order keeps it, so later duplicates can only
// be reached through the array.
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

// The gi number is tried first, in the filing's own look-ups and then in the set's look-ups from
// before the load; only then the reference text. The text is copied into the filing's reusable key
// string because the hashes are keyed by QString.
CProteinRecord* CSearchResults::FindProtein(ProteinFiling& filing, QStringView reference,
                                            int giNumber) {
    if (giNumber > 0) {
        if (CProteinRecord* p = filing.byGi->value(giNumber, nullptr)) return p;
        if (filing.earlierByGi)
            if (CProteinRecord* p = filing.earlierByGi->value(giNumber, nullptr)) return p;
    }
    AssignText(filing.key, reference);
    if (CProteinRecord* p = filing.byReference->value(filing.key, nullptr)) return p;
    return filing.earlierByReference ? filing.earlierByReference->value(filing.key, nullptr)
                                     : nullptr;
}

// The old key is removed only when it points at this protein, since a duplicate reference may
// belong to another protein filed first. The new reference is added only when no protein holds it
// yet; the gi look-up is left as it stands.
void CSearchResults::RenameProtein(ProteinFiling& filing, CProteinRecord* protein,
                                   const QString& reference) {
    const auto it = filing.byReference->find(protein->reference);
    if (it != filing.byReference->end() && it.value() == protein) filing.byReference->erase(it);
    protein->reference = reference;
    if (!filing.byReference->contains(reference)) filing.byReference->insert(reference, protein);
}

// Every field of the row is written, so a reused or default row carries nothing over. The hit mass
// is kept only for styles that ask for it and is 0 otherwise.
void CSearchResults::FillConsensusRow(CConsensusRow& row, const ConsensusHit& hit,
                                      bool rowsCarryHitMass) {
    row.peptide = hit.peptide.toString();
    row.deltaCorrelation = hit.deltaCn;
    row.hitMass = rowsCarryHitMass ? hit.hitMass : 0.0;
    row.preliminaryScore = hit.sp;
    row.combinedScore = CombinedScore(hit.xcorr, hit.sp, hit.deltaCn);
    row.correlation = hit.xcorr;
    row.proteinNumber = hit.proteinNumber;
    row.charge = hit.charge;
    row.furtherReferences = hit.furtherReferences;
    row.hitNumber = hit.hitNumber;
    row.ionsMatched = hit.ionsMatched;
    row.ionsTotal = hit.ionsTotal;
    row.rank = hit.rank;
    row.firstScan = hit.firstScan;
    row.lastScan = hit.lastScan;
}

// The peptide's letters go into the set's scratch string. Filing may take that string's storage
// for the protein, and the next call refills it.
void CSearchResults::AddConsensusHit(const ConsensusHit& hit, const ReaderStyle& style) {
    QString& sequence = scratch_.sequence;
    ExtractPeptideSequenceInto(hit.peptide, sequence);
    CConsensusRow row;
    FillConsensusRow(row, hit, style.rowsCarryHitMass);
    AddConsensusRow(std::move(row), hit.reference, sequence, style);
}

void CSearchResults::AddConsensusRow(CConsensusRow&& row, QStringView reference, QString& sequence,
                                     const ReaderStyle& style) {
    FileConsensusRow(filing_, std::move(row), reference, sequence, style);
}

// A row is dropped without a trace when its correlation is below the parameters' floor (except for
// peptide mapping), its rank is outside 1 to kConsensusRanks, or it has no reference. For example,
// a rank-0 hit never creates a protein.
void CSearchResults::FileConsensusRow(ProteinFiling& filing, CConsensusRow&& row,
                                      QStringView reference, QString& sequence,
                                      const ReaderStyle& style) {
    const CConsensusRow& hit = row;
    const bool belowFloor =
        !style.peptideMappingBuilder && hit.correlation < params_.minimumCorrelation;
    if (belowFloor || hit.rank < 1 || hit.rank > kConsensusRanks || reference.isEmpty()) return;
    const int gi = GiNumberOf(reference);
    // Owns a protein made for this row until it is filed; if it is not kept, it is destroyed on
    // return along with the row it took.
    std::unique_ptr<CProteinRecord> created;
    CProteinRecord* protein = FindProtein(filing, reference, gi);
    if (!protein) {
        created = std::make_unique<CProteinRecord>();
        created->reference = reference.toString();
        created->giNumber = gi;
        protein = created.get();
    } else if (style.searchEngineBuilder && reference.size() > protein->reference.size()) {
        RenameProtein(filing, protein, reference.toString());
    }

    // Except for peptide mapping, the protein's scores are overwritten by each row filed, so the
    // last row filed decides them, and the summed combined score is reset.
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
    // Rank points accumulate over every row filed under the protein: two rank-1 rows and one
    // rank-3 row give 10 + 10 + 6 = 26.
    protein->score += HitScore(rank);
    const HitNumber hitNumber = hit.hitNumber;
    protein->addRow(std::move(row), hitNumber);

    // An existing protein always keeps the row. A new one is filed only with a positive score and
    // a reference.
    const bool kept = !created || (protein->score > 0.0 && !protein->reference.isEmpty());
    // Each distinct peptide is recorded once per protein, and with it the row's protein number
    // when that number is positive.
    if (kept && IsNewProteinPeptide(filing, *protein, sequence)) {
        AddProteinPeptide(filing, *protein, sequence);
        if (proteinNumber > 0) protein->proteinNumbers.push_back(proteinNumber);
        sequence = QString();  // kept: the next sequence gets storage of its own
    }
    // A new protein enters the filing's look-ups only under keys still free. It then goes to the
    // thread's list, tagged with where its first row stands, or straight into the set's array.
    if (created && kept) {
        if (!filing.byReference->contains(protein->reference))
            filing.byReference->insert(protein->reference, protein);
        if (gi > 0 && !filing.byGi->contains(gi)) filing.byGi->insert(gi, protein);
        if (filing.made)
            filing.made->emplace_back(filing.at, std::move(created));
        else
            proteins_.push_back(std::move(created));
    }
}

// Below kPeptidesCompared peptides, the protein's own list is searched. From that count on, the
// shared tables are searched; AddProteinPeptide has put all of its peptides there by then.
bool CSearchResults::IsNewProteinPeptide(const ProteinFiling& filing, const CProteinRecord& protein,
                                         const QString& sequence) {
    if (protein.peptides.size() < kPeptidesCompared) return !protein.peptides.contains(sequence);
    const ProteinPeptide key{&protein, sequence};
    return !filing.peptides->contains(key) &&
           !(filing.earlierPeptides && filing.earlierPeptides->contains(key));
}

// The peptides enter the shared table only once the protein reaches kPeptidesCompared of them. The
// 15th peptide adds nothing to the table, the 16th adds all 16, and each later one adds itself.
void CSearchResults::AddProteinPeptide(ProteinFiling& filing, CProteinRecord& protein,
                                       const QString& sequence) {
    protein.peptides.append(sequence);
    const qsizetype count = protein.peptides.size();
    if (count > kPeptidesCompared) {
        filing.peptides->insert({&protein, sequence});
    } else if (count == kPeptidesCompared) {
        for (const QString& peptide : std::as_const(protein.peptides))
            filing.peptides->insert({&protein, peptide});
    }
}

void CSearchResults::AddReferenceDescription(QStringView line) {
    FileReferenceDescription(filing_, line);
}

// The description is taken from its first "gi" to the end of the line. A "gi|" text is matched by
// its gi number, and one with no positive number matches nothing. Any other text is matched whole
// against the references. A match is renamed when the text is longer than its stored reference.
void CSearchResults::FileReferenceDescription(ProteinFiling& filing, QStringView line) {
    const qsizetype at = line.indexOf(QLatin1String("gi"));
    if (at < 0) return;
    const QStringView text = line.mid(at);
    if (text.isEmpty()) return;
    CProteinRecord* protein = nullptr;
    if (text.startsWith(QLatin1String("gi|"))) {
        const int gi = GiNumberOf(text);
        if (gi > 0) {
            protein = filing.byGi->value(gi, nullptr);
            if (!protein && filing.earlierByGi) protein = filing.earlierByGi->value(gi, nullptr);
        }
    } else {
        AssignText(filing.key, text);
        protein = filing.byReference->value(filing.key, nullptr);
        if (!protein && filing.earlierByReference)
            protein = filing.earlierByReference->value(filing.key, nullptr);
    }
    if (protein && text.size() > protein->reference.size())
        RenameProtein(filing, protein, text.toString());
}

// ---- the threads that file a folder's rows ----

std::size_t CSearchResults::ConsensusShards::KeyOf(QStringView reference) {
    // Any reference with a positive gi number gets its key from the number alone, so rows and
    // descriptions naming the same gi go to the same thread even when their texts differ.
    const int gi = GiNumberOf(reference);
    return gi > 0 ? qHash(gi, std::size_t{0x9e3779b9}) : qHash(reference, 0);
}

// At least one thread is made. Each writes only its own tables and reads the set's look-ups as
// they stood before the load.
CSearchResults::ConsensusShards::ConsensusShards(CSearchResults& set, const ReaderStyle& style,
                                                 int threads, std::size_t folderFiles)
    : set_(set), style_(style), folderFiles_(folderFiles) {
    const int count = std::max(threads, 1);
    for (int i = 0; i < count; ++i) {
        auto shard = std::make_unique<Shard>();
        ProteinFiling& f = shard->filing;
        f.byReference = &shard->byReference;
        f.byGi = &shard->byGi;
        f.peptides = &shard->peptides;
        // The set's look-ups are only read while the threads run.
        f.earlierByReference = &set.proteinByReference_;
        f.earlierByGi = &set.proteinByGi_;
        f.earlierPeptides = &set.proteinPeptides_;
        f.made = &shard->made;
        shards_.push_back(std::move(shard));
    }
    // The threads start only after every shard exists, since Run reads the count of shards.
    for (auto& shard : shards_) shard->thread = std::thread([this, s = shard.get()] { Run(*s); });
    // The files this thread hands over at once are made in its heap as they first go: their
    // pages are made present while the threads start, instead of a fault each on the thread
    // every file waits for.
    PrepareHeap(std::min(folderFiles_, kMostHanded) * sizeof(Handed));
}

CSearchResults::ConsensusShards::~ConsensusShards() {
    Finish();
}

// shardOf_ holds one entry per hit, then one per description. This matches the item index that
// File splits at the number of hits. A hit without a row gets -1, and the looked-up references are
// used up in the order of the hits that need them.
bool CSearchResults::ConsensusShards::Route(const ParsedOutFile& parsed,
                                            const std::vector<QString>& lookedUp) {
    const std::size_t count = shards_.size();
    // Where each row and description goes (the file goes back once every one is filed).
    shardOf_.clear();
    std::size_t looked = 0;
    for (const ParsedOutHit& hit : parsed.hits) {
        std::size_t key = hit.key;
        if (hit.lookUp) key = KeyOf(lookedUp[looked++]);
        shardOf_.push_back(hit.hasRow ? static_cast<int>(key % count) : -1);
    }
    // Only a description of a protein's reference or gi number can change it.
    for (const ParsedText& d : parsed.descriptions) {
        const QStringView text = parsed.text(d);
        // A "gi|" description without a positive gi number is skipped, as FileReferenceDescription
        // would find no protein for it.
        const bool counts = !text.startsWith(QLatin1String("gi|")) || GiNumberOf(text) > 0;
        shardOf_.push_back(counts ? static_cast<int>(KeyOf(text) % count) : -1);
    }
    return std::any_of(shardOf_.begin(), shardOf_.end(), [](int s) { return s >= 0; });
}

// At most kMostHanded file records are in flight. When all are busy, the batches still being built
// are sent first; otherwise the threads might never finish a file, and the wait below would never
// end.
CSearchResults::ConsensusShards::Handed* CSearchResults::ConsensusShards::NextHanded() {
    std::unique_lock<std::mutex> hold(spareLock_);
    if (spare_.empty() && handed_.size() >= kMostHanded) {
        // The threads are behind: they take what waits for them, and the loader waits for
        // a file of theirs to come back rather than hold more in memory.
        hold.unlock();
        for (auto& shard : shards_) Send(*shard);
        hold.lock();
        loaderWaits_ = true;
        spareBack_.wait(hold, [&] { return !spare_.empty(); });
        loaderWaits_ = false;
    }
    if (spare_.empty()) return &handed_.emplace_back();
    Handed* const file = spare_.back();
    spare_.pop_back();
    return file;
}

void CSearchResults::ConsensusShards::Hand(ParsedOutFile& parsed, std::vector<QString>&& lookedUp) {
    // The file's number sits above kItemBits, and File puts the item's index in the low bits.
    // Every file is counted, even one with nothing to file, so that order follows the folder's
    // files.
    const std::uint64_t at = files_++ << kItemBits;
    if (!Route(parsed, lookedUp)) return;
    Handed* const file = NextHanded();
    // The file's texts and rows go over; its storage comes back for a later file.
    std::swap(file->own, parsed);
    file->parsed = &file->own;
    Dispatch(file, std::move(lookedUp), at);
}

void CSearchResults::ConsensusShards::Hand(ParsedOutPool::Handle parsed,
                                           std::vector<QString>&& lookedUp) {
    const std::uint64_t at = files_++ << kItemBits;
    // A file with nothing to file goes back to its thread as the handle goes.
    if (!parsed || !Route(*parsed, lookedUp)) return;
    Handed* const file = NextHanded();
    file->parsed = parsed.get();
    file->lent = std::move(parsed);
    Dispatch(file, std::move(lookedUp), at);
}

void CSearchResults::ConsensusShards::Dispatch(Handed* file, std::vector<QString>&& lookedUp,
                                               std::uint64_t at) {
    // The count of items is set before any item is queued, so no thread can bring it to zero while
    // items of the file are still being dispatched.
    const int items = static_cast<int>(
        std::count_if(shardOf_.begin(), shardOf_.end(), [](int s) { return s >= 0; }));
    file->lookedUp = std::move(lookedUp);
    file->at = at;
    file->left.store(items, std::memory_order_relaxed);
    for (std::size_t i = 0; i < shardOf_.size(); ++i) {
        if (shardOf_[i] < 0) continue;
        Shard& shard = *shards_[static_cast<std::size_t>(shardOf_[i])];
        shard.building.push_back({file, static_cast<std::uint32_t>(i)});
        if (shard.building.size() >= kBatchItems) Send(shard);
    }
}

// The asleep flag is read under the lock that Run holds while it sets the flag and checks the
// queue. A batch pushed before that check is seen by Run's wait condition, and one pushed after it
// sees the flag and wakes the thread.
void CSearchResults::ConsensusShards::Send(Shard& shard) {
    if (shard.building.empty()) return;
    bool asleep = false;
    {
        std::lock_guard<std::mutex> hold(shard.lock);
        shard.queue.push_back(std::move(shard.building));
        asleep = shard.asleep;
    }
    shard.building.clear();
    shard.building.reserve(kBatchItems);
    // Waking a thread costs a call to the system: one busy with earlier batches is not woken.
    if (asleep) shard.wake.notify_one();
}

// The thread returns only when its queue is empty and it has been ended, so batches sent before
// Finish are still filed. The thread whose item brings a file's count to 1 → 0 frees the file: a
// lent file goes back after the batch, and the record becomes spare.
void CSearchResults::ConsensusShards::Run(Shard& shard) {
    // What this thread's share of the folder keeps is taken at once.
    PrepareThreadHeap(folderFiles_, shards_.size(), kFiledBytesPerFile, kBytesPerFilingThread);
    std::vector<Handed*> done;
    std::vector<ParsedOutPool::Handle> back;  // the reading threads' files of a batch
    for (;;) {
        std::vector<Item> batch;
        {
            std::unique_lock<std::mutex> hold(shard.lock);
            shard.asleep = true;
            shard.wake.wait(hold, [&] { return !shard.queue.empty() || shard.ended; });
            shard.asleep = false;
            if (shard.queue.empty()) return;
            batch = std::move(shard.queue.front());
            shard.queue.pop_front();
        }
        done.clear();
        for (const Item& item : batch) {
            File(shard, item);
            if (item.file->left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                // A reading thread's file goes back to it with the others of the batch.
                item.file->parsed = nullptr;
                if (item.file->lent) back.push_back(std::move(item.file->lent));
                done.push_back(item.file);
            }
        }
        ParsedOutPool::giveBackAll(back);
        if (done.empty()) continue;
        bool waited = false;
        {
            std::lock_guard<std::mutex> hold(spareLock_);
            spare_.insert(spare_.end(), done.begin(), done.end());
            waited = loaderWaits_;
        }
        // The loader is woken only when it is waiting in NextHanded, which keeps a system call off
        // every batch otherwise.
        if (waited) spareBack_.notify_one();
    }
}

void CSearchResults::ConsensusShards::File(Shard& shard, const Item& item) {
    ParsedOutFile& parsed = *item.file->parsed;
    // With the file's number above the item's index, proteins made anywhere sort into the order of
    // their first rows in the folder.
    shard.filing.at = item.file->at | item.index;
    if (item.index < parsed.hits.size()) {
        ParsedOutHit& hit = parsed.hits[item.index];
        QStringView reference = parsed.text(hit.reference);
        if (hit.lookUp) {
            // Its place among the file's hits looked up.
            std::size_t looked = 0;
            // The index into the looked-up texts is recounted from the hits before this one, as
            // Route assigned them.
            for (std::uint32_t i = 0; i < item.index; ++i) looked += parsed.hits[i].lookUp ? 1 : 0;
            reference = item.file->lookedUp[looked];
        }
        set_.FileConsensusRow(shard.filing, std::move(hit.row), reference, hit.sequence, style_);
    } else {
        set_.FileReferenceDescription(
            shard.filing, parsed.text(parsed.descriptions[item.index - parsed.hits.size()]));
    }
}

// Finish can be called twice; the destructor calls it again. The set's look-ups change only after
// every thread has joined, since the threads read them until then.
void CSearchResults::ConsensusShards::Finish() {
    if (finished_) return;
    finished_ = true;
    for (auto& shard : shards_) {
        Send(*shard);
        {
            std::lock_guard<std::mutex> hold(shard->lock);
            shard->ended = true;
        }
        shard->wake.notify_one();
    }
    for (auto& shard : shards_) shard->thread.join();
    // The proteins made, in the order their first rows came.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<CProteinRecord>>> made;
    for (auto& shard : shards_)
        for (auto& m : shard->made) made.push_back(std::move(m));
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    set_.proteins_.reserve(set_.proteins_.size() + made.size());
    for (auto& m : made) set_.proteins_.push_back(std::move(m.second));
    for (auto& shard : shards_) set_.proteinPeptides_.unite(shard->peptides);
    set_.RebuildProteinLookups();
}

// Each hit with a reference adds to the first protein with that exact reference. For example,
// correlation 3.0, delta 0.2 and preliminary rank 2 add 0.15 + 0.2 + 0.2 = 0.55.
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
        // The product is taken in 64 bits so that 100 × i cannot overflow an int. Progress is
        // posted only when the percent changes, at most 100 times.
        const int percent = static_cast<int>(100LL * i / std::max(hitCount_, 1));
        if (percent != lastPercent) SetProgress(lastPercent = percent);
    }
}

}  // namespace zar
