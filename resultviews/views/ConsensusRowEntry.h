#pragma once
// One data row of a protein table.

#include "document/HitNumber.h"

namespace zar {

// One data row of a protein table: a protein row names its protein, a match row its hit.
struct ConsensusRowEntry {
    static constexpr int kMatchRow = 1;
    static constexpr int kProteinRow = 2;
    int kind = kProteinRow;
    int protein = 0;  // a protein row's index among the set's proteins
    HitNumber hit;    // a match row's hit

    static ConsensusRowEntry Protein(int index) { return {kProteinRow, index, HitNumber()}; }
    static ConsensusRowEntry Match(HitNumber hit) { return {kMatchRow, 0, hit}; }
};

}  // namespace zar
