/*
 * Reads the computed book's X and Z texts, observations and fitted series, and derives tests of
 * the least-squares residuals, Newey–West standard errors, a log-linear fit with a time trend and
 * marginal products, all held in one Diagnostics value. ComputeDiagnostics gathers the columns row
 * by row and hands them to the local fitting and testing helpers, which mark as missing any figure
 * that cannot be determined. DiagnosticsLines then turns that value into labelled page lines, with
 * verdicts and readings from the small text functions, and shows the Newey–West block only when
 * some residual test rejects.
 */
#include "model/diagnostics.h"

#include "model/durbin_watson.h"
#include "model/number_text.h"
#include "model/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace model {

namespace {

// Residuals no larger than this are the rounding of the six-decimal
// logarithms: the fit is exact and the residuals tell nothing.
constexpr double kRoundingResidual = 1e-6;

// y = c + β₁·u + β₂·v by least squares, with the variances of the estimates.
struct PlaneFit {
    // False when a regressor is constant or the two are collinear; every other field then stays
    // zero.
    bool determined = false;
    double c = 0, beta1 = 0, beta2 = 0;
    // Residual sum of squares about the fitted plane and total sum of squares about the mean of y.
    double ssr = 0, sst = 0;
    double varC = 0, var1 = 0, var2 = 0;  // with σ² = SSR/(n − 3)
};

// Solves the centred normal equations by Cramer's rule on the 2×2 cross-product matrix. Example: u
// = (1, 2, 3) and v = (2, 4, 6) give Suu = 2, Svv = 8, Suv = 4 and det = 0, so the fit stays
// undetermined.
PlaneFit FitPlane(const std::vector<double>& u, const std::vector<double>& v, const std::vector<double>& y)
{
    PlaneFit fit;
    const double n = static_cast<double>(y.size());
    const double suu = CentredProducts(u, u), svv = CentredProducts(v, v), suv = CentredProducts(u, v);
    const double det = suu * svv - suv * suv;
    // A constant regressor, or two on one line, leave the coefficients undetermined.
    if (!(suu > 0 && svv > 0) || det <= 1e-10 * suu * svv)
        return fit;
    const double suy = CentredProducts(u, y), svy = CentredProducts(v, y);
    const double uMean = Mean(u), vMean = Mean(v);
    fit.determined = true;
    fit.beta1 = (svv * suy - suv * svy) / det;
    fit.beta2 = (suu * svy - suv * suy) / det;
    fit.c = Mean(y) - fit.beta1 * uMean - fit.beta2 * vMean;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double residual = y[i] - fit.c - fit.beta1 * u[i] - fit.beta2 * v[i];
        fit.ssr += residual * residual;
    }
    fit.sst = CentredProducts(y, y);
    // With three rows or fewer no degrees of freedom remain, and every variance is reported as
    // zero.
    const double variance = n > 3 ? fit.ssr / (n - 3) : 0;
    fit.var1 = variance * svv / det;
    fit.var2 = variance * suu / det;
    // Intercept variance σ²·(1/n + m'·S⁻¹·m), where m holds the regressor means and S is the
    // centred cross-product matrix.
    fit.varC =
        variance * (1 / n + (uMean * uMean * svv - 2 * uMean * vMean * suv + vMean * vMean * suu) / det);
    return fit;
}

// Below kResidualTestRows rows the default tests come back untouched. Otherwise each statistic is
// computed on its own, so one undetermined test leaves the others intact.
ResidualTests TestResiduals(const std::vector<double>& x, const std::vector<double>& e)
{
    ResidualTests tests;
    const std::size_t n = e.size();
    if (n < static_cast<std::size_t>(kResidualTestRows))
        return tests;
    const bool exact =
        std::all_of(e.begin(), e.end(), [](double value) { return std::fabs(value) <= kRoundingResidual; });
    // When every residual is at rounding level, all statistics are marked undetermined instead of
    // dividing near-zero sums.
    if (exact) {
        tests.durbinWatson = tests.durbinWatsonP = tests.breuschGodfrey = tests.breuschGodfreyP =
            tests.skewness = tests.kurtosis = tests.jarqueBera = tests.jarqueBeraP =
                Missing(Gap::Undetermined);
        return tests;
    }

    double squares = 0, differences = 0;
    for (std::size_t i = 0; i < n; ++i) {
        squares += e[i] * e[i];
        if (i > 0)
            differences += (e[i] - e[i - 1]) * (e[i] - e[i - 1]);
    }
    // DW = Σ(eₜ − eₜ₋₁)²/Σeₜ². Example: e = (1, −1, 1, −1) gives 12/4 = 3, well above 2, as
    // alternating signs do.
    tests.durbinWatson = Known(differences / squares);
    // Only a known statistic gets a p-value; its distribution depends on the regressor X, which is
    // passed along with it.
    if (tests.durbinWatson.known()) {
        const DurbinWatsonProbability probability = DurbinWatsonP(x, tests.durbinWatson.value);
        tests.durbinWatsonP = probability.p;
        tests.durbinWatsonPApproximate = probability.approximate;
    }

    // The first lagged value is zero, so the auxiliary regression keeps all n rows.
    std::vector<double> lagged(n, 0.0);
    std::copy(e.begin(), e.end() - 1, lagged.begin() + 1);
    const PlaneFit auxiliary = FitPlane(x, lagged, e);
    if (auxiliary.determined && auxiliary.sst > 0) {
        // LM = n·R² of the auxiliary regression of e on X and e₋₁, referred to χ² with one degree
        // of freedom for the single lag.
        tests.breuschGodfrey = Known(static_cast<double>(n) * (1 - auxiliary.ssr / auxiliary.sst));
        tests.breuschGodfreyP = tests.breuschGodfrey.known()
                                    ? Known(ChiSquaredUpperP(tests.breuschGodfrey.value, 1))
                                    : tests.breuschGodfrey;
    } else {
        tests.breuschGodfrey = tests.breuschGodfreyP = Missing(Gap::Undetermined);
    }

    const double mean = Mean(e);
    double m2 = 0, m3 = 0, m4 = 0;
    for (double value : e) {
        const double u = value - mean;
        m2 += u * u;
        m3 += u * u * u;
        m4 += u * u * u * u;
    }
    // Moments divide by n, not n − 1. Example: e = (−1, −1, 1, 1) gives m₂ = m₄ = 1 and m₃ = 0,
    // hence skewness 0, kurtosis 1 and JB = 4/6·(0 + 4/4) ≈ 0,667.
    m2 /= static_cast<double>(n);
    m3 /= static_cast<double>(n);
    m4 /= static_cast<double>(n);
    tests.skewness = Known(m3 / std::pow(m2, 1.5));
    tests.kurtosis = Known(m4 / (m2 * m2));
    if (tests.skewness.known() && tests.kurtosis.known()) {
        const double s = tests.skewness.value, excess = tests.kurtosis.value - 3;
        tests.jarqueBera = Known(static_cast<double>(n) / 6 * (s * s + excess * excess / 4));
        tests.jarqueBeraP =
            tests.jarqueBera.known() ? Known(ChiSquaredUpperP(tests.jarqueBera.value, 2)) : tests.jarqueBera;
    } else {
        tests.jarqueBera = tests.jarqueBeraP = Missing(Gap::Undetermined);
    }
    return tests;
}

// Rounding can leave a variance slightly below zero; it is clamped so the square root stays real.
Coefficient TestedFromVariance(double value, double variance, int df)
{
    return Tested({Known(value), Known(std::sqrt(std::max(0.0, variance)))}, df);
}

// The lag grows with the sample: n = 100 gives ⌊4·1⌋ = 4, and n = 30 gives ⌊3,06⌋ = 3. Below
// kResidualTestRows rows the standard errors are reported as too few observations.
NeweyWest NeweyWestErrors(const std::vector<double>& x, const std::vector<double>& e, double a, double b)
{
    NeweyWest result;
    const std::size_t n = e.size();
    const int df = static_cast<int>(n) - 2;
    result.lag = static_cast<int>(std::floor(4 * std::pow(static_cast<double>(n) / 100, 2.0 / 9)));
    if (n < static_cast<std::size_t>(kResidualTestRows)) {
        result.a = result.b = Tested({Known(0), Missing(Gap::TooFewObservations)}, df);
        return result;
    }
    // Regressors 1 and X − X̄, whose cross products are diagonal; the
    // meat S = Σ_j w_j Σ_t e_t·e_{t−j}·(g_t·g_{t−j}ᵀ + g_{t−j}·g_tᵀ)/(1 + [j = 0]).
    const double xMean = Mean(x), sxx = CentredProducts(x, x);
    double s11 = 0, s12 = 0, s22 = 0;
    // The j < n bound keeps t − j inside the series whatever the lag.
    for (int j = 0; j <= result.lag && static_cast<std::size_t>(j) < n; ++j) {
        // Each lag's term is added for both orders of t and t − j, so lag 0 takes half weight to
        // count once. With lag 3, j = 1 weighs 0,75 and j = 3 weighs 0,25.
        const double weight = (j == 0 ? 0.5 : 1.0) * (1 - j / (result.lag + 1.0));
        for (std::size_t t = static_cast<std::size_t>(j); t < n; ++t) {
            const double product = weight * e[t] * e[t - j];
            const double u = x[t] - xMean, v = x[t - j] - xMean;
            s11 += 2 * product;
            s12 += product * (u + v);
            s22 += 2 * product * u * v;
        }
    }
    // V = n/(n − 2)·B·S·B with B = diag(1/n, 1/Sxx), then b = b_c − a·X̄.
    const double correction = static_cast<double>(n) / df, count = static_cast<double>(n);
    const double varConstant = correction * s11 / (count * count);
    const double varA = correction * s22 / (sxx * sxx);
    const double covariance = correction * s12 / (count * sxx);
    // Var(b) = Var(b_c) − 2·X̄·Cov(b_c, a) + X̄²·Var(a), because b = b_c − a·X̄.
    const double varB = varConstant - 2 * xMean * covariance + xMean * xMean * varA;
    result.a = TestedFromVariance(a, varA, df);
    result.b = TestedFromVariance(b, varB, df);
    return result;
}

// Regresses Z on X and the row index t = 1 … n and tests the three coefficients with n − 3 degrees
// of freedom.
TrendFit FitTrend(const std::vector<double>& x, const std::vector<double>& z)
{
    TrendFit trend;
    const std::size_t n = z.size();
    // Three coefficients need a fourth observation before anything can be said of them.
    if (n <= 3)
        return trend;
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<double>(i + 1);
    const PlaneFit fit = FitPlane(x, t, z);
    // Collinear X and t leave every figure undetermined, not just the coefficients.
    if (!fit.determined) {
        Coefficient undetermined;
        undetermined.value = undetermined.standardError = undetermined.t = undetermined.p = undetermined.low =
            undetermined.high = Missing(Gap::Undetermined);
        trend.a = trend.lambda = trend.b = undetermined;
        trend.r2 = trend.productivityGrowth = Missing(Gap::Undetermined);
        return trend;
    }
    const int df = static_cast<int>(n) - 3;
    trend.a = TestedFromVariance(fit.beta1, fit.var1, df);
    trend.lambda = TestedFromVariance(fit.beta2, fit.var2, df);
    trend.b = TestedFromVariance(fit.c, fit.varC, df);
    trend.r2 = fit.sst > 0 ? Known(1 - fit.ssr / fit.sst) : Missing(Gap::Undetermined);
    // expm1 keeps the digits of a small λ: λ = 0,02 gives 100·(e^0,02 − 1) ≈ 2,02 % a year.
    trend.productivityGrowth = Known(100 * std::expm1(fit.beta2));
    return trend;
}

// The least-squares a and b the residual tests rest on, with the caption's
// a beside them when its six decimals differ.
std::string LeastSquaresLineText(const Diagnostics& d, char separator)
{
    // The two a values are compared as six-decimal texts, so differences beyond the sixth decimal
    // are not reported.
    const std::string a = FormatFixed(d.leastSquaresA, 6, separator);
    const std::string caption = FormatFixed(d.alfa, 6, separator);
    return "a = " + a + "; b = " + FormatFixed(d.leastSquaresB, 6, separator)
           + (a == caption ? " (a как в подписи)" : " (в подписи a = " + caption + ")");
}

// Example: alfa 0,3, Ŷ 100, K 50 and L 20 give MPK = 0,3·2 = 0,6 and MPL = 0,7·5 = 3,5. A zero K
// or L yields a non-finite product.
MarginalProducts At(std::string label, double alfa, double fitted, double k, double l)
{
    return {std::move(label), fitted, alfa * (fitted / k), (1 - alfa) * (fitted / l)};
}

}  // namespace

// Expects every data row to parse and to have a fitted value: the fitted series is indexed by row
// − 1 without a bounds check.
Diagnostics ComputeDiagnostics(const Workbook& book, char separator)
{
    Diagnostics result;
    result.alfa = book.alfa;
    // Data rows run from 1 to rowCount − 1; row 0 is not read.
    const int n = book.observations.rowCount() - 1;
    // The caption's intercept ln A, used for the displayed residuals and as the Newey–West b.
    const double b = std::log(book.A);
    std::vector<double> x, z, y, k, l;
    // Sized once: at a million rows regrowing these is a good part of the work.
    const auto rows = static_cast<std::size_t>(std::max(n, 0));
    for (std::vector<double>* column : {&x, &z, &y, &k, &l, &result.residuals})
        column->reserve(rows);
    result.years.reserve(rows);
    result.marginal.reserve(rows);
    for (int row = 1; row <= n; ++row) {
        x.push_back(ParseNumber(book.calculation.cell(CalculationColumn::kX, row), separator));
        z.push_back(ParseNumber(book.calculation.cell(CalculationColumn::kZ, row), separator));
        result.years.push_back(book.observations.cell(ObservationColumn::kYear, row));
        // These residuals use the caption's a and b, while the tests below use the least-squares
        // line.
        result.residuals.push_back(z.back() - b - book.alfa * x.back());
        y.push_back(ParseNumber(book.observations.cell(ObservationColumn::kY, row), separator));
        k.push_back(ParseNumber(book.observations.cell(ObservationColumn::kK, row), separator));
        l.push_back(ParseNumber(book.observations.cell(ObservationColumn::kL, row), separator));
        const double fitted = book.fittedSeries[static_cast<std::size_t>(row - 1)].value;
        result.marginal.push_back(At(result.years.back(), book.alfa, fitted, k.back(), l.back()));
    }
    result.levels = FitInLevels(y, k, l, book.A, book.alfa);
    // ComputeCommand refuses data whose X are all equal.
    result.leastSquaresA = CentredProducts(x, z) / CentredProducts(x, x);
    result.leastSquaresB = Mean(z) - result.leastSquaresA * Mean(x);
    std::vector<double> leastSquaresResiduals;
    leastSquaresResiduals.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        leastSquaresResiduals.push_back(z[i] - result.leastSquaresB - result.leastSquaresA * x[i]);
    // X and the residuals stay in row order, which the DW and Breusch–Godfrey lags depend on.
    result.tests = TestResiduals(x, leastSquaresResiduals);
    result.neweyWest = NeweyWestErrors(x, leastSquaresResiduals, book.alfa, b);
    result.trend = FitTrend(x, z);
    const double meanK = Mean(k), meanL = Mean(l);
    // Double arithmetic, not FittedOutput's extended precision: --json prints
    // these figures to the last digit.
    result.atMeans = At({}, book.alfa, CobbDouglasOutput(book.A, book.alfa, meanK, meanL), meanK, meanL);
    return result;
}

namespace {

// Only known p-values below kSignificanceLevel count, so missing ones never bring in the
// Newey–West block.
bool AnyRejected(const ResidualTests& tests)
{
    for (const Figure* p : {&tests.durbinWatsonP, &tests.breuschGodfreyP, &tests.jarqueBeraP})
        if (p->known() && p->value < kSignificanceLevel)
            return true;
    return false;
}

// A residual test's verdict; too few rows name the number the tests need.
std::string ResidualVerdict(const Figure& p, const char* rejected, const char* kept)
{
    // Too few rows get their own sentence naming kResidualTestRows; every other gap or value is
    // left to Verdict.
    if (p.gap == Gap::TooFewObservations)
        return GapText(p.gap) + ": тестам остатков нужно не меньше " + std::to_string(kResidualTestRows)
               + " строк";
    return Verdict(p, rejected, kept);
}

}  // namespace

std::string DurbinWatsonConclusion(const ResidualTests& tests)
{
    return ResidualVerdict(tests.durbinWatsonP, "есть положительная автокорреляция остатков первого порядка",
                           "положительная автокорреляция остатков не обнаружена");
}

std::string BreuschGodfreyConclusion(const ResidualTests& tests)
{
    return ResidualVerdict(tests.breuschGodfreyP,
                           "гипотеза об отсутствии автокорреляции первого порядка отвергается",
                           "гипотеза об отсутствии автокорреляции первого порядка не отвергается");
}

std::string JarqueBeraConclusion(const ResidualTests& tests)
{
    return ResidualVerdict(tests.jarqueBeraP, "гипотеза о нормальности остатков отвергается",
                           "гипотеза о нормальности остатков не отвергается");
}

// The sign picks the verb and fabs gives the size. Example: alfa = −0,25 reads as output falling
// by about 0,250 %.
std::string ElasticityReading(double alfa, char separator)
{
    return "при росте K на 1 % и неизменном L выпуск " + std::string(alfa < 0 ? "падает" : "растёт")
           + " примерно на " + FormatFixed(std::fabs(alfa), 3, separator) + " %";
}

std::string SharesReading(double alfa, char separator)
{
    // An alfa of 0 or below leaves capital's marginal product non-positive, and one of 1 or above
    // leaves labour's. Example: alfa = 0,35 gives capital 35,0 % and labour 65,0 %.
    if (!(alfa > 0 && alfa < 1))
        return std::string("a вне (0; 1): предельный продукт ") + (alfa <= 0 ? "капитала" : "труда")
               + " не положителен";
    return "капитал " + FormatFixed(100 * alfa, 1, separator) + " %, труд "
           + FormatFixed(100 * (1 - alfa), 1, separator) + " %";
}

// The order is fixed: the levels fit, the residual tests, the Newey–West lines only when some test
// rejects, the trend fit, and then marginal products at the means and for each year.
std::vector<StatisticsLine> DiagnosticsLines(const Diagnostics& d, char separator)
{
    const auto text = [separator](const Figure& figure, int decimals) {
        return FigureText(figure, decimals, separator);
    };
    const auto pText = [separator](const Figure& figure) { return PValueText(figure, separator); };
    const ResidualTests& tests = d.tests;

    std::vector<StatisticsLine> lines = LevelsFitLines(d.levels, separator);
    lines.push_back({"Остатки регрессии Z = b + a·X", ""});
    lines.push_back(Reading("остаток — отклонение Z от прямой; тесты ищут в остатках закономерность"));
    lines.push_back({"Тесты остатков: прямая МНК по X и Z таблицы", LeastSquaresLineText(d, separator)});
    lines.push_back({"Статистика Дарбина–Уотсона DW", text(tests.durbinWatson, 4)});
    lines.push_back(Reading("близко к 2 — автокорреляции нет; близко к 0 — положительная автокорреляция"));
    // The label says when the p-value came from the normal approximation rather than the exact
    // distribution.
    lines.push_back({tests.durbinWatsonPApproximate ? "    p-значение DW (против ρ > 0, приближённо)"
                                                    : "    p-значение DW (против ρ > 0)",
                     pText(tests.durbinWatsonP)});
    lines.push_back({"    Вывод DW (уровень 5 %)", DurbinWatsonConclusion(tests)});
    lines.push_back({"Тест Бройша–Годфри LM = n·R², χ²(1)", text(tests.breuschGodfrey, 4)});
    lines.push_back(Reading("велик, если остаток повторяет предыдущий: тогда остатки зависимы"));
    lines.push_back({"    p-значение LM", pText(tests.breuschGodfreyP)});
    lines.push_back({"    Вывод LM (уровень 5 %)", BreuschGodfreyConclusion(tests)});
    lines.push_back({"Асимметрия остатков", text(tests.skewness, 4)});
    lines.push_back(
        Reading("0 у нормального распределения; больше 0 — длинный хвост вправо, меньше — влево"));
    lines.push_back({"Куртозис остатков", text(tests.kurtosis, 4)});
    lines.push_back(Reading("3 у нормального распределения; больше 3 — тяжёлые хвосты, выбросы"));
    lines.push_back({"Тест Жарка–Бера JB, χ²(2)", text(tests.jarqueBera, 4)});
    lines.push_back(
        Reading("сводит асимметрию и куртозис в одно число: чем оно меньше, тем ближе к нормальным"));
    lines.push_back({"    p-значение JB", pText(tests.jarqueBeraP)});
    lines.push_back({"    Вывод JB (уровень 5 %)", JarqueBeraConclusion(tests)});
    // Plain errors assume independent, normal residuals, so any rejected test adds the HAC errors
    // beside them.
    if (AnyRejected(tests)) {
        lines.push_back({"Обычные стандартные ошибки, t и p a и b",
                         "занижают неопределённость: остатки не независимы или не нормальны"});
        const NeweyWest& hac = d.neweyWest;
        lines.push_back({"Стандартные ошибки Ньюи–Уэста (HAC)", ""});
        lines.push_back(Reading("по остаткам МНК, лаг " + std::to_string(hac.lag)
                                + " = ⌊4·(n/100)^(2/9)⌋; учитывают автокорреляцию остатков"));
        AppendCoefficientLines(lines, "a (HAC)", hac.a, separator, "та же a с ошибкой, которой можно верить");
        AppendCoefficientLines(lines, "b (HAC)", hac.b, separator,
                               "тот же b с ошибкой, которой можно верить");
    }

    const TrendFit& trend = d.trend;
    lines.push_back({"Технический прогресс: Z = c₀ + c₁·X + λ·t", ""});
    lines.push_back(
        Reading("t = 1 … n; Y = e^c₀·e^(λt)·K^c₁·L^(1−c₁): выпуск растёт и при неизменных K и L"));
    AppendCoefficientLines(lines, "c₁", trend.a, separator,
                           "эластичность по капиталу, когда рост во времени отделён");
    AppendCoefficientLines(lines, "λ", trend.lambda, separator,
                           "темп прогресса в логарифмах; p < 0,05 — прогресс есть");
    AppendCoefficientLines(lines, "c₀", trend.b, separator, "свободный член: Z при X = 0 и t = 0");
    lines.push_back({"R² с трендом (в логарифмах)", text(trend.r2, 6)});
    lines.push_back(Reading(ExplainedShareReading(trend.r2, "прямая с трендом", "ln(Y/L)", separator)));
    lines.push_back({"Рост производительности факторов в год, e^λ − 1",
                     trend.productivityGrowth.known() ? text(trend.productivityGrowth, 3) + " %"
                                                      : GapText(trend.productivityGrowth.gap)});
    lines.push_back(Reading("на столько процентов в год растёт выпуск при тех же K и L"));

    const auto fixed = [separator](double value) { return FormatFixed(value, 6, separator); };
    lines.push_back({"Предельные продукты: MPK = a·Ŷ/K, MPL = (1 − a)·Ŷ/L", ""});
    lines.push_back(Reading("на сколько вырастет Ŷ от ещё одной единицы капитала (MPK) или труда (MPL)"));
    lines.push_back(
        {"Эластичность выпуска по капиталу a = " + fixed(d.alfa), ElasticityReading(d.alfa, separator)});
    lines.push_back({"Доли в выпуске при оплате по предельным продуктам", SharesReading(d.alfa, separator)});
    // Non-finite values, such as an MPK with K = 0, get a text instead of a formatted number.
    const auto figure = [&fixed](double value) {
        return std::isfinite(value) ? fixed(value) : std::string("не представимо числом double");
    };
    const auto products = [&figure](const MarginalProducts& point) {
        return "Ŷ = " + figure(point.fitted) + "; MPK = " + figure(point.capital)
               + "; MPL = " + figure(point.labour);
    };
    // Room for one line at the means plus one per year.
    lines.reserve(lines.size() + 1 + d.marginal.size());
    lines.push_back({"При средних K и L", products(d.atMeans)});
    for (const MarginalProducts& point : d.marginal)
        lines.push_back({"    " + point.label, products(point)});
    return lines;
}

}  // namespace model
