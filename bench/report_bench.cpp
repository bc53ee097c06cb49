// "Сохранить отчёт…" as the user waits for it: from the command to the PDF on
// disk, on the main window, with observation files of the sizes a user loads.

#include "forms/Unit1.h"
#include "forms/application.h"
#include "forms/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// n rows of a production that grows with some noise, as the examples do.
QByteArray ObservationFile(int rows)
{
    // For year 1, capital is 100 + 0.75 + 37 % 11 = 104.75 and labour is 100 + 0.5 + 53 % 7 =
    // 104.5. Each line reads year:product:capital:labour.
    QByteArray text;
    for (int year = 1; year <= rows; ++year) {
        const double capital = 100 + year * 0.75 + (year * 37 % 11);
        const double labour = 100 + year * 0.5 + (year * 53 % 7);
        const double product =
            1.01 * std::pow(capital, 0.25) * std::pow(labour, 0.75) * (1 + (year % 5) * 0.01);
        text += QByteArray::number(year) + ':' + QByteArray::number(product, 'f', 2) + ':'
                + QByteArray::number(capital, 'f', 2) + ':' + QByteArray::number(labour, 'f', 2) + "\n";
    }
    return text;
}

void SaveReport(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    // QTemporaryDir removes the folder, with both files in it, when SaveReport returns.
    QTemporaryDir folder;
    const QString observations = QDir(folder.path()).filePath(QStringLiteral("observations.txt"));
    const QString report = QDir(folder.path()).filePath(QStringLiteral("report.pdf"));
    QFile file(observations);
    if (!file.open(QIODevice::WriteOnly) || file.write(ObservationFile(rows)) < 0) {
        state.SkipWithError("cannot write the observations");
        return;
    }
    file.close();

    QString error;
    // A failure lands in `error` and is checked after each trigger. Warnings are dropped.
    Application::instance()->setErrorReporter([&error](const QString& message) { error = message; });
    Application::instance()->setWarningReporter([](const QString&) {});
    // The save chooser always answers with the same path, and the overwrite question is always
    // answered yes. Saving never waits for a user, and a repeated save replaces the same PDF.
    file_chooser::SetSaveChooser([&report](const file_chooser::Request&) { return report; });
    file_chooser::SetOverwriteQuestion([](QWidget*, const QString&) { return true; });
    TForm1 window;
    window.show();
    // The file is loaded before the loop, so only the report command is timed.
    window.loadObservationFile(observations);
    for (auto _ : state) {
        window.actions.saveReport->trigger();
        if (!error.isEmpty() || !QFile::exists(report)) {
            const std::string reason = error.isEmpty() ? "no report written" : error.toStdString();
            state.SkipWithError(reason.c_str());
            return;
        }
    }
    // The size of the last PDF written. The row count feeds the complexity fit that Complexity()
    // asks for.
    state.counters["bytes"] = static_cast<double>(QFile(report).size());
    state.SetComplexityN(rows);
}

BENCHMARK(SaveReport)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before the application object exists, so the benchmark runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    // Qt has already taken its own options out of argc and argv, so benchmark::Initialize sees
    // only the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
