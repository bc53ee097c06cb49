#include "model/observation_file.h"
#include "model/workbook.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// An observation file of `rows` whole-number lines, the shortest a user
// writes, so that a million of them stay within the 16 MB a file may hold.
std::string ObservationFile(int rows)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("load_bench_" + std::to_string(rows) + ".txt")).string();
    std::ofstream file(path, std::ios::binary);
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t low, std::uint32_t span) {
        state = state * 1664525u + 1013904223u;
        return std::to_string(low + (state >> 8) % span);
    };
    for (int row = 0; row < rows; ++row)
        file << next(100, 150) << ':' << next(100, 300) << ':' << next(100, 100) << '\n';
    return path;
}

// «Открыть» in the model: the file read, decoded and split into lines, then
// loaded into the tables with the count; the memory the tables take after.
void BM_OpenObservationFile(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string path = ObservationFile(rows);
    std::size_t tableBytes = 0;
    for (auto _ : state) {
        model::Workbook book;
        model::ObservationFileReport report(',');
        model::LoadObservations(book, model::ReadObservationFile(path, &report));
        tableBytes = book.observations.bytes() + book.calculation.bytes();
        state.PauseTiming();
        {
            const model::Workbook gone = std::move(book);
        }
        state.ResumeTiming();
    }
    state.counters["tables_MB"] = static_cast<double>(tableBytes) / 1e6;
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenObservationFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A count typed into the count field: the observation and calculation tables
// grow to it and their years are numbered.
void BM_TypeCount(benchmark::State& state)
{
    const std::string count = std::to_string(state.range(0));
    for (auto _ : state) {
        model::Workbook book;
        model::SetCountText(book, count);
        benchmark::DoNotOptimize(book.observations.rowCount());
        state.PauseTiming();
        {
            const model::Workbook gone = std::move(book);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
