#include "model/durbin_watson.h"

#include "model/statistics.h"

#include <boost/math/quadrature/exp_sinh.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace model {

namespace {

// The eigenvalues of a symmetric matrix (cyclic Jacobi rotations).
std::vector<double> Eigenvalues(std::vector<std::vector<double>> m)
{
    const std::size_t n = m.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0, total = 0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                (i == j ? total : off) += m[i][j] * m[i][j];
        if (off <= 1e-30 * (total + off))
            break;
        for (std::size_t p = 0; p + 1 < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                if (m[p][q] == 0)
                    continue;
                const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const double kp = m[k][p], kq = m[k][q];
                    m[k][p] = c * kp - s * kq;
                    m[k][q] = s * kp + c * kq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double pk = m[p][k], qk = m[q][k];
                    m[p][k] = c * pk - s * qk;
                    m[q][k] = s * pk + c * qk;
                }
            }
        }
    }
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = m[i][i];
    return values;
}

}  // namespace

// P(DW ≤ d) for independent normal errors and the regressors 1 and x: DW is
// e'Ae/e'e with e = Mu, so the probability is P(Σ (νᵢ − d)·χ²₁ ≤ 0) over
// the n − 2 eigenvalues νᵢ of MAM that are not zero, which Imhof's
// integral gives.
double DurbinWatsonP(const std::vector<double>& x, double d)
{
    const std::size_t n = x.size();
    const double xMean = Mean(x), sxx = CentredProducts(x, x);
    std::vector<std::vector<double>> m(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            m[i][j] =
                (i == j ? 1.0 : 0.0) - 1.0 / static_cast<double>(n) - (x[i] - xMean) * (x[j] - xMean) / sxx;
    // A·M, with A the first-difference matrix: 1, 2, …, 2, 1 on the diagonal, −1 beside it.
    std::vector<std::vector<double>> am(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const double diagonal = (i == 0 || i + 1 == n) ? 1 : 2;
            am[i][j] = diagonal * m[i][j] - (i > 0 ? m[i - 1][j] : 0) - (i + 1 < n ? m[i + 1][j] : 0);
        }
    std::vector<std::vector<double>> mam(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            double sum = 0;
            for (std::size_t k = 0; k < n; ++k)
                sum += m[i][k] * am[k][j];
            mam[i][j] = sum;
        }
    std::vector<double> nu = Eigenvalues(mam);
    std::sort(nu.begin(), nu.end());
    // The two zero eigenvalues belong to the regressors.
    std::vector<double> lambda(nu.begin() + 2, nu.end());
    for (double& value : lambda)
        value -= d;
    if (std::all_of(lambda.begin(), lambda.end(), [](double value) { return value >= 0; }))
        return 0;
    if (std::all_of(lambda.begin(), lambda.end(), [](double value) { return value <= 0; }))
        return 1;

    const auto integrand = [&lambda](double u) {
        if (u == 0) {
            double sum = 0;
            for (double value : lambda)
                sum += value;
            return sum / 2;
        }
        double theta = 0, logRho = 0;
        for (double value : lambda) {
            theta += std::atan(value * u);
            logRho += std::log1p(value * value * u * u);
        }
        const double result = std::sin(theta / 2) / (u * std::exp(logRho / 4));
        return std::isfinite(result) ? result : 0.0;
    };
    boost::math::quadrature::exp_sinh<double> integrator;
    const double integral = integrator.integrate(integrand, 1e-12);
    return std::clamp(0.5 - integral / std::numbers::pi, 0.0, 1.0);
}

}  // namespace model
