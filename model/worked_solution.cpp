/*
 * Turns a workbook that has already been computed into its worked solution, a list of titled
 * steps. Figures is built once per call: it checks that the book is complete, throwing
 * std::runtime_error if it is not, and it reads the "Sum" row of the calculation table. Each step
 * function only reads Figures and writes one step, in a fixed order: sums, a, b, A, the function,
 * the mean error and R². The inputs keep the digits the table shows, the intermediate values are
 * recomputed, and each final value is taken from the book.
 */
#include "model/worked_solution.h"

#include "model/number_text.h"
#include "model/statistics.h"
#include "model/workbook.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace model {

namespace {

// What the program shows for a relative error where Z is 0.
const std::string kUndefined = "\u2014";

// The figures the steps are written from: the "Sum" row's texts and values,
// the observed and fitted output, and the separator.
struct Figures {
    // Held by reference, so Figures must not outlive the workbook it reads; every step reaches
    // alfa and A through it.
    const Workbook& book;
    char separator;
    int n = 0;
    std::string sumXText, sumZText, sumXZText, sumX2Text, sumErrorText;
    double sumX = 0, sumZ = 0, sumXZ = 0, sumX2 = 0, sumError = 0;
    int definedErrors = 0;  // rows whose Z is not 0

    Figures(const Workbook& computed, char decimalSeparator) : book(computed), separator(decimalSeparator)
    {
        const Table& calculation = book.calculation;
        const int sumRow = calculation.rowCount() - 1;
        n = book.observations.rowCount() - 1;
        // Any of these marks a book that has not been computed: A of 0, fewer than two
        // observations, a last calculation row not labelled "Sum", or a series without exactly n
        // values. The check runs before any cell is parsed.
        if (book.A == 0 || n < 2 || calculation.cell(CalculationColumn::kYear, sumRow) != "Sum"
            || book.observedSeries.size() != static_cast<std::size_t>(n)
            || book.fittedSeries.size() != book.observedSeries.size())
            throw std::runtime_error(
                "Сначала нажмите «Вычислить»: решение по шагам пишется по готовому расчёту.");
        // Keeps the cell text as displayed for the formula lines, and its parsed value for the
        // arithmetic. With ',', "9,450256" gives 9.450256.
        const auto sum = [&](int column, std::string& text, double& value) {
            text = calculation.cell(column, sumRow);
            value = ParseNumber(text, separator);
        };
        sum(CalculationColumn::kX, sumXText, sumX);
        sum(CalculationColumn::kZ, sumZText, sumZ);
        sum(CalculationColumn::kXZ, sumXZText, sumXZ);
        sum(CalculationColumn::kX2, sumX2Text, sumX2);
        sum(CalculationColumn::kRelativeError, sumErrorText, sumError);
        // Rows 1 to n are the years. A row counts unless its relative-error cell holds the dash
        // shown where Z is 0.
        for (int row = 1; row <= n; ++row)
            definedErrors += calculation.cell(CalculationColumn::kRelativeError, row) == kUndefined ? 0 : 1;
    }

    std::string fixed(double value, int decimals = 6) const
    {
        return FormatFixed(value, decimals, separator);
    }

    // A number that follows an operator: in parentheses when negative.
    std::string term(const std::string& text) const { return text.front() == '-' ? "(" + text + ")" : text; }
    // Rounds to 6 decimals before looking at the sign, so -0.5 with ',' becomes "(-0,500000)".
    std::string term(double value) const { return term(fixed(value)); }
};

WorkedStep Sums(const Figures& f)
{
    return {
        "Суммы расчётной таблицы",
        {"X = ln(K/L), Z = ln(Y/L), X·Z и X² каждого года — в расчётной таблице, их суммы — в строке «Sum»;"
         " n = "
             + std::to_string(f.n) + " (число наблюдений).",
         "ΣX = " + f.sumXText + ";   ΣZ = " + f.sumZText + ";   ΣXZ = " + f.sumXZText
             + ";   ΣX² = " + f.sumX2Text}};
}

WorkedStep Slope(const Figures& f)
{
    const std::string n = std::to_string(f.n);
    // Numerator and denominator are recomputed from the parsed sums, but the last value printed is
    // book.alfa. With n = 24, ΣX = 9,450256, ΣZ = 2,750702, ΣXZ = 1,570108 and ΣX² = 5,637417:
    // (37,6826 − 25,9948) / (135,2980 − 89,3073) ≈ 0,254133.
    const double nXZ = f.n * f.sumXZ, xZ = f.sumX * f.sumZ, nX2 = f.n * f.sumX2, x2 = f.sumX * f.sumX;
    return {"Коэффициент a — эластичность выпуска по капиталу",
            {"a = (n · ΣXZ − ΣX · ΣZ) / (n · ΣX² − (ΣX)²)",
             "= (" + n + " · " + f.term(f.sumXZText) + " − " + f.term(f.sumXText) + " · " + f.term(f.sumZText)
                 + ") / (" + n + " · " + f.sumX2Text + " − " + f.term(f.sumXText) + "²)",
             "= (" + f.fixed(nXZ) + " − " + f.term(xZ) + ") / (" + f.fixed(nX2) + " − " + f.fixed(x2) + ")",
             "= " + f.fixed(nXZ - xZ) + " / " + f.fixed(nX2 - x2) + " = " + f.fixed(f.book.alfa)}};
}

WorkedStep Intercept(const Figures& f)
{
    const std::string n = std::to_string(f.n);
    // The step ends on ln of book.A rather than the quotient printed before it. With the sums
    // above and a = 0,254133: (2,750702 − 2,401622) / 24 ≈ 0,014545.
    const double aX = f.book.alfa * f.sumX;
    return {"Свободный член b = ln A",
            {"b = (ΣZ − a · ΣX) / n",
             "= (" + f.sumZText + " − " + f.term(f.book.alfa) + " · " + f.term(f.sumXText) + ") / " + n,
             "= (" + f.sumZText + " − " + f.term(aX) + ") / " + n + " = " + f.fixed(f.sumZ - aX) + " / " + n
                 + " = " + f.fixed(std::log(f.book.A))}};
}

// b is written exactly as Intercept ends, to 6 decimals, so the two steps join.
WorkedStep Productivity(const Figures& f)
{
    return {"Коэффициент A — совокупная производительность факторов",
            {"A = e^{b} = e^{" + f.fixed(std::log(f.book.A)) + "} = " + f.fixed(f.book.A)}};
}

WorkedStep Function(const Figures& f)
{
    return {"Производственная функция",
            {"Y = A · K^{a} · L^{1−a} = " + f.fixed(f.book.A) + " · K^{" + f.fixed(f.book.alfa) + "} · L^{"
             + f.fixed(1 - f.book.alfa) + "}"}};
}

WorkedStep MeanError(const Figures& f)
{
    // Divides by the rows whose error is defined, not by n. A sum of 1283,826080 over 23 such rows
    // out of 24 gives 55,819 %.
    WorkedStep step{"Средняя относительная ошибка Aср", {"Aср = Σ|100 · (Z − Z(X)) / Z| / n"}};
    // With no such row there is nothing to divide by, so the step stops after its formula and the
    // reason.
    if (f.definedErrors == 0) {
        step.lines.emplace_back(
            "Aср не определяется: во всех строках Z = 0, и относительная ошибка не определена.");
        return step;
    }
    if (f.definedErrors < f.n) {
        step.lines.push_back("Строки, где Z = 0, в сумму и в n не входят: ошибка там не определена; n = "
                             + std::to_string(f.definedErrors) + ".");
    }
    step.lines.push_back("= " + f.sumErrorText + " / " + std::to_string(f.definedErrors) + " = "
                         + f.fixed(f.sumError / f.definedErrors, 3) + " %");
    return step;
}

WorkedStep Determination(const Figures& f)
{
    const LevelSquares squares = SquaresInLevels(f.book);
    // share is the unexplained part of the spread in levels. R² is 1 minus it, and is then shown
    // times 100 to 3 decimals.
    const double share = squares.residual / squares.total;
    return {"Коэффициент детерминации R² (в уровнях)",
            {"Ŷ = A · K^{a} · L^{1−a} — расчётный выпуск каждого года (таблица «Аппроксимация»)",
             "Ȳ = ΣY / n = " + FormatGeneral(squares.sumY, f.separator) + " / " + std::to_string(f.n) + " = "
                 + f.fixed(squares.meanY),
             "R² = 1 − Σ(Y − Ŷ)² / Σ(Y − Ȳ)²",
             "= 1 − " + f.fixed(squares.residual) + " / " + f.fixed(squares.total),
             "= 1 − " + f.fixed(share) + " = " + f.fixed(1 - share) + ", то есть "
                 + f.fixed((1 - share) * 100, 3) + " %"}};
}

}  // namespace

std::vector<WorkedStep> WorkedSolution(const Workbook& book, char separator)
{
    // Built once and shared. Its check throws before any step is made, so the caller gets all
    // seven steps or an exception.
    const Figures figures(book, separator);
    return {Sums(figures),     Slope(figures),     Intercept(figures),    Productivity(figures),
            Function(figures), MeanError(figures), Determination(figures)};
}

}  // namespace model
