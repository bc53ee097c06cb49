#include "model/diagnostics.h"

#include "model/compute.h"
#include "model/estimation.h"
#include "model/number_text.h"
#include "model/observation_file.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include "tests/model/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace model {
namespace {

using namespace figures;

void ExpectProducts(const MarginalProducts& actual, double fitted, double capital, double labour)
{
    EXPECT_NEAR(actual.fitted, fitted, 1e-8 * fitted);
    EXPECT_NEAR(actual.capital, capital, 1e-8 * capital);
    EXPECT_NEAR(actual.labour, labour, 1e-8 * labour);
}

// The references are R 4.2 with lmtest 0.9, on full-precision logarithms
// (ours rest on the six-decimal ones the calculation table shows):
//   d <- read.table(file, sep = ":", dec = ",", col.names = c("Y", "K", "L"))
//   x <- log(d$K / d$L); z <- log(d$Y / d$L); t <- seq_len(nrow(d)); m <- lm(z ~ x)
//   dwtest(m)                                  # exact p, alternative ρ > 0
//   bgtest(m, order = 1, type = "Chisq", fill = 0)
//   e <- residuals(m); u <- e - mean(e); S <- mean(u^3) / mean(u^2)^1.5; K <- mean(u^4) / mean(u^2)^2
//   JB <- nrow(d) / 6 * (S^2 + (K - 3)^2 / 4); pchisq(JB, 2, lower.tail = FALSE)
//   summary(lm(z ~ x + t)); confint(lm(z ~ x + t))
// The marginal products are of the program's own fitted function, so R is
// given its a and A (--json's "alfa" and "A"), which differ from lm's in the
// sixth digit:
//   yhat <- A * d$K^a * d$L^(1 - a); a * yhat / d$K; (1 - a) * yhat / d$L
//   yhat <- A * mean(d$K)^a * mean(d$L)^(1 - a); a * yhat / mean(d$K); (1 - a) * yhat / mean(d$L)
TEST(Diagnostics, AgreeWithROnTheCobbDouglas1928Data)
{
    const Workbook book = Example("cobb-douglas-1928.txt");
    const Diagnostics& d = *book.diagnostics;
    const ResidualTests& r = d.tests;
    const TrendFit& t = d.trend;
    ExpectFigures({
        {"DW", &r.durbinWatson, 1.616389807, 5e-5},
        {"DW p", &r.durbinWatsonP, 0.1170543728, 2e-5},
        {"BG", &r.breuschGodfrey, 0.1423855232, 5e-5},
        {"BG p", &r.breuschGodfreyP, 0.7059209028, 5e-5},
        {"skewness", &r.skewness, 0.451498776, 5e-5},
        {"kurtosis", &r.kurtosis, 2.707505688, 5e-5},
        {"JB", &r.jarqueBera, 0.9009575017, 5e-5},
        {"JB p", &r.jarqueBeraP, 0.6373229597, 5e-5},
        {"trend a", &t.a.value, 0.108681007499, 2e-5},
        {"trend se a", &t.a.standardError, 0.149653290631, 2e-5},
        {"trend t a", &t.a.t, 0.7262186287, 1e-4},
        {"trend p a", &t.a.p, 0.4757218504, 1e-4},
        {"trend low a", &t.a.low, -0.202540047607, 5e-5},
        {"trend high a", &t.a.high, 0.41990206261, 5e-5},
        {"lambda", &t.lambda.value, 0.006176191056, 1e-6},
        {"se lambda", &t.lambda.standardError, 0.006108946411, 1e-6},
        {"t lambda", &t.lambda.t, 1.0110075683, 1e-4},
        {"p lambda", &t.lambda.p, 0.3235206411, 1e-4},
        {"low lambda", &t.lambda.low, -0.006528058478, 2e-6},
        {"high lambda", &t.lambda.high, 0.01888044059, 2e-6},
        {"trend b", &t.b.value, -0.005384043305, 1e-5},
        {"trend se b", &t.b.standardError, 0.028059247538, 1e-5},
        {"trend p b", &t.b.p, 0.8496785078, 1e-4},
        {"trend R2", &t.r2, 0.6503778149, 1e-5},
        {"TFP growth", &t.productivityGrowth, 0.619530305, 1e-4},
    });
    ASSERT_EQ(d.marginal.size(), 24u);
    EXPECT_EQ(d.marginal.front().label, "1");
    // a = 0.25413315436796485, A = 1.0146512354451467.
    ExpectProducts(d.marginal.front(), 101.4651235, 0.2578565190, 0.7567947164);
    ExpectProducts(d.marginal.back(), 209.808492, 0.1237106587, 0.971982597);
    ExpectProducts(d.atMeans, 166.8584305, 0.1810858047, 0.8536439295);

    const std::vector<StatisticsLine> lines = DiagnosticsLines(d, ',');
    EXPECT_EQ(Value(lines, "Статистика Дарбина–Уотсона DW"), "1,6164");
    // lm: a = 0.25413415627, b = 0.01454461885.
    EXPECT_EQ(Value(lines, "Тесты остатков: прямая МНК по X и Z таблицы"),
              "a = 0,254134; b = 0,014545 (в подписи a = 0,254133)");
    EXPECT_EQ(Value(lines, "    p-значение DW (против ρ > 0)"), "0,1171");
    EXPECT_EQ(Value(lines, "    Вывод DW (уровень 5 %)"),
              "положительная автокорреляция остатков не обнаружена");
    EXPECT_EQ(Value(lines, "    Вывод LM (уровень 5 %)"),
              "гипотеза об отсутствии автокорреляции первого порядка не отвергается");
    EXPECT_EQ(Value(lines, "    Вывод JB (уровень 5 %)"), "гипотеза о нормальности остатков не отвергается");
    EXPECT_EQ(Value(lines, "λ"), "0,006176");
    EXPECT_EQ(Value(lines, "Рост производительности факторов в год, e^λ − 1"), "0,620 %");
    EXPECT_EQ(Value(lines, "Эластичность выпуска по капиталу a = 0,254133"),
              "при росте K на 1 % и неизменном L выпуск растёт примерно на 0,254 %");
    EXPECT_EQ(Value(lines, "Доли в выпуске при оплате по предельным продуктам"),
              "капитал 25,4 %, труд 74,6 %");
    EXPECT_EQ(Value(lines, "При средних K и L"), "Ŷ = 166,858430; MPK = 0,181086; MPL = 0,853644");
    EXPECT_EQ(Value(lines, "    24"), "Ŷ = 209,808492; MPK = 0,123711; MPL = 0,971983");
}

// Solow's series has L = 1, so X = ln K and Z = ln Y; the same R commands.
TEST(Diagnostics, AgreeWithROnTheSolow1957DataAndRejectWhereItDoes)
{
    const Workbook book = Example("solow-1957.txt");
    const Diagnostics& d = *book.diagnostics;
    const ResidualTests& r = d.tests;
    const TrendFit& t = d.trend;
    ExpectFigures({
        {"DW", &r.durbinWatson, 0.05055691042, 1e-5},
        {"BG", &r.breuschGodfrey, 38.43167911, 1e-4},
        {"BG p", &r.breuschGodfreyP, 5.670441537e-10, 1e-14},
        {"skewness", &r.skewness, 0.8590320237, 5e-5},
        {"kurtosis", &r.kurtosis, 2.16286982, 5e-5},
        {"JB", &r.jarqueBera, 6.239740475, 5e-4},
        {"JB p", &r.jarqueBeraP, 0.04416289873, 2e-5},
        {"trend a", &t.a.value, -0.08108273397, 2e-5},
        {"trend se a", &t.a.standardError, 0.0553676802510, 1e-5},
        {"trend p a", &t.a.p, 0.1512980233, 1e-4},
        {"lambda", &t.lambda.value, 0.01855373218, 1e-6},
        {"se lambda", &t.lambda.standardError, 0.0005784173002, 1e-7},
        {"t lambda", &t.lambda.t, 32.076724154, 5e-3},
        {"low lambda", &t.lambda.low, 0.01738278758, 1e-6},
        {"high lambda", &t.lambda.high, 0.01972467679, 1e-6},
        {"trend b", &t.b.value, -0.43503040699, 2e-5},
        {"trend se b", &t.b.standardError, 0.0482986575158, 1e-5},
        {"trend R2", &t.r2, 0.9726072941, 1e-5},
        {"TFP growth", &t.productivityGrowth, 1.872692212, 1e-4},
    });
    // p-values this small are compared on the six-decimal X and Z the
    // program's own least-squares line rests on, to a relative bound:
    //   x6 <- round(x, 6); z6 <- round(z, 6); m <- lm(z6 ~ x6)
    // DW's by dwtest(m, exact = TRUE), 7.6346573859764048e-31, and by the
    // inversion at the saddlepoint in R (durbin_watson_test.cpp),
    // 7.6346573859793326e-31; λ's by summary(lm(z6 ~ x6 + t)).
    for (const auto& [name, p, reference] : {std::tuple{"DW p", &r.durbinWatsonP, 7.6346573859793326e-31},
                                             std::tuple{"lambda p", &t.lambda.p, 3.9634862023552914e-29}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(p->known());
        EXPECT_NEAR(p->value, reference, 1e-8 * reference);
    }
    ASSERT_EQ(d.marginal.size(), 41u);
    // a = 0.8454182186170957, A = 0.3926822851443515.
    ExpectProducts(d.marginal.front(), 0.7234197746, 0.2968894452, 0.1118275174);
    ExpectProducts(d.marginal.back(), 0.9093353925, 0.284729151, 0.1405666848);
    ExpectProducts(d.atMeans, 0.8897823634, 0.2858630739, 0.1375441428);

    const std::vector<StatisticsLine> lines = DiagnosticsLines(d, ',');
    EXPECT_EQ(Value(lines, "    p-значение DW (против ρ > 0)"), "7,635E-31");
    EXPECT_EQ(Value(lines, "    Вывод DW (уровень 5 %)"),
              "есть положительная автокорреляция остатков первого порядка");
    EXPECT_EQ(Value(lines, "    Вывод LM (уровень 5 %)"),
              "гипотеза об отсутствии автокорреляции первого порядка отвергается");
    EXPECT_EQ(Value(lines, "    Вывод JB (уровень 5 %)"), "гипотеза о нормальности остатков отвергается");
    EXPECT_EQ(Value(lines, "Рост производительности факторов в год, e^λ − 1"), "1,873 %");
}

const std::string kTooFewForResidualTests = kTooFew + ": тестам остатков нужно не меньше 4 строк";

// Newey–West standard errors of the caption's a and b, and the page shows
// them where a residual test rejects its assumptions. R 4.2.2, sandwich
// 3.0-2, on the six-decimal X and Z (statsmodels 0.13.5,
// maxlags, use_correction=True, use_t=True agree to the digits given):
//   m <- lm(z ~ x); lag <- floor(4 * (nrow(d) / 100)^(2 / 9))
//   coeftest(m, vcov = NeweyWest(m, lag = lag, prewhite = FALSE, adjust = TRUE))
TEST(Diagnostics, GiveNeweyWestErrorsAsRDoesWhereTheResidualTestsReject)
{
    struct Case {
        const char* file;
        int lag;
        double seA, tA, pA, seB, pB;
        bool shown;
    };
    for (const Case& c : {
             Case{"cobb-douglas-1928.txt", 2, 0.04654176297, 5.46035, 1.74134748e-05, 0.01721627335,
                  0.407308504, false},
             Case{"solow-1957.txt", 3, 0.3661536795, 2.30890, 0.02633563, 0.3571265485, 0.01254494, true},
         }) {
        SCOPED_TRACE(c.file);
        const Diagnostics d = *Example(c.file).diagnostics;
        const NeweyWest& hac = d.neweyWest;
        EXPECT_EQ(hac.lag, c.lag);
        ExpectFigures({
            {"se a", &hac.a.standardError, c.seA, 1e-6},
            {"t a", &hac.a.t, c.tA, 1e-4},
            {"p a", &hac.a.p, c.pA, 1e-4 * c.pA},
            {"se b", &hac.b.standardError, c.seB, 1e-6},
            {"p b", &hac.b.p, c.pB, 1e-4},
        });
        const std::vector<StatisticsLine> lines = DiagnosticsLines(d, ',');
        const auto shows = [&lines](const std::string& label) {
            return std::any_of(lines.begin(), lines.end(),
                               [&label](const StatisticsLine& line) { return line.label == label; });
        };
        EXPECT_EQ(shows("    стандартная ошибка a (HAC)"), c.shown);
        EXPECT_EQ(shows("Обычные стандартные ошибки, t и p a и b"), c.shown);
    }
}

class DiagnosticsGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(DiagnosticsGaps, LinesSayWhyAFigureIsMissing)
{
    const Workbook book = Computed(GetParam().data);
    const std::vector<StatisticsLine> lines = DiagnosticsLines(*book.diagnostics, ',');
    for (const StatisticsLine& expected : GetParam().expected)
        EXPECT_EQ(Value(lines, expected.label), expected.value) << expected.label;
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, DiagnosticsGaps,
    ::testing::Values(
        // Two points: the line goes through both and leaves no residual.
        GapCase{"TwoObservations",
                {{"2", "1", "1"}, {"3,5", "2", "1"}},
                {{"Статистика Дарбина–Уотсона DW", kTooFew},
                 {"    Вывод LM (уровень 5 %)", kTooFewForResidualTests},
                 {"Тест Жарка–Бера JB, χ²(2)", kTooFew},
                 {"λ", kTooFew},
                 {"При средних K и L", "Ŷ = 2,774586; MPK = 1,493384; MPL = 0,534510"}}},
        // Three points fix the three trend coefficients and nothing more;
        // DW of three residuals depends on X alone, their kurtosis is 1,5.
        GapCase{"ThreeObservations",
                {{"2", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}},
                {{"Статистика Дарбина–Уотсона DW", kTooFew},
                 {"    Вывод DW (уровень 5 %)", kTooFewForResidualTests},
                 {"Куртозис остатков", kTooFew},
                 {"    Вывод JB (уровень 5 %)", kTooFewForResidualTests},
                 {"Тест Бройша–Годфри LM = n·R², χ²(1)", kTooFew},
                 {"c₁", kTooFew},
                 {"    стандартная ошибка λ", kTooFew},
                 {"R² с трендом (в логарифмах)", kTooFew},
                 {"Рост производительности факторов в год, e^λ − 1", kTooFew}}},
        // Four rows are enough for the residual tests. R 4.2.2, lmtest
        // 0.9-40, on the six-decimal X and Z: DW 2.864362352 (dwtest's p
        // 0.7406367), kurtosis 2.293927.
        GapCase{"FourObservations",
                {{"2", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}, {"5", "3", "2"}},
                {{"Статистика Дарбина–Уотсона DW", "2,8644"},
                 {"    Вывод DW (уровень 5 %)", "положительная автокорреляция остатков не обнаружена"},
                 {"Куртозис остатков", "2,2939"}}},
        // Y = K^0.5·L^0.5 exactly: the residuals are rounding only.
        GapCase{"ExactFit",
                {{"2", "4", "1"}, {"6", "9", "4"}, {"4", "16", "1"}, {"10", "25", "4"}, {"15", "9", "25"}},
                {{"Статистика Дарбина–Уотсона DW", kUndetermined},
                 {"    Вывод DW (уровень 5 %)", kUndetermined},
                 {"    p-значение LM", kUndetermined},
                 {"Куртозис остатков", kUndetermined},
                 {"    Вывод JB (уровень 5 %)", kUndetermined}}},
        // X = 0, 1, 2, 3 lies on the trend t − 1: c₁ and λ cannot be told apart.
        GapCase{"CapitalOnTheTrend",
                {{"1", "1", "1"}, {"2", "2,718282", "1"}, {"2,5", "7,389056", "1"}, {"5", "20,085537", "1"}},
                {{"c₁", kUndetermined},
                 {"    p-значение λ", kUndetermined},
                 {"R² с трендом (в логарифмах)", kUndetermined},
                 {"Рост производительности факторов в год, e^λ − 1", kUndetermined}}}),
    CaseName());

// The whole statistics page of Solow's series, whose residuals fail the
// tests, so that every kind of line is on it.
std::vector<StatisticsLine> SolowsPage()
{
    const Workbook book = Example("solow-1957.txt");
    std::vector<StatisticsLine> lines = StatisticsLines(*book.statistics, ',');
    const std::vector<StatisticsLine> diagnostics = DiagnosticsLines(*book.diagnostics, ',');
    lines.insert(lines.end(), diagnostics.begin(), diagnostics.end());
    return lines;
}

TEST(StatisticsPage, ReadsItsFiguresInWords)
{
    const std::vector<StatisticsLine> page = SolowsPage();
    const StatisticsLine cases[] = {
        // R² as the share of the variation the fit explains, from its own value.
        {"R² (в логарифмах)", "прямая объясняет 23,1 % разброса ln(Y/L)"},
        {"R² в уровнях", "функция объясняет 14,3 % разброса самого Y"},
        {"R² с трендом (в логарифмах)", "прямая с трендом объясняет 97,3 % разброса ln(Y/L)"},
        {"Статистика Дарбина–Уотсона DW",
         "близко к 2 — автокорреляции нет; близко к 0 — положительная автокорреляция"},
        // The method, which made the heading too wide for the page, is read under it.
        {"МНК в уровнях: Y = A·K^a·L^(1−a)",
         "метод Левенберга–Марквардта: A и a, при которых Σ(Y − Ŷ)² наименьшая"},
        {"Aср в подписи (в логарифмах): строк с Z ≠ 0",
         "делит на |Z| = |ln(Y/L)|: где Z близко к нулю, Aср велика и при хорошей подгонке"},
        {"λ", "темп прогресса в логарифмах; p < 0,05 — прогресс есть"},
    };
    for (const StatisticsLine& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadingAfter(page, c.label), c.value);
    }
}

TEST(StatisticsPage, ReadsAnRSquaredItHasNotAsWhatItWouldSay)
{
    EXPECT_EQ(ExplainedShareReading(Figure{0, Gap::Undetermined}, "прямая", "ln(Y/L)", ','),
              "доля разброса ln(Y/L), которую объясняет прямая");
    EXPECT_EQ(ExplainedShareReading(Known(0.94171), "функция", "самого Y", '.'),
              "функция объясняет 94.2 % разброса самого Y");
}

// A coefficient's name stands for one thing on the page: the trend fit has
// names of its own, not the a and b of the fit above it.
TEST(StatisticsPage, NamesEachCoefficientOnce)
{
    const std::vector<StatisticsLine> page = SolowsPage();
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < page.size(); ++i)
        if (page[i + 1].label == "    стандартная ошибка " + page[i].label)
            names.push_back(page[i].label);
    EXPECT_GE(names.size(), 10u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Two R² and two mean errors are measured on different scales: each says which.
TEST(StatisticsPage, SaysWhetherAFitMeasureIsInLogarithmsOrInLevels)
{
    const auto starts = [](const std::string& label, const char* start) {
        return label.rfind(start, 0) == 0;
    };
    for (const StatisticsLine& line : SolowsPage()) {
        const bool measure = starts(line.label, "R²") || starts(line.label, "Скорректированный R²")
                             || starts(line.label, "Средняя") || starts(line.label, "Aср")
                             || starts(line.label, "Стандартная ошибка регрессии");
        if (!measure)
            continue;
        EXPECT_TRUE(line.label.find("в логарифмах") != std::string::npos
                    || line.label.find("в уровнях") != std::string::npos)
            << line.label;
    }
}

TEST(Diagnostics, ReadingsOfANameTheSignAndTheFactorWithoutAPositiveProduct)
{
    struct Case {
        double alfa;
        const char* elasticity;
        const char* shares;
    };
    for (const Case& c : {
             Case{0.254133, "при росте K на 1 % и неизменном L выпуск растёт примерно на 0,254 %",
                  "капитал 25,4 %, труд 74,6 %"},
             Case{-0.2, "при росте K на 1 % и неизменном L выпуск падает примерно на 0,200 %",
                  "a вне (0; 1): предельный продукт капитала не положителен"},
             Case{1.3, "при росте K на 1 % и неизменном L выпуск растёт примерно на 1,300 %",
                  "a вне (0; 1): предельный продукт труда не положителен"},
         }) {
        EXPECT_EQ(ElasticityReading(c.alfa, ','), c.elasticity);
        EXPECT_EQ(SharesReading(c.alfa, ','), c.shares);
    }
}

// Ten rows of Y = A·K^a·L^(1−a) with Y written to six decimals: the only
// errors are the rounding of Y and of the table's logarithms. K/L spreads
// from 0,2 % to 50 % about 1: the narrower, the more the caption's a, from
// sums of rounded products, strays from the least-squares one.
std::vector<ObservationLine> ExactRows(std::mt19937& generator)
{
    const auto uniform = [&generator](double low, double high) {
        return low + (high - low) * static_cast<double>(generator()) / 4294967296.0;
    };
    const double a = uniform(0.2, 0.8), A = uniform(0.5, 2);
    const double spread = std::exp(uniform(std::log(0.002), std::log(0.5)));
    std::vector<ObservationLine> rows;
    for (int row = 0; row < 10; ++row) {
        const double l = std::round(uniform(100, 1000));
        const double k = std::round(l * std::exp(uniform(-spread, spread)));
        rows.push_back({FormatFixed(A * std::pow(k, a) * std::pow(l, 1 - a), 6, ','), FormatFixed(k, 0, ','),
                        FormatFixed(l, 0, ',')});
    }
    return rows;
}

// The residual tests reject no more often than R and statsmodels do on the
// same X and Z texts: rounding noise is no autocorrelation (at the caption's
// a, LM rejected 260 of them). The references count the sets, of these 300,
// whose p is below 5 %, with the texts of kX and kZ and (R 4.2.2, lmtest
// 0.9-40; statsmodels 0.13.5):
//   dwtest(lm(z ~ x))$p.value
//   acorr_breusch_godfrey(OLS(z, add_constant(x)).fit(), nlags=1)[1]
TEST(Diagnostics, FindNoMoreAutocorrelationInRoundingNoiseThanRAndStatsmodels)
{
    constexpr int kRDurbinWatsonRejections = 25;
    constexpr int kStatsmodelsBreuschGodfreyRejections = 11;
    std::mt19937 generator(2026);
    int durbinWatsonRejections = 0, breuschGodfreyRejections = 0;
    for (int set = 0; set < 300; ++set) {
        SCOPED_TRACE(set);
        const Workbook book = Computed(ExactRows(generator));
        const ResidualTests& tests = book.diagnostics->tests;
        durbinWatsonRejections += tests.durbinWatsonP.known() && tests.durbinWatsonP.value < 0.05;
        breuschGodfreyRejections += tests.breuschGodfreyP.known() && tests.breuschGodfreyP.value < 0.05;
    }
    EXPECT_LE(durbinWatsonRejections, kRDurbinWatsonRejections + 2);
    EXPECT_LE(breuschGodfreyRejections, kStatsmodelsBreuschGodfreyRejections + 2);
}

// a ≈ 56 on K/L near 1 and K, L about 10⁶: K^a alone overflows a double,
// Ŷ at the mean K and L does not.
TEST(Diagnostics, MarginalProductsOfASteepFunctionAreFinite)
{
    std::vector<ObservationLine> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({FormatFixed(1e6 * std::pow(1.01, 56 * i), 6, ','),
                        FormatFixed(1e6 * std::pow(1.01, i), 6, ','), "1000000"});
    const Workbook book = Computed(rows);
    const Diagnostics& d = *book.diagnostics;
    ASSERT_GT(d.alfa, 50);
    const long double meanK = Mean({1e6, 1.01e6, 1.0201e6, 1.030301e6, 1.04060401e6});
    const long double expected = book.A * std::pow(meanK, static_cast<long double>(d.alfa))
                                 * std::pow(1e6L, static_cast<long double>(1 - d.alfa));
    EXPECT_NEAR(d.atMeans.fitted, static_cast<double>(expected), 1e-9 * static_cast<double>(expected));
    EXPECT_NEAR(d.atMeans.capital, d.alfa * d.atMeans.fitted / static_cast<double>(meanK),
                1e-9 * d.atMeans.capital);
    const std::string line = Value(DiagnosticsLines(d, ','), "При средних K и L");
    EXPECT_EQ(line.find("INF"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
}

TEST(Diagnostics, GoWithTheStatistics)
{
    Workbook book = Example("cobb-douglas-1928.txt");
    book.observations.setCell(ObservationColumn::kK, 4, "");
    EXPECT_FALSE(ComputeWithStatistics(book, ',').complete());
    EXPECT_FALSE(book.diagnostics.has_value());

    book = Example("cobb-douglas-1928.txt");
    ClearCommand(book);
    EXPECT_FALSE(book.diagnostics.has_value());
}

}  // namespace
}  // namespace model
