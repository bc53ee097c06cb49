#include "model/durbin_watson.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/exp_sinh.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace model {

namespace {

// Imhof's integral is trusted when its error estimate stays below this, the
// saddlepoint inversion when its error stays below this share of its value.
constexpr double kLargestIntegralError = 1e-8;

// Below this p Imhof's integral, good to about kLargestIntegralError, would
// keep fewer than five significant digits.
constexpr double kTailProbability = 1e-3;

// A root (of the secular equation, of the saddlepoint's) is taken as found
// once a step moves it by less than this, relative to its size.
constexpr double kRootPrecision = 4 * std::numeric_limits<double>::epsilon();

// The quadrature on (0, ∞) both integrals use. Its tables of abscissas and
// weights cost more than a short integral, so they are made once; for
// doubles they are made whole at construction and integrating only reads
// them, from any thread (Boost 1.74 declares integrate() const but defines
// it without, so the object cannot be const).
boost::math::quadrature::exp_sinh<double>& HalfLineQuadrature()
{
    static boost::math::quadrature::exp_sinh<double> quadrature;
    return quadrature;
}

// The regressor centred and scaled to length 1, or empty when it is constant.
std::vector<double> UnitCentred(const std::vector<double>& x)
{
    const double mean = Mean(x);
    std::vector<double> w(x.size());
    double length = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        w[i] = x[i] - mean;
        length += w[i] * w[i];
    }
    if (!(length > 0))
        return {};
    length = std::sqrt(length);
    for (double& value : w)
        value /= length;
    return w;
}

// The n − 2 eigenvalues of M·A·M that are not zero, ascending, where A is
// the first-difference matrix of DW and M projects onto the complement of
// the constant and w. A has the eigenvalues μⱼ = 2 − 2·cos(πj/n) with the
// cosine vectors vⱼ, and v₀ is the constant, so the eigenvalues wanted are
// those of diag(μ₁ … μₙ₋₁) on the complement of zⱼ = vⱼ·w: the roots of
// Σ zⱼ²/(μⱼ − λ) = 0, one between each two neighbouring μⱼ, plus each μⱼ
// whose zⱼ is zero.
std::vector<double> ProjectedEigenvalues(const std::vector<double>& w)
{
    const std::size_t n = w.size();
    // cos(π·m/(2n)) for m < 4n: the cosine vectors' entries are cos(π·j·(2i + 1)/(2n)).
    std::vector<double> cosines(4 * n);
    for (std::size_t m = 0; m < cosines.size(); ++m)
        cosines[m] = std::cos(std::numbers::pi * static_cast<double>(m) / static_cast<double>(2 * n));
    const double norm = std::sqrt(2.0 / static_cast<double>(n));
    std::vector<double> mu, zz;  // the poles and their weights zⱼ²
    std::vector<double> values;
    for (std::size_t j = 1; j < n; ++j) {
        double z = 0;
        // The index j·(2i + 1) mod 4n, stepped by 2j rather than divided for each i.
        const std::size_t step = 2 * j % cosines.size();
        for (std::size_t i = 0, index = j; i < n; ++i) {
            z += w[i] * cosines[index];
            index += step;
            if (index >= cosines.size())
                index -= cosines.size();
        }
        z *= norm;
        const double eigenvalue = 2 - 2 * cosines[2 * j];
        // A weight at rounding level leaves its μⱼ an eigenvalue of the projection.
        if (std::fabs(z) < 1e-13)
            values.push_back(eigenvalue);
        else {
            mu.push_back(eigenvalue);
            zz.push_back(z * z);
        }
    }
    // The root in (μₖ, μₖ₊₁), as μₖ + δ so that the poles nearest it keep
    // their digits. Each step replaces the poles on either side of the gap by
    // one pole at its end with the same value and slope there (the "middle
    // way" of the divide-and-conquer eigensolvers) and solves that quadratic;
    // where its root leaves the bracket, the bracket is halved instead.
    for (std::size_t k = 0; k + 1 < mu.size(); ++k) {
        const double gap = mu[k + 1] - mu[k];
        double low = 0, high = gap, delta = gap / 2;
        for (int step = 0; step < 100; ++step) {
            double below = 0, belowSlope = 0, above = 0, aboveSlope = 0;
            for (std::size_t j = 0; j <= k; ++j) {
                const double reciprocal = 1 / ((mu[j] - mu[k]) - delta);
                below += zz[j] * reciprocal;
                belowSlope += zz[j] * reciprocal * reciprocal;
            }
            for (std::size_t j = k + 1; j < mu.size(); ++j) {
                const double reciprocal = 1 / ((mu[j] - mu[k]) - delta);
                above += zz[j] * reciprocal;
                aboveSlope += zz[j] * reciprocal * reciprocal;
            }
            const double value = below + above;
            (value < 0 ? low : high) = delta;
            // below ≈ c₁ − s/δ', above ≈ c₂ + t/(gap − δ'): c·δ'² − (c·gap + s + t)·δ' + s·gap = 0.
            const double s = belowSlope * delta * delta, t = aboveSlope * (gap - delta) * (gap - delta);
            const double c = value + s / delta - t / (gap - delta);
            const double middle = c * gap + s + t;
            const double root = std::sqrt(std::max(0.0, middle * middle - 4 * c * s * gap));
            // The smaller root of the quadratic, written so that nothing cancels.
            double next = middle > 0 ? 2 * s * gap / (middle + root) : (middle - root) / (2 * c);
            if (!(next > low && next < high))
                next = low + (high - low) / 2;
            const bool settled = std::fabs(next - delta) <= kRootPrecision * (mu[k] + next);
            delta = next;
            if (settled)
                break;
        }
        values.push_back(mu[k] + delta);
    }
    std::sort(values.begin(), values.end());
    return values;
}

// Π (1 + i·t·κⱼ)^(−1/2), each factor's root the principal one, as the
// integrands need it: its angle is −½·Σ atan(t·κⱼ) and its modulus
// Π (1 + t²·κⱼ²)^(−1/4). The product itself takes no logarithm and no
// arc tangent per factor: it is multiplied out, counting its turns about 0
// (each factor turns it by less than a right angle, so it crosses the
// negative real axis only from one side to the other there), and scaled by
// powers of two before it could overflow (no factor is below 1 in modulus).
std::complex<double> InverseRootOfProduct(const std::vector<double>& kappa, double t)
{
    constexpr int kScaleExponent = 512;  // even, so that its root is a power of two
    const double kScaleLimit = std::ldexp(1.0, kScaleExponent);
    double re = 1, im = 0;
    int turns = 0, scales = 0;
    for (double value : kappa) {
        const double turn = value * t;
        const double nextRe = re - im * turn, nextIm = im + re * turn;
        if (nextRe < 0 && (im < 0) != (nextIm < 0))
            turns += nextIm < 0 ? 1 : -1;
        re = nextRe;
        im = nextIm;
        if (std::fabs(re) > kScaleLimit || std::fabs(im) > kScaleLimit) {
            re = std::ldexp(re, -kScaleExponent);
            im = std::ldexp(im, -kScaleExponent);
            ++scales;
        }
    }
    // Each whole turn adds π to the half angle: a factor of −1.
    const std::complex<double> root = 1.0 / std::sqrt(std::complex<double>(re, im));
    return std::ldexp(turns % 2 == 0 ? 1.0 : -1.0, -scales * kScaleExponent / 2) * root;
}

// P(Σ λᵢ·χ²₁ ≤ 0) by Imhof's integral, for λ of both signs. Its error is
// absolute: the integral is ½ − p times π, so a small p loses its digits.
// The integrand sin(½·Σ atan(λᵢu)) / (u·Π (1 + λᵢ²u²)^¼) is −Im of
// InverseRootOfProduct(λ, u), over u.
Figure ImhofProbability(const std::vector<double>& lambda)
{
    const auto integrand = [&lambda](double u) {
        if (u == 0) {
            double sum = 0;
            for (double value : lambda)
                sum += value;
            return sum / 2;
        }
        const double result = -InverseRootOfProduct(lambda, u).imag() / u;
        return std::isfinite(result) ? result : 0.0;
    };
    double error = 0;
    const double integral = HalfLineQuadrature().integrate(integrand, 1e-12, &error);
    if (!(error / std::numbers::pi <= kLargestIntegralError))
        return Missing(Gap::NotConverged);
    return Known(std::clamp(0.5 - integral / std::numbers::pi, 0.0, 1.0));
}

// P(Σ λᵢ·χ²₁ ≤ 0), for λ of both signs, by inverting the moment generating
// function M(s) = Π (1 − 2λᵢ·s)^(−1/2) along the line Re s = c < 0:
//   p = −(1/π)·∫₀^∞ Re M(c + it)/(c + it) dt.
// With c where M(c)/|c| is least (the saddlepoint of ln M(s) − ln(−s)) the
// integrand is M(c)/|c| times a bell of height 1 about t = 0, so the
// integral keeps its relative accuracy however small p is.
Figure SaddlepointProbability(const std::vector<double>& lambda)
{
    // The line must keep every 1 − 2λᵢ·c positive: c > 1/(2λᵢ) for λᵢ < 0.
    double lowest = -std::numeric_limits<double>::infinity();
    for (double value : lambda)
        if (value < 0)
            lowest = std::max(lowest, 1 / (2 * value));
    // φ(c) = ln M(c) − ln(−c) is convex on (lowest, 0) and runs to +∞ at
    // both ends: its minimum is the root of φ', found by Newton's steps kept
    // inside a bracket that halves where a step would leave it.
    double low = lowest, high = 0, c = lowest / 2, curvature = 0;
    for (int step = 0; step < 200; ++step) {
        double slope = -1 / c;
        curvature = 1 / (c * c);
        for (double value : lambda) {
            const double ratio = value / (1 - 2 * value * c);
            slope += ratio;
            curvature += 2 * ratio * ratio;
        }
        (slope < 0 ? low : high) = c;
        double next = c - slope / curvature;
        if (!(next > low && next < high))
            next = low + (high - low) / 2;
        const bool settled = std::fabs(next - c) <= kRootPrecision * std::fabs(c);
        c = next;
        if (settled)
            break;
    }
    double logM = 0;
    for (double value : lambda)
        logM -= std::log1p(-2 * value * c) / 2;
    // The integrand over M(c)/|c|, in t = u/√φ''(c) so that the bell is about 1 wide.
    const double scale = 1 / std::sqrt(curvature);
    // M(c + it)/M(c) = Π (1 − 2λᵢ(c + it))^(−1/2) / Π (1 − 2λᵢc)^(−1/2) = Π (1 + i·t·κᵢ)^(−1/2).
    std::vector<double> kappa;
    kappa.reserve(lambda.size());
    for (double value : lambda)
        kappa.push_back(-2 * value / (1 - 2 * value * c));
    const auto integrand = [&kappa, c, scale](double u) {
        const double t = u * scale;
        const std::complex<double> ratio = InverseRootOfProduct(kappa, t);
        const double result = (c * c * ratio.real() + c * t * ratio.imag()) / (c * c + t * t);
        return std::isfinite(result) ? result : 0.0;
    };
    double error = 0;
    const double integral = HalfLineQuadrature().integrate(integrand, 1e-12, &error);
    if (!(integral > 0 && error <= kLargestIntegralError * integral))
        return Missing(Gap::NotConverged);
    return Known(std::exp(logM - std::log(-c) + std::log(scale * integral / std::numbers::pi)));
}

// P(Σ λᵢ·χ²₁ ≤ 0): Imhof's integral, and below kTailProbability, where its
// absolute error would show, the saddlepoint inversion.
Figure QuadraticFormProbability(const std::vector<double>& lambda)
{
    if (std::all_of(lambda.begin(), lambda.end(), [](double value) { return value >= 0; }))
        return Known(0);
    if (std::all_of(lambda.begin(), lambda.end(), [](double value) { return value <= 0; }))
        return Known(1);
    const Figure body = ImhofProbability(lambda);
    if (body.known() && body.value >= kTailProbability)
        return body;
    const Figure tail = SaddlepointProbability(lambda);
    return tail.known() ? tail : body;
}

// P(DW ≤ d) from the normal distribution with DW's exact mean and variance:
// with s₁ = w'Aw and s₂ = w'A²w they are the traces of M·A and (M·A)² over
// n − 2 degrees of freedom.
Figure NormalApproximation(const std::vector<double>& w, double d)
{
    const std::size_t n = w.size();
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            s1 += (w[i] - w[i - 1]) * (w[i] - w[i - 1]);
        const double difference = (i > 0 ? w[i] - w[i - 1] : 0.0) - (i + 1 < n ? w[i + 1] - w[i] : 0.0);
        s2 += difference * difference;
    }
    const double rows = static_cast<double>(n), df = rows - 2;
    const double trace = 2 * (rows - 1) - s1;
    const double traceOfSquare = 2 * (3 * rows - 4) - 2 * s2 + s1 * s1;
    const double mean = trace / df;
    const double variance = 2 / (df * (df + 2)) * (traceOfSquare - trace * mean);
    if (!(variance > 0))
        return Missing(Gap::Undetermined);
    return Known(boost::math::cdf(boost::math::normal(mean, std::sqrt(variance)), d));
}

}  // namespace

DurbinWatsonProbability DurbinWatsonP(const std::vector<double>& x, double d)
{
    const std::vector<double> w = UnitCentred(x);
    if (w.empty())
        return {Missing(Gap::Undetermined), false};
    if (x.size() >= kExactDurbinWatsonRows)
        return {NormalApproximation(w, d), true};
    std::vector<double> lambda = ProjectedEigenvalues(w);
    for (double& value : lambda)
        value -= d;
    return {QuadraticFormProbability(lambda), false};
}

}  // namespace model
