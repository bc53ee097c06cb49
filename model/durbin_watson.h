#pragma once

#include "model/figure.h"

#include <cstddef>
#include <vector>

namespace model {

// Below this many rows the p-value is exact (Imhof's integral, and in the
// lower tail, below 10⁻³, the inversion at the saddlepoint, whose error is
// relative, so that a p of 10⁻³⁰ keeps its digits); from it on it is the
// normal approximation with the exact mean and variance of DW, as R's
// lmtest does, whose tail is written through erfc and so is 0 only where it
// underflows a double.
constexpr std::size_t kExactDurbinWatsonRows = 100;

struct DurbinWatsonProbability {
    Figure p;                  // P(DW ≤ d) for independent normal errors
    bool approximate = false;  // from the normal approximation
};

// The p-value of DW = d when the residuals come from the regression on a
// constant and x. Its cost grows as n² below kExactDurbinWatsonRows, as n
// from there on.
DurbinWatsonProbability DurbinWatsonP(const std::vector<double>& x, double d);

}  // namespace model
