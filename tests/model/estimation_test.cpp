/*
 * Tests the estimation and forecast commands. Each test types observations into a Workbook as a
 * user would, runs ComputeCommand with ',' as the decimal separator, and compares the resulting
 * texts with values worked out by hand: the calculation table, the fit table, the captions, the
 * formula, the coefficients and the chart series. The failure cases check that ComputationError
 * names either a cell (its row and the header text from row 0) or no row at all (row 0). They also
 * check which parts of the book a failed run leaves from the previous run and which it resets.
 * ForecastCommand is tested on a separate Table, together with the count string it reads and may
 * rewrite.
 */
#include "model/estimation.h"

#include "model/number_text.h"
#include "model/table.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace model {
namespace {

// The three values are kept as typed text with decimal commas, so parsing the numbers is part of
// every test that uses them.
struct Observation {
    std::string y, k, l;
};

using Rows = std::vector<std::vector<std::string>>;

// The book with the observations typed in as a user would: count first.
void Load(Workbook& book, const std::vector<Observation>& data)
{
    SetCountText(book, std::to_string(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Row 0 of the observation table holds the column headers, which the fault tests read back
        // as column names, so observation i goes into row i + 1.
        const int row = static_cast<int>(i) + 1;
        book.observations.setCell(ObservationColumn::kY, row, data[i].y);
        book.observations.setCell(ObservationColumn::kK, row, data[i].k);
        book.observations.setCell(ObservationColumn::kL, row, data[i].l);
    }
}

// Skips the header row and copies every other row as text, including the row-number column and the
// trailing "Sum" row, so one comparison covers the whole table.
Rows DataRows(const Table& table)
{
    Rows rows;
    for (int row = 1; row < table.rowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < table.columnCount(); ++column)
            rows.back().push_back(table.cell(column, row));
    }
    return rows;
}

// Counts the rows labelled "Sum" so a test can show that a rerun replaces the total row instead of
// adding a second one.
int SumRows(const Table& calculation)
{
    int count = 0;
    for (int row = 1; row < calculation.rowCount(); ++row)
        count += calculation.cell(CalculationColumn::kYear, row) == "Sum";
    return count;
}

// Logarithms of small ratios: X = 0, ln 2, ln 4; Z = ln 2, ln 3.5, ln 4.
const std::vector<Observation> kSmall = {{"2", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}};

// Worked out by hand from the six-decimal logarithms, every value parsed
// back from the rounded text before it is used.
const Rows kSmallCalculation = {
    {"1", "0,000000", "0,693147", "0,000000", "0,000000", "0,764161", "-0,071014", "0,480453", "10,245157"},
    {"2", "0,693147", "1,252763", "0,868349", "0,480453", "1,110735", "0,142028", "1,569415", "11,337180"},
    {"3", "1,386294", "1,386294", "1,921811", "1,921811", "1,457308", "-0,071014", "1,921811", "5,122579"},
    {"Sum", "2,079441", "3,332204", "2,790160", "2,402264", "3,332204", "0", "3,971679", "26,704916"},
};

class EstimationTest : public ::testing::Test {
protected:
    // The ',' separator matches the decimal commas in every expected text below.
    ComputeOutcome compute() { return ComputeCommand(m_book, ','); }

    Workbook m_book;
};

TEST_F(EstimationTest, SmallDataSetFillsEveryColumnAndCaption)
{
    // Worked check: the mean X is ln 2 = 0,693147 and the mean Z is 1,110735. The deviations give
    // a slope of 0,480453 / 0,960906 = 0,5 and an intercept of 1,110735 − 0,5·0,693147 = 0,764161.
    // That intercept is the b caption, and e^0,764161 ≈ 2,147193 is A.
    Load(m_book, kSmall);
    EXPECT_TRUE(compute().complete());

    EXPECT_EQ(DataRows(m_book.calculation), kSmallCalculation);
    EXPECT_EQ(m_book.aCaption, "a=0,500000");
    EXPECT_EQ(m_book.ACaption, "A=2,147193");
    EXPECT_EQ(m_book.bCaption, "b=0,7642");
    EXPECT_EQ(m_book.formula, "Y=2,147193*(K^0,500000)*(L^0,500000)");
    EXPECT_EQ(m_book.meanErrorCaption, "Aср=8,902 %");
    EXPECT_EQ(m_book.r2Caption, "R2= 97,010 %");
    // The tolerance accepts both exactly 0,5 and the value reached from sums rounded to six
    // decimals.
    EXPECT_NEAR(m_book.alfa, 0.4999999, 1e-6);
    EXPECT_NEAR(m_book.A, 2.1471926, 1e-6);

    // The Y text is copied as typed; the fitted value has three decimals.
    EXPECT_EQ(DataRows(m_book.fit), (Rows{{"1", "2", "2,147"}, {"2", "3,5", "3,037"}, {"3", "8", "8,589"}}));
    // These are ASSERTs so that the indexing below never runs on a series that is too short.
    ASSERT_EQ(m_book.observedSeries.size(), 3u);
    ASSERT_EQ(m_book.fittedSeries.size(), 3u);
    EXPECT_EQ(m_book.observedSeries[1].label, "2");
    EXPECT_EQ(m_book.observedSeries[1].value, 3.5);
    EXPECT_EQ(m_book.fittedSeries[2].label, "3");
    EXPECT_NEAR(m_book.fittedSeries[2].value, 8.5888, 1e-3);
}

// A rerun on unchanged data must give identical texts. It must also replace the series and the
// "Sum" row rather than append to them.
TEST_F(EstimationTest, SecondRunGivesTheSameTextsAndOneSumRow)
{
    Load(m_book, kSmall);
    compute();
    const Rows first = DataRows(m_book.calculation);
    compute();
    EXPECT_EQ(DataRows(m_book.calculation), first);
    EXPECT_EQ(SumRows(m_book.calculation), 1);
    EXPECT_EQ(m_book.observedSeries.size(), 3u);
    EXPECT_EQ(m_book.fittedSeries.size(), 3u);
}

TEST_F(EstimationTest, EditedDataRewritesEverySumOfTheSumRow)
{
    // The outlier data gives sums very different from kSmall's, so any total left over from this
    // first run would show up in the comparison below.
    Load(m_book, {{"1", "1", "1"}, {"1000", "2", "1"}, {"1", "4", "1"}});
    compute();
    // Same count, so the "Sum" row stays where it is.
    Load(m_book, kSmall);
    compute();
    EXPECT_EQ(DataRows(m_book.calculation), kSmallCalculation);
}

TEST_F(EstimationTest, CountChangedAfterARunMovesTheSumRow)
{
    struct Case {
        std::string count;
        std::vector<Observation> data;
        int sumRow;
        std::string sumX;
        std::string sumZ;
    };
    // Expected sums: for count 2, X = 0 + 0,693147 and Z = 0,693147 + 1,252763 = 1,945910. For
    // count 4 the third observation appears twice, so X = 0,693147 + 2·1,386294 = 3,465735.
    const Case cases[] = {
        // Lowered: the old "Sum" row falls beyond the row count.
        {"2", {kSmall[0], kSmall[1]}, 3, "0,693147", "1,945910"},
        // Raised: the old "Sum" row becomes data row 4.
        {"4", {kSmall[0], kSmall[1], kSmall[2], kSmall[2]}, 5, "3,465735", "4,718498"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + c.count);
        // Each case needs its own book, because every case starts from a first run on kSmall with
        // three rows.
        Workbook book;
        Load(book, kSmall);
        ComputeCommand(book, ',');
        Load(book, c.data);
        ASSERT_TRUE(ComputeCommand(book, ',').complete());
        // The "Sum" row must be the last one: one header row, then the data rows, then the total.
        EXPECT_EQ(book.calculation.rowCount(), c.sumRow + 1);
        EXPECT_EQ(book.calculation.cell(CalculationColumn::kYear, c.sumRow), "Sum");
        EXPECT_EQ(book.calculation.cell(CalculationColumn::kX, c.sumRow), c.sumX);
        EXPECT_EQ(book.calculation.cell(CalculationColumn::kZ, c.sumRow), c.sumZ);
        EXPECT_EQ(SumRows(book.calculation), 1);
    }
}

// Years typed into the year column become the labels of both series and of the fit table.
TEST_F(EstimationTest, CalendarYearsLabelTheChartAndTheFitTable)
{
    Load(m_book, kSmall);
    for (int row = 1; row <= 3; ++row)
        m_book.observations.setCell(ObservationColumn::kYear, row, std::to_string(1920 + row));
    compute();
    for (int row = 1; row <= 3; ++row) {
        const std::string year = std::to_string(1920 + row);
        EXPECT_EQ(m_book.observedSeries[row - 1].label, year);
        EXPECT_EQ(m_book.fittedSeries[row - 1].label, year);
        EXPECT_EQ(m_book.fit.cell(FitColumn::kYear, row), year);
    }
    // The calculation table keeps the row numbers.
    EXPECT_EQ(m_book.calculation.cell(CalculationColumn::kYear, 1), "1");
}

// R² in levels of a fit made in logarithms can be below zero: an outlier in
// Y pulls the level mean but hardly the log-linear line.
TEST_F(EstimationTest, RSquaredInLevelsCanBeNegative)
{
    // The outlier of 1000 in Y leaves the fit in levels worse than the mean of Y, so 1 − RSS/TSS
    // falls below zero.
    Load(m_book, {{"1", "1", "1"}, {"1000", "2", "1"}, {"1", "4", "1"}});
    compute();
    EXPECT_EQ(m_book.r2Caption, "R2= -47,334 %");
}

struct ZeroZCase {
    std::string name;
    std::vector<Observation> data;
    std::vector<std::string> errors;  // column 8 of the data rows
    std::string errorSum;
    std::string meanError;
    std::string residualSum;  // the only cell in general notation
    std::string r2;
};

// Z = ln(Y/L) is 0 whenever Y equals L, so the relative error of that row has nothing to divide
// by.
class ZeroZTest : public ::testing::TestWithParam<ZeroZCase> {};

// Y equal to L gives Z = 0: the row's relative error is undefined, the run
// goes on to R².
TEST_P(ZeroZTest, LeavesTheRowOutOfTheMeanError)
{
    const ZeroZCase& c = GetParam();
    Workbook book;
    Load(book, c.data);
    ASSERT_TRUE(ComputeCommand(book, ',').complete());
    // An undefined relative error is shown as an em dash rather than a number.
    for (std::size_t i = 0; i < c.errors.size(); ++i)
        EXPECT_EQ(book.calculation.cell(CalculationColumn::kRelativeError, static_cast<int>(i) + 1),
                  c.errors[i])
            << "row " << i + 1;
    // The "Sum" row comes right after the n data rows.
    const int sumRow = static_cast<int>(c.data.size()) + 1;
    EXPECT_EQ(book.calculation.cell(CalculationColumn::kRelativeError, sumRow), c.errorSum);
    EXPECT_EQ(book.calculation.cell(CalculationColumn::kResidual, sumRow), c.residualSum);
    EXPECT_EQ(book.meanErrorCaption, c.meanError);
    EXPECT_EQ(book.r2Caption, c.r2);
    EXPECT_EQ(book.fittedSeries.size(), c.data.size());
}

// In the EveryRow case Z is 0 in every row. The fit therefore gives a = 0 and A = 1, so Ŷ = L = Y:
// the residual sum is 0 and R² is 100 %, while the mean error caption shows a dash because no row
// has an error.
INSTANTIATE_TEST_SUITE_P(
    Estimation, ZeroZTest,
    ::testing::Values(
        // 21,618 = (29,780334 + 13,455948) / 2: the mean is over the two rows with an error.
        ZeroZCase{"OneRow",
                  {{"1", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}},
                  {"\u2014", "29,780334", "13,455948"},
                  "43,236282",
                  "Aср=21,618 %",
                  // Double sum of -0,186539 + 0,373077 - 0,186539.
                  "-1,00000000002876E-6",
                  "R2= 84,419 %"},
        ZeroZCase{"EveryRow",
                  {{"1", "2", "1"}, {"2", "1", "2"}, {"3", "9", "3"}},
                  {"\u2014", "\u2014", "\u2014"},
                  "0,000000",
                  "Aср=\u2014",
                  "0",
                  "R2= 100,000 %"}),
    CaseName());

struct UndeterminedCase {
    std::string name;
    std::string count;
    std::vector<Observation> data;
    std::string message;
    std::string sumX;
};

class UndeterminedFitTest : public ::testing::TestWithParam<UndeterminedCase> {};

// The refusal comes after the X column and its sum are written but before ZX and the coefficients
// are. The error names no row (row 0), the coefficients are zeroed and their captions emptied, and
// the formula and R² caption keep the first run's texts.
TEST_P(UndeterminedFitTest, IsRefusedAfterTheTableBeforeTheCoefficients)
{
    const UndeterminedCase& c = GetParam();
    Workbook book;
    Load(book, kSmall);
    ComputeCommand(book, ',');
    Load(book, c.data);
    // This count text replaces the one Load wrote, so in the NoRow case "00" must be read as zero
    // observations.
    SetCountText(book, c.count);

    try {
        ComputeCommand(book, ',');
        FAIL() << "no error";
    } catch (const ComputationError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
        EXPECT_EQ(error.row(), 0);
    }
    // The sum row is the last row of the table, whatever the count.
    const int sumRow = book.calculation.rowCount() - 1;
    EXPECT_EQ(book.calculation.cell(CalculationColumn::kYear, sumRow), "Sum");
    EXPECT_EQ(book.calculation.cell(CalculationColumn::kX, sumRow), c.sumX);
    // An empty ZX total shows that the run stopped before the products were summed.
    EXPECT_EQ(book.calculation.cell(CalculationColumn::kZX, sumRow), "");
    EXPECT_EQ(book.alfa, 0);
    EXPECT_EQ(book.A, 0);
    EXPECT_EQ(book.aCaption, "a=");
    EXPECT_EQ(book.ACaption, "A=");
    EXPECT_EQ(book.bCaption, "b=");
    // Left from the first run.
    EXPECT_EQ(book.formula, "Y=2,147193*(K^0,500000)*(L^0,500000)");
    EXPECT_EQ(book.r2Caption, "R2= 97,010 %");
    EXPECT_TRUE(book.fittedSeries.empty());
}

// The messages are compared in full, so any change to their wording must be made here too.
const std::string kTooFew = "Коэффициенты не определяются: нужно не меньше двух наблюдений.";
const std::string kSameX =
    "Коэффициенты не определяются: отношение K/L одинаково во всех наблюдениях (все X равны).";

// SameX gives K/L = 2 in every row, so all X are ln 2 and the X sum is 3·0,693147 = 2,079441.
// OneRow's sum is ln 2 alone, and NoRow's is zero.
INSTANTIATE_TEST_SUITE_P(
    Estimation, UndeterminedFitTest,
    ::testing::Values(UndeterminedCase{"NoRow", "00", {}, kTooFew, "0,000000"},
                      UndeterminedCase{"OneRow", "1", {{"3,5", "2", "1"}}, kTooFew, "0,693147"},
                      UndeterminedCase{"SameX",
                                       "3",
                                       {{"2", "2", "1"}, {"5", "4", "2"}, {"9", "6", "3"}},
                                       kSameX,
                                       "2,079441"}),
    CaseName());

struct Fault {
    std::string name;
    int column;  // of the observation table, row 2
    std::string text;
    std::string message;
};

class FirstPhaseFaultTest : public ::testing::TestWithParam<Fault> {};

// A fault in the logarithms leaves the calculation table, the fit table and
// R2= of the earlier run; the chart and coefficients were already reset.
TEST_P(FirstPhaseFaultTest, NamesTheCellAndKeepsTheEarlierTables)
{
    const Fault& c = GetParam();
    Workbook book;
    Load(book, kSmall);
    ComputeCommand(book, ',');
    const Rows calculation = DataRows(book.calculation);
    const Rows fit = DataRows(book.fit);
    // Only row 2 is changed, so the error must name row 2 and no other row.
    book.observations.setCell(c.column, 2, c.text);

    try {
        ComputeCommand(book, ',');
        FAIL() << "no error";
    } catch (const ComputationError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
        EXPECT_EQ(error.row(), 2);
        EXPECT_EQ(error.column(), book.observations.cell(c.column, 0));
    }
    EXPECT_EQ(DataRows(book.calculation), calculation);
    EXPECT_EQ(DataRows(book.fit), fit);
    EXPECT_TRUE(book.observedSeries.empty());
    EXPECT_EQ(book.alfa, 0);
    EXPECT_EQ(book.aCaption, "a=");
    EXPECT_EQ(book.meanErrorCaption, "Aср=8,902 %");
    EXPECT_EQ(book.r2Caption, "R2= 97,010 %");
}

// "2.5" is refused because the separator is ','. Zero in Y or L and a negative K or L fail at the
// logarithm stage; each message pairs a floating-point error text with the row and the header.
INSTANTIATE_TEST_SUITE_P(
    Estimation, FirstPhaseFaultTest,
    ::testing::Values(
        Fault{"Blank", 1, " ",
              "' ' is not a valid floating point value\nСтрока 2, столбец «Производство(Y)»."},
        Fault{"FullStop", 2, "2.5",
              "'2.5' is not a valid floating point value\nСтрока 2, столбец «Капитал (K)»."},
        Fault{"ZeroL", 3, "0", "Floating point division by zero\nСтрока 2, столбец «Труд (L)»."},
        Fault{"ZeroY", 1, "0", "Floating point division by zero\nСтрока 2, столбец «Производство(Y)»."},
        Fault{"NegativeK", 2, "-2", "Invalid floating point operation\nСтрока 2, столбец «Капитал (K)»."},
        Fault{"NegativeL", 3, "-1", "Invalid floating point operation\nСтрока 2, столбец «Труд (L)»."}),
    CaseName());

// An empty cell ends the run without a message, before the calculation
// table is touched; the result names the cell.
TEST_F(EstimationTest, EmptyCellEndsTheRunSilently)
{
    // The loop relies on kY through kL being consecutive column indices.
    for (int column = ObservationColumn::kY; column <= ObservationColumn::kL; ++column) {
        SCOPED_TRACE(column);
        Workbook book;
        Load(book, kSmall);
        ComputeCommand(book, ',');
        const Rows calculation = DataRows(book.calculation);
        book.observations.setCell(column, 3, "");

        const ComputeOutcome outcome = ComputeCommand(book, ',');
        // An empty cell is reported through the outcome's emptyRow and emptyColumn, not by an
        // exception. The chart and the coefficients are still reset.
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(outcome.emptyRow, 3);
        EXPECT_EQ(outcome.emptyColumn, book.observations.cell(column, 0));
        EXPECT_EQ(DataRows(book.calculation), calculation);
        EXPECT_TRUE(book.fittedSeries.empty());
        EXPECT_EQ(book.aCaption, "a=");
        EXPECT_EQ(book.A, 0);
    }
}

// Y, K and L all negative pass the logarithms (the ratios are positive) but
// not the real power of the fit in levels.
TEST_F(EstimationTest, FaultInTheFitInLevelsKeepsTheRowsBefore)
{
    // The negative row has the same ratios as kSmall's second row (3,5 and 2), so the logarithms
    // and a = 0,5 match the first test. The fit in levels then fails on that row's negative K.
    Load(m_book, {kSmall[0], {"-3,5", "-2", "-1"}, kSmall[2]});
    try {
        compute();
        FAIL() << "no error";
    } catch (const ComputationError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Invalid floating point operation\nСтрока 2, столбец «Капитал (K)».");
    }
    // The "Sum" row and the a caption show that the logarithm stage finished before the fault.
    EXPECT_EQ(m_book.calculation.cell(CalculationColumn::kYear, 4), "Sum");
    EXPECT_EQ(m_book.aCaption, "a=0,500000");
    EXPECT_EQ(m_book.meanErrorCaption, "Aср=8,902 %");
    EXPECT_EQ(m_book.fit.cell(FitColumn::kFittedY, 1), "2,147");
    // The test requires row 2's observed value to be in the series before its fitted value fails:
    // two observed points, one fitted.
    EXPECT_EQ(m_book.observedSeries.size(), 2u);
    EXPECT_EQ(m_book.fittedSeries.size(), 1u);
    EXPECT_EQ(m_book.r2Caption, "R2=");
}

// Σ (Y − Ȳ)² is 0 for equal Y, and for Y so small that the squares of
// their deviations underflow: the message names which.
TEST_F(EstimationTest, AZeroTotalSumOfSquaresLeavesRSquaredUndeterminedAndSaysWhy)
{
    struct Case {
        const char* name;
        std::vector<Observation> data;
        const char* reason;
    };
    const Case cases[] = {
        {"equal Y", {{"2", "1", "1"}, {"2", "2", "1"}, {"2", "4", "1"}}, "все значения Y одинаковы."},
        {"tiny Y",
         {{"1E-300", "1", "1"}, {"2E-300", "2", "1"}, {"4E-300", "4", "1"}},
         "Σ(Y − Ȳ)² меньше наименьшего числа double, значения Y слишком малы."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's book is reset so that each case starts empty.
        m_book = Workbook();
        Load(m_book, c.data);
        try {
            compute();
            ADD_FAILURE() << "no error";
        } catch (const ComputationError& error) {
            const std::string message = error.what();
            // Only the text after the first newline is compared, so the first line of the message
            // is left unchecked.
            EXPECT_EQ(message.substr(message.find('\n') + 1), std::string("R2 не определяется: ") + c.reason);
            EXPECT_EQ(error.row(), 0);
        }
        // The fit table is filled through row 3 before R² fails.
        EXPECT_FALSE(m_book.fit.cell(FitColumn::kFittedY, 3).empty());
        EXPECT_EQ(m_book.r2Caption, "R2=");
    }
}

// A huge Y in row 3 makes the mean huge, which overflows the spread of
// row 1: the fault is in no one row, and no row is named.
TEST_F(EstimationTest, AnOverflowThroughTheMeanNamesNoRow)
{
    // Worked overflow: the mean is about 1e308 / 4 = 2,5e307. Row 1's deviation squared is about
    // 6,25e614, beyond the largest double.
    Load(m_book, {{"1", "1", "1"}, {"2", "2", "1"}, {"1e308", "3", "2"}, {"4", "5", "3"}});
    try {
        compute();
        FAIL() << "no error";
    } catch (const ComputationError& error) {
        EXPECT_EQ(std::string(error.what()), "Floating point overflow\nПри вычислении R2.");
        EXPECT_EQ(error.row(), 0);
    }
}

// The rows follow the last valid count while the field holds an invalid
// one: a count text that would still parse as a number (",24" as 0,24) must
// not become the n of the fit.
TEST_F(EstimationTest, CountTextThatIsNoValidCountIsRefusedAndNamesTheField)
{
    struct Case {
        const char* countText;
        std::string message;
    };
    const Case cases[] = {
        {"3x", "'3x' is not a valid integer value"},
        {",24", "',24' is not a valid integer value"},
        {"3,0", "'3,0' is not a valid integer value"},
        {"-3",
         "Количество наблюдений должно быть от 0 до " + std::to_string(kMaxObservationCount) + ", а не -3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countText);
        m_book = Workbook();
        Load(m_book, kSmall);
        // Setting countText directly keeps the three rows from the last valid count. The invalid
        // text then reaches compute without resizing the table.
        m_book.countText = c.countText;
        try {
            compute();
            ADD_FAILURE() << "no error";
        } catch (const ComputationError& error) {
            EXPECT_EQ(std::string(error.what()), c.message + "\nПоле «Кол-во наблюдений».");
        }
        // The coefficients are reset even though the refusal happens before any row is read.
        EXPECT_EQ(m_book.aCaption, "a=");
    }
}

// Cobb and Douglas's indices of US manufacturing, 1899-1922 (1899 = 100).
TEST_F(EstimationTest, ShippedDataSetOf1928)
{
    std::ifstream file(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");
    ASSERT_TRUE(file) << "examples/cobb-douglas-1928.txt";
    std::vector<Observation> data;
    for (std::string line; std::getline(file, line);) {
        // Strips a trailing carriage return so that files with CRLF line endings read the same
        // way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Each line holds Y, K and L separated by two colons, kept as text with decimal commas.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        data.push_back(
            {line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    // There are 24 yearly observations, 1899 through 1922, so the "Sum" row checked below is row
    // 25.
    ASSERT_EQ(data.size(), 24u);
    Load(m_book, data);

    ASSERT_TRUE(compute().complete());
    EXPECT_NEAR(m_book.alfa, 0.2541, 5e-5);
    EXPECT_NEAR(m_book.A, 1.0147, 5e-5);
    EXPECT_EQ(m_book.aCaption, "a=0,254133");
    EXPECT_EQ(m_book.ACaption, "A=1,014651");
    EXPECT_EQ(m_book.bCaption, "b=0,0145");
    EXPECT_EQ(m_book.formula, "Y=1,014651*(K^0,254133)*(L^0,745867)");
    // The base year has Y = K = L = 100, so Z = 0 there.
    EXPECT_EQ(m_book.calculation.cell(CalculationColumn::kRelativeError, 1), "\u2014");
    EXPECT_EQ(m_book.calculation.cell(CalculationColumn::kRelativeError, 25), "1283,826080");
    // The residuals' sum, about a millionth, in general notation.
    EXPECT_EQ(m_book.calculation.cell(CalculationColumn::kResidual, 25), "-9,99999999973245E-7");
    EXPECT_EQ(m_book.meanErrorCaption, "Aср=55,819 %");
    EXPECT_EQ(m_book.r2Caption, "R2= 94,171 %");
    EXPECT_EQ(m_book.fit.cell(FitColumn::kFittedY, 24), "209,808");
}

struct ForecastCase {
    std::string name;
    double alfa;
    double A;
    std::string k;
    std::string l;
    std::string expected;
};

class ForecastFormulaTest : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(ForecastFormulaTest, WritesTheForecastWithSixDecimals)
{
    const ForecastCase& c = GetParam();
    // The table has no headers here, and the count string "1" asks for one forecast row.
    Table forecast(ForecastColumn::kCount);
    std::string count = "1";
    forecast.setCell(ForecastColumn::kK, 1, c.k);
    forecast.setCell(ForecastColumn::kL, 1, c.l);
    ForecastCommand(forecast, count, {c.alfa, c.A}, ',');
    EXPECT_EQ(forecast.cell(ForecastColumn::kY, 1), c.expected);
}

// Worked cases: SquareRoots gives 2·4^0,5·9^0,5 = 2·2·3 = 12. Decimals gives √2,25 = 1,5. ZeroK
// gives 0 through 0^0,3, and A = 0 gives 0 whatever K and L are.
INSTANTIATE_TEST_SUITE_P(
    Estimation, ForecastFormulaTest,
    ::testing::Values(ForecastCase{"BeforeAnyEstimation", 0, 0, "431", "161", "0,000000"},
                      // 1,01 · 431^0,25 · 161^0,75
                      ForecastCase{"CobbDouglas", 0.25, 1.01, "431", "161", "207,998450"},
                      ForecastCase{"SquareRoots", 0.5, 2, "4", "9", "12,000000"},
                      ForecastCase{"ZeroK", 0.3, 1.5, "0", "5", "0,000000"},
                      ForecastCase{"Decimals", 0.5, 1, "2,25", "1", "1,500000"}),
    CaseName());

class ForecastTest : public ::testing::Test {
protected:
    // Headers are set so that error messages can name the column. Row count 4 means one header
    // plus the three rows that m_count "3" calls for, and "old" in Y marks rows the command has
    // not rewritten.
    ForecastTest()
    {
        SetForecastHeaders(m_forecast);
        m_forecast.setRowCount(4);
        for (int row = 1; row <= 3; ++row) {
            m_forecast.setCell(ForecastColumn::kK, row, "4");
            m_forecast.setCell(ForecastColumn::kL, row, "9");
            m_forecast.setCell(ForecastColumn::kY, row, "old");
        }
    }

    Table m_forecast{ForecastColumn::kCount};
    std::string m_count = "3";
};

// An empty L stops the forecast without an error: row 1 is written and the rows from 2 on keep
// "old".
TEST_F(ForecastTest, RowWithoutLStopsTheForecast)
{
    m_forecast.setCell(ForecastColumn::kL, 2, "");
    ForecastCommand(m_forecast, m_count, {0.5, 2}, ',');
    EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 1), "12,000000");
    EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 2), "old");
    EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 3), "old");
}

TEST_F(ForecastTest, FaultNamesTheCellAndKeepsTheRowsAbove)
{
    struct Case {
        int column;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {ForecastColumn::kK, "x", "'x' is not a valid floating point value\nСтрока 2, столбец «ОПФ(К)»."},
        {ForecastColumn::kK, "-4", "Invalid floating point operation\nСтрока 2, столбец «ОПФ(К)»."},
        {ForecastColumn::kL, "-9", "Invalid floating point operation\nСтрока 2, столбец «Численость (L)»."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Row 2 is restored and row 1's Y set back to "old" each time, so every case starts the
        // same and must rewrite row 1 before reaching the fault.
        m_forecast.setCell(ForecastColumn::kK, 2, "4");
        m_forecast.setCell(ForecastColumn::kL, 2, "9");
        m_forecast.setCell(ForecastColumn::kY, 1, "old");
        m_forecast.setCell(c.column, 2, c.text);
        try {
            ForecastCommand(m_forecast, m_count, {0.5, 2}, ',');
            FAIL() << "no error";
        } catch (const ComputationError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 1), "12,000000");
        EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 2), "old");
    }
}

TEST_F(ForecastTest, CountSetsTheRowsAndIsChecked)
{
    std::string zero = "0";
    // The test requires a count of zero to be raised to one, written back into the string, and to
    // leave two table rows.
    ForecastCommand(m_forecast, zero, {0.5, 2}, ',');
    EXPECT_EQ(zero, "1");
    EXPECT_EQ(m_forecast.rowCount(), 2);

    // These values lie just outside the range 0 to kMaxObservationCount. They must throw
    // CountError and leave the row count as it was.
    for (std::string refused : {std::to_string(kMaxObservationCount + 1), std::string("-1")}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(ForecastCommand(m_forecast, refused, {0.5, 2}, ','), CountError);
        EXPECT_EQ(m_forecast.rowCount(), 2);
    }
    std::string notCount = "1,5";
    EXPECT_THROW(ForecastCommand(m_forecast, notCount, {0.5, 2}, ','), ConversionError);

    // Raising the count again shows the hidden rows, which are forecast anew.
    ForecastCommand(m_forecast, m_count, {0.5, 2}, ',');
    EXPECT_EQ(m_forecast.rowCount(), 4);
    EXPECT_EQ(m_forecast.cell(ForecastColumn::kY, 3), "12,000000");
}

}  // namespace
}  // namespace model
