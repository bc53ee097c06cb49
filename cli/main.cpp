// cobb-douglas-cli: runs the estimation of "Вычислить" on an observation
// file and prints a report or one JSON object.

#include "cli/descriptor_output.h"
#include "cli/text_report.h"
#include "model/compute.h"
#include "model/estimation.h"
#include "model/file_io.h"
#include "model/observation_file.h"
#include "model/sheet_columns.h"
#include "model/spreadsheet.h"
#include "model/workbook.h"

#include <clocale>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Exit statuses: 0 when complete; 1 when computing, a forecast or writing output fails; 2 for a
// usage error or a load that throws.
constexpr int kComplete = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "Использование: cobb-douglas-cli [--json] [--separator C] [--forecast K:L]... [--columns Y,K,L[,ГОД]] "
    "[--] FILE\n"
    "Оценивает производственную функцию Кобба-Дугласа Y=A*K^a*L^(1-a) по файлу\n"
    "наблюдений (строки Y:K:L) и печатает расчётную таблицу, коэффициенты,\n"
    "аппроксимацию, R2 и статистику оценки.\n"
    "  --json          один объект JSON вместо отчёта\n"
    "  --separator C   десятичный разделитель, «,» или «.» (по умолчанию из локали)\n"
    "  --forecast K:L  прогноз Y при капитале K и труде L с 95 % интервалом\n"
    "                  (можно повторять; числа с тем же разделителем)\n"
    "  --columns Y,K,L[,ГОД]\n"
    "                  столбцы таблицы .csv, .xlsx или .ods: имена из строки\n"
    "                  заголовков или номера с 1 (без него столбцы угадываются)\n"
    "  --              конец параметров: дальше только FILE\n"
    "  FILE            файл наблюдений (строки Y:K:L) или таблица .csv, .xlsx, .ods;\n"
    "                  «-» — стандартный ввод\n";

// What standard output is called in messages about writing to it.
const std::string kStandardOutput = "стандартный вывод";

struct Options {
    bool help = false;
    bool json = false;
    char separator = ',';
    std::string file;
    std::optional<std::string> columns;                          // --columns of a spreadsheet
    std::vector<std::pair<std::string, std::string>> forecasts;  // K and L texts
};

// The user's decimal point, or ',' when the locale's is not one character.
char LocaleSeparator()
{
    // This adopts the environment's locale for the whole process. localeconv then reports that
    // locale's decimal point.
    std::setlocale(LC_ALL, "");
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && std::strlen(point) == 1 ? point[0] : ',';
}

// The options (only `help` set when help is asked for), or nothing after
// printing the usage error to stderr.
std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    std::optional<char> separator;
    bool haveFile = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // "-" alone is standard input, a file.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        // After "--", every argument, even "-x", counts as the file. A second file is a usage
        // error.
        if (!isOption) {
            if (haveFile) {
                std::cerr << "Нужен ровно один файл.\n" << kUsageText;
                return std::nullopt;
            }
            options.file = std::string(argument);
            haveFile = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Help returns at once: the arguments after it are not checked, and no file is needed.
            options.help = true;
            return options;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--separator") {
            // A missing value becomes an empty view and fails the check, so given.front() is only
            // reached with a one-character value.
            const std::string_view given = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            if (given != "," && given != ".") {
                std::cerr << "--separator ждёт «,» или «.».\n" << kUsageText;
                return std::nullopt;
            }
            separator = given.front();
            ++i;
        } else if (argument == "--forecast") {
            const std::string_view planned =
                i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            // Exactly one colon with text on both sides is accepted: "100:50" gives K "100" and L
            // "50", while ":50", "100:", "100" and "1:2:3" are refused. The numbers are read
            // later, by RunForecasts.
            const std::size_t colon = planned.find(':');
            if (colon == 0 || colon == std::string_view::npos || colon + 1 == planned.size()
                || planned.find(':', colon + 1) != std::string_view::npos) {
                std::cerr << "--forecast ждёт K:L.\n" << kUsageText;
                return std::nullopt;
            }
            options.forecasts.emplace_back(planned.substr(0, colon), planned.substr(colon + 1));
            ++i;
        } else if (argument == "--columns") {
            if (i + 1 >= argc) {
                std::cerr << "--columns ждёт Y,K,L или Y,K,L,ГОД.\n" << kUsageText;
                return std::nullopt;
            }
            // The text is not parsed here; ColumnsFromOption reads it in Load.
            options.columns = argv[++i];
        } else {
            std::cerr << "Неизвестный параметр " << argument << ".\n" << kUsageText;
            return std::nullopt;
        }
    }
    if (!haveFile) {
        std::cerr << kUsageText;
        return std::nullopt;
    }
    if (options.columns && model::FormatOfFileName(options.file) == model::SpreadsheetFormat::kNone) {
        std::cerr << "--columns — только для таблиц .csv, .xlsx и .ods.\n" << kUsageText;
        return std::nullopt;
    }
    // The locale is consulted only after the loop and only without --separator, so help and usage
    // errors never change it.
    options.separator = separator ? *separator : LocaleSeparator();
    return options;
}

// Loads the file's observations: a spreadsheet's picked columns, or the lines
// of an observation file (standard input for "-"), what those hold besides
// observations said on standard error.
void Load(model::Workbook& book, const Options& options)
{
    const model::SpreadsheetFormat format = model::FormatOfFileName(options.file);
    // "-" is read from standard input only on this branch, the one for names that are not
    // spreadsheets.
    if (format == model::SpreadsheetFormat::kNone) {
        model::ObservationFileReport report(options.separator);
        model::LoadObservations(book, options.file == "-"
                                          ? model::ReadObservationStream(STDIN_FILENO, "-", &report)
                                          : model::ReadObservationFile(options.file, &report));
        const std::string notice = model::LoadNotice(report);
        if (!notice.empty())
            std::cerr << notice << '\n';
        return;
    }
    const model::Spreadsheet sheets = model::ReadSpreadsheetFile(options.file, format);
    // Columns given by the user replace guessing.
    const model::ColumnPick pick =
        options.columns ? model::ColumnsFromOption(sheets, *options.columns) : model::GuessColumns(sheets);
    model::LoadPickedObservations(book, model::PickObservations(sheets, pick, options.separator));
}

// Writes to standard output whatever `print` writes and closes it, so that a
// full disk, a closed pipe or a closed descriptor is noticed: false after a
// message on standard error then.
template <typename Print>
bool Emit(Print print)
{
    // close() closes the standard output descriptor itself. Each path through main calls Emit
    // once: for help or for the report.
    cli::DescriptorOutput buffer(STDOUT_FILENO, kStandardOutput);
    std::ostream output(&buffer);
    // A failed write inside print throws nothing; the stream turns bad, and the kept error comes
    // out of close().
    print(output);
    try {
        buffer.close();
    } catch (const model::FileError& error) {
        std::cerr << error.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options)
        return kUsage;
    if (options->help)
        return Emit([](std::ostream& output) { output << kUsageText; }) ? kComplete : kFailed;

    model::Workbook book;
    try {
        // Any exception while loading, such as an unreadable file or a bad --columns, exits with 2
        // before anything goes to standard output.
        Load(book, *options);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kUsage;
    }

    // The first failure is kept here. The report is still written with the failure in it, and the
    // failure is repeated on standard error.
    std::optional<std::string> error;
    try {
        const model::ComputeOutcome outcome = model::ComputeWithStatistics(book, options->separator);
        // An incomplete run stopped at an empty cell. ComputationError makes the message from its
        // row and column.
        if (!outcome.complete())
            error = model::ComputationError("Пустая ячейка: вычисление остановлено.", outcome.emptyRow,
                                            outcome.emptyColumn)
                        .what();
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    std::optional<cli::ForecastRun> forecast;
    // Forecasts run only after a successful computation, and only when some were asked for;
    // otherwise `forecast` stays empty.
    if (!error && !options->forecasts.empty()) {
        try {
            forecast = cli::RunForecasts(book, options->forecasts, options->separator);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
    }

    const bool written = Emit([&](std::ostream& output) {
        if (options->json)
            cli::PrintJson(output, book, forecast, error);
        else
            cli::PrintReport(output, book, options->separator, forecast, error);
    });
    // Emit has already printed the write failure, so the computation error is not printed then.
    if (!written)
        return kFailed;
    // A computation or forecast failure exits with 1 even though the report was written.
    if (error) {
        std::cerr << *error << '\n';
        return kFailed;
    }
    return kComplete;
}
