#include "forms/workbook_history.h"

#include "model/table.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct ByteLimitCase {
    std::string name;
    double copies;  // the limit, in copies of the workbook
    int kept;       // of five whole-table steps
};

class WorkbookHistoryByteLimit : public testing::TestWithParam<ByteLimitCase> {};

// Writes `text` into the second column of every data row of the three tables.
void WriteEveryRow(model::Workbook& book, const std::string& text)
{
    for (model::Table* table : {&book.observations, &book.calculation, &book.fit})
        for (int row = 1; row < table->rowCount(); ++row)
            table->setCell(1, row, text);
}

// Five whole-table commands on a 1000-row table, each writing its number
// into every row: the history keeps the newest steps that fit its limit,
// each still undoing to the table before it, and always the newest.
TEST_P(WorkbookHistoryByteLimit, KeepsTheNewestStepsThatFit)
{
    const ByteLimitCase& c = GetParam();
    model::Workbook book;
    model::SetCountText(book, "1000");
    book.fit.setRowCount(1001);
    const std::size_t copy = book.observations.bytes() + book.calculation.bytes() + book.fit.bytes();
    WorkbookHistory history(book, nullptr, static_cast<std::size_t>(c.copies * static_cast<double>(copy)));
    for (int step = 1; step <= 5; ++step)
        history.runCommand(QStringLiteral("запись"),
                           [&book, step] { WriteEveryRow(book, std::to_string(step)); });

    EXPECT_EQ(history.count(), c.kept);
    for (int undone = 1; undone <= c.kept; ++undone) {
        ASSERT_TRUE(history.canUndo());
        history.undo();
        EXPECT_EQ(book.observations.cell(model::ObservationColumn::kY, 1),
                  undone == 5 ? "" : std::to_string(5 - undone));
    }
    EXPECT_FALSE(history.canUndo());
    for (int redone = 1; redone <= c.kept; ++redone)
        history.redo();
    EXPECT_EQ(book.observations.cell(model::ObservationColumn::kY, 1), "5");
}

const ByteLimitCase kByteLimits[] = {
    {"RoomForAll", 10, 5},
    {"RoomForTwo", 2.5, 2},
    {"RoomForNone", 0.5, 1},
};
INSTANTIATE_TEST_SUITE_P(WorkbookHistory, WorkbookHistoryByteLimit, testing::ValuesIn(kByteLimits),
                         CaseName());

// Commands that change a few cells of a large table keep only the cells
// they changed: five of them fit where two whole copies would not.
TEST(WorkbookHistory, StepsThatChangeACellShareTheRestOfTheTable)
{
    model::Workbook book;
    model::SetCountText(book, "100000");
    WriteEveryRow(book, "1");
    const std::size_t copy = book.observations.bytes() + book.calculation.bytes() + book.fit.bytes();
    WorkbookHistory history(book, nullptr, 2 * copy);
    for (int step = 1; step <= 5; ++step)
        history.runCommand(QStringLiteral("запись"), [&book, step] {
            book.observations.setCell(model::ObservationColumn::kY, step * 10000, "x");
        });
    EXPECT_EQ(history.count(), 5);
    for (int step = 5; step >= 1; --step) {
        history.undo();
        EXPECT_EQ(book.observations.cell(model::ObservationColumn::kY, step * 10000), "1");
    }
}

}  // namespace
