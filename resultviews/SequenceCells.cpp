/*
 * Turns a protein sequence into RTF cells for a grid. Each cell holds kResiduesPerCell residues
 * and is placed at the row and column that SequenceCellRow and SequenceCellColumn give for its
 * first residue's index. Each cell opens with kSequenceCellHeader and closes with a brace.
 * PlainSequenceCells cuts the text in black, while the coverage and peptide builders pass residues
 * one at a time through CellWriter, which colours each residue and ends cells on block boundaries.
 */
#include "resultviews/SequenceCells.h"

#include <algorithm>

namespace zar {

const char* const kSequenceCellHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fdecor Courier New;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\f0\\fs18";

namespace {

// Cells made one residue at a time: each residue in black or red, a cell written after every
// tenth residue and after the last.
class CellWriter {
  public:
    void add(int i, char residue, bool red) {
        // first_ is the zero-based index of the pending cell's first residue, and it fixes that
        // cell's row and column.
        if (text_.isEmpty()) first_ = i;
        text_ += QLatin1String(red ? "\\cf1" : "\\cf0");
        text_ += QLatin1Char(residue);
        // Cells end at absolute multiples of kResiduesPerCell, so a run that begins mid-block ends
        // its first cell early.
        if ((i + 1) % kResiduesPerCell == 0) flush();
    }
    std::vector<SequenceCell> finish() {
        flush();
        return std::move(cells_);
    }

  private:
    void flush() {
        // An empty pending cell is skipped, so finish() after an exact boundary adds no empty
        // cell.
        if (text_.isEmpty()) return;
        cells_.push_back({SequenceCellRow(first_), SequenceCellColumn(first_),
                          QLatin1String(kSequenceCellHeader) + text_ + QLatin1Char('}')});
        text_.clear();
    }
    std::vector<SequenceCell> cells_;
    QString text_;
    int first_ = 0;
};

}  // namespace

QString SequenceColumnTitle(int col) {
    // With kResiduesPerCell of 10, column 2 is titled "11-20"; columns count from 1.
    return QStringLiteral("%1-%2")
        .arg((col - 1) * kResiduesPerCell + 1)
        .arg(col * kResiduesPerCell);
}

std::vector<SequenceCell> PlainSequenceCells(const std::string& sequence) {
    std::vector<SequenceCell> cells;
    const int length = static_cast<int>(sequence.size());
    for (int k = 0; k < length; k += kResiduesPerCell) {
        const std::string residues = sequence.substr(static_cast<std::size_t>(k), kResiduesPerCell);
        cells.push_back(
            {SequenceCellRow(k), SequenceCellColumn(k),
             QLatin1String(kSequenceCellHeader) + QLatin1String("\\cf0") +
                 QLatin1String(residues.data(), static_cast<qsizetype>(residues.size())) +
                 QLatin1Char('}')});
    }
    return cells;
}

std::vector<SequenceCell> CoverageSequenceCells(const std::string& sequence,
                                                const std::vector<std::uint16_t>& covered) {
    CellWriter writer;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        writer.add(static_cast<int>(i), sequence[i], i < covered.size() && covered[i] != 0);
    return writer.finish();
}

std::vector<SequenceCell> PeptideSequenceCells(const std::string& sequence, int first, int last) {
    const int length = static_cast<int>(sequence.size());
    // first and last are 1-based, and a bad range gives no cells; last may run past the sequence,
    // because stop is capped at length.
    if (first < 1 || last < first || first > length) return {};
    const int start = (first - 1) / kResiduesPerCell * kResiduesPerCell;
    // The window starts at the block holding first and spans enough blocks to reach last plus one
    // more. With 10 per cell, first 15 and last 22 give start 10 and stop 30, which is two cells.
    const int stop =
        std::min(length, start + kResiduesPerCell * ((last - first) / kResiduesPerCell + 2));
    CellWriter writer;
    for (int i = start; i < stop; ++i)
        writer.add(i, sequence[static_cast<std::size_t>(i)], i + 1 >= first && i + 1 <= last);
    return writer.finish();
}

}  // namespace zar
