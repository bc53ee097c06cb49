/*
 * Computes the regression figures the workbook reports and the text lines that show them.
 * ComputeStatistics reads X and Z from the calculation sheet and L from the observations for rows
 * 1 to n. FitRestricted then measures the line Z = b + a·X using the workbook's own a and b = ln A
 * rather than refitting them, and FitUnrestricted fits ln Y = c + α·ln K + β·ln L freely to test α
 * + β = 1. Both write into one Statistics, where a figure that cannot be computed carries a Gap
 * instead of a number. SquaresInLevels works from the plotted observed and fitted series, and
 * StatisticsLines formats a Statistics.
 */
#include "model/statistics.h"

#include "model/number_text.h"
#include "model/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace model {

namespace {

// The standard error sqrt(variance) when there are degrees of freedom left.
Figure StandardError(double variance, int df)
{
    // One coefficient in a line with n = 2 leaves df = 0, so no error can be estimated. The max
    // with zero keeps a variance that rounding pushed slightly negative from giving NaN.
    if (df < 1)
        return Missing(Gap::TooFewObservations);
    return Known(std::sqrt(std::max(0.0, variance)));
}

// Z = b + a·X with the book's a and b.
void FitRestricted(Statistics& s, const std::vector<double>& x, const std::vector<double>& z, double a,
                   double b)
{
    // a and b come from the book, not from this fit, so ssr measures the workbook's line. R² below
    // can be negative when that line is worse than the mean of Z.
    const int n = s.n;
    const int df = n - 2;
    double ssr = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        ssr += (z[i] - b - a * x[i]) * (z[i] - b - a * x[i]);
    const double sxx = CentredProducts(x, x);
    const double sst = CentredProducts(z, z);
    const double variance = df >= 1 ? ssr / df : 0;
    const double xMean = Mean(x);

    s.a = Tested({Known(a), StandardError(variance / sxx, df)}, df);
    // This is the usual intercept variance, σ²·(1/n + x̄²/Sxx), with σ² = ssr/df.
    s.b = Tested({Known(b), StandardError(variance * (1.0 / n + xMean * xMean / sxx), df)}, df);
    s.A.value = Known(std::exp(b));
    // Delta method: d(e^b)/db = e^b, so se(A) = A·se(b). Example: A = 2 and se(b) = 0,1 give se(A)
    // = 0,2.
    s.A.standardError =
        s.b.standardError.known() ? Known(s.A.value.value * s.b.standardError.value) : s.b.standardError;
    // The interval for A maps b's bounds through exp rather than A ± t·se(A), so it is not
    // symmetric about A. A gap in b's bounds is passed on as it is.
    s.ALow = s.b.low.known() ? Known(std::exp(s.b.low.value)) : s.b.low;
    s.AHigh = s.b.high.known() ? Known(std::exp(s.b.high.value)) : s.b.high;
    s.residualStandardError = StandardError(variance, df);
    s.xMean = xMean;
    s.sxx = sxx;

    s.r2 = sst > 0 ? Known(1 - ssr / sst) : Missing(Gap::Undetermined);
    if (!s.r2.known() || df < 1) {
        // If R² has a gap (SST = 0, all Z equal), all three figures copy that gap. Otherwise df <
        // 1 marks them TooFewObservations.
        s.adjustedR2 = s.f = s.fP = s.r2.known() ? Missing(Gap::TooFewObservations) : s.r2;
        return;
    }
    // Example: n = 10, so df = 8, and R² = 0,9 gives 1 − 0,1·9/8 = 0,8875.
    s.adjustedR2 = Known(1 - (1 - s.r2.value) * (n - 1) / df);
    // A perfect fit would put zero in the F denominator, so F and its p are marked Undetermined
    // rather than infinite.
    if (ssr == 0) {
        s.f = s.fP = Missing(Gap::Undetermined);
        return;
    }
    // Rounding may put a least-squares SSR a hair above SST.
    s.f = Known(std::max(0.0, (sst - ssr) / (ssr / df)));
    s.fP = s.f.known() ? Known(FisherUpperP(s.f.value, df)) : s.f;
}

void SetUnrestricted(Statistics& s, const Figure& figure)
{
    // Gives every free-fit figure and the α + β = 1 test the same gap, so none of them is left at
    // a default value.
    for (Estimate* estimate : {&s.alpha, &s.beta, &s.c, &s.alphaPlusBeta})
        estimate->value = estimate->standardError = figure;
    s.crsF = s.crsP = figure;
}

// ln Y = c + α·ln K + β·ln L, fitted as Z = c + α·X + γ·ln L with γ = α + β − 1.
// `lnL` is empty when some L is not positive.
void FitUnrestricted(Statistics& s, const std::vector<double>& x, const std::vector<double>& z,
                     const std::vector<double>& lnL)
{
    const int n = s.n;
    // Three coefficients (c, α, γ). df = 0 is let through: variance is then 0, StandardError
    // reports TooFewObservations, and the test below inherits that gap.
    const int df = n - 3;
    if (df < 0)
        return SetUnrestricted(s, Missing(Gap::TooFewObservations));
    if (lnL.empty())
        return SetUnrestricted(s, Missing(Gap::Undetermined));
    const double sxx = CentredProducts(x, x), sll = CentredProducts(lnL, lnL);
    const double sxl = CentredProducts(x, lnL);
    // det is the determinant of the 2×2 matrix of centred sums for X and ln L. det/(Sxx·Sll)
    // equals 1 − r², where r is the correlation of X and ln L.
    const double det = sxx * sll - sxl * sxl;
    // Constant L, or ln L on a line with X, leaves α and β undetermined.
    double lnLSquares = 0;
    for (double value : lnL)
        lnLSquares += value * value;
    // Both thresholds are relative. The first catches ln L nearly constant compared with its size.
    // The second catches r² ≥ 1 − 1e-10. Either would make the division by det meaningless.
    if (sll <= 1e-12 * lnLSquares || det <= 1e-10 * sxx * sll)
        return SetUnrestricted(s, Missing(Gap::Undetermined));

    const double sxz = CentredProducts(x, z), slz = CentredProducts(lnL, z);
    // Cramer's rule on the centred normal equations [Sxx Sxl; Sxl Sll]·(α, γ) = (Sxz, Slz).
    const double alpha = (sll * sxz - sxl * slz) / det;
    const double gamma = (sxx * slz - sxl * sxz) / det;
    const double xMean = Mean(x), lMean = Mean(lnL);
    const double c = Mean(z) - alpha * xMean - gamma * lMean;
    double ssr = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double residual = z[i] - c - alpha * x[i] - gamma * lnL[i];
        ssr += residual * residual;
    }
    // Covariances of (α, γ) are variance · S⁻¹ of the centred regressors.
    const double variance = df >= 1 ? ssr / df : 0;
    const double varAlpha = variance * sll / det;
    const double varGamma = variance * sxx / det;
    const double covAlphaGamma = -variance * sxl / det;
    const double varC =
        variance * (1.0 / n + (xMean * xMean * sll - 2 * xMean * lMean * sxl + lMean * lMean * sxx) / det);

    s.alpha = {Known(alpha), StandardError(varAlpha, df)};
    // β = 1 + γ − α, so Var(β) = Var(γ) + Var(α) − 2·Cov(α, γ).
    s.beta = {Known(1 + gamma - alpha), StandardError(varGamma + varAlpha - 2 * covAlphaGamma, df)};
    s.c = {Known(c), StandardError(varC, df)};
    // α + β = 1 + γ differs from γ by a constant, so it shares γ's standard error.
    s.alphaPlusBeta = {Known(1 + gamma), StandardError(varGamma, df)};

    // The F test of one restriction is the square of γ's t statistic.
    const Figure& gammaError = s.alphaPlusBeta.standardError;
    if (!gammaError.known()) {
        s.crsF = s.crsP = gammaError;
        return;
    }
    if (gammaError.value == 0) {
        s.crsF = s.crsP = Missing(Gap::Undetermined);
        return;
    }
    // Example: γ = 0,2 and se(γ) = 0,1 give t = 2 and F = 4, tested with (1, df) degrees of
    // freedom.
    s.crsF = Known((gamma / gammaError.value) * (gamma / gammaError.value));
    s.crsP = s.crsF.known() ? Known(FisherUpperP(s.crsF.value, df)) : s.crsF;
}

}  // namespace

LevelSquares SquaresInLevels(const Workbook& book)
{
    LevelSquares squares;
    std::vector<double> y;
    // A run that failed part way may have drawn one observed point more than fitted ones.
    const std::size_t points = std::min(book.observedSeries.size(), book.fittedSeries.size());
    y.reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
        y.push_back(book.observedSeries[i].value);
        squares.sumY += y.back();
        const double residual = y.back() - book.fittedSeries[i].value;
        squares.residual += residual * residual;
    }
    // With no points, Mean and CentredProducts are never called, and meanY and total keep the
    // values LevelSquares starts with.
    if (y.empty())
        return squares;
    squares.meanY = Mean(y);
    squares.total = CentredProducts(y, y);
    return squares;
}

Statistics ComputeStatistics(const Workbook& book, char separator)
{
    Statistics s;
    // Rows 1 to rowCount − 1 are read as observations, so n can be −1 or 0 for a short table.
    s.n = book.observations.rowCount() - 1;
    std::vector<double> x, z, lnL;
    for (std::vector<double>* column : {&x, &z, &lnL})
        column->reserve(static_cast<std::size_t>(std::max(s.n, 0)));
    bool positiveL = true;
    for (int row = 1; row <= s.n; ++row) {
        x.push_back(ParseNumber(book.calculation.cell(CalculationColumn::kX, row), separator));
        z.push_back(ParseNumber(book.calculation.cell(CalculationColumn::kZ, row), separator));
        s.rowsWithNonZeroZ += z.back() != 0;
        const double l = ParseNumber(book.observations.cell(ObservationColumn::kL, row), separator);
        // Once one L is not positive, every later row pushes 0. The vector is then cleared, which
        // FitUnrestricted reads as "ln L undefined".
        positiveL = positiveL && l > 0;
        lnL.push_back(positiveL ? std::log(l) : 0);
    }
    if (!positiveL)
        lnL.clear();

    // The restricted fit is given b = ln A, the same b that the labels show.
    FitRestricted(s, x, z, book.alfa, std::log(book.A));
    FitUnrestricted(s, x, z, lnL);

    double sumError = 0;
    for (std::size_t i = 0; i < book.observedSeries.size(); ++i) {
        const double y = book.observedSeries[i].value;
        sumError += std::fabs(100 * (y - book.fittedSeries[i].value) / y);
    }
    // Each point adds |100·(Y − Ŷ)/Y|. Example: Y = 200 and Ŷ = 190 add 5.
    s.meanRelativeError = Known(sumError / static_cast<double>(book.observedSeries.size()));
    return s;
}

std::string ConstantReturnsConclusion(const Statistics& statistics)
{
    // Verdict picks between the two texts by crsP. On rejection, the wording says increasing
    // returns when α + β > 1 and decreasing returns otherwise.
    return Verdict(statistics.crsP,
                   std::string("гипотеза α + β = 1 отвергается: отдача от масштаба ")
                       + (statistics.alphaPlusBeta.value.value > 1 ? "возрастающая" : "убывающая"),
                   "гипотеза α + β = 1 не отвергается: отдача от масштаба постоянная");
}

std::vector<StatisticsLine> StatisticsLines(const Statistics& s, char separator)
{
    const auto text = [separator](const Figure& figure, int decimals) {
        return FigureText(figure, decimals, separator);
    };
    const auto pText = [separator](const Figure& figure) { return PValueText(figure, separator); };
    const auto degrees = [](const char* label, int df) {
        // The label gains the F degrees of freedom only when there are some. Example: n = 10 on
        // the F line gives ", F(1; 8)", and n = 2 gives no suffix.
        return std::string(label) + (df >= 1 ? ", F(1; " + std::to_string(df) + ")" : "");
    };

    std::vector<StatisticsLine> lines;
    lines.push_back({"Регрессия Z = b + a·X", ""});
    lines.push_back(Reading("в логарифмах: Z = ln(Y/L), X = ln(K/L); a и b те же, что в подписях"));
    lines.push_back({"Число наблюдений", std::to_string(s.n)});
    AppendCoefficientLines(lines, "a", s.a, separator,
                           "эластичность выпуска по капиталу; p < 0,05 — a значимо отличается от нуля");
    AppendCoefficientLines(lines, "b", s.b, separator,
                           "b = ln A; p < 0,05 — b значимо отличается от нуля, а A — от единицы");
    lines.push_back({"A = e^b; se = A·se(b); интервал e^(b ± t·se(b))", text(s.A.value, 6)});
    lines.push_back({"    стандартная ошибка A", text(s.A.standardError, 6)});
    lines.push_back({"    95 % доверительный интервал A", IntervalText(s.ALow, s.AHigh, separator)});
    lines.push_back(Reading("уровень технологии: выпуск при K = L = 1; интервал несимметричен вокруг A"));
    lines.push_back({"R² (в логарифмах)", text(s.r2, 6)});
    lines.push_back(Reading(ExplainedShareReading(s.r2, "прямая", "ln(Y/L)", separator)));
    lines.push_back({"Скорректированный R² (в логарифмах)", text(s.adjustedR2, 6)});
    lines.push_back(Reading("R² с поправкой на число коэффициентов: им сравнивают модели"));
    lines.push_back({degrees("F-статистика", s.n - 2), text(s.f, 4)});
    lines.push_back({"    p-значение F", pText(s.fP)});
    lines.push_back(Reading("p < 0,05 — прямая объясняет Z лучше, чем одно его среднее"));
    lines.push_back({"Стандартная ошибка регрессии (в логарифмах)", text(s.residualStandardError, 6)});
    lines.push_back(Reading("типичное отклонение Z от прямой; 0,05 в логарифмах — около 5 % выпуска"));

    lines.push_back({"Регрессия ln Y = c + α·ln K + β·ln L", ""});
    lines.push_back(Reading("без условия α + β = 1: проверка постоянной отдачи от масштаба"));
    // Each of the four free-fit estimates gets a value line and an indented standard-error line,
    // in the order α, β, c, α + β.
    for (const auto& [name, estimate] : {std::pair{"α", &s.alpha}, std::pair{"β", &s.beta},
                                         std::pair{"c", &s.c}, std::pair{"α + β", &s.alphaPlusBeta}}) {
        lines.push_back({name, text(estimate->value, 6)});
        lines.push_back({std::string("    стандартная ошибка ") + name, text(estimate->standardError, 6)});
    }
    lines.push_back(Reading("α и β — эластичности по K и по L; α + β > 1 — рост отдачи от масштаба"));
    lines.push_back({degrees("Проверка α + β = 1", s.n - 3), text(s.crsF, 4)});
    lines.push_back({"    p-значение проверки", pText(s.crsP)});
    lines.push_back({"Вывод (уровень 5 %)", ConstantReturnsConclusion(s)});

    // A gap is shown by its text alone, without the percent sign.
    lines.push_back({"Средняя относительная ошибка Y (в уровнях)", s.meanRelativeError.known()
                                                                       ? text(s.meanRelativeError, 3) + " %"
                                                                       : GapText(s.meanRelativeError.gap)});
    lines.push_back(Reading("среднее |100·(Y − Ŷ)/Y|: на сколько процентов Ŷ в среднем отходит от Y"));
    lines.push_back({"Aср в подписи (в логарифмах): строк с Z ≠ 0",
                     std::to_string(s.rowsWithNonZeroZ) + " из " + std::to_string(s.n)
                         + "; Aср — среднее по ним |Z − Z(X)|/|Z|·100 %"});
    lines.push_back(
        Reading("делит на |Z| = |ln(Y/L)|: где Z близко к нулю, Aср велика и при хорошей подгонке"));
    return lines;
}

}  // namespace model
