/*
 * Tests the clipboard path for tables. SplitBlock turns pasted text into rows of cells, CopyBlock
 * writes a range as tab-separated lines, MendForeignSeparator rewrites decimal separators, and
 * PasteObservations puts a block into the observation table. A paste that reaches past the last
 * row raises the count. A bad block is refused with a PasteError that names the cell, and the rows
 * and count stay as they were. The round trip at the end checks that CopyBlock's text pastes back
 * to the same cells.
 */
#include "model/clipboard_block.h"

#include "model/table.h"
#include "model/workbook.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace model {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Data rows of the observation table, all four columns.
Rows Observations(const Workbook& book)
{
    // Row 0 of the table holds the headers, so data rows start at 1.
    Rows rows;
    for (int row = 1; row < book.observations.rowCount(); ++row)
        rows.push_back({book.observations.cell(ObservationColumn::kYear, row),
                        book.observations.cell(ObservationColumn::kY, row),
                        book.observations.cell(ObservationColumn::kK, row),
                        book.observations.cell(ObservationColumn::kL, row)});
    return rows;
}

struct SplitCase {
    const char* text;
    CellBlock block;
};

TEST(SplitBlock, ReadsRowsAndCellsAsSpreadsheetsWriteThem)
{
    // An empty text gives no rows, while a lone line break gives one row with one empty cell.
    const SplitCase cases[] = {
        {"", {}},
        {"1\t2\n3\t4\n", {{"1", "2"}, {"3", "4"}}},
        {"1\t2\r\n3\t4", {{"1", "2"}, {"3", "4"}}},  // CR LF, no final line break
        {"1;2;3\n", {{"1", "2", "3"}}},              // semicolons without tabs
        {"1;2\t3\n", {{"1;2", "3"}}},                // a tab wins over semicolons
        {"\t5\t\n", {{"", "5", ""}}},                // empty cells keep their place
        {"1\t2\n3\n", {{"1", "2"}, {"3"}}},          // ragged rows
        {"\n", {{""}}},
        // Every CR, CR LF and LF ends a row: old Mac programs end rows with CR.
        {"100\r200\r300\r", {{"100"}, {"200"}, {"300"}}},
        {"1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
        {"1\r\n2\n3\r4\n", {{"1"}, {"2"}, {"3"}, {"4"}}},
        {"1\n\r2", {{"1"}, {""}, {"2"}}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitBlock(c.text), c.block) << c.text;
}

TEST(CopyBlock, WritesTheRangeWithHeadersWhenAsked)
{
    // Three columns and three rows: row 0 for headers, rows 1 and 2 for data.
    Table table(3, 3);
    table.setHeaders({"Год", "Y", "K"});
    table.setCell(0, 1, "1");
    table.setCell(1, 1, "2,5");
    table.setCell(2, 1, "a\tb");
    table.setCell(0, 2, "2");
    table.setCell(1, 2, "3");
    table.setCell(2, 2, "line\nbreak");
    const auto all = [](int, int) { return true; };

    // The rectangle is {first column, last column, first row, last row}, here columns 1–2 of rows
    // 1–2. A tab or line break inside a cell becomes a space, so the cell stays one cell.
    EXPECT_EQ(CopyBlock(table, {1, 2, 1, 2}, all, false), "2,5\ta b\n3\tline break\n");
    EXPECT_EQ(CopyBlock(table, {0, 2, 1, 2}, all, true), "Год\tY\tK\n1\t2,5\ta b\n2\t3\tline break\n");
    // An unselected cell inside the rectangle stays empty; headers are whole.
    EXPECT_EQ(CopyBlock(
                  table, {0, 1, 1, 2}, [](int column, int row) { return column == row - 1; }, true),
              "Год\tY\n1\t\n\t3\n");
}

TEST(MendForeignSeparator, RewritesOnlyNumbersThatConsistentlyUseTheOtherSeparator)
{
    struct Case {
        const char* name;
        char separator;
        std::vector<std::string> texts;
        std::vector<std::string> expected;  // empty: unchanged
    };
    // clang-format off
    const Case cases[] = {
        {"full stops under a comma", ',', {"0.623", "2.06", "1", ""}, {"0,623", "2,06", "1", ""}},
        {"commas under a full stop", '.', {"0,623", " 2,1 ", "1"}, {"0.623", " 2.1 ", "1"}},
        {"signs and exponents kept", ',', {"-2.5", "1.5E3", ".5"}, {"-2,5", "1,5E3", ",5"}},
        {"already the user's", ',', {"0,623", "2", "1"}, {}},
        {"whole numbers only", ',', {"100", "120", ""}, {}},
        {"both separators", ',', {"0.623", "2,06"}, {}},
        {"both in one number", '.', {"1,234.5"}, {}},
        {"a word among the numbers", ',', {"0.623", "Y"}, {}},
        {"two stops in one number", ',', {"1.234.5"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts = c.texts;
        std::vector<std::string*> pointers;
        for (std::string& text : texts)
            pointers.push_back(&text);
        // Rewriting is all or nothing: a case either changes every foreign number or leaves every
        // text as given, and the return value says which happened.
        EXPECT_EQ(MendForeignSeparator(pointers, c.separator), !c.expected.empty());
        EXPECT_EQ(texts, c.expected.empty() ? c.texts : c.expected);
    }
}

class PasteObservationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two observations with Y 10 and 20; the count fills in years 1 and 2.
        SetCountText(m_book, "2");
        m_book.observations.setCell(ObservationColumn::kY, 1, "10");
        m_book.observations.setCell(ObservationColumn::kY, 2, "20");
    }

    Workbook m_book;
};

TEST_F(PasteObservationsTest, FullStopsAndCommasBecomeTheSeparatorAndTheCountGrows)
{
    // Three rows pasted at Y of row 2 reach row 4, so the count rises from 2 to 4. The full stops
    // in 3.5 and .5 become commas, 1e2 is kept as written, the spaces around 1,25 are dropped, and
    // an empty cell writes an empty K.
    PasteObservations(m_book, ObservationColumn::kY, 2, "3.5\t2\t 1,25 \n8\t\t4\n7\t1e2\t.5\n", ',');
    EXPECT_EQ(m_book.countText, "4");
    // The calculation table follows the count: four data rows plus the header row make 5.
    EXPECT_EQ(m_book.calculation.rowCount(), 5);
    EXPECT_EQ(
        Observations(m_book),
        (Rows{{"1", "10", "", ""}, {"2", "3,5", "2", "1,25"}, {"3", "8", "", "4"}, {"4", "7", "1e2", ",5"}}));
}

TEST_F(PasteObservationsTest, UnderAFullStopSeparatorCommasAreRefused)
{
    PasteObservations(m_book, ObservationColumn::kY, 1, "3.5\n", '.');
    EXPECT_EQ(m_book.observations.cell(ObservationColumn::kY, 1), "3.5");
    // With a full stop as the separator, 3.5 is written as it is, but 3,5 throws.
    EXPECT_THROW(PasteObservations(m_book, ObservationColumn::kY, 1, "3,5\n", '.'), PasteError);
}

TEST_F(PasteObservationsTest, YearsCanBePastedWithTheData)
{
    // Starting at the Year column, four cells per row fill all four columns and replace years 1
    // and 2; the count stays 2.
    PasteObservations(m_book, ObservationColumn::kYear, 1, "1899\t100\t100\t100\n1900\t101\t107\t105\n", ',');
    EXPECT_EQ(Observations(m_book), (Rows{{"1899", "100", "100", "100"}, {"1900", "101", "107", "105"}}));
    EXPECT_EQ(m_book.countText, "2");
}

struct RefusedCase {
    const char* name;
    int column;
    int row;
    std::string text;
    std::string message;
};

// A mebibyte of line feeds reaches beyond the most observations.
static_assert((1 << 20) > model::kMaxObservationCount);

// The refusal of a block whose last row is beyond the most observations.
std::string PastTheLimitMessage(int lastRow)
{
    // Builds the refusal for a block whose last row is lastRow, e.g. kMaxObservationCount + 1 for
    // two rows pasted at the last allowed row.
    return "Блок не вставлен: он доходит до строки " + std::to_string(lastRow)
           + ", а наблюдений может быть не больше " + std::to_string(model::kMaxObservationCount) + ".";
}

class RefusedPaste : public PasteObservationsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPaste, NamesTheFaultAndChangesNothing)
{
    // The rows are captured first, so the check below can show that a refusal left them unchanged.
    const Rows before = Observations(m_book);
    try {
        PasteObservations(m_book, GetParam().column, GetParam().row, GetParam().text, ',');
        ADD_FAILURE() << "pasted";
    } catch (const PasteError& error) {
        // The message must match to the character, including the bad cell's table row and column.
        // For example, «x6» in the block's second line, pasted at row 2, is row 3, column L.
        EXPECT_EQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(Observations(m_book), before);
    EXPECT_EQ(m_book.countText, "2");
}

// In the Semicolons case there is no tab, so "1;abc" splits at the semicolon and abc lands one
// column right of K, in L. The last four cases reach past the observation limit by LF, by CR alone
// or by a mebibyte of line feeds, or exceed 16 MB.
INSTANTIATE_TEST_SUITE_P(
    Paste, RefusedPaste,
    ::testing::Values(
        // The bad cell is the last one: nothing before it may have been written.
        RefusedCase{"Word", ObservationColumn::kY, 2, "1\t2\t3\n4\t5\tx6\n",
                    "Блок не вставлен: «x6» — не число.\nСтрока 3, столбец «Труд (L)»."},
        RefusedCase{"Semicolons", ObservationColumn::kK, 1, "1;abc\n",
                    "Блок не вставлен: «abc» — не число.\nСтрока 1, столбец «Труд (L)»."},
        RefusedCase{"ThousandsSeparator", ObservationColumn::kY, 1, "1.234,5\n",
                    "Блок не вставлен: «1.234,5» — не число.\nСтрока 1, столбец «Производство(Y)»."},
        RefusedCase{"ControlCharactersShown", ObservationColumn::kY, 1,
                    std::string("1\0"
                                "2\x1B\n",
                                5),
                    "Блок не вставлен: «1\\02\\x1B» — не число.\nСтрока 1, столбец «Производство(Y)»."},
        RefusedCase{"LongCellCut", ObservationColumn::kY, 1, std::string(150, '9') + "x\n",
                    "Блок не вставлен: «" + std::string(100, '9')
                        + "…» — не число.\nСтрока 1, столбец «Производство(Y)»."},
        RefusedCase{"Header", ObservationColumn::kYear, 1, "Год\tY\n1\t2\n",
                    "Блок не вставлен: «Год» — не число.\nСтрока 1, столбец «Год»."},
        RefusedCase{"TooWide", ObservationColumn::kK, 1, "1\t2\t3\n",
                    "Блок не вставлен: он не помещается в таблицу от столбца «Капитал (K)» (столбцов в "
                    "блоке: 3, в таблице от этого столбца: 2)."},
        RefusedCase{"PastTheLimit", ObservationColumn::kY, model::kMaxObservationCount, "1\n2\n",
                    PastTheLimitMessage(model::kMaxObservationCount + 1)},
        RefusedCase{"PastTheLimitByCrAlone", ObservationColumn::kY, model::kMaxObservationCount - 1,
                    "1\r2\r3\r", PastTheLimitMessage(model::kMaxObservationCount + 1)},
        RefusedCase{"MillionLineFeeds", ObservationColumn::kY, 1, std::string(1 << 20, '\n'),
                    PastTheLimitMessage(1 << 20)},
        // Refused by its size before it is split into rows and cells.
        RefusedCase{"LargerThanAnyFile", ObservationColumn::kY, 1, std::string((16 << 20) + 1, '\n'),
                    "Блок не вставлен: он больше 16 МБ: это предел и для файла наблюдений."}),
    CaseName());

TEST(ClipboardRoundTrip, CopiedCellsPasteBackAsTheyWere)
{
    Workbook source;
    SetCountText(source, "3");
    // The empty Y, the comma in 100,5 and the exponent in 1E3 must all survive copy and paste
    // unchanged.
    const Rows data = {{"1", "100", "100,5", "100"}, {"2", "", "107", "105"}, {"3", "112", "1E3", "110"}};
    for (int row = 1; row <= 3; ++row)
        for (int column = 0; column < ObservationColumn::kCount; ++column)
            source.observations.setCell(column, row, data[row - 1][column]);
    // Copied without headers across Year to L for rows 1–3, so the text pastes straight back at
    // Year, row 1.
    const std::string text = CopyBlock(
        source.observations, {ObservationColumn::kYear, ObservationColumn::kL, 1, 3},
        [](int, int) { return true; }, false);

    Workbook target;
    PasteObservations(target, ObservationColumn::kYear, 1, text, ',');
    EXPECT_EQ(Observations(target), data);
}

}  // namespace
}  // namespace model
