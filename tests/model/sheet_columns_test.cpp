/*
 * Tests column picking: GuessColumns chooses the Y, K, L and optional year columns of a read
 * Spreadsheet, PickNeedsConfirming says whether that guess should be put to the user,
 * ColumnsFromOption takes the choice from a comma-separated option, and PickObservations turns the
 * chosen cells into text lines or throws a SpreadsheetError naming the cell. The last test runs
 * the whole path against the shipped example: an .xlsx written with libxlsxwriter and its
 * LibreOffice .ods copy go through guessing, picking, LoadPickedObservations and computing.
 */
#include "model/sheet_columns.h"

#include "model/estimation.h"
#include "model/number_text.h"
#include "model/workbook.h"
#include "tests/case_name.h"
#include "tests/model/spreadsheet_files.h"

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace model {
namespace {

namespace fs = std::filesystem;

// In a ColumnPick the second field says whether the sheet has a header row, the next three are the
// zero-based Y, K and L columns, and the last is the year column, empty when there is none;
// "l;Год;k;Y (млн)" thus gives Y 3, K 2, L 0 and year 1.
struct GuessCase {
    const char* name;
    const char* csv;
    ColumnPick pick;
    bool confirm;
};

class Guessing : public testing::TestWithParam<GuessCase> {};

// Among the cases below, only three bare numeric columns pass without confirming; every other case
// expects the question.
TEST_P(Guessing, FindsTheColumnsByNameOrByTheirNumbers)
{
    const Spreadsheet book = ReadCsv(GetParam().csv);
    const ColumnPick pick = GuessColumns(book);
    EXPECT_EQ(pick, GetParam().pick);
    EXPECT_EQ(PickNeedsConfirming(book, pick), GetParam().confirm);
}

// clang-format off
const GuessCase kGuesses[] = {
    {"ThreeNumbersNeedNoQuestion", "1;2;3\n4;5;6\n", {0, false, 0, 1, 2, {}}, false},
    {"NamesInAnyOrderAndCase", "l;Год;k;Y (млн)\n1;1928;2;3\n", {0, true, 3, 2, 0, 1}, true},
    {"RussianNames", "Труд;КАПИТАЛ;Выпуск\n1;2;3\n", {0, true, 2, 1, 0, {}}, true},
    {"UnknownNamesTakeTheNumericColumns", "№;a;b;c\nx;1;2;3\n", {0, true, 1, 2, 3, {}}, true},
    {"IncreasingWholeYearsFirst", "1928;1;2;3\n1929;4;5;6\n", {0, false, 1, 2, 3, 0}, true},
    {"NotYearsWhenNotIncreasing", "1929;1;2;3\n1928;4;5;6\n", {0, false, 0, 1, 2, {}}, true},
    {"LeadingEmptyRowsBeforeTheHeader", "\n;;\nY;K;L\n1;2;3\n", {0, true, 0, 1, 2, {}}, true},
    {"TitleAboveTheHeader", "Данные Росстата\n\nГод;L;K;Y\n2020;1;2;3\n", {0, true, 3, 2, 1, 0}, true},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Columns, Guessing, testing::ValuesIn(kGuesses), CaseName());

// Letters count bijectively: 26 is "AA", not "BA", and 701 = 26·26 + 26 − 1 is "ZZ", the last
// two-letter column.
TEST(ColumnLetter, CountsLikeSpreadsheets)
{
    EXPECT_EQ(ColumnLetter(0), "A");
    EXPECT_EQ(ColumnLetter(25), "Z");
    EXPECT_EQ(ColumnLetter(26), "AA");
    EXPECT_EQ(ColumnLetter(701), "ZZ");
    EXPECT_EQ(ColumnLetter(702), "AAA");
}

// Names match in any case and order, with spaces after commas allowed; numbers are one-based, so
// "4,3,2" puts Y at index 3. The refused options give two columns, names absent from the header, a
// zero, five entries and a column past the sheet.
TEST(ColumnsFromOption, TakesHeaderNamesOrNumbers)
{
    const Spreadsheet book = ReadCsv("Год;Выпуск;Капитал;Труд\n1928;1;2;3\n");
    EXPECT_EQ(ColumnsFromOption(book, "выпуск, Капитал,ТРУД,год"), (ColumnPick{0, true, 1, 2, 3, 0}));
    EXPECT_EQ(ColumnsFromOption(book, "4,3,2"), (ColumnPick{0, true, 3, 2, 1, {}}));
    for (const char* wrong : {"Выпуск,Капитал", "Y,K,L", "1,2,0", "1,2,3,4,5", "1,2,999"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(ColumnsFromOption(book, wrong), SpreadsheetError);
    }
    EXPECT_THROW(ColumnsFromOption(ReadCsv("1;2;3\n"), "Y,K,L"), SpreadsheetError);
}

// The empty row is skipped, numbers are rewritten with the given separator (1e3 as "1000"), and
// the year text stays as it stands.
TEST(PickObservations, WritesNumbersWithTheSeparatorAndYearsAsTheyStand)
{
    const Spreadsheet book = ReadCsv("Год;Y;K;L\n1928;1520.5;310;42\n;;;\n1929 г.;1e3;0.25;7\n");
    const PickedObservations picked = PickObservations(book, GuessColumns(book), ',');
    EXPECT_EQ(picked.lines, (std::vector<ObservationLine>{{"1520,5", "310", "42"}, {"1000", "0,25", "7"}}));
    EXPECT_EQ(picked.years, (std::vector<std::string>{"1928", "1929 г."}));
}

// Bytes that a reader accepts but PickObservations refuses, the reader for them, and a fragment
// the message must contain.
struct RefusedPick {
    const char* name;
    std::string bytes;
    Spreadsheet (*read)(std::string_view);
    const char* message;
};

// clang-format off
const RefusedPick kRefusedPicks[] = {
    {"TextInANumberColumn", "Y;K;L\n1;2;3\n4;пять;6\n", ReadCsv, "Строка 3, столбец B (K): «пять» — не число"},
    {"EmptyCell", "Y;K;L\n1;;3\n", ReadCsv, "Строка 2, столбец B (K): пустая ячейка"},
    {"NoObservations", "Y;K;L\n", ReadCsv, "нет наблюдений"},
    {"FormulaWithoutValue",
     spreadsheet_files::Xlsx(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f></c><c r="C1"><v>3</v></c></row>)"),
     ReadXlsx, "Лист «Данные», строка 1, столбец B (K): формула =A1*2 без вычисленного значения"},
    {"MergedCell",
     spreadsheet_files::Xlsx(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)"
                             R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c></row>)",
                             R"(<mergeCells><mergeCell ref="C1:C2"/></mergeCells>)"),
     ReadXlsx, "строка 2, столбец C (L): ячейка закрыта объединённой ячейкой"},
    {"RowsBeyondTheLimit",
     spreadsheet_files::Ods(R"(<table:table table:name="Лист1"><table:table-row table:number-rows-repeated="1000100"/>)"
                            R"(<table:table-row><table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="3"/>)"
                            R"(</table:table-row></table:table>)"),
     ReadOds, "На листе «Лист1» больше 1000100 строк"},
    {"CellsBeyondTheMemoryLimit", [] {
        // Each line holds exactly kMaxSheetColumns cells, the first three numeric, so the guess
        // still succeeds while 25000 full rows cross the memory limit.
        std::string text;
        for (int row = 0; row < 25000; ++row)
            text += "1;2;3" + std::string(kMaxSheetColumns - 3, ';') + "1\n";
        return text; }(),
     ReadCsv, "В файле ячейки заняли бы больше 256 МБ"},
};
// clang-format on

class RefusedPicks : public testing::TestWithParam<RefusedPick> {};

// Reaching FAIL means nothing was thrown; an exception of another type escapes and fails the test
// as well.
TEST_P(RefusedPicks, NameTheCellAndLeaveTheBookAsItWas)
{
    const Spreadsheet book = GetParam().read(GetParam().bytes);
    try {
        PickObservations(book, GuessColumns(book), ',');
        FAIL() << "picked";
    } catch (const SpreadsheetError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, RefusedPicks, testing::ValuesIn(kRefusedPicks), CaseName());

// The empty second year shows the row's one-based number, "2", and the other years stay beside
// their own rows.
TEST(LoadPickedObservations, PutsTheYearsBesideTheRowsTheyCameWith)
{
    Workbook book;
    LoadPickedObservations(book, {{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, {"1928", "", "1930"}});
    EXPECT_EQ(book.countText, "3");
    const Table& rows = book.observations;
    EXPECT_EQ(rows.cell(ObservationColumn::kYear, 1), "1928");
    EXPECT_EQ(rows.cell(ObservationColumn::kYear, 2), "2");
    EXPECT_EQ(rows.cell(ObservationColumn::kYear, 3), "1930");
    EXPECT_EQ(rows.cell(ObservationColumn::kL, 3), "9");
}

// The 1928 observations as the shipped example holds them, computed.
Workbook ComputedExample()
{
    // An incomplete computation fails here, not later as a puzzling mismatch of figures.
    Workbook book;
    LoadObservations(book, ReadObservationFile(std::string(COBB_EXAMPLES_DIR) + "/cobb-douglas-1928.txt"));
    EXPECT_TRUE(ComputeCommand(book, ',').complete());
    return book;
}

// The example's observations, years 1899 on, in an .xlsx written by
// libxlsxwriter with a header row and a title above it.
void WriteExampleXlsx(const Workbook& example, const fs::path& path)
{
    // Rows are zero-based: the title fills row 0, row 1 stays blank and the header fills row 2.
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Кобб и Дуглас");
    worksheet_write_string(sheet, 0, 0, "Обрабатывающая промышленность США", nullptr);
    const char* headers[] = {"Год", "Y", "K", "L"};
    for (lxw_col_t column = 0; column < 4; ++column)
        worksheet_write_string(sheet, 2, column, headers[column], nullptr);
    const Table& rows = example.observations;
    // Table row 1 lands on sheet row 3 with year 1899. Each value goes to the column numbered by
    // its ObservationColumn, which the expected pick {0, true, 1, 2, 3, 0} takes to be under "Y",
    // "K" and "L".
    for (int row = 1; row < rows.rowCount(); ++row) {
        const auto sheetRow = static_cast<lxw_row_t>(row + 2);
        worksheet_write_number(sheet, sheetRow, 0, 1898 + row, nullptr);
        for (const int column : {ObservationColumn::kY, ObservationColumn::kK, ObservationColumn::kL})
            worksheet_write_number(sheet, sheetRow, static_cast<lxw_col_t>(column),
                                   ParseNumber(rows.cell(column, row), ','), nullptr);
    }
    // The file is written only on closing, so its status is checked before anything reads it.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// The spreadsheet read, its pick guessed, loaded and computed gives the
// figures the example file gives, and the years.
void ExpectExampleFigures(const fs::path& path, const Workbook& example)
{
    SCOPED_TRACE(path.filename().string());
    const Spreadsheet sheets = ReadSpreadsheetFile(path.string(), FormatOfFileName(path.string()));
    const ColumnPick pick = GuessColumns(sheets);
    EXPECT_EQ(pick, (ColumnPick{0, true, 1, 2, 3, 0}));
    Workbook book;
    LoadPickedObservations(book, PickObservations(sheets, pick, ','));
    ASSERT_TRUE(ComputeCommand(book, ',').complete());
    EXPECT_EQ(book.calculation, example.calculation);
    EXPECT_EQ(book.formula, example.formula);
    EXPECT_EQ(book.r2Caption, example.r2Caption);
    // Rows 1 and 24 carry the years from the sheet, 1899 and 1922, not row numbers.
    EXPECT_EQ(book.observations.cell(ObservationColumn::kYear, 1), "1899");
    EXPECT_EQ(book.observations.cell(ObservationColumn::kYear, 24), "1922");
}

TEST(SpreadsheetsFromOffices, GiveThe1928Figures)
{
    const fs::path folder = spreadsheet_files::TemporaryPath("offices");
    fs::create_directories(folder);
    const Workbook example = ComputedExample();
    const fs::path written = folder / "written.xlsx";
    WriteExampleXlsx(example, written);
    ExpectExampleFigures(written, example);
    // One conversion: LibreOffice's own .ods of the same table.
    ExpectExampleFigures(spreadsheet_files::ConvertWithLibreOffice(written, "ods", "libreoffice.ods"),
                         example);
    // The error_code form of remove_all does not throw, so a failed cleanup cannot mask the test's
    // result.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace model
