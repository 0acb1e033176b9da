#pragma once
// One hit line of rank 1 to 5 as the consensus and peptide-mapping tables show it.

#include "document/HitNumber.h"

#include <QString>

#include <cstdint>

namespace zar {

struct CConsensusRow {
    // The filters and the tables pass over every row of a large set several times: what they
    // read lies together at the front, the rest after it. Whether a row is kept is its protein's
    // (CProteinRecord::keptByRank).
    HitNumber hitNumber;    // the hit of the file's hit record
    std::int32_t rank = 0;  // correlation rank, 1 to 5
    std::int32_t ionsMatched = 0;
    std::int32_t ionsTotal = 0;
    double correlation = 0.0;
    double deltaCorrelation = 0.0;
    double preliminaryScore = 0.0;
    double combinedScore = 0.0;

    QString peptide;       // "X.PEPTIDE.Y" as in the file
    double hitMass = 0.0;  // (M+H)+ of the line; 0 in the search-engine set
    std::int32_t proteinNumber = 0;
    std::int32_t charge = 0;
    std::int32_t furtherReferences = 0;
    std::int32_t firstScan = 0;
    std::int32_t lastScan = 0;
};

}  // namespace zar
