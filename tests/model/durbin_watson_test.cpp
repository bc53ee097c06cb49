#include "model/durbin_watson.h"

#include "model/diagnostics.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace model {
namespace {

// A regressor with a trend and a wiggle, the same in R and here.
std::vector<double> Regressor(int n)
{
    std::vector<double> x;
    for (int i = 1; i <= n; ++i)
        x.push_back(0.05 * i + 0.3 * std::sin(i));
    return x;
}

struct DurbinWatsonCase {
    std::string name;
    int rows;
    double d, p;  // from R
    bool approximate;
    double tolerance;
};

// The references are R 4.2.2 with lmtest 0.9.40, printed with %.17g:
//   i <- seq_len(n); x <- 0.05 * i + 0.3 * sin(i)
//   z <- 0.2 + 0.4 * x + u; m <- lm(z ~ x)
//   dwtest(m, exact = TRUE) for n < 100, dwtest(m) (the normal approximation) from 100 on
// with the residual patterns u:
//   smooth: 0.1 * sin(0.7 * i)
//   alternating: 0.1 * (-1)^i * (1 + 0.3 * cos(i))
//   scattered: 0.1 * sin(i^2)
//   drifting by a: 0.1 * sin(i^2) + a * sin(0.5 * i)
// At 99 rows dwtest's exact p (0.84659449789182584) is itself off by 1e-5,
// so the reference there is Imhof's integral over R's eigenvalues:
//   X <- cbind(1, x); A <- diag(c(1, rep(2, n - 2), 1)); A[abs(row(A) - col(A)) == 1] <- -1
//   M <- diag(n) - X %*% solve(crossprod(X)) %*% t(X)
//   l <- sort(eigen(M %*% A %*% M, symmetric = TRUE)$values)[-(1:2)] - d
//   f <- function(u) sapply(u, function(u) sin(sum(atan(l * u)) / 2) / (u * prod(1 + l^2 * u^2)^(1/4)))
//   0.5 - integrate(f, 0, Inf, rel.tol = 1e-12, subdivisions = 10000L)$value / pi
class DurbinWatsonAgainstR : public testing::TestWithParam<DurbinWatsonCase> {};

TEST_P(DurbinWatsonAgainstR, GivesRsPValue)
{
    const DurbinWatsonCase& c = GetParam();
    const DurbinWatsonProbability result = DurbinWatsonP(Regressor(c.rows), c.d);
    ASSERT_TRUE(result.p.known());
    EXPECT_NEAR(result.p.value, c.p, c.tolerance);
    EXPECT_EQ(result.approximate, c.approximate);
}

const DurbinWatsonCase kAgainstR[] = {
    {"Exact30Drifting", 30, 1.6077296037892466, 0.10062672134172369, false, 1e-7},
    {"Exact30DriftingLess", 30, 2.2462695335299876, 0.69156862204583036, false, 1e-7},
    {"Exact30Smooth", 30, 0.420202138430606, 4.7779956111056914e-09, false, 1e-11},
    {"Exact30Alternating", 30, 3.8059207738438947, 0.99999999999878952, false, 1e-10},
    {"Exact99Scattered", 99, 2.2246709603310073, 0.846583711175781, false, 1e-10},
    {"Approximate100Scattered", 100, 2.2168964350120284, 0.83980442387865306, true, 1e-12},
    {"Approximate1000Drifting", 1000, 1.992245004325746, 0.43862547807820307, true, 1e-12},
    {"Approximate1000DriftingMore", 1000, 1.8014654804997605, 0.00075183596641337409, true, 1e-14},
    {"Approximate100000Scattered", 100000, 2.0022835845537239, 0.63979379068660591, true, 1e-10},
};
INSTANTIATE_TEST_SUITE_P(DurbinWatson, DurbinWatsonAgainstR, testing::ValuesIn(kAgainstR), CaseName());

struct TailCase {
    std::string name;
    int rows;
    double d, p;
    bool approximate;
    double relativeTolerance;
};

// A p far below the reach of Imhof's integral keeps its digits. The exact
// references are R 4.2.2 on the eigenvalues l of the first table's comment,
// by the same inversion at the saddlepoint done with R's own root finder and
// quadrature (Imhof's integral agrees where it resolves p, down to 1e-8;
// Lugannani and Rice's approximation gives the same order of magnitude,
// within 15 %):
//   lo <- max(1 / (2 * l[l < 0])); logM <- function(s) -sum(log(1 - 2 * l * s)) / 2
//   c <- uniroot(function(c) sum(l / (1 - 2 * l * c)) - 1 / c, c(lo * (1 - 1e-13), lo * 1e-13),
//                tol = 1e-300)$root
//   g <- function(t) sapply(t, function(t) Re(exp(logM(complex(real = c, imaginary = t)) - logM(c)) *
//                                           c / complex(real = c, imaginary = t)))
//   exp(logM(c) - log(-c)) * integrate(g, 0, Inf, rel.tol = 1e-13, subdivisions = 10000L)$value / pi
// except with 4 rows, where the two eigenvalues ν₁ < d < ν₂ give the
// closed form 2/π·atan(√((d − ν₁)/(ν₂ − d))) (a ratio of two normals is
// Cauchy). From 100 rows the references are dwtest(m)'s normal
// approximation with z <- 0.2 + 0.4 * x + 0.1 * sin(w * i).
class DurbinWatsonTail : public testing::TestWithParam<TailCase> {};

TEST_P(DurbinWatsonTail, KeepsTheDigitsOfATinyP)
{
    const TailCase& c = GetParam();
    const DurbinWatsonProbability result = DurbinWatsonP(Regressor(c.rows), c.d);
    ASSERT_TRUE(result.p.known());
    EXPECT_NEAR(result.p.value, c.p, c.relativeTolerance * c.p);
    EXPECT_EQ(result.approximate, c.approximate);
}

const TailCase kTails[] = {
    // d − ν₁ ≈ 1e-9 carries the last bits of ν₁.
    {"Exact4NextToTheSmallestEigenvalue", 4, 1.6710068202, 1.5205962717703902e-05, false, 1e-5},
    {"Exact10", 10, 0.3, 2.3861534487588935e-06, false, 1e-10},
    {"Exact20", 20, 0.2, 2.7901802927479194e-11, false, 1e-10},
    {"Exact40", 40, 0.06, 9.9840787859981864e-31, false, 1e-10},
    {"Exact60", 60, 0.15, 1.0024302224726126e-28, false, 1e-10},
    {"Exact99JustBelowTheSwitch", 99, 1.2, 9.7130578974306073e-06, false, 1e-10},
    {"Exact99", 99, 0.5, 1.9676913168983506e-20, false, 1e-10},
    {"Exact99Far", 99, 0.1, 8.2038169248949306e-54, false, 1e-10},
    {"Approximate100Smooth", 100, 0.46636187924079947, 2.0868802063239347e-15, true, 1e-10},
    {"Approximate1000Smooth", 1000, 0.46876693396061209, 2.189824213080652e-130, true, 1e-10},
    {"Approximate1000Smoother", 1000, 0.03960415420525365, 4.2552156486209638e-212, true, 1e-10},
};
INSTANTIATE_TEST_SUITE_P(DurbinWatson, DurbinWatsonTail, testing::ValuesIn(kTails), CaseName());

// R's pnorm underflows there too: z is about −316.
TEST(DurbinWatson, APBeyondADoubleIsZeroAndWrittenAsBelowTheSmallestShown)
{
    const DurbinWatsonProbability result = DurbinWatsonP(Regressor(100000), 0.0024992530888316112);
    ASSERT_TRUE(result.p.known());
    EXPECT_EQ(result.p.value, 0.0);
    Diagnostics diagnostics;
    diagnostics.tests.durbinWatsonP = result.p;
    diagnostics.tests.durbinWatsonPApproximate = true;
    bool shown = false;
    for (const StatisticsLine& line : DiagnosticsLines(diagnostics, ','))
        shown =
            shown
            || (line.label == "    p-значение DW (против ρ > 0, приближённо)" && line.value == "< 1E-300");
    EXPECT_TRUE(shown);
}

TEST(DurbinWatson, AConstantRegressorLeavesThePUndetermined)
{
    for (int rows : {10, 200}) {
        SCOPED_TRACE(rows);
        const DurbinWatsonProbability result = DurbinWatsonP(std::vector<double>(rows, 3.0), 2.0);
        EXPECT_EQ(result.p.gap, Gap::Undetermined);
    }
}

// The statistics page and the report name the method behind the p they show.
TEST(DurbinWatson, ThePageSaysWhenThePIsApproximate)
{
    for (const bool approximate : {false, true}) {
        SCOPED_TRACE(approximate);
        Diagnostics diagnostics;
        diagnostics.tests.durbinWatsonP = Known(0.25);
        diagnostics.tests.durbinWatsonPApproximate = approximate;
        const std::string label = approximate ? "    p-значение DW (против ρ > 0, приближённо)"
                                              : "    p-значение DW (против ρ > 0)";
        bool shown = false;
        for (const StatisticsLine& line : DiagnosticsLines(diagnostics, ','))
            shown = shown || (line.label == label && line.value == "0,25");
        EXPECT_TRUE(shown);
    }
}

}  // namespace
}  // namespace model
