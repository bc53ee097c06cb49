/*
 * Turns statistical results into Figures that hold either a finite value or the reason (Gap) it is
 * missing, and writes them as Russian report text. Tested derives a coefficient's t statistic,
 * two-sided p and confidence interval from its estimate and standard error. Student's t, F and
 * chi-squared tails and quantiles come from Boost.Math. A gap in the standard error is copied to
 * every derived figure, and the text functions write that gap's phrase in place of a number.
 * AppendCoefficientLines builds one coefficient's report lines from Tested's result.
 */
#include "model/figure.h"

#include "model/number_text.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace model {

namespace {

// p of a t statistic with `df` degrees of freedom, both sides.
double TwoSidedP(double t, double df)
{
    const boost::math::students_t distribution(df);
    // The complement gives the upper tail directly, so a large |t| keeps a small p's digits
    // instead of losing them to 1 − cdf.
    return 2 * boost::math::cdf(boost::math::complement(distribution, std::fabs(t)));
}

// A p below this is written as below it rather than as the double it is:
// one that small has lost digits or underflowed to 0.
constexpr double kSmallestWrittenP = 1e-300;

// Rounded to `digits` significant digits, so that FormatGeneral writes no more.
double Significant(double value, int digits)
{
    if (value == 0)
        return 0;
    // For 0.0123456 and 4 digits: floor(log10) is −2, so scale is 10^5 and the result is 1235 /
    // 10^5 = 0.01235.
    const double scale = std::pow(10.0, digits - 1 - std::floor(std::log10(std::fabs(value))));
    return std::round(value * scale) / scale;
}

}  // namespace

Figure Known(double value)
{
    // NaN or ±infinity becomes Undetermined, with value 0.
    if (!std::isfinite(value))
        return {0, Gap::Undetermined};
    return {value, Gap::None};
}

Figure Missing(Gap gap)
{
    return {0, gap};
}

std::string GapText(Gap gap)
{
    switch (gap) {
    case Gap::None:
        break;
    case Gap::TooFewObservations:
        return "недостаточно наблюдений";
    case Gap::Undetermined:
        return "не определяется";
    case Gap::NotConverged:
        return "итерации не сошлись";
    }
    return {};
}

Coefficient Tested(const Estimate& estimate, int df)
{
    Coefficient result;
    // Copies the Estimate part (value and standard error) into the result.
    static_cast<Estimate&>(result) = estimate;
    if (!estimate.standardError.known()) {
        // The standard error's gap is copied to t, p and both bounds.
        result.t = result.p = result.low = result.high = estimate.standardError;
        return result;
    }
    const double value = estimate.value.value;
    const double error = estimate.standardError.value;
    const double half = CriticalT(df) * error;
    result.low = Known(value - half);
    result.high = Known(value + half);
    // A zero error still gives the interval [value; value], but no t or p.
    if (error == 0) {
        result.t = result.p = Missing(Gap::Undetermined);
        return result;
    }
    result.t = Known(value / error);
    // When value / error overflows to infinity, Known marks t Undetermined and p takes that same
    // gap.
    result.p = result.t.known() ? Known(TwoSidedP(result.t.value, df)) : result.t;
    return result;
}

// Every coefficient of a run asks for one of two or three df, and the
// quantile costs more than all else a coefficient needs: the last few are kept.
double CriticalT(int df)
{
    struct KeptQuantile {
        int df = std::numeric_limits<int>::min();
        double t = 0;
    };
    // Four slots per thread, so no locking is needed; new quantiles replace the oldest slot in
    // turn. df starts at int's minimum, so an unused slot never matches a real df.
    thread_local std::array<KeptQuantile, 4> kept;
    thread_local std::size_t oldest = 0;
    for (const KeptQuantile& quantile : kept)
        if (quantile.df == df)
            return quantile.t;
    const boost::math::students_t distribution(df);
    // The upper quantile at half the level is the two-sided critical value.
    const double t = boost::math::quantile(boost::math::complement(distribution, kSignificanceLevel / 2));
    kept[oldest] = {df, t};
    oldest = (oldest + 1) % kept.size();
    return t;
}

double FisherUpperP(double f, double df2)
{
    const boost::math::fisher_f distribution(1, df2);
    // One numerator degree of freedom, as for the F of a single restriction.
    return boost::math::cdf(boost::math::complement(distribution, f));
}

double ChiSquaredUpperP(double statistic, double df)
{
    const boost::math::chi_squared distribution(df);
    // A negative statistic, which the cdf rejects, counts as 0 and so gives p = 1.
    return boost::math::cdf(boost::math::complement(distribution, std::max(0.0, statistic)));
}

std::string Verdict(const Figure& p, const std::string& rejected, const std::string& kept)
{
    if (!p.known())
        return GapText(p.gap);
    // An unknown p gives its gap phrase instead of either verdict.
    return p.value < kSignificanceLevel ? rejected : kept;
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    // An empty vector gives 0 / 0, which is NaN.
    return sum / static_cast<double>(values.size());
}

double CentredProducts(const std::vector<double>& u, const std::vector<double>& v)
{
    const double uMean = Mean(u), vMean = Mean(v);
    double sum = 0;
    // v must have at least as many elements as u.
    for (std::size_t i = 0; i < u.size(); ++i)
        sum += (u[i] - uMean) * (v[i] - vMean);
    return sum;
}

std::string FigureText(const Figure& figure, int decimals, char separator)
{
    return figure.known() ? FormatFixed(figure.value, decimals, separator) : GapText(figure.gap);
}

std::string PValueText(const Figure& figure, char separator)
{
    if (!figure.known())
        return GapText(figure.gap);
    // Below 1e-300 the text only states the bound, since such a p has lost digits or is 0.
    if (figure.value < kSmallestWrittenP)
        return "< " + FormatGeneral(kSmallestWrittenP, separator);
    return FormatGeneral(Significant(figure.value, 4), separator);
}

std::string IntervalText(const Figure& low, const Figure& high, char separator)
{
    if (!low.known())
        return GapText(low.gap);
    // std::string first: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + text.
    return std::string("[") + FigureText(low, 6, separator) + "; " + FigureText(high, 6, separator) + "]";
}

StatisticsLine Reading(std::string text)
{
    return {{}, std::move(text)};
}

std::string ExplainedShareReading(const Figure& r2, const std::string& what, const std::string& whose,
                                  char separator)
{
    if (!r2.known())
        return "доля разброса " + whose + ", которую объясняет " + what;
    // For r2 = 0.8734 the text reads "87,3 %" or "87.3 %", depending on the separator.
    return what + " объясняет " + FormatFixed(100 * r2.value, 1, separator) + " % разброса " + whose;
}

void AppendCoefficientLines(std::vector<StatisticsLine>& lines, const std::string& name,
                            const Coefficient& coefficient, char separator, const std::string& reading)
{
    const std::string suffix = " " + name;
    // Order: value, standard error, t, p, interval, then the reading as an unnamed line.
    lines.push_back({name, FigureText(coefficient.value, 6, separator)});
    lines.push_back({"    стандартная ошибка" + suffix, FigureText(coefficient.standardError, 6, separator)});
    lines.push_back({"    t-статистика" + suffix, FigureText(coefficient.t, 4, separator)});
    lines.push_back({"    p-значение" + suffix, PValueText(coefficient.p, separator)});
    lines.push_back({"    95 % доверительный интервал" + suffix,
                     IntervalText(coefficient.low, coefficient.high, separator)});
    lines.push_back(Reading(reading));
}

}  // namespace model
