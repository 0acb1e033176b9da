// The consensus builder the readers share: hit lines filed as rows under their proteins, the
// proteins' look-ups, and the scores finished over all hits.
#include "document/SearchResults.h"

#include "document/TextHelpers.h"

#include <algorithm>

namespace zar {

namespace {

int HitScore(int rank) {
    return std::max(0, 10 - 2 * (rank - 1));
}

}  // namespace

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

void CSearchResults::AddConsensusHit(const ConsensusHit& hit, const ReaderStyle& style) {
    QString& sequence = scratch_.sequence;
    ExtractPeptideSequenceInto(hit.peptide, sequence);
    CConsensusRow row;
    FillConsensusRow(row, hit, style.rowsCarryHitMass);
    AddConsensusRow(std::move(row), hit.reference, sequence, style);
}

void CSearchResults::AddConsensusRow(CConsensusRow&& row, QStringView reference, QString& sequence,
                                     const ReaderStyle& style) {
    const CConsensusRow& hit = row;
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

}  // namespace zar
