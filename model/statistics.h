#pragma once

#include "model/figure.h"

#include <string>
#include <vector>

// Statistics of a completed estimation: standard errors and tests of the
// fit Z = b + a·X, the unrestricted fit ln Y = c + α·ln K + β·ln L with the
// test of constant returns to scale, and the mean relative error in levels.
namespace model {

struct Workbook;

struct Statistics {
    int n = 0;

    // Z = b + a·X, with the a and b the estimation wrote.
    Coefficient a, b;
    // A = e^b: its standard error by the delta method, A·se(b), and its 95 %
    // interval e^(b ± t·se(b)), which is not symmetric about A.
    Estimate A;
    Figure ALow, AHigh;
    Figure r2, adjustedR2;
    Figure f, fP;  // F(1, n − 2) of the regression
    Figure residualStandardError;
    double xMean = 0, sxx = 0;  // X̄ and Σ (X − X̄)², which a forecast's prediction interval needs

    // ln Y = c + α·ln K + β·ln L.
    Estimate alpha, beta, c, alphaPlusBeta;
    Figure crsF, crsP;  // F(1, n − 3) of α + β = 1

    Figure meanRelativeError;  // mean |100·(Y − Ŷ)/Y|, in percent
    int rowsWithNonZeroZ = 0;  // the rows the caption's Aср, a mean over them, divides by
};

// The statistics of the book's estimation. Needs a ComputeCommand that went
// through: reads the X and Z texts of the calculation rows as shown, L of
// the observations, alfa and A, and the chart series for Y and Ŷ.
// ln K and ln Y are taken as X + ln L and Z + ln L, so that the unrestricted
// fit and the test rest on the same rounded logarithms as a and b.
Statistics ComputeStatistics(const Workbook& book, char separator);

// The lines the statistics page shows, numbers written with `separator`.
std::vector<StatisticsLine> StatisticsLines(const Statistics& statistics, char separator);

// The one-line verdict of the constant-returns test at the 5 % level, or
// the reason there is none.
std::string ConstantReturnsConclusion(const Statistics& statistics);

// The sums R² in levels is made of, 1 − residual / total, from the chart
// series of a book "Вычислить" has gone through; all 0 without series.
struct LevelSquares {
    double sumY = 0, meanY = 0;
    double residual = 0;  // Σ (Y − Ŷ)²
    double total = 0;     // Σ (Y − Ȳ)²
};
LevelSquares SquaresInLevels(const Workbook& book);

}  // namespace model
