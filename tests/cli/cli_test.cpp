// Runs the built cobb-douglas-cli as a user would and checks its output and
// exit status.

#include "tests/case_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Result of one run. status stays -1 when the program could not be started or did not exit
// normally.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A path in the temporary folder that no other test process uses.
fs::path TempPath(const std::string& name)
{
    // The process id keeps parallel test processes apart. Within one process the same name always
    // gives the same path, so each user removes its file when done.
    return fs::path(testing::TempDir()) / ("cli_" + std::to_string(getpid()) + "_" + name);
}

// Runs the program with `arguments` under the variables in `environment`.
Outcome RunCli(const std::string& environment, const std::string& arguments)
{
    const fs::path errPath = TempPath("stderr.txt");
    // The shell runs this command. The environment comes first, so a prefix such as "LC_ALL=C" or
    // "timeout 10" applies to the program. Arguments are not quoted, so cases may use redirections
    // or $(…). Standard error goes to a file because popen captures only standard output.
    const std::string command = environment + " " + COBB_CLI + " " + arguments + " 2>" + errPath.string();
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    // A shell that cannot be started leaves the default Outcome: status -1 and both outputs empty.
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    // Reads in 4096-byte blocks until fread returns 0 at the end of the output.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.out.append(buffer.data(), n);
    // pclose waits for the shell and returns its wait status. A run ended by a signal is reported
    // as -1.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose, when the program has finished writing the file.
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    err.close();
    fs::remove(errPath);
    return run;
}

// The output as the cases search it: JSON in its compact form, so that they
// do not depend on its indentation. JSON that does not parse fails the test.
std::string Searchable(const std::string& options, const std::string& out)
{
    // Only JSON is normalised. A text report, or empty output after a failure, is searched as
    // printed.
    if (options.find("--json") == std::string::npos || out.empty())
        return out;
    // Parsing without exceptions: bad text gives a discarded value, so the test records it and
    // goes on.
    const auto json = nlohmann::ordered_json::parse(out, nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << "not JSON:\n" << out;
        return out;
    }
    // dump() with no indent writes no spaces, so pieces are written as "a":"x". ordered_json keeps
    // the program's key order, which pieces spanning several keys rely on.
    return json.dump();
}

const std::string kExample = std::string(COBB_EXAMPLES_DIR) + "/cobb-douglas-1928.txt";

// One run: the environment prefix, the options, the file given last, the expected exit status and
// the pieces each output must contain.
struct CliCase {
    std::string name;
    std::string environment;
    std::string options;
    // The file given last: the shipped example unless a text or a path is set.
    std::optional<std::string> fileText;
    // Passed to the shell as is, so it may be a redirection such as "- < file". An empty string
    // runs the program with no file.
    std::optional<std::string> path;
    // The cases expect 0 for a finished computation, 1 for a failed computation or forecast, and 2
    // for a rejected option or file.
    int status;
    // Substrings of standard output, searched after Searchable compacts any JSON.
    std::vector<std::string> inOut;
    std::vector<std::string> inErr;
};

class CliTest : public testing::TestWithParam<CliCase> {};

TEST_P(CliTest, PrintsAndExitsAsExpected)
{
    const CliCase& c = GetParam();
    // fileText takes precedence: the temporary file replaces whatever path gave.
    std::string file = c.path.value_or(kExample);
    if (c.fileText) {
        file = TempPath("observations.txt").string();
        // Binary mode, so that \r, NUL and UTF-16 bytes reach the file unchanged.
        std::ofstream(file, std::ios::binary) << *c.fileText;
    }
    const Outcome run = RunCli(c.environment, c.options + " " + file);
    if (c.fileText)
        fs::remove(file);

    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string out = Searchable(c.options, run.out);
    for (const std::string& piece : c.inOut)
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nnot in\n" << out;
    for (const std::string& piece : c.inErr)
        EXPECT_NE(run.err.find(piece), std::string::npos) << piece << "\nnot in\n" << run.err;
    // A successful run must write nothing to standard error unless the case lists what it may say
    // there, such as a load warning.
    if (c.status == 0 && c.inErr.empty()) {
        EXPECT_EQ(run.err, "");
    }
}

// Utf16LittleEndian gives its length, 26, because the literal holds NULs that would end a plain C
// string. ADevice runs under timeout 10 because /dev/zero never ends. SeparatorByteFF lets the
// shell's printf produce the byte 0xFF as the separator. StandardInput names "-" and feeds the
// example through a shell redirection.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliTest,
    testing::Values(
        CliCase{
            "JsonOfTheExample",
            "",
            "--json --separator ,",
            {},
            {},
            0,
            {R"j("observations":[["1","100","100","100"],)j", R"j(["24","240","431","161"])j",
             R"j(["1","0,000000","0,000000","0,000000","0,000000","0,014545","-0,014545","0,000000","—"])j",
             R"j(["Sum","9,450256","2,750702","1,570108","5,637417","2,750703","-9,99999999973245E-7","0,510672","1283,826080"]],)j",
             R"j(["24","240","209,808"])j",
             R"j("captions":{"a":"a=0,254133","A":"A=1,014651","b":"b=0,0145","mean_error":"Aср=55,819 %","r2":"R2= 94,171 %"})j",
             R"j("formula":"Y=1,014651*(K^0,254133)*(L^0,745867)")j", R"j("alfa":0.254133)j",
             R"j("A":1.01465)j", R"j("error":null)j"},
            {}},
        CliCase{"ReportOfTheExample",
                "",
                "--separator ,",
                {},
                {},
                0,
                {"Год         X          Z        X*Z", "Sum  9,450256   2,750702",
                 "a=0,254133\nA=1,014651\nb=0,0145\n", "Y=1,014651*(K^0,254133)*(L^0,745867)", "Aср=55,819 %",
                 " 24              240             209,808\n", "R2= 94,171 %"},
                {}},
        // Without --separator the locale's decimal point is used.
        CliCase{"SeparatorOfTheCLocale",
                "LC_ALL=C",
                "--json",
                {},
                {},
                0,
                {R"j("a":"a=0.254133")j", R"j(["2","0.018868","-0.038840")j"},
                {}},
        // The tables keep what was written before the failure.
        CliCase{"ZeroLabour",
                "",
                "--json --separator ,",
                "1:1:1\r\n3,5:2:0\r\n",
                {},
                1,
                {R"j(["2","3,5","2","0"])j", R"j("fit":[],)j", R"j("a":"a=")j",
                 R"j("error":"Floating point division by zero\nСтрока 2, столбец «Труд (L)».")j"},
                {"Floating point division by zero\nСтрока 2, столбец «Труд (L)»."}},
        CliCase{"QuoteAndControlCharacterEscaped",
                "",
                "--json --separator ,",
                "1:1:1\n2\"\x01\\:2:1\n",
                {},
                1,
                {R"j(["2","2\"\u0001\\","2","1"])j",
                 // The message shows the control character, where a NUL would cut it.
                 R"j("error":"'2\"\\x01\\' is not a valid floating point value\nСтрока 2)j"},
                {}},
        // The report says it failed, also when saved with "> report.txt".
        CliCase{"EmptyCellIsAFailure",
                "",
                "--separator ,",
                "1:1:1\n3,5:2\n",
                {},
                1,
                {"Вычисление не выполнено\nПустая ячейка: вычисление остановлено.\nСтрока 2, столбец «Труд "
                 "(L)».\n"},
                {"Строка 2, столбец «Труд (L)»."}},
        CliCase{"StatisticsOfTheExample",
                "",
                "--json --separator ,",
                {},
                {},
                0,
                {"\"statistics\":{\"n\":24,\"a\":{\"estimate\":0.2541331", "\"standard_error\":0.04122",
                 "\"r2\":0.63336", "\"alpha\":{\"estimate\":0.23305", "\"constant_returns\":{\"f\":0.19558",
                 "\"p\":0.66283",
                 "\"conclusion\":\"гипотеза α + β = 1 не отвергается: отдача от масштаба постоянная\"",
                 "\"mean_relative_error\":4.2878"},
                {}},
        CliCase{
            "StatisticsSectionOfTheReport",
            "",
            "--separator ,",
            {},
            {},
            0,
            // Each figure is followed by its reading, under the values.
            {"R2= 94,171 %\n\nСтатистика\nРегрессия Z = b + a·X\n" + std::string(49, ' ')
                 + "в логарифмах: Z = ln(Y/L), X = ln(K/L); a и b те же, что в подписях\nЧисло наблюдений  ",
             "    95 % доверительный интервал a                [0,168641; 0,339626]\n",
             "Проверка α + β = 1, F(1; 21)                     0,1956\n"},
            {}},
        // Solow's series, whose residuals fail all three tests.
        CliCase{"DiagnosticsOfSolowsSeries",
                "",
                "--json --separator ,",
                {},
                std::string(COBB_EXAMPLES_DIR) + "/solow-1957.txt",
                0,
                {"\"diagnostics\":{\"levels_fit\":{\"converged\":true,\"failure\":null,"
                 "\"iterations\":9,"
                 "\"a\":{\"estimate\":0.62814",
                 "\"residuals\":[{\"year\":\"1\",\"residual\":-0.14944",
                 // DW's p, 7.6346573859793326e-31 by the saddlepoint inversion in R, as the number it is.
                 "\"p\":7.6346573859", "\"breusch_godfrey\":{\"lm\":38.4316",
                 "\"conclusion\":\"гипотеза о нормальности остатков отвергается\"",
                 "\"lambda\":{\"estimate\":0.0185537", "\"tfp_growth_percent\":1.87269",
                 "\"at_means\":{\"fitted\":0.88978236", "{\"year\":\"41\",\"fitted\":0.90933539",
                 "\"r2\":0.14325", "\"start_rss\":1.427176",
                 // R's NeweyWest(m, lag = 3, prewhite = FALSE, adjust = TRUE): se 0.3661536795.
                 "\"residual_tests_line\":{\"a\":0.84541",
                 "\"newey_west\":{\"lag\":3,\"a\":{\"estimate\":0.845418", "\"standard_error\":0.366153",
                 "\"A\":{\"estimate\":0.392682"},
                {}},
        CliCase{"DiagnosticsSectionOfTheReport",
                "",
                "--separator ,",
                {},
                {},
                0,
                {"\nДиагностика\nМНК в уровнях: Y = A·K^a·L^(1−a)\n" + std::string(53, ' ')
                     + "метод Левенберга–Марквардта: A и a, при которых Σ(Y − Ŷ)² наименьшая\n"
                       "Итерации от оценок в логарифмах                      сошлись, итераций: 5\n",
                 "Сумма квадратов остатков Σ(Y − Ŷ)² (в уровнях)       2564,648514\n",
                 "\nОстатки регрессии Z = b + a·X\n", "\nТесты остатков: прямая МНК по X и Z таблицы  ",
                 "  a = 0,254134; b = 0,014545 (в подписи a = 0,254133)\nСтатистика Дарбина–Уотсона DW  ",
                 "  1,6164\n" + std::string(53, ' ')
                     + "близко к 2 — автокорреляции нет; близко к 0 — положительная автокорреляция\n",
                 "  0,1171\n", "Рост производительности факторов в год, e^λ − 1      0,620 %\n",
                 "    24                                               Ŷ = 209,808492; MPK = "
                 "0,123711; MPL = 0,971983\n"},
                {}},
        // What two observations cannot give is null, the verdict says why.
        CliCase{"StatisticsOfTwoObservations",
                "",
                "--json --separator ,",
                "2:1:1\n3,5:2:1\n",
                {},
                0,
                {"\"standard_error\":null,\"t\":null,\"p\":null,\"ci95\":[null,null]",
                 "\"alpha\":{\"estimate\":null,\"standard_error\":null}",
                 "\"conclusion\":\"недостаточно наблюдений\"",
                 "\"levels_fit\":{\"converged\":false,\"failure\":\"недостаточно наблюдений: нужно не "
                 "меньше трёх\","
                 "\"iterations\":0,\"a\":{\"estimate\":null,\"standard_error\":null,\"t\":null,"
                 "\"p\":null,\"ci95\":[null,null]}"},
                {}},
        CliCase{"NoStatisticsAfterAnEmptyCell",
                "",
                "--json --separator ,",
                "1:1:1\n3,5:2\n",
                {},
                1,
                {"\"statistics\":null,", "\"diagnostics\":null,"},
                {}},
        // R 4.2.2: exp(predict(lm(z ~ x), data.frame(x = log(k / l)), interval = "prediction")) * l gives
        // 220,904335 in [193,866675; 251,712808] and, for Solow's 3,5:1, 1,132415 in [0,739420; 1,734282].
        CliCase{"ForecastsWithTheirIntervals",
                "",
                "--separator , --forecast 450:170 --forecast 200:130",
                {},
                {},
                0,
                {"\nПрогноз\nГод  ОПФ(К)  Численость (L)  Прогноз (Y)    95 % интервал прогноза\n"
                 "  1     450             170   220,904191  [193,866518; 251,712683]\n"
                 "  2     200             130   147,165178  [130,415656; 166,065872]\n"},
                {}},
        CliCase{"ForecastsInJson",
                "",
                "--json --separator , --forecast 3,5:1",
                {},
                std::string(COBB_EXAMPLES_DIR) + "/solow-1957.txt",
                0,
                {"\"forecasts\":[{\"K\":\"3,5\",\"L\":\"1\",\"forecast\":1.13241", "\"low\":0.73942",
                 "\"high\":1.73428"},
                {}},
        CliCase{"ForecastOfABadNumber",
                "",
                "--json --separator , --forecast 1:x",
                {},
                {},
                1,
                {"\"forecasts\":null,"},
                {"Строка 1, столбец «Численость (L)»."}},
        CliCase{"ForecastWithoutLabour", "", "--forecast 450", {}, {}, 2, {}, {"--forecast ждёт K:L."}},
        CliCase{"MissingFile", "", "--json", {}, "nowhere/missing.txt", 2, {}, {"File not found"}},
        CliCase{"StandardInput",
                "",
                "--json --separator ,",
                {},
                "- < " + kExample,
                0,
                {R"j(["24","240","431","161"])j", R"j("a":"a=0,254133")j"},
                {}},
        CliCase{"LinesEndedByCrAlone",
                "",
                "--json --separator ,",
                "1520,5:310:42\r1600:320:43\r1700:330:44\r",
                {},
                0,
                {R"j(["1","1520,5","310","42"])j", R"j(["3","1700","330","44"])j"},
                {}},
        CliCase{"Utf16LittleEndian",
                "",
                "--json --separator ,",
                std::string("\xFF\xFE"
                            "1\0:\0"
                            "2\0:\0"
                            "3\0\r\0\n\0"
                            "4\0:\0"
                            "5\0:\0"
                            "7\0",
                            26),
                {},
                0,
                {R"j(["1","1","2","3"])j", R"j(["2","4","5","7"])j"},
                {}},
        CliCase{"AFolder",
                "",
                "--json",
                {},
                "/",
                2,
                {},
                {"I/O error 21\nНе удалось прочитать файл «/»: это папка, а не файл."}},
        CliCase{"ADevice",
                "timeout 10",
                "--json",
                {},
                "/dev/zero",
                2,
                {},
                {": это устройство, а не обычный файл."}},
        CliCase{"NoFile", "", "--json", {}, "", 2, {}, {"FILE"}},
        CliCase{"LongSeparator", "", "--separator ,,", {}, {}, 2, {}, {"--separator"}},
        // Only the two decimal separators a number may be written with.
        CliCase{"SeparatorDigit", "", "--separator 1", {}, {}, 2, {}, {"--separator ждёт «,» или «.»."}},
        CliCase{"SeparatorLetterOfExponent", "", "--separator e", {}, {}, 2, {}, {"--separator ждёт"}},
        CliCase{"SeparatorMinus", "", "--separator -", {}, {}, 2, {}, {"--separator ждёт"}},
        CliCase{"SeparatorBlank", "", "--separator ' '", {}, {}, 2, {}, {"--separator ждёт"}},
        CliCase{"SeparatorEmpty", "", "--separator ''", {}, {}, 2, {}, {"--separator ждёт"}},
        CliCase{"SeparatorColon", "", "--separator :", {}, {}, 2, {}, {"--separator ждёт"}},
        CliCase{"SeparatorByteFF",
                "",
                "--separator \"$(printf '\\377')\"",
                {},
                {},
                2,
                {},
                {"--separator ждёт"}},
        CliCase{"SeparatorPoint", "", "--json --separator .", {}, {}, 0, {R"j("a":"a=0.254133")j"}, {}},
        CliCase{"DoubleDashEndsTheOptions",
                "",
                "--json --separator , --",
                {},
                {},
                0,
                {R"j("a":"a=0,254133")j"},
                {}},
        // After "--" a name that starts with '-' is a file.
        CliCase{"OptionAfterDoubleDashIsAFile", "", "--json --", {}, "--json", 2, {}, {"«--json»"}},
        // What the file holds besides observations is said, and the rest computed.
        CliCase{"LoadWarningOnStandardError",
                "",
                "--json --separator ,",
                "2:1:1\n3,5:2:1:9\n8:8:2\n",
                {},
                0,
                {R"j("a":"a=)j"},
                {"Файл загружен, но в нём не только наблюдения Y:K:L.\nСтрока 2: полей больше трёх"}},
        CliCase{"UnknownOption", "", "--xml", {}, {}, 2, {}, {"--xml"}}),
    CaseName());

// The example's observations as a semicolon-separated table with years and
// a header, its columns in the order L, Y, Год, K.
std::string ExampleTable()
{
    std::ifstream example(kExample);
    // The header puts the columns in an order unlike Y:K:L, so the cases check that names, numbers
    // and guessing each pick the right column.
    std::string table = "Труд;Выпуск;Год;Капитал\n";
    // Years start at 1899, so the 24th line becomes 1922.
    int year = 1899;
    for (std::string line; std::getline(example, line); ++year) {
        // Each line Y:K:L is split at its first two colons and rewritten as L;Y;year;K. For
        // example, 240:431:161 on the 24th line becomes 161;240;1922;431.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        table += line.substr(second + 1) + ";" + line.substr(0, first) + ";" + std::to_string(year) + ";"
                 + line.substr(first + 1, second - first - 1) + "\n";
    }
    return table;
}

TEST(Cli, ReadsTheColumnsOfASpreadsheet)
{
    const fs::path table = TempPath("observations.csv");
    std::ofstream(table, std::ios::binary) << ExampleTable();
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::vector<std::string> inOut;
        std::string inErr;
    };
    // The leading space separates the path from the options it is appended to.
    const std::string file = " " + table.string();
    // ByNames spells the names in letter cases other than the header's. ByNumbers names no year
    // column, so its rows are numbered from 1, as in the Y:K:L file.
    const Case cases[] = {
        {"ByNames",
         "--json --separator , --columns выпуск,Капитал,ТРУД,Год" + file,
         0,
         {R"j("a":"a=0,254133")j", R"j(["1899","100","100","100"])j", R"j(["1922","240","431","161"])j"},
         ""},
        {"ByNumbers",
         "--json --separator , --columns 2,4,1" + file,
         0,
         {R"j("a":"a=0,254133")j", R"j(["24","240","431","161"])j"},
         ""},
        {"Guessed", "--json --separator ," + file, 0, {R"j(["1922","240","431","161"])j"}, ""},
        {"UnknownName",
         "--columns Y,K,L" + file,
         2,
         {},
         "нет столбца «Y»; в заголовке: Труд, Выпуск, Год, Капитал"},
        {"TooFewColumns", "--columns 1,2" + file, 2, {}, "--columns ждёт Y,K,L или Y,K,L,ГОД"},
        {"NotASpreadsheet", "--columns 1,2,3 " + kExample, 2, {}, "--columns — только для таблиц"},
        {"NoValue", "--columns", 2, {}, "--columns ждёт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunCli("", c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string out = Searchable(c.arguments, run.out);
        for (const std::string& piece : c.inOut)
            EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nnot in\n" << out;
        // An empty inErr matches any standard error, since finding an empty string returns 0.
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    }
    // One table serves every case and is removed after the last.
    fs::remove(table);
}

// A file from an old disk named in Windows-1251, «данные.txt»: the name's
// bytes are not UTF-8, and the program opens the file they name.
TEST(Cli, OpensAFileWhoseNameIsNotUtf8)
{
    // The name's bytes are not UTF-8; TempPath passes them through unchanged.
    const fs::path file = TempPath("\xE4\xE0\xED\xED\xFB\xE5.txt");
    fs::copy_file(kExample, file, fs::copy_options::overwrite_existing);
    // Single quotes keep the name one shell argument.
    const Outcome run = RunCli("", "--json --separator , '" + file.string() + "'");
    fs::remove(file);
    EXPECT_EQ(run.status, 0) << run.err;
    // The raw output is searched here, not the compacted one, so the piece keeps the space after
    // the colon.
    EXPECT_NE(run.out.find(R"j("alfa": 0.254133)j"), std::string::npos) << run.out;
}

// A FIFO nobody writes to is refused at once; opening it would wait for ever.
TEST(Cli, RefusesAFifoWithoutWaiting)
{
    const fs::path fifo = TempPath("fifo.txt");
    // The FIFO is created with no writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // timeout 10 bounds the run, so a program that blocked opening the FIFO would end instead of
    // hanging the suite.
    const Outcome run = RunCli("timeout 10", fifo.string());
    fs::remove(fifo);
    EXPECT_EQ(run.status, 2);
    // The whole of standard error is compared, including the platform line and the final newline.
    EXPECT_EQ(run.err, "File access denied\nНе удалось прочитать файл «" + fifo.string()
                           + "»: это именованный канал (FIFO), а не обычный файл.\n");
}

// Runs the program with `arguments` and the example, its standard output
// on `output`, closed when -1, SIGPIPE ignored; the outcome's `out` is empty.
Outcome RunWithOutput(std::vector<std::string> arguments, int output)
{
    const fs::path errPath = TempPath("stderr.txt");
    // argv[0] is the program's path, and the example is always the last argument.
    arguments.insert(arguments.begin(), COBB_CLI);
    arguments.push_back(kExample);
    std::vector<char*> argv;
    // execv takes non-const char*. The pointers point into the strings of arguments, which stay
    // alive through execv.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Forking instead of popen lets the child's standard output be any descriptor, or none.
    // SIGPIPE is ignored in the child and stays ignored across execv, so a write to a pipe with no
    // reader fails with EPIPE instead of killing the program.
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        // With -1, standard output is closed and the program's writes fail with EBADF. Otherwise
        // the given descriptor becomes standard output.
        if (output < 0)
            ::close(STDOUT_FILENO);
        else
            ::dup2(output, STDOUT_FILENO);
        ::signal(SIGPIPE, SIG_IGN);
        ::execv(COBB_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    fs::remove(errPath);
    return run;
}

// A report that cannot be written is a failure with the reason, never a
// silent success: a full disk, a closed descriptor, a reader that left.
TEST(Cli, ReportsEveryFailureToWriteItsOutput)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int output;
        std::string message;
    };
    // Writes to /dev/full fail with ENOSPC. O_CLOEXEC keeps this descriptor and the pipe's out of
    // the program; dup2 gives the child its own copy on standard output without that flag.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int ends[2];
    // The read end is closed at once, so any write to the other end fails with EPIPE.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // nobody reads
    // Each expected message is the platform's text, then a line naming standard output.
    const auto failure = [](const std::string& platform) {
        return platform + "\nНе удалось записать файл «стандартный вывод».\n";
    };
    // 9 and 32 are the errno values EBADF and EPIPE. --help is included so that the help text,
    // too, must report a failed write.
    const Case cases[] = {
        {"report to a full device", {"--separator", ","}, full, failure("Disk full")},
        {"JSON to a full device", {"--json"}, full, failure("Disk full")},
        {"help to a full device", {"--help"}, full, failure("Disk full")},
        {"report to a closed descriptor", {"--json"}, -1, failure("I/O error 9")},
        {"report to a pipe nobody reads", {"--json"}, ends[1], failure("I/O error 32")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunWithOutput(c.arguments, c.output);
        // Every case must exit 1 with exactly the expected standard error.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
    ::close(full);
    ::close(ends[1]);
}

// A failed estimation leaves placeholders and empty coefficients behind: the
// report shows none of them, only that it failed and why.
TEST(Cli, AFailedEstimationReportsOnlyThatItFailed)
{
    const fs::path file = TempPath("failing.txt");
    // Every row has K = L, so X = ln(K/L) is 0 in all three rows and n·ΣX² − (ΣX)² is 0: a cannot
    // be estimated.
    std::ofstream(file, std::ios::binary) << "1:1:1\n2:1:1\n3:1:1\n";
    const Outcome run = RunCli("", "--separator , " + file.string());
    fs::remove(file);
    EXPECT_EQ(run.status, 1);
    // Standard output must hold only the failure line, followed by the same text as standard
    // error.
    EXPECT_EQ(run.out, "Вычисление не выполнено\n" + run.err);
}

// Columns are padded to at most 24 characters: a cell of 100 000 characters
// is printed once, whole, instead of widening every row to its width.
TEST(Cli, ReportIsAboutAsLongAsItsInput)
{
    // 100 000 zeros followed by 5 is the number 5, written with 100 001 characters.
    const std::string longCell = std::string(100000, '0') + "5";
    const std::string text = "1:1:1\n" + longCell + ":2:1\n3:4:2\n";
    const fs::path file = TempPath("long.txt");
    std::ofstream(file, std::ios::binary) << text;
    const Outcome run = RunCli("", "--separator , " + file.string());
    fs::remove(file);

    EXPECT_EQ(run.status, 0) << run.err;
    // The cell once, and the report's own lines of some ten kilobytes.
    EXPECT_LT(run.out.size(), text.size() + 15000);
    std::size_t longLines = 0;
    for (std::size_t start = 0, end; start < run.out.size(); start = end + 1) {
        end = run.out.find('\n', start);
        const std::string line = run.out.substr(start, end - start);
        // A line over 300 characters must hold the whole cell, and exactly one such line is
        // allowed.
        if (line.size() > 300) {
            ++longLines;
            EXPECT_NE(line.find(longCell), std::string::npos);
        }
    }
    EXPECT_EQ(longLines, 1u);
}

}  // namespace
