#include "bench/observations.h"
#include "model/compute.h"
#include "model/diagnostics.h"
#include "model/estimation.h"
#include "model/statistics.h"
#include "model/table.h"
#include "model/workbook.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Repeated runs on the same book, as when "Вычислить" is pressed again.
void BM_ComputeCommand(benchmark::State& state)
{
    model::Workbook book;
    bench::FillObservations(book, static_cast<int>(state.range(0)));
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
    bench::FillObservations(book, static_cast<int>(state.range(0)));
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
