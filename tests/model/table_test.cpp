/*
 * Exercises the Table cell store and the helpers around it. CountRule parses a count text, resizes
 * every table it is given and writes row numbers into the year column. Copying and assigning
 * tables is checked for hidden rows, shared storage and the notices a TableListener receives.
 * WidthsWithin fits column widths into a given room, and DigitFilter decides which typed
 * characters reach a number cell. Row 0 is outside the count, so a count of n gives n + 1 rows.
 */
#include "model/number_text.h"
#include "model/table.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using model::CalculationColumn;
using model::CountRule;
using model::ObservationColumn;
using model::Table;

// Lowering the count only hides rows. Raising it again brings their texts back, but the year
// column is renumbered, so the hand-typed 1999 in row 5 comes back as 5.
TEST(TableTest, LoweringTheCountKeepsHiddenRows)
{
    Table observations(ObservationColumn::kCount);
    Table calculation(CalculationColumn::kCount);
    CountRule("3", {&observations, &calculation});
    // Row 3 exists only because the count 3 gives rows 0 to 3.
    observations.setCell(ObservationColumn::kY, 3, "300");
    CountRule("5", {&observations, &calculation});
    observations.setCell(ObservationColumn::kY, 4, "400");
    observations.setCell(ObservationColumn::kY, 5, "500");
    observations.setCell(ObservationColumn::kYear, 5,
                         "1999");  // a calendar year, renumbered by the next count

    // The count 3 leaves 4 rows, so reading row 4 must throw even though its text is kept.
    CountRule("3", {&observations, &calculation});
    EXPECT_EQ(observations.rowCount(), 4);
    EXPECT_THROW((void)observations.cell(ObservationColumn::kY, 4), std::out_of_range);

    CountRule("5", {&observations, &calculation});
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 3), "300");
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 4), "400");
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 5), "500");
    EXPECT_EQ(observations.cell(ObservationColumn::kYear, 5), "5");
    // The calculation table follows the same count: 5 observations give 6 rows.
    EXPECT_EQ(calculation.rowCount(), 6);
    EXPECT_EQ(calculation.cell(CalculationColumn::kYear, 5), "5");
}

// What a view of the table is told, one line per notice.
class RecordingListener : public model::TableListener {
public:
    // Notices are stored in arrival order, so a test can compare the whole sequence a change
    // produced.
    std::vector<std::string> notices;

    void rowCountAboutToChange(int oldCount, int newCount) override
    {
        notices.push_back("rows " + std::to_string(oldCount) + " -> " + std::to_string(newCount));
    }
    void rowCountChanged() override { notices.push_back("rows changed"); }
    void cellChanged(int column, int row) override
    {
        notices.push_back("cell " + std::to_string(column) + "," + std::to_string(row));
    }
    void columnWidthChanged(int column) override { notices.push_back("width " + std::to_string(column)); }
};

// A copy holds the rows hidden at the time it was made, and taking it back restores them. The copy
// does not carry the listener, while the assigned-to table keeps its own.
TEST(TableTest, AssigningACopyBringsBackHiddenRowsAndTellsTheViewOfEachChange)
{
    Table table(2);
    RecordingListener view;
    table.setRowCount(4);
    table.setCell(1, 1, "10");
    table.setCell(1, 3, "30");
    table.setRowCount(3);  // row 3 hidden
    table.setListener(&view);

    const Table saved = table;
    // Only the original reports this write, and the copy still reads 10.
    table.setCell(1, 1, "changed");  // a copy follows no longer, nor tells the view
    EXPECT_EQ(saved.cell(1, 1), "10");
    EXPECT_EQ(view.notices, std::vector<std::string>{"cell 1,1"});

    table.setRowCount(2);
    table.setCell(0, 1, "1999");
    table.setColumnWidth(0, 99);
    EXPECT_FALSE(table == saved);
    view.notices.clear();
    // Assignment reports the row-count change first, then each differing cell by column and row,
    // then each differing width. Equal cells are not reported.
    table = saved;
    EXPECT_TRUE(table == saved);
    EXPECT_EQ(view.notices,
              (std::vector<std::string>{"rows 2 -> 3", "rows changed", "cell 0,1", "cell 1,1", "width 0"}));
    // Row 3 was hidden when the copy was taken and reappears with its text. The width set to 99
    // after the copy returns to the default.
    table.setRowCount(4);
    EXPECT_EQ(table.cell(1, 3), "30");
    EXPECT_EQ(table.cell(1, 1), "10");
    EXPECT_EQ(table.columnWidth(0), Table::kDefaultColumnWidth);
    // Assigning a table with a different number of columns is refused with invalid_argument.
    EXPECT_THROW(table = Table(3), std::invalid_argument);
}

// Copies of a large table share its cells until one of them writes: each
// keeps its own texts, the view hears of the cells that differ only, and
// the copies together take about the memory of one table.
TEST(TableTest, CopiesOfALargeTableShareTheCellsNeitherChanged)
{
    // The constructor takes column and row counts. Each text is too long for a string's inline
    // buffer, so bytes() counts it and sharing becomes measurable.
    Table table(3, 3001);
    for (int row = 1; row < 3001; ++row)
        table.setCell(1, row, "a text longer than fits inside a string " + std::to_string(row));
    const std::size_t alone = table.bytes();
    Table copy = table;
    // The copy adds less than 1 % to the memory of one table.
    EXPECT_LT(table.bytes() + copy.bytes(), alone + alone / 100);

    // Writes in distant rows unshare one block each, in different tables.
    copy.setCell(2, 2000, "copy");
    table.setCell(2, 10, "table");
    EXPECT_EQ(copy.cell(2, 10), "");
    EXPECT_EQ(table.cell(2, 2000), "");
    EXPECT_FALSE(table == copy);
    // Two blocks of a few hundred rows each are no longer shared.
    EXPECT_LT(table.bytes() + copy.bytes(), alone + alone / 4);

    RecordingListener view;
    table.setListener(&view);
    // Assigning the copy back reports only the two cells that differ, in row order.
    table = copy;
    EXPECT_EQ(view.notices, (std::vector<std::string>{"cell 2,10", "cell 2,2000"}));
    EXPECT_TRUE(table == copy);
    EXPECT_EQ(table.cell(1, 3000), copy.cell(1, 3000));
}

// An undo swaps books with std::exchange, which assigns to the book it has
// just moved from: that table must still take the other's cells.
TEST(TableTest, ATableMovedFromTakesAnothersCells)
{
    Table current(2, 600);
    current.setCell(1, 599, "current");
    Table earlier(2, 3);
    earlier.setCell(1, 2, "earlier");

    // std::exchange move-constructs undone from current, then move-assigns earlier into the
    // moved-from current.
    const Table undone = std::exchange(current, std::move(earlier));
    EXPECT_EQ(undone.rowCount(), 600);
    EXPECT_EQ(undone.cell(1, 599), "current");
    EXPECT_EQ(current.rowCount(), 3);
    EXPECT_EQ(current.cell(1, 2), "earlier");
    // Raising to 600 rows must show empty cells. Row 599 of the 600-row table now belongs to
    // undone.
    current.setRowCount(600);
    EXPECT_EQ(current.cell(1, 599), "") << "the rows hidden are the earlier table's, not the undone one's";
}

// name labels the test instance through CaseName, text is the typed count, shown is what CountRule
// returns for display, and rowCount includes row 0.
struct CountCase {
    const char* name;
    std::string text;
    std::string shown;
    int rowCount;
};

class CountRuleTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountRuleTest, SetsRowCountsAndNumbersRows)
{
    const CountCase& test = GetParam();
    Table observations(ObservationColumn::kCount);
    Table calculation(CalculationColumn::kCount);
    EXPECT_EQ(CountRule(test.text, {&observations, &calculation}), test.shown);
    EXPECT_EQ(observations.rowCount(), test.rowCount);
    EXPECT_EQ(calculation.rowCount(), test.rowCount);
    // Every row from 1 up is numbered with its own index in the year column.
    for (int row = 1; row < test.rowCount; ++row)
        EXPECT_EQ(observations.cell(ObservationColumn::kYear, row), std::to_string(row));
}

// 0 is shown as 1 and gives 2 rows, while 00 is shown unchanged and gives only row 0. The largest
// accepted count is kMaxObservationCount.
INSTANTIATE_TEST_SUITE_P(Counts, CountRuleTest,
                         ::testing::Values(CountCase{"One", "1", "1", 2}, CountCase{"Zero", "0", "1", 2},
                                           CountCase{"DoubleZero", "00", "00", 1},
                                           CountCase{"Twelve", "12", "12", 13},
                                           CountCase{"Largest", std::to_string(model::kMaxObservationCount),
                                                     std::to_string(model::kMaxObservationCount),
                                                     model::kMaxObservationCount + 1}),
                         CaseName());

// message is the exact text of the runtime_error the refused count must raise.
struct RefusedCount {
    const char* name;
    std::string text;
    std::string message;
};

// The refusal of a count beyond the limit.
std::string OutOfRange(const std::string& text)
{
    return "Количество наблюдений должно быть от 0 до " + std::to_string(model::kMaxObservationCount)
           + ", а не " + text + ".";
}

class RefusedCountTest : public ::testing::TestWithParam<RefusedCount> {};

// A refused count throws and leaves both tables as the count 2 left them: 3 rows and the kept
// cell.
TEST_P(RefusedCountTest, ChangesNoTable)
{
    const RefusedCount& test = GetParam();
    Table observations(ObservationColumn::kCount);
    Table calculation(CalculationColumn::kCount);
    CountRule("2", {&observations, &calculation});
    observations.setCell(ObservationColumn::kY, 2, "kept");
    try {
        CountRule(test.text, {&observations, &calculation});
        FAIL() << "accepted " << test.text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), test.message);
    }
    EXPECT_EQ(observations.rowCount(), 3);
    EXPECT_EQ(calculation.rowCount(), 3);
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 2), "kept");
}

// The empty text and 1,5 fail as integers before any range check. The negative and oversized
// counts get the range message.
INSTANTIATE_TEST_SUITE_P(
    Counts, RefusedCountTest,
    ::testing::Values(RefusedCount{"Empty", "", "'' is not a valid integer value"},
                      RefusedCount{"Fraction", "1,5", "'1,5' is not a valid integer value"},
                      RefusedCount{"OneTooMany", std::to_string(model::kMaxObservationCount + 1),
                                   OutOfRange(std::to_string(model::kMaxObservationCount + 1))},
                      RefusedCount{"FarTooMany", "999999999", OutOfRange("999999999")},
                      RefusedCount{"Negative", "-1", OutOfRange("-1")}),
    CaseName());

// CountRule also works on a single table. It overwrites the year column and leaves the Y cells,
// including new rows, as they were.
TEST(TableTest, CountRuleTouchesOnlyTheYearColumn)
{
    Table observations(ObservationColumn::kCount);
    observations.setCell(ObservationColumn::kY, 1, "10");
    observations.setCell(ObservationColumn::kYear, 1, "1999");
    CountRule("2", {&observations});
    EXPECT_EQ(observations.cell(ObservationColumn::kYear, 1), "1");
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 1), "10");
    EXPECT_EQ(observations.cell(ObservationColumn::kY, 2), "");
}

// Widths over a common cap are lowered to it until the sum fits. For {40, 64, 64, 110, 64} in 300,
// the sum 342 is 42 too many, and capping 110 at 68 gives exactly 300.
TEST(WidthsWithin, NarrowsTheWidestColumnsAlikeUntilTheyFit)
{
    struct Case {
        const char* name;
        std::vector<int> wanted;
        int room;
        std::vector<int> widths;
    };
    // Any room too small for the others narrows all columns alike. {50, 60} in 60 gives 30 each,
    // and no room still leaves each column 1 wide.
    const Case cases[] = {
        {"room to spare", {40, 64, 64}, 200, {40, 64, 64}},
        {"exactly the room", {40, 64}, 104, {40, 64}},
        {"one wide sum in a calculation table", {40, 64, 64, 110, 64}, 300, {40, 64, 64, 68, 64}},
        {"the fit table beside its scroll bar", {70, 133, 140}, 336, {70, 133, 133}},
        {"every column narrowed", {50, 60}, 60, {30, 30}},
        {"no room at all", {10, 10}, 0, {1, 1}},
        {"no columns", {}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model::WidthsWithin(c.wanted, c.room), c.widths);
    }
}

// Only digits, backspace, carriage return and the given separator pass. Minus, plus, e, space,
// tab, control characters and letters are swallowed.
TEST(DigitFilterTest, PassesDigitsTheSeparatorBackspaceAndEnter)
{
    for (char32_t passing : {U'0', U'5', U'9', U'\b', U'\r', U','})
        EXPECT_TRUE(model::DigitFilter(passing, U',')) << static_cast<int>(passing);
    for (char32_t swallowed : {U'a', U'-', U'.', U' ', U'+', U'e', U'\x03', U'\x16', U'\t', U'я'})
        EXPECT_FALSE(model::DigitFilter(swallowed, U',')) << static_cast<int>(swallowed);
    // Where the locale writes a full stop, the full stop is the separator a user types.
    EXPECT_TRUE(model::DigitFilter(U'.', U'.'));
    EXPECT_FALSE(model::DigitFilter(U',', U'.'));
}

}  // namespace
