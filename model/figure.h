#pragma once

#include <string>
#include <vector>

// A figure of the statistics page, or the reason it has none; the tests of
// a coefficient at the 5 % level and the p-values behind them; the sums the
// fits share; and the texts and lines the page writes figures with.
namespace model {

// The level of every test and the confidence of every interval is 1 − it.
constexpr double kSignificanceLevel = 0.05;

// Why a figure has no value.
enum class Gap {
    None,                // it has one
    TooFewObservations,  // the fit leaves no degree of freedom for it
    Undetermined,        // the data do not fix it: an exact fit, constant Z, collinear logarithms, L ≤ 0
    NotConverged,        // the iterations of a nonlinear fit did not converge
};

// One figure, or the reason it has none.
struct Figure {
    double value = 0;
    Gap gap = Gap::TooFewObservations;

    bool known() const { return gap == Gap::None; }
};

// A value as a figure: Undetermined when it is not finite.
Figure Known(double value);

// A figure without a value, for the reason `gap`.
Figure Missing(Gap gap);

// The text of a figure's gap: "недостаточно наблюдений", "не определяется"
// or "итерации не сошлись".
std::string GapText(Gap gap);

// A coefficient of the unrestricted fit.
struct Estimate {
    Figure value;
    Figure standardError;
};

// A coefficient of the program's fit, with its tests.
struct Coefficient : Estimate {
    Figure t;
    Figure p;          // two-sided
    Figure low, high;  // the 95 % confidence interval
};

// The estimate's t, two-sided p and 95 % interval with `df` degrees of
// freedom; they share the standard error's gap when it has one.
Coefficient Tested(const Estimate& estimate, int df);

// The t of the 95 % bounds with `df` degrees of freedom: exceeded in
// absolute value with probability kSignificanceLevel.
double CriticalT(int df);

// P(F > f) for F with 1 and `df2` degrees of freedom.
double FisherUpperP(double f, double df2);

// P(χ² > statistic) for χ² with `df` degrees of freedom; a negative
// statistic counts as 0.
double ChiSquaredUpperP(double statistic, double df);

// The verdict of a test at the 5 % level: `rejected` when its p is below
// 5 %, `kept` otherwise, or the text of p's gap.
std::string Verdict(const Figure& p, const std::string& rejected, const std::string& kept);

// The mean of `values`, which must not be empty.
double Mean(const std::vector<double>& values);

// Σ (u − ū)(v − v̄) over two series of the same length.
double CentredProducts(const std::vector<double>& u, const std::vector<double>& v);

// A figure with `decimals` decimals, or the text of its gap.
std::string FigureText(const Figure& figure, int decimals, char separator);

// A p-value to four significant digits, "< 1E-300" below 10⁻³⁰⁰ (0 included:
// a p that underflows a double), or the text of its gap.
std::string PValueText(const Figure& figure, char separator);

// An interval "[low; high]" with six decimals, or the text of low's gap.
std::string IntervalText(const Figure& low, const Figure& high, char separator);

// One line of the statistics page. A line with an empty value is a heading;
// one with an empty label says in words how to read the figure or heading
// above it.
struct StatisticsLine {
    std::string label;
    std::string value;

    bool operator==(const StatisticsLine&) const = default;
};

// The line that reads the figure above it: `text` under its value.
StatisticsLine Reading(std::string text);

// "<what> объясняет 63,3 % разброса <whose>" for a known R², written with
// `separator`; without one, what R² would say.
std::string ExplainedShareReading(const Figure& r2, const std::string& what, const std::string& whose,
                                  char separator);

// The lines of a coefficient named `name`: its value, standard error, t, p
// and 95 % interval, the last four indented, then `reading`.
void AppendCoefficientLines(std::vector<StatisticsLine>& lines, const std::string& name,
                            const Coefficient& coefficient, char separator, const std::string& reading);

}  // namespace model
