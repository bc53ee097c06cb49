#include "model/diagnostics.h"
#include "model/estimation.h"
#include "model/statistics.h"
#include "model/table.h"
#include "model/workbook.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Index-like observations with two decimals, the same for every run.
void FillObservations(model::Workbook& book, int rows)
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

// Repeated runs on the same book, as when "Вычислить" is pressed again.
void BM_ComputeCommand(benchmark::State& state)
{
    model::Workbook book;
    FillObservations(book, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!model::ComputeCommand(book, ',').complete()) {
            state.SkipWithError("the run stopped at an empty cell");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
// The part of the command a figure in earlier notes measured: the
// calculation table, the fit and the chart series.
BENCHMARK(BM_ComputeCommand)
    ->Arg(24)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// All that "Вычислить" has the window show: every figure, the tables' texts,
// the chart points and the statistics page's lines.
void BM_ComputeWithStatistics(benchmark::State& state)
{
    if (state.range(0) > model::kMaxObservationCount) {
        state.SkipWithError("more rows than the count field accepts");
        return;
    }
    model::Workbook book;
    FillObservations(book, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!model::ComputeWithStatistics(book, ',').complete()) {
            state.SkipWithError("the run stopped at an empty cell");
            break;
        }
        std::vector<model::StatisticsLine> lines = model::StatisticsLines(*book.statistics, ',');
        std::vector<model::StatisticsLine> more = model::DiagnosticsLines(*book.diagnostics, ',');
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(more.data());
    }
    state.SetComplexityN(state.range(0));
}
// 24 rows as in the shipped example, then up to the largest tables a file may hold.
BENCHMARK(BM_ComputeWithStatistics)
    ->Arg(24)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
