#pragma once

#include <string>

// "Вычислить", the command the window, the command line and the page run:
// the estimation, then its statistics and diagnostics.
namespace model {

struct Workbook;

// How a run of ComputeCommand ended without throwing.
struct ComputeOutcome {
    // The first data row with an empty Y, K or L cell, which ends the run
    // silently, and that cell's header; 0 and empty when the run went through.
    int emptyRow = 0;
    std::string emptyColumn;

    bool complete() const { return emptyRow == 0; }
};

// "Вычислить" with its statistics: drops the book's statistics and
// diagnostics, runs ComputeCommand and, when it went through, stores new
// ones. Throws what ComputeCommand throws.
ComputeOutcome ComputeWithStatistics(Workbook& book, char separator);

}  // namespace model
