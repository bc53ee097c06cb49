#include "bench/observations.h"
#include "forms/workbook_history.h"
#include "model/compute.h"
#include "model/estimation.h"
#include "model/workbook.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The program's resident memory in bytes, from /proc/self/statm.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4096;
}

// Ten whole-table commands in a row on a computed workbook, each writing one
// cell, as a paste or a load of a large table would: the time they take and
// the memory their undo steps keep (the history keeps at most 200 MB).
void BM_TenWholeTableCommands(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        model::Workbook book;
        bench::FillObservations(book, rows);
        if (!model::ComputeWithStatistics(book, ',').complete()) {
            state.SkipWithError("the run stopped at an empty cell");
            break;
        }
        const double before = ResidentBytes();
        double afterOne = before;
        {
            WorkbookHistory history(book, nullptr);
            state.ResumeTiming();
            for (int command = 1; command <= 10; ++command) {
                history.runCommand(QStringLiteral("вставку"), [&book, command] {
                    book.observations.setCell(model::ObservationColumn::kY, 1, std::to_string(command));
                });
                if (command == 1)
                    afterOne = ResidentBytes();
            }
            state.PauseTiming();
            state.counters["one_step_MB"] = (afterOne - before) / 1e6;
            state.counters["ten_steps_MB"] = (ResidentBytes() - before) / 1e6;
            state.counters["resident_before_MB"] = before / 1e6;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenWholeTableCommands)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
