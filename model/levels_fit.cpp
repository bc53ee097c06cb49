#include "model/levels_fit.h"

#include "model/number_text.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace model {

namespace {

// GSL's own suggestion: about the square root of the double epsilon for the
// step, its cube root for the gradient (1e-8 ties steps to 8 digits).
constexpr double kStepTolerance = 1e-10;
constexpr double kGradientTolerance = 1e-10;
// The gradient test, looser, for a solver that stopped finding steps.
constexpr double kStalledGradientTolerance = 1e-8;
// Below this reciprocal condition number of J the two parameters are not
// told apart and their standard errors mean nothing.
constexpr double kSmallestConditionNumber = 1e-12;

// The data in the form the model uses, with k^a·l^(1−a) = l·(k/l)^a kept
// for the last a asked: the solver asks for the Jacobian at the point whose
// residuals it has just had, and the powers are most of the work.
class Data {
public:
    Data(const std::vector<double>& y, const std::vector<double>& k, const std::vector<double>& l)
        : m_y(y), m_l(l), m_ratio(y.size()), m_logRatio(y.size()), m_powers(y.size())
    {
        for (std::size_t i = 0; i < y.size(); ++i) {
            m_ratio[i] = k[i] / l[i];
            m_logRatio[i] = std::log(m_ratio[i]);
        }
    }

    std::size_t size() const { return m_y.size(); }
    double y(std::size_t i) const { return m_y[i]; }
    double l(std::size_t i) const { return m_l[i]; }
    double logRatio(std::size_t i) const { return m_logRatio[i]; }

    // (k/l)^a for every row.
    const std::vector<double>& powers(double a)
    {
        if (!m_powersKnown || a != m_powersOf) {
            for (std::size_t i = 0; i < m_ratio.size(); ++i)
                m_powers[i] = std::pow(m_ratio[i], a);
            m_powersOf = a;
            m_powersKnown = true;
        }
        return m_powers;
    }

private:
    const std::vector<double>& m_y;
    const std::vector<double>& m_l;
    std::vector<double> m_ratio, m_logRatio, m_powers;
    double m_powersOf = 0;
    bool m_powersKnown = false;
};

double Parameter(const gsl_vector* x, std::size_t index)
{
    return gsl_vector_get(x, index);
}

// The parameters are (A, a); f_i = A·k^a·l^(1−a) − y_i = A·l·(k/l)^a − y_i.
int Residuals(const gsl_vector* x, void* data, gsl_vector* f)
{
    Data& d = *static_cast<Data*>(data);
    const double A = Parameter(x, 0);
    const std::vector<double>& powers = d.powers(Parameter(x, 1));
    for (std::size_t i = 0; i < d.size(); ++i)
        gsl_vector_set(f, i, A * d.l(i) * powers[i] - d.y(i));
    return GSL_SUCCESS;
}

// ∂f/∂A = l·(k/l)^a, ∂f/∂a = A·l·(k/l)^a·ln(k/l).
int Jacobian(const gsl_vector* x, void* data, gsl_matrix* j)
{
    Data& d = *static_cast<Data*>(data);
    const double A = Parameter(x, 0);
    const std::vector<double>& powers = d.powers(Parameter(x, 1));
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double factor = d.l(i) * powers[i];
        gsl_matrix_set(j, i, 0, factor);
        gsl_matrix_set(j, i, 1, A * factor * d.logRatio(i));
    }
    return GSL_SUCCESS;
}

// Σ (y − A·k^a·l^(1−a))².
double SquaredErrors(Data& d, double A, double a)
{
    const std::vector<double>& powers = d.powers(a);
    double sum = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double error = d.y(i) - A * d.l(i) * powers[i];
        sum += error * error;
    }
    return sum;
}

Figure RSquared(double rss, double sst)
{
    return sst > 0 ? Known(1 - rss / sst) : Missing(Gap::Undetermined);
}

// GSL reports errors through a handler that aborts by default; the solver's
// status codes say all this fit needs.
class QuietErrors {
public:
    QuietErrors() : m_previous(gsl_set_error_handler_off()) {}
    ~QuietErrors() { gsl_set_error_handler(m_previous); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    gsl_error_handler_t* m_previous;
};

struct WorkspaceFree {
    void operator()(gsl_multifit_nlinear_workspace* workspace) const { gsl_multifit_nlinear_free(workspace); }
};
struct MatrixFree {
    void operator()(gsl_matrix* matrix) const { gsl_matrix_free(matrix); }
};

// When no step lowers the sum of squares the solver gives up; that is
// convergence too where the gradient vanishes: an exact fit, or rounding
// stopping the last steps at the minimum. GSL's scaled gradient test,
// ‖g·max(|x|, 1)‖∞ ≤ tolerance·max(½‖f‖², 1), with g = Jᵀf.
bool AtMinimum(const gsl_multifit_nlinear_workspace* workspace)
{
    const gsl_vector* x = gsl_multifit_nlinear_position(workspace);
    const gsl_vector* f = gsl_multifit_nlinear_residual(workspace);
    const gsl_matrix* j = gsl_multifit_nlinear_jac(workspace);
    double half = 0;
    for (std::size_t i = 0; i < f->size; ++i)
        half += gsl_vector_get(f, i) * gsl_vector_get(f, i) / 2;
    for (std::size_t column = 0; column < x->size; ++column) {
        double gradient = 0;
        for (std::size_t i = 0; i < f->size; ++i)
            gradient += gsl_matrix_get(j, i, column) * gsl_vector_get(f, i);
        if (std::fabs(gradient) * std::max(std::fabs(Parameter(x, column)), 1.0)
            > kStalledGradientTolerance * std::max(half, 1.0))
            return false;
    }
    return true;
}

// The power of two at or below the largest |y|; 1 when every y is 0.
double CommonScale(const std::vector<double>& y)
{
    double largest = 0;
    for (double value : y)
        largest = std::max(largest, std::fabs(value));
    return largest > 0 && std::isfinite(largest) ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
}

LevelsFit Failed(LevelsFit fit, Gap gap, std::string failure)
{
    fit.failure = std::move(failure);
    fit.rss = fit.r2 = Missing(gap);
    fit.a = fit.A = Tested({fit.rss, fit.rss}, 1);
    return fit;
}

std::string NotConverged(bool stalled, int iterations)
{
    if (!stalled)
        return "не сошлись за " + std::to_string(iterations) + " итераций";
    return "не сошлись: ни один шаг не уменьшает сумму квадратов остатков";
}

}  // namespace

double CobbDouglasOutput(double A, double alfa, double k, double l)
{
    const double direct = A * std::pow(k, alfa) * std::pow(l, 1 - alfa);
    if ((std::isfinite(direct) && direct != 0) || !(A > 0 && k > 0 && l > 0))
        return direct;
    return std::exp(std::log(A) + alfa * std::log(k) + (1 - alfa) * std::log(l));
}

LevelsFit FitInLevels(const std::vector<double>& y, const std::vector<double>& k,
                      const std::vector<double>& l, double startA, double startAlfa, int maxIterations)
{
    LevelsFit fit;
    const std::size_t n = y.size();
    // Two rows fix the two parameters and leave nothing to estimate their errors from.
    if (n < 3)
        return Failed(fit, Gap::TooFewObservations, "недостаточно наблюдений: нужно не меньше трёх");
    const auto positive = [](double value) { return value > 0; };
    if (!std::all_of(k.begin(), k.end(), positive) || !std::all_of(l.begin(), l.end(), positive))
        return Failed(fit, Gap::Undetermined, "не определяется: K и L должны быть положительны");

    // GSL's tests have absolute floors (the gradient's is 1 on half the sum
    // of squares), so the fit runs on Y, K and L divided by a power of two
    // near the largest Y: exact divisions that leave A and a as they are
    // and make the iterations the same at every scale of the data.
    const double scale = CommonScale(y);
    const auto scaled = [scale](std::vector<double> values) {
        for (double& value : values)
            value /= scale;
        return values;
    };
    const std::vector<double> scaledY = scaled(y), scaledK = scaled(k), scaledL = scaled(l);
    Data data{scaledY, scaledK, scaledL};
    const double squaredScale = scale * scale;
    const double sst = CentredProducts(scaledY, scaledY);
    const double startRss = SquaredErrors(data, startA, startAlfa);
    fit.startRss = Known(startRss * squaredScale);
    fit.startR2 = fit.startRss.known() ? RSquared(startRss, sst) : fit.startRss;

    const QuietErrors quiet;
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = Jacobian;
    fdf.n = n;
    fdf.p = 2;
    fdf.params = &data;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    const std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> workspace(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, 2));
    double start[] = {startA, startAlfa};
    const gsl_vector_view startView = gsl_vector_view_array(start, 2);
    int status = gsl_multifit_nlinear_init(&startView.vector, &fdf, workspace.get());
    int info = 0;
    if (status == GSL_SUCCESS)
        status = gsl_multifit_nlinear_driver(static_cast<std::size_t>(maxIterations), kStepTolerance,
                                             kGradientTolerance, 0, nullptr, nullptr, &info, workspace.get());
    fit.iterations = static_cast<int>(gsl_multifit_nlinear_niter(workspace.get()));

    const gsl_vector* x = gsl_multifit_nlinear_position(workspace.get());
    const double A = Parameter(x, 0), a = Parameter(x, 1);
    const double rss = SquaredErrors(data, A, a);
    const bool stalled = status == GSL_ENOPROG || (status == GSL_EMAXITER && info == GSL_ENOPROG);
    if (status != GSL_SUCCESS && !(stalled && AtMinimum(workspace.get())))
        return Failed(fit, Gap::NotConverged, NotConverged(stalled, fit.iterations));
    // Parameters run off to where k^a overflows: the sum of squares falls without a minimum.
    if (!std::isfinite(A) || !std::isfinite(a) || !std::isfinite(rss))
        return Failed(fit, Gap::NotConverged, "не сошлись: параметры уходят в бесконечность");

    const int df = static_cast<int>(n) - 2;
    fit.a.value = Known(a);
    fit.A.value = Known(A);
    fit.rss = Known(rss * squaredScale);
    fit.r2 = RSquared(rss, sst);

    double conditionNumber = 0;
    gsl_multifit_nlinear_rcond(&conditionNumber, workspace.get());
    if (!(conditionNumber > kSmallestConditionNumber)) {
        fit.a = Tested({fit.a.value, Missing(Gap::Undetermined)}, df);
        fit.A = Tested({fit.A.value, Missing(Gap::Undetermined)}, df);
        return fit;
    }
    const std::unique_ptr<gsl_matrix, MatrixFree> covariance(gsl_matrix_alloc(2, 2));
    gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(workspace.get()), 0, covariance.get());
    const double variance = rss / static_cast<double>(n - 2);
    fit.A = Tested({fit.A.value, Known(std::sqrt(variance * gsl_matrix_get(covariance.get(), 0, 0)))}, df);
    fit.a = Tested({fit.a.value, Known(std::sqrt(variance * gsl_matrix_get(covariance.get(), 1, 1)))}, df);
    return fit;
}

std::vector<StatisticsLine> LevelsFitLines(const LevelsFit& fit, char separator)
{
    const auto text = [separator](const Figure& figure, int decimals) {
        return FigureText(figure, decimals, separator);
    };
    std::vector<StatisticsLine> lines;
    lines.push_back({"МНК в уровнях: Y = A·K^a·L^(1−a)", ""});
    lines.push_back(Reading("метод Левенберга–Марквардта: A и a, при которых Σ(Y − Ŷ)² наименьшая"));
    lines.push_back({"Итерации от оценок в логарифмах",
                     fit.converged() ? "сошлись, итераций: " + std::to_string(fit.iterations) : fit.failure});
    AppendCoefficientLines(lines, "a (в уровнях)", fit.a, separator,
                           "a, подобранная по самим Y, а не по их логарифмам");
    AppendCoefficientLines(lines, "A (в уровнях)", fit.A, separator, "A, подобранная по самим Y");
    lines.push_back({"Сумма квадратов остатков Σ(Y − Ŷ)² (в уровнях)", text(fit.rss, 6)});
    lines.push_back({"    у оценок в логарифмах", text(fit.startRss, 6)});
    lines.push_back(
        Reading("эту сумму МНК в уровнях и делает наименьшей: у оценок в логарифмах она не меньше"));
    lines.push_back({"R² в уровнях", text(fit.r2, 6)});
    lines.push_back({"    у оценок в логарифмах", text(fit.startR2, 6)});
    lines.push_back(Reading(ExplainedShareReading(fit.r2, "функция", "самого Y", separator)));
    return lines;
}

}  // namespace model
