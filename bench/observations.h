#pragma once

#include "model/workbook.h"

#include <cstdint>
#include <string>

namespace bench {

// Index-like observations with two decimals, the same for every run.
inline void FillObservations(model::Workbook& book, int rows)
{
    model::SetCountText(book, std::to_string(rows));
    std::uint32_t state = 12345;
    // A text between low and low + span with two decimals.
    const auto next = [&state](std::uint32_t low, std::uint32_t span) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t hundredths = low * 100 + (state >> 8) % (span * 100);
        return std::to_string(hundredths / 100) + "," + std::to_string(hundredths % 100 / 10)
               + std::to_string(hundredths % 10);
    };
    for (int row = 1; row <= rows; ++row) {
        book.observations.setCell(model::ObservationColumn::kY, row, next(100, 150));
        book.observations.setCell(model::ObservationColumn::kK, row, next(100, 300));
        book.observations.setCell(model::ObservationColumn::kL, row, next(100, 100));
    }
}

}  // namespace bench
