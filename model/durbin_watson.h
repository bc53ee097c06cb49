#pragma once

#include "model/statistics.h"

#include <cstddef>
#include <vector>

namespace model {

// The numerical integral behind the Durbin–Watson p is good to about this
// much; a smaller p is shown as below it.
constexpr double kSmallestDurbinWatsonP = 1e-10;

// Below this many rows the p-value is exact; from it on it is the normal
// approximation with the exact mean and variance of DW, as R's lmtest does.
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
