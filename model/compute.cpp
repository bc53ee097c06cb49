/*
 * Runs the estimation and, only when no empty cell stopped it, rebuilds the book's statistics and
 * diagnostics from its result.
 */
#include "model/compute.h"

#include "model/diagnostics.h"
#include "model/estimation.h"
#include "model/statistics.h"
#include "model/workbook.h"

namespace model {

ComputeOutcome ComputeWithStatistics(Workbook& book, char separator)
{
    // Cleared first, so a run that stops early or throws leaves no figures from an earlier run.
    book.statistics.reset();
    book.diagnostics.reset();
    ComputeOutcome outcome = ComputeCommand(book, separator);
    if (outcome.complete()) {
        book.statistics = ComputeStatistics(book, separator);
        book.diagnostics = ComputeDiagnostics(book, separator);
    }
    return outcome;
}

}  // namespace model
