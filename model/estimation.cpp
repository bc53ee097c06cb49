#include "model/estimation.h"

#include "model/arithmetic.h"
#include "model/number_text.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace model {

namespace {

using Observation = ObservationColumn;
using Calculation = CalculationColumn;

const std::string kSumLabel = "Sum";
// A relative error that is undefined because Z is zero.
const std::string kUndefined = "\u2014";

std::string Place(int row, const std::string& column)
{
    std::string place = "Строка " + std::to_string(row);
    if (!column.empty())
        place += ", столбец «" + column + "»";
    return place + ".";
}

// Gives a fault raised while working on one data row that row's place.
template <typename Body>
auto InRow(int row, Body body)
{
    try {
        return body();
    } catch (const ComputationError&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw ComputationError(error.what(), row, {});
    }
}

// Parses cell (column, row), naming the cell by its header when it fails.
Real ParseCell(const Table& table, int column, int row, char separator)
{
    try {
        return ParseNumber(table.cell(column, row), separator);
    } catch (const ConversionError& error) {
        throw ComputationError(error.what(), row, table.cell(column, 0));
    }
}

// ln(numerator / denominator) of data row `row`, naming the operand at fault:
// a zero divisor, a zero numerator or the one negative operand.
Real LnRatio(Real numerator, Real denominator, int row, const std::string& numeratorColumn,
             const std::string& denominatorColumn)
{
    try {
        return Ln(Divide(numerator, denominator));
    } catch (const ArithmeticError& error) {
        std::string column;
        if (denominator == 0 || (denominator < 0 && numerator > 0))
            column = denominatorColumn;
        else if (numerator == 0 || (numerator < 0 && denominator > 0))
            column = numeratorColumn;
        throw ComputationError(error.what(), row, column);
    }
}

// The fitted output of data row `row`, naming the K or L cell whose power fails.
Real FittedInRow(double A, double alfa, Real k, Real l, int row, const std::string& kColumn,
                 const std::string& lColumn)
{
    try {
        return FittedOutput(A, alfa, k, l);
    } catch (const FactorError& error) {
        throw ComputationError(error.what(), row,
                               error.factor() == FactorError::kCapital ? kColumn : lColumn);
    }
}

// sum + value stored as the double a running sum is.
double Accumulate(double sum, Real value)
{
    return ToDouble(static_cast<Real>(sum) + value);
}

// One data row's values, each parsed once from the text it stands for.
struct RowValues {
    Real y = 0, k = 0, l = 0;  // the observation cells
    std::string xText, zText;  // the logarithms as first written
    Real x = 0, z = 0;         // the numbers those texts stand for
};

// What the phases of ComputeCommand share: the book, the separator, the data
// rows' values and the sums the later phases need.
struct Computation {
    Computation(Workbook& book, char separator)
        : book(book), separator(separator), m(book.observations.rowCount() - 1),
          rows(static_cast<std::size_t>(m) + 1)
    {
    }

    std::string fixed(Real value, int decimals) const
    {
        return FormatFixed(ToDouble(value), decimals, separator);
    }

    // The fixed text with six decimals and the number it stands for, which
    // the table's later columns are computed from.
    FixedNumber fixedNumber(Real value) const { return FormatFixedNumber(ToDouble(value), 6, separator); }

    // Writes value's text with six decimals into a calculation cell and
    // returns the number the cell now shows. A text that is no double (the
    // largest doubles round up past it) stays in the cell, and the fault
    // names the cell, as reading the cell names it.
    Real write(int column, int row, Real value)
    {
        try {
            FixedNumber number = fixedNumber(value);
            book.calculation.setCell(column, row, std::move(number.text));
            return number.value;
        } catch (const ConversionError&) {
            book.calculation.setCell(column, row, fixed(value, 6));
            return parse(book.calculation, column, row);
        }
    }

    Real parse(const Table& table, int column, int row) const
    {
        return ParseCell(table, column, row, separator);
    }

    const std::string& header(int observationColumn) const
    {
        return book.observations.cell(observationColumn, 0);
    }

    Workbook& book;
    const char separator;
    const int m;                  // data rows
    std::vector<RowValues> rows;  // by data row; rows[0] is unused
    double sumX = 0, sumZ = 0, sumXZ = 0, sumX2 = 0, sumZ2 = 0;
    int sumRow = 0;  // the calculation table's "Sum" row
    double b = 0;    // ln A
};

// Clears what a run leaves from the run before: the chart lines, the
// coefficients and their captions.
void ResetResults(Workbook& book)
{
    book.observedSeries.clear();
    book.fittedSeries.clear();
    book.alfa = 0;
    ResetCoefficientCaptions(book);
    book.A = 0;
}

// The logarithms X = ln(K/L) and Z = ln(Y/L) of every row; nothing is written
// until every row has its X and Z. Stops at the first row with an empty cell.
ComputeOutcome ReadLogarithms(Computation& c)
{
    const Table& observations = c.book.observations;
    for (int row = 1; row <= c.m; ++row) {
        for (int column : {Observation::kY, Observation::kK, Observation::kL}) {
            if (observations.cell(column, row).empty())
                return {row, c.header(column)};
        }
        RowValues& v = c.rows[row];
        v.y = c.parse(observations, Observation::kY, row);
        v.l = c.parse(observations, Observation::kL, row);
        FixedNumber z = InRow(row, [&] {
            return c.fixedNumber(
                LnRatio(v.y, v.l, row, c.header(Observation::kY), c.header(Observation::kL)));
        });
        v.zText = std::move(z.text);
        v.z = z.value;
        v.k = c.parse(observations, Observation::kK, row);
        FixedNumber x = InRow(row, [&] {
            return c.fixedNumber(
                LnRatio(v.k, v.l, row, c.header(Observation::kK), c.header(Observation::kL)));
        });
        v.xText = std::move(x.text);
        v.x = x.value;
    }
    return {};
}

// The calculation rows and their sums, with placeholders where
// WriteResiduals writes.
void WriteCalculationRows(Computation& c)
{
    Table& calculation = c.book.calculation;
    if (calculation.rowCount() < c.m + 1)
        calculation.setRowCount(c.m + 1);
    const std::string zeroText = c.fixed(0, 6);
    for (int row = 1; row <= c.m; ++row) {
        InRow(row, [&] {
            const RowValues& v = c.rows[row];
            calculation.setCell(Calculation::kX, row, v.xText);
            calculation.setCell(Calculation::kZ, row, v.zText);
            const Real x = v.x, z = v.z;
            const Real xz = c.write(Calculation::kXZ, row, Checked(x * z));
            const Real x2 = c.write(Calculation::kX2, row, Checked(x * x));
            calculation.setCell(Calculation::kZX, row, zeroText);
            calculation.setCell(Calculation::kResidual, row, "2");
            const Real z2 = c.write(Calculation::kZ2, row, Checked(z * z));
            calculation.setCell(Calculation::kRelativeError, row, "333");
            c.sumX = Accumulate(c.sumX, x);
            c.sumZ = Accumulate(c.sumZ, z);
            c.sumXZ = Accumulate(c.sumXZ, xz);
            c.sumX2 = Accumulate(c.sumX2, x2);
            c.sumZ2 = Accumulate(c.sumZ2, z2);
        });
    }
}

// The one "Sum" row, rewritten whole on every run so that no sum of an
// earlier run survives (a re-shown hidden row holds old text).
void WriteSumRow(Computation& c)
{
    Table& calculation = c.book.calculation;
    if (calculation.cell(Calculation::kYear, calculation.rowCount() - 1) != kSumLabel)
        calculation.setRowCount(calculation.rowCount() + 1);
    c.sumRow = calculation.rowCount() - 1;
    calculation.setCell(Calculation::kYear, c.sumRow, kSumLabel);
    calculation.setCell(Calculation::kX, c.sumRow, c.fixed(c.sumX, 6));
    calculation.setCell(Calculation::kZ, c.sumRow, c.fixed(c.sumZ, 6));
    calculation.setCell(Calculation::kXZ, c.sumRow, c.fixed(c.sumXZ, 6));
    calculation.setCell(Calculation::kX2, c.sumRow, c.fixed(c.sumX2, 6));
    calculation.setCell(Calculation::kZ2, c.sumRow, c.fixed(c.sumZ2, 6));
    for (int column : {Calculation::kZX, Calculation::kResidual, Calculation::kRelativeError})
        calculation.setCell(column, c.sumRow, std::string());
}

// A line through points that share one X, or through one point, is not
// determined: the slope's denominator is zero but for rounding.
void RequireDeterminedLine(const Computation& c)
{
    if (c.m < 2)
        throw ComputationError("Коэффициенты не определяются: нужно не меньше двух наблюдений.", {});
    bool xVaries = false;
    for (int row = 2; row <= c.m && !xVaries; ++row)
        xVaries = c.rows[row].xText != c.rows[1].xText;
    if (!xVaries)
        throw ComputationError("Коэффициенты не определяются: отношение K/L одинаково во всех "
                               "наблюдениях (все X равны).",
                               {});
}

// alfa, A and b = ln A by least squares over the data rows, with their
// captions and the formula. Refused while the count text is not a valid
// count: the tables then still hold the rows of an earlier count, and
// computing would answer a question the user did not ask.
void ComputeCoefficients(Computation& c)
{
    Workbook& book = c.book;
    try {
        ParseObservationCount(book.countText);
    } catch (const std::runtime_error& error) {  // ConversionError or CountError
        throw ComputationError(error.what(), "Поле «Кол-во наблюдений».");
    }
    const Real n = book.observations.rowCount() - 1;
    try {
        book.alfa = ToDouble(Divide(Checked(n * c.sumXZ - static_cast<Real>(c.sumX) * c.sumZ),
                                    Checked(n * c.sumX2 - static_cast<Real>(c.sumX) * c.sumX)));
        book.aCaption = "a=" + c.fixed(book.alfa, 6);
        const double lnA = ToDouble(Checked(Divide(1, n) * c.sumZ - Divide(book.alfa, n) * c.sumX));
        book.A = ToDouble(Power(Exp(1), lnA));
        c.b = ToDouble(Ln(book.A));
    } catch (const ArithmeticError& error) {
        throw ComputationError(error.what(), "При вычислении коэффициентов.");
    }
    book.ACaption = "A=" + c.fixed(book.A, 6);
    book.formula = "Y=" + c.fixed(book.A, 6) + "*(K^" + c.fixed(book.alfa, 6) + ")*(L^"
                   + c.fixed(1 - static_cast<Real>(book.alfa), 6) + ")";
    book.bCaption = "b=" + c.fixed(c.b, 4);
}

// The fitted line Z(X), the residuals and the relative errors with their
// sums, then the mean error. A row whose Z is zero has no relative error: it
// is shown as undefined and left out of the sum and the mean.
void WriteResiduals(Computation& c)
{
    Table& calculation = c.book.calculation;
    double sumZX = 0, sumResidual = 0, sumError = 0;
    int definedErrors = 0;
    for (int row = 1; row <= c.m; ++row) {
        InRow(row, [&] {
            const Real z = c.rows[row].z;
            const Real zx = c.write(Calculation::kZX, row, Checked(c.book.alfa * c.rows[row].x + c.b));
            const Real residual = c.write(Calculation::kResidual, row, Checked(z - zx));
            sumZX = Accumulate(sumZX, zx);
            sumResidual = Accumulate(sumResidual, residual);
            if (z == 0) {
                calculation.setCell(Calculation::kRelativeError, row, kUndefined);
                return;
            }
            const Real error =
                c.write(Calculation::kRelativeError, row, std::fabs(Divide(Checked(residual * 100), z)));
            sumError = Accumulate(sumError, error);
            ++definedErrors;
        });
    }
    calculation.setCell(Calculation::kZX, c.sumRow, c.fixed(sumZX, 6));
    calculation.setCell(Calculation::kResidual, c.sumRow, FormatGeneral(sumResidual, c.separator));
    calculation.setCell(Calculation::kRelativeError, c.sumRow, c.fixed(sumError, 6));

    c.book.meanErrorCaption = definedErrors == 0
                                  ? "Aср=" + kUndefined
                                  : "Aср=" + c.fixed(Divide(sumError, definedErrors), 3) + " %";
}

// Why Σ (Y − Ȳ)² came out 0: equal Y, or deviations whose squares are
// below the smallest double.
std::string ZeroTotalSquaresReason(const Computation& c)
{
    for (int row = 2; row <= c.m; ++row)
        if (c.rows[row].y != c.rows[1].y)
            return "R2 не определяется: Σ(Y − Ȳ)² меньше наименьшего числа double, значения Y слишком малы.";
    return "R2 не определяется: все значения Y одинаковы.";
}

// The fit in levels: the chart lines, the fit table and R², which is
// negative when the fit is worse than the mean.
void WriteFit(Computation& c)
{
    Workbook& book = c.book;
    const Table& observations = book.observations;
    double meanY = 0;
    for (int row = 1; row <= c.m; ++row)
        meanY = InRow(row, [&] { return Accumulate(meanY, c.rows[row].y); });
    meanY = ToDouble(Divide(meanY, c.m));

    book.observedSeries.reserve(static_cast<std::size_t>(c.m));
    book.fittedSeries.reserve(static_cast<std::size_t>(c.m));
    double ssRes = 0, ssTot = 0;
    for (int row = 1; row <= c.m; ++row) {
        InRow(row, [&] {
            const std::string& year = observations.cell(Observation::kYear, row);
            const RowValues& v = c.rows[row];
            book.observedSeries.push_back({year, ToDouble(v.y)});
            const Real fitted = FittedInRow(book.A, book.alfa, v.k, v.l, row, c.header(Observation::kK),
                                            c.header(Observation::kL));
            book.fittedSeries.push_back({year, ToDouble(fitted)});
            book.fit.setRowCount(observations.rowCount());
            book.fit.setCell(FitColumn::kYear, row, year);
            book.fit.setCell(FitColumn::kY, row, observations.cell(Observation::kY, row));
            book.fit.setCell(FitColumn::kFittedY, row, c.fixed(fitted, 3));
            ssRes = Accumulate(ssRes, Checked((v.y - fitted) * (v.y - fitted)));
        });
        try {
            const Real deviation = c.rows[row].y - meanY;
            ssTot = Accumulate(ssTot, Checked(deviation * deviation));
        } catch (const ArithmeticError& error) {
            // Not this row's fault: every Y makes the mean, and one huge Y
            // overflows the first row's term.
            throw ComputationError(error.what(), "При вычислении R2.");
        }
    }

    try {
        const Real r2 = Checked(1 - Divide(ssRes, ssTot));
        book.r2Caption = "R2= " + c.fixed(Checked(r2 * 100), 3) + " %";
    } catch (const ArithmeticError& error) {
        throw ComputationError(error.what(), ssTot == 0 ? ZeroTotalSquaresReason(c) : "При вычислении R2.");
    }
}

}  // namespace

ComputationError::ComputationError(const std::string& message, int row, std::string column)
    : std::runtime_error(message + "\n" + Place(row, column)), m_row(row), m_column(std::move(column))
{
}

ComputationError::ComputationError(const std::string& message, const std::string& place)
    : std::runtime_error(place.empty() ? message : message + "\n" + place)
{
}

FactorError::FactorError(const ArithmeticError& cause, Factor factor)
    : ArithmeticError(cause), m_factor(factor)
{
}

Real FittedOutput(double A, double alfa, Real k, Real l)
{
    const auto factor = [](Real base, Real exponent, FactorError::Factor which) {
        try {
            return Power(base, exponent);
        } catch (const ArithmeticError& error) {
            throw FactorError(error, which);
        }
    };
    const Real capital = factor(k, alfa, FactorError::kCapital);
    const Real labour = factor(l, 1 - static_cast<Real>(alfa), FactorError::kLabour);
    return Checked(Checked(A * capital) * labour);
}

ComputeOutcome ComputeCommand(Workbook& book, char separator)
{
    ResetResults(book);
    Computation computation(book, separator);
    ComputeOutcome read = ReadLogarithms(computation);
    if (!read.complete())
        return read;
    WriteCalculationRows(computation);
    WriteSumRow(computation);
    RequireDeterminedLine(computation);
    ComputeCoefficients(computation);
    WriteResiduals(computation);
    WriteFit(computation);
    return {};
}

std::vector<Forecast> ForecastCommand(Table& forecast, std::string& countText, const ForecastBasis& basis,
                                      char separator)
{
    if (countText == "0")
        countText = "1";
    forecast.setRowCount(ParseObservationCount(countText) + 1);
    std::vector<Forecast> forecasts;
    for (int row = 1; row < forecast.rowCount(); ++row) {
        if (forecast.cell(ForecastColumn::kK, row).empty() || forecast.cell(ForecastColumn::kL, row).empty())
            break;
        const Real k = ParseCell(forecast, ForecastColumn::kK, row, separator);
        const Real l = ParseCell(forecast, ForecastColumn::kL, row, separator);
        Forecast result;
        const std::string text = InRow(row, [&] {
            result.y =
                ToDouble(FittedInRow(basis.A, basis.alfa, k, l, row, forecast.cell(ForecastColumn::kK, 0),
                                     forecast.cell(ForecastColumn::kL, 0)));
            return FormatFixed(result.y, 6, separator);
        });
        result.interval = Predict(basis, result.y, ToDouble(k), ToDouble(l));
        forecast.setCell(ForecastColumn::kY, row, text);
        forecast.setCell(ForecastColumn::kInterval, row,
                         IntervalText(result.interval.low, result.interval.high, separator));
        forecasts.push_back(result);
    }
    return forecasts;
}

void ClearForecast(Table& forecast, std::string& countText)
{
    for (int row = 1; row < forecast.rowCount(); ++row)
        forecast.eraseRow(row);
    forecast.setRowCount(2);
    // The count rule for "1" would only repeat the row count and the number below.
    countText.assign(1, '1');  // not = "1": GCC 12 at -O3 warns falsely (-Wrestrict) on that
    forecast.setCell(ForecastColumn::kYear, 1, "1");
}

}  // namespace model
