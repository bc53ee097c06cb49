#include "model/levels_fit.h"

#include "model/diagnostics.h"
#include "model/number_text.h"
#include "tests/model/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace model {
namespace {

using namespace figures;

// The references are R 4.2.2's nls (Gauss–Newton; the optimum does not
// depend on the method) from lm's log-linear estimates:
//   d <- read.table(file, sep = ":", dec = ",", col.names = c("Y", "K", "L"))
//   m <- lm(log(Y / L) ~ log(K / L), data = d)
//   f <- nls(Y ~ A * K^a * L^(1 - a), data = d, start = list(A = exp(coef(m)[[1]]), a = coef(m)[[2]]),
//            control = nls.control(tol = 1e-7))
//   summary(f)$coefficients; deviance(f); 1 - deviance(f) / sum((d$Y - mean(d$Y))^2)
//   co <- summary(f)$coefficients; co[, 1] + outer(qt(0.975, nrow(d) - 2) * co[, 2], c(-1, 1))
// and, for the start, the program's own a and A (--json's "alfa" and "A"):
//   rss <- sum((d$Y - A * d$K^a * d$L^(1 - a))^2); 1 - rss / sum((d$Y - mean(d$Y))^2)
TEST(LevelsFit, AgreesWithRNlsOnTheCobbDouglas1928Data)
{
    const LevelsFit fit = Example("cobb-douglas-1928.txt").diagnostics.value().levels;
    ASSERT_TRUE(fit.converged()) << fit.failure;
    ExpectFigures({
        {"a", &fit.a.value, 0.249617460789, 1e-7},
        {"se a", &fit.a.standardError, 0.0480280881143, 1e-8},
        {"t a", &fit.a.t, 5.197322454, 1e-5},
        {"p a", &fit.a.p, 3.271422165e-05, 1e-10},
        {"low a", &fit.a.low, 0.1500133023, 1e-7},
        {"high a", &fit.a.high, 0.3492216192, 1e-7},
        {"A", &fit.A.value, 1.018213550784, 1e-7},
        {"se A", &fit.A.standardError, 0.0280846435047, 1e-8},
        {"t A", &fit.A.t, 36.255170930, 1e-4},
        {"p A", &fit.A.p, 4.076728675e-21, 1e-25},
        {"low A", &fit.A.low, 0.9599695650, 1e-7},
        {"high A", &fit.A.high, 1.0764575366, 1e-7},
        {"RSS", &fit.rss, 2564.64851372, 1e-6},
        {"R2", &fit.r2, 0.941752027669, 1e-10},
        // a = 0.25413315436796485, A = 1.0146512354451467.
        {"start RSS", &fit.startRss, 2566.69846492, 1e-6},
        {"start R2", &fit.startR2, 0.941705469437, 1e-10},
    });

    const std::vector<StatisticsLine> lines = LevelsFitLines(fit, ',');
    EXPECT_EQ(Value(lines, "a (в уровнях)"), "0,249617");
    EXPECT_EQ(Value(lines, "    стандартная ошибка A (в уровнях)"), "0,028085");
    EXPECT_EQ(Value(lines, "Сумма квадратов остатков Σ(Y − Ŷ)² (в уровнях)"), "2564,648514");
    EXPECT_EQ(Value(lines, "R² в уровнях"), "0,941752");
}

// Solow's series has L = 1: Y = A·K^a. Its sum of squares is flat along
// a ridge, so R's last steps still move a in the seventh digit.
TEST(LevelsFit, AgreesWithRNlsOnTheSolow1957Data)
{
    const LevelsFit fit = Example("solow-1957.txt").diagnostics.value().levels;
    ASSERT_TRUE(fit.converged()) << fit.failure;
    ExpectFigures({
        {"a", &fit.a.value, 0.628149159739, 2e-6},
        {"se a", &fit.a.standardError, 0.263487938614, 2e-7},
        {"t a", &fit.a.t, 2.383976902, 2e-5},
        {"p a", &fit.a.p, 0.022089498840, 1e-6},
        {"low a", &fit.a.low, 0.09519449877, 2e-6},
        {"high a", &fit.a.high, 1.161103821, 2e-6},
        {"A", &fit.A.value, 0.494104764743, 2e-6},
        {"se A", &fit.A.standardError, 0.128470329139, 2e-7},
        {"t A", &fit.A.t, 3.846061328, 2e-5},
        {"p A", &fit.A.p, 0.000432643849, 1e-8},
        {"low A", &fit.A.low, 0.23424899650, 2e-6},
        {"high A", &fit.A.high, 0.753960533, 2e-6},
        {"RSS", &fit.rss, 1.39105602339, 1e-10},
        {"R2", &fit.r2, 0.143251062964, 1e-9},
        // a = 0.8454182186170957, A = 0.3926822851443515.
        {"start RSS", &fit.startRss, 1.42717610853, 1e-10},
        {"start R2", &fit.startR2, 0.121004766607, 1e-9},
    });
}

TEST(LevelsFit, AnExactFitConvergesWhereItStarts)
{
    // Y = 2·K^0.25·L^0.75.
    const std::vector<double> k{1, 16, 81, 16}, l{1, 1, 16, 81};
    std::vector<double> y;
    for (std::size_t i = 0; i < k.size(); ++i)
        y.push_back(2 * std::pow(k[i], 0.25) * std::pow(l[i], 0.75));
    const LevelsFit fit = FitInLevels(y, k, l, 2, 0.25);
    ASSERT_TRUE(fit.converged()) << fit.failure;
    ExpectFigures({
        {"a", &fit.a.value, 0.25, 1e-12},
        {"A", &fit.A.value, 2, 1e-12},
        {"se a", &fit.a.standardError, 0, 1e-10},
        {"RSS", &fit.rss, 0, 1e-20},
        {"R2", &fit.r2, 1, 1e-15},
    });
}

// Y, K and L scaled together leave A and a as they are; the sum of squares
// scales with the square. GSL's absolute floors once stopped the fit early on
// small numbers (a = 0.476654 instead of 0.494364 at 1e-9, "converged").
TEST(LevelsFit, GivesTheSameAAtEveryScaleOfTheData)
{
    for (const char* name : {"cobb-douglas-1928.txt", "solow-1957.txt"}) {
        const Workbook book = Example(name);
        const int n = book.observations.rowCount() - 1;
        std::vector<double> y, k, l;
        for (int row = 1; row <= n; ++row) {
            y.push_back(ParseNumber(book.observations.cell(ObservationColumn::kY, row), ','));
            k.push_back(ParseNumber(book.observations.cell(ObservationColumn::kK, row), ','));
            l.push_back(ParseNumber(book.observations.cell(ObservationColumn::kL, row), ','));
        }
        const LevelsFit& unscaled = book.diagnostics.value().levels;
        ASSERT_TRUE(unscaled.converged()) << name;
        for (const double scale : {1e-9, 1e-6, 1e-3, 1e3, 1e6, 1e9}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            const auto scaled = [scale](std::vector<double> values) {
                for (double& value : values)
                    value *= scale;
                return values;
            };
            const LevelsFit fit = FitInLevels(scaled(y), scaled(k), scaled(l), book.A, book.alfa);
            ASSERT_TRUE(fit.converged()) << fit.failure;
            ExpectFigures({
                {"a", &fit.a.value, unscaled.a.value.value, 1e-6},
                {"A", &fit.A.value, unscaled.A.value.value, 1e-6 * unscaled.A.value.value},
                {"se a", &fit.a.standardError, unscaled.a.standardError.value, 1e-6},
                {"RSS", &fit.rss, unscaled.rss.value * scale * scale,
                 1e-6 * unscaled.rss.value * scale * scale},
                {"R2", &fit.r2, unscaled.r2.value, 1e-9},
            });
        }
    }
}

// Where there is no fit, every line says why in words and none shows a number.
TEST(LevelsFit, SaysInWordsWhyThereIsNoFit)
{
    struct Case {
        const char* name;
        std::vector<double> y, k, l;
        double startA, startAlfa;
        std::string iterations;  // the line of the iterations
        std::string figures;     // every figure's text
        int maxIterations = kLevelsFitIterations;
    };
    const Case cases[] = {
        {"two rows",
         {2, 3},
         {1, 2},
         {1, 1},
         2,
         0.58,
         "недостаточно наблюдений: нужно не меньше трёх",
         "недостаточно наблюдений"},
        {"a negative capital",
         {2, 3, 4},
         {1, -2, 3},
         {1, 1, 1},
         2,
         0.5,
         "не определяется: K и L должны быть положительны",
         "не определяется"},
        // Every point but the last is almost 0: the sum of squares keeps
        // falling as a grows, towards a limit it never reaches.
        {"no minimum",
         {1e-12, 1e-12, 1e-12, 5},
         {1, 2, 3, 4},
         {1, 1, 1, 1},
         1e-9,
         16,
         "не сошлись",
         "итерации не сошлись"},
        // A start far from the fit it would reach, and too few iterations to reach it.
        {"iteration limit",
         {101, 112, 118, 125, 131, 142},
         {100, 107, 114, 122, 131, 138},
         {100, 105, 110, 118, 122, 129},
         50,
         3,
         "не сошлись за 5 итераций",
         "итерации не сошлись",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelsFit fit = FitInLevels(c.y, c.k, c.l, c.startA, c.startAlfa, c.maxIterations);
        EXPECT_FALSE(fit.converged());
        const std::vector<StatisticsLine> lines = LevelsFitLines(fit, ',');
        EXPECT_EQ(Value(lines, "Итерации от оценок в логарифмах").rfind(c.iterations, 0), 0u)
            << Value(lines, "Итерации от оценок в логарифмах");
        for (const char* label :
             {"a (в уровнях)", "    стандартная ошибка a (в уровнях)", "    p-значение a (в уровнях)",
              "    95 % доверительный интервал A (в уровнях)", "A (в уровнях)",
              "    стандартная ошибка A (в уровнях)", "Сумма квадратов остатков Σ(Y − Ŷ)² (в уровнях)",
              "R² в уровнях"})
            EXPECT_EQ(Value(lines, label), c.figures) << label;
    }
}

}  // namespace
}  // namespace model
