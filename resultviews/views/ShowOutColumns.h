#pragma once
// The columns of the ranked hits of one spectrum (the results window's ShowOut page), named as
// the summary's are (SummaryColumn: the same kinds of value): the view writes its rows and the
// grid reads a clicked row by these names, so that neither counts columns on its own.

#include "resultviews/SummaryColumns.h"

#include <array>

namespace zar {

// Grid columns 1, 2, ... of the table.
inline constexpr std::array kShowOutColumns = {SummaryColumn::MassToCharge, SummaryColumn::Sequence,
                                               SummaryColumn::Reference,    SummaryColumn::Database,
                                               SummaryColumn::XCorr,        SummaryColumn::DeltaCn,
                                               SummaryColumn::Sp,           SummaryColumn::RSp,
                                               SummaryColumn::Ions,         SummaryColumn::Count};

// What grid column col (from 1) holds; None outside the table.
constexpr SummaryColumn ShowOutColumnAt(int col) {
    return ColumnAt(kShowOutColumns, col);
}

// The grid column of a column; 0 for one the table has not.
constexpr int ShowOutColumnNumber(SummaryColumn column) {
    return ColumnNumber(kShowOutColumns, column);
}

}  // namespace zar
