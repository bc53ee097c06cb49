#pragma once

#include <vector>

namespace model {

// The numerical integral behind the Durbin–Watson p is good to about this
// much; a smaller p is shown as below it.
constexpr double kSmallestDurbinWatsonP = 1e-10;

// P(DW ≤ d) for independent normal errors when the residuals come from the
// regression on a constant and x.
double DurbinWatsonP(const std::vector<double>& x, double d);

}  // namespace model
