#pragma once
// The columns of the ranked hits of one spectrum (the results window's ShowOut page), named by
// what each holds: the view writes its rows and the grid reads a clicked row by these names, so
// that neither counts columns on its own.

#include <array>
#include <cstddef>

namespace zar {

enum class ShowOutColumn {
    None,  // a number outside the table
    MassToCharge,
    Sequence,
    Reference,
    Database,
    XCorr,
    DeltaCn,
    Sp,
    RSp,
    Ions,
    Count,
};

// Grid columns 1, 2, ... of the table.
inline constexpr std::array kShowOutColumns = {ShowOutColumn::MassToCharge, ShowOutColumn::Sequence,
                                               ShowOutColumn::Reference,    ShowOutColumn::Database,
                                               ShowOutColumn::XCorr,        ShowOutColumn::DeltaCn,
                                               ShowOutColumn::Sp,           ShowOutColumn::RSp,
                                               ShowOutColumn::Ions,         ShowOutColumn::Count};

// What grid column col (from 1) holds; None outside the table.
constexpr ShowOutColumn ShowOutColumnAt(int col) {
    return col >= 1 && col <= static_cast<int>(kShowOutColumns.size())
               ? kShowOutColumns[static_cast<std::size_t>(col - 1)]
               : ShowOutColumn::None;
}

// The grid column of a column; 0 for None.
constexpr int ShowOutColumnNumber(ShowOutColumn column) {
    for (std::size_t i = 0; i < kShowOutColumns.size(); ++i)
        if (kShowOutColumns[i] == column) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace zar
