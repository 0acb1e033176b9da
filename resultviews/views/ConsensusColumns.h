#pragma once
// The columns of the summary layout's protein table, named by what each holds: the view writes
// its rows and the grid reads a clicked row by these names, so that neither counts columns on
// its own.

namespace zar {

// Grid columns 1 to 4.
enum class ConsensusColumn { Reference = 1, Score, Hits, Entries };
inline constexpr int kConsensusColumns = 4;

constexpr int ConsensusColumnNumber(ConsensusColumn column) {
    return static_cast<int>(column);
}

}  // namespace zar
