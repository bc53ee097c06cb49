/*
 * Gathers a workbook's coefficients and fit statistics into a ForecastBasis, from which Predict
 * builds an interval on the log scale and maps it back by exponentiation. A book without
 * statistics keeps the default undetermined s.
 */
#include "model/prediction_interval.h"

#include "model/workbook.h"

#include <cmath>

namespace model {

ForecastBasis ForecastBasisOf(const Workbook& book)
{
    ForecastBasis basis;
    basis.alfa = book.alfa;
    basis.A = book.A;
    if (book.statistics) {
        basis.n = book.statistics->n;
        basis.xMean = book.statistics->xMean;
        basis.sxx = book.statistics->sxx;
        basis.s = book.statistics->residualStandardError;
    }
    return basis;
}

PredictionInterval Predict(const ForecastBasis& basis, double forecast, double k, double l)
{
    if (!basis.s.known())
        return {basis.s, basis.s};
    // This is checked after s, so a book with no fit reports the fit's own gap. sxx > 0 keeps the
    // division below defined, and positive k and l keep the log defined.
    if (!(k > 0 && l > 0 && basis.sxx > 0)) {
        const Figure undetermined = Missing(Gap::Undetermined);
        return {undetermined, undetermined};
    }
    const double x = std::log(k / l);
    const double half = CriticalT(basis.n - 2) * basis.s.value
                        * std::sqrt(1 + 1.0 / basis.n + (x - basis.xMean) * (x - basis.xMean) / basis.sxx);
    return {Known(forecast * std::exp(-half)), Known(forecast * std::exp(half))};
}

}  // namespace model
