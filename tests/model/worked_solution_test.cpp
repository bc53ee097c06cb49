/*
 * Tests that WorkedSolution turns a computed Workbook into titled steps of hand-working text.
 * Computed loads observation lines and runs ComputeCommand before any steps are read. Step finds a
 * step by its title, HasLine looks for one exact line in it, and Result takes the figure after the
 * last "= " of a step's last line. One test checks the 1928 example's sums and substitutions line
 * by line. A parameterised suite checks that each step's result equals the caption the workbook
 * shows, and the remaining tests cover negative numbers in parentheses, an undefined mean error
 * and a book that was never computed.
 */
#include "model/worked_solution.h"

#include "model/estimation.h"
#include "model/number_text.h"
#include "model/observation_file.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {
namespace {

Workbook Computed(const std::vector<ObservationLine>& lines, char separator = ',')
{
    Workbook book;
    LoadObservations(book, lines);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; an incomplete compute is recorded as a failure and the book is still returned.
    EXPECT_TRUE(ComputeCommand(book, separator).complete());
    return book;
}

Workbook Example1928()
{
    // The path joins the COBB_EXAMPLES_DIR macro and the example's file name, and the file is read
    // again on every call.
    return Computed(ReadObservationFile(std::string(COBB_EXAMPLES_DIR) + "/cobb-douglas-1928.txt"));
}

const WorkedStep* Step(const std::vector<WorkedStep>& steps, const std::string& title)
{
    const auto found =
        std::find_if(steps.begin(), steps.end(), [&](const WorkedStep& step) { return step.title == title; });
    // Null when no step has that title; if titles repeat, the first match wins.
    return found == steps.end() ? nullptr : &*found;
}

bool HasLine(const std::vector<WorkedStep>& steps, const std::string& title, const std::string& line)
{
    const WorkedStep* step = Step(steps, title);
    // The whole line must match exactly, so a single digit or separator that differs makes it
    // fail.
    return step != nullptr && std::find(step->lines.begin(), step->lines.end(), line) != step->lines.end();
}

// The text after the last "= " of a step's last line: its result.
std::string Result(const std::vector<WorkedStep>& steps, const std::string& title)
{
    const WorkedStep* step = Step(steps, title);
    // A missing step yields a text that no caption equals, so the suite's comparisons fail and
    // show a readable value.
    if (step == nullptr || step->lines.empty())
        return "no step " + title;
    const std::string& line = step->lines.back();
    // Because rfind picks the last "= ", the line "= 11,687754 / 45,990670 = 0,254133" gives
    // "0,254133".
    return line.substr(line.rfind("= ") + 2);
}

// These must match the titles WorkedSolution writes character for character, because Step compares
// them with ==.
const std::string kSums = "Суммы расчётной таблицы";
const std::string kSlope = "Коэффициент a — эластичность выпуска по капиталу";
const std::string kIntercept = "Свободный член b = ln A";
const std::string kProductivity = "Коэффициент A — совокупная производительность факторов";
const std::string kFunction = "Производственная функция";
const std::string kMeanError = "Средняя относительная ошибка Aср";
const std::string kDetermination = "Коэффициент детерминации R² (в уровнях)";

// The 1928 example worked through by hand, as the method page works it.
TEST(WorkedSolution, Works1928ExampleThroughWithItsSums)
{
    // The ',' separator makes every number in the steps use the decimal comma, as the expected
    // lines do; for example, 24 · 1,570108 appears as 37,682592.
    const std::vector<WorkedStep> steps = WorkedSolution(Example1928(), ',');
    // clang-format off
    const struct {
        // A reference to one of the title constants above, which outlive the array.
        const std::string& step;
        std::string line;
    } lines[] = {
        {kSums, "ΣX = 9,450256;   ΣZ = 2,750702;   ΣXZ = 1,570108;   ΣX² = 5,637417"},
        {kSlope, "a = (n · ΣXZ − ΣX · ΣZ) / (n · ΣX² − (ΣX)²)"},
        {kSlope, "= (24 · 1,570108 − 9,450256 · 2,750702) / (24 · 5,637417 − 9,450256²)"},
        {kSlope, "= (37,682592 − 25,994838) / (135,298008 − 89,307338)"},
        {kSlope, "= 11,687754 / 45,990670 = 0,254133"},
        {kIntercept, "b = (ΣZ − a · ΣX) / n"},
        {kIntercept, "= (2,750702 − 0,254133 · 9,450256) / 24"},
        {kIntercept, "= (2,750702 − 2,401623) / 24 = 0,349079 / 24 = 0,014545"},
        {kProductivity, "A = e^{b} = e^{0,014545} = 1,014651"},
        {kFunction, "Y = A · K^{a} · L^{1−a} = 1,014651 · K^{0,254133} · L^{0,745867}"},
        // 1899 is the base year, Z = 0: its error is left out of the mean.
        {kMeanError, "Строки, где Z = 0, в сумму и в n не входят: ошибка там не определена; n = 23."},
        {kMeanError, "= 1283,826080 / 23 = 55,819 %"},
        {kDetermination, "Ȳ = ΣY / n = 3982 / 24 = 165,916667"},
        {kDetermination, "R² = 1 − Σ(Y − Ŷ)² / Σ(Y − Ȳ)²"},
        {kDetermination, "= 1 − 2566,698465 / 44029,833333"},
    };
    // clang-format on
    for (const auto& expected : lines) {
        // HasLine reports only true or false, so the trace names the expected line in any failure.
        SCOPED_TRACE(expected.line);
        EXPECT_TRUE(HasLine(steps, expected.step, expected.line));
    }
    // The determination step ends with the fraction and the percentage together, and Result
    // returns both.
    EXPECT_EQ(Result(steps, kDetermination), "0,941705, то есть 94,171 %");
}

// Whatever the data, each step ends in the figure the window shows for it.
struct ResultCase {
    const char* name;
    std::vector<ObservationLine> data;
    char separator;
    // A shipped example to read instead of `data`: read when the test runs, not
    // when the tests are listed, so that a run that may not read it (as
    // another user) can still list and filter them.
    const char* example = nullptr;

    std::vector<ObservationLine> observations() const
    {
        // When example is set, data is ignored and the file is read on each call.
        return example ? ReadObservationFile(std::string(COBB_EXAMPLES_DIR) + "/" + example) : data;
    }
};

// An empty fixture: each test takes its ResultCase from GetParam.
class WorkedResults : public testing::TestWithParam<ResultCase> {};

TEST_P(WorkedResults, EndInTheWindowsFigures)
{
    // The same separator goes to the compute and to WorkedSolution, so both format numbers alike.
    const Workbook book = Computed(GetParam().observations(), GetParam().separator);
    const std::vector<WorkedStep> steps = WorkedSolution(book, GetParam().separator);
    // The captions are the window's own texts, so each step result must be formatted exactly like
    // the caption's number.
    EXPECT_EQ("a=" + Result(steps, kSlope), book.aCaption);
    EXPECT_EQ("A=" + Result(steps, kProductivity), book.ACaption);
    // b has no caption, so it is checked against ln A within 5e-7, half of the last digit when six
    // decimals are shown.
    EXPECT_NEAR(ParseNumber(Result(steps, kIntercept), GetParam().separator), std::log(book.A), 5e-7);
    EXPECT_EQ("Aср=" + Result(steps, kMeanError), book.meanErrorCaption);
    // "0,941705, то есть 94,171 %" beside "R2= 94,171 %".
    const std::string r2 = Result(steps, kDetermination);
    // The search starts three characters before the end, which passes over the space inside " %"
    // and finds the space before "94,171 %", so the suffix is "94,171 %".
    EXPECT_EQ("R2= " + r2.substr(r2.rfind(' ', r2.size() - 3) + 1), book.r2Caption);
}

ObservationLine Line(const char* y, const char* k, const char* l)
{
    // Cell texts in Y, K, L order, kept as text so that the model parses the decimal separator.
    return {y, k, l};
}

// clang-format off
const ResultCase kResultCases[] = {
    {"Example1928", {}, ',', "cobb-douglas-1928.txt"},
    {"Solow1957", {}, ',', "solow-1957.txt"},
    {"ThreeRows", {Line("2", "1", "1"), Line("3,5", "2", "1"), Line("8", "8", "2")}, ','},
    {"DecimalPoint", {Line("2", "1", "1"), Line("3.5", "2", "1"), Line("8", "8", "2")}, '.'},
    {"NegativeLogarithms", {Line("1", "1", "4"), Line("2", "1", "5"), Line("1,5", "3", "6"), Line("3", "2", "9")},
     ','},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Data, WorkedResults, testing::ValuesIn(kResultCases), CaseName());

// Negative sums are put in parentheses where they follow an operator or are squared.
TEST(WorkedSolution, PutsNegativeNumbersInParentheses)
{
    // Each Y and each K is below its L, which gives the negative sums this test needs.
    const Workbook book =
        Computed({Line("1", "1", "4"), Line("2", "1", "5"), Line("1,5", "3", "6"), Line("3", "2", "9")});
    const std::vector<WorkedStep> steps = WorkedSolution(book, ',');
    const WorkedStep* slope = Step(steps, kSlope);
    ASSERT_NE(slope, nullptr);
    ASSERT_GE(slope->lines.size(), 2U);
    // Index 1 is the substituted line, after the formula line, as in the 1928 expectations.
    const std::string& substituted = slope->lines[1];
    // A negative number after "·" must be wrapped in parentheses, and a squared negative sum must
    // end in ")²)"; the bare forms "· -" and "− -" must not appear.
    EXPECT_NE(substituted.find("· (-"), std::string::npos) << substituted;
    EXPECT_NE(substituted.find(")²)"), std::string::npos) << substituted;
    EXPECT_EQ(substituted.find("· -"), std::string::npos) << substituted;
    EXPECT_EQ(substituted.find("− -"), std::string::npos) << substituted;
}

TEST(WorkedSolution, SaysWhenNoRelativeErrorIsDefined)
{
    // Y = L in every row: every Z is 0.
    const Workbook book = Computed({Line("2", "1", "2"), Line("3", "5", "3"), Line("4", "2", "4")});
    // ASSERT first: the caption shows a dash when no error is defined, and the step text is
    // checked only in that case.
    ASSERT_EQ(book.meanErrorCaption, "Aср=\u2014");
    const std::vector<WorkedStep> steps = WorkedSolution(book, ',');
    EXPECT_TRUE(HasLine(steps, kMeanError,
                        "Aср не определяется: во всех строках Z = 0, и относительная ошибка не определена."));
}

TEST(WorkedSolution, NeedsAComputedBook)
{
    Workbook book;
    LoadObservations(book, {Line("2", "1", "1"), Line("3,5", "2", "1"), Line("8", "8", "2")});
    // LoadObservations alone leaves the book uncomputed, and WorkedSolution refuses such a book by
    // throwing.
    EXPECT_THROW(WorkedSolution(book, ','), std::runtime_error);
}

}  // namespace
}  // namespace model
