/*
 * Checks the calculation export. CalculationXlsx writes the computed 1928 example as one sheet,
 * and each step's value, read back and formatted, must equal the text the program shows in its
 * tables and captions. The sheet is checked twice: once with the results stored as saved, and once
 * after those stored values are stripped and LibreOffice recalculates from the formulas alone.
 * That way both the stored numbers and the formulas are tested. A workbook never computed is
 * refused with SpreadsheetError.
 */
#include "model/calculation_sheet.h"

#include "model/arithmetic.h"
#include "model/estimation.h"
#include "model/number_text.h"
#include "model/observation_file.h"
#include "model/spreadsheet.h"
#include "model/workbook.h"
#include "tests/model/spreadsheet_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace model {
namespace {

namespace fs = std::filesystem;

// The sheet's columns as the export lays them out.
enum SheetColumn : std::size_t { kYear, kY, kK, kL, kX, kZ, kXZ, kX2, kZX, kResidual, kZ2, kError, kFitted };
// The result values sit three columns to the right of the fitted-Y column; the forecast result is
// read one column further.
constexpr std::size_t kValueColumn = kFitted + 3;

// Reads a numeric cell. A cell of another kind fails the check with its 1-based row and column,
// and its number field is returned anyway.
double Value(const Sheet& sheet, std::size_t row, std::size_t column)
{
    const SheetCell& cell = sheet.cell(row, column);
    EXPECT_EQ(cell.kind, SheetCell::Kind::kNumber) << "row " << row + 1 << ", column " << column + 1;
    return cell.number;
}

// The 1928 example computed, with one planned K and L in the forecast table.
struct Example {
    Workbook book;
    Table forecast{ForecastColumn::kCount, 3};

    Example()
    {
        LoadObservations(book,
                         ReadObservationFile(std::string(COBB_EXAMPLES_DIR) + "/cobb-douglas-1928.txt"));
        // A year in the first data row lets the check below see that the Year column is written as
        // text.
        book.observations.setCell(ObservationColumn::kYear, 1, "1899");
        EXPECT_TRUE(ComputeCommand(book, ',').complete());
        forecast.setCell(ForecastColumn::kK, 2, "500");
        forecast.setCell(ForecastColumn::kL, 2, "170,5");
    }
};

// Every step's value in the sheet is the program's to the last digit it shows.
void ExpectProgramFigures(const Sheet& sheet, const Example& example)
{
    const Workbook& book = example.book;
    EXPECT_EQ(sheet.name, "Расчёт");
    const int m = book.observations.rowCount() - 1;
    // The loop runs to m + 1 so the sums row is checked too; residual and fitted Y are compared
    // only for the m data rows.
    for (int row = 1; row <= m + 1; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto at = static_cast<std::size_t>(row);
        for (const auto& [column, tableColumn] : {std::pair{kX, CalculationColumn::kX},
                                                  {kZ, CalculationColumn::kZ},
                                                  {kXZ, CalculationColumn::kXZ},
                                                  {kX2, CalculationColumn::kX2},
                                                  {kZX, CalculationColumn::kZX},
                                                  {kZ2, CalculationColumn::kZ2},
                                                  {kError, CalculationColumn::kRelativeError}}) {
            const std::string& shown = book.calculation.cell(tableColumn, row);
            // A step without a number is written as text and must match the table's text exactly.
            if (sheet.cell(at, column).kind == SheetCell::Kind::kText)
                EXPECT_EQ(sheet.cell(at, column).text, shown);  // "—" where Z is 0
            else
                EXPECT_EQ(FormatFixed(Value(sheet, at, column), 6, ','), shown);
        }
        if (row <= m) {
            EXPECT_EQ(FormatFixed(Value(sheet, at, kResidual), 6, ','),
                      book.calculation.cell(CalculationColumn::kResidual, row));
            EXPECT_EQ(FormatFixed(Value(sheet, at, kFitted), 3, ','),
                      book.fit.cell(FitColumn::kFittedY, row));
        }
    }
    EXPECT_EQ(sheet.cell(1, kYear).text, "1899");
    EXPECT_EQ(sheet.cell(static_cast<std::size_t>(m) + 1, kYear).text, "Sum");
    // Each caption is its label plus the value with that caption's number of decimals: 6 for a and
    // A, 4 for b, 3 for the mean error and R2.
    EXPECT_EQ("a=" + FormatFixed(Value(sheet, 2, kValueColumn), 6, ','), book.aCaption);
    EXPECT_EQ("A=" + FormatFixed(Value(sheet, 4, kValueColumn), 6, ','), book.ACaption);
    EXPECT_EQ("b=" + FormatFixed(Value(sheet, 5, kValueColumn), 4, ','), book.bCaption);
    EXPECT_EQ("Aср=" + FormatFixed(Value(sheet, 6, kValueColumn), 3, ',') + " %", book.meanErrorCaption);
    EXPECT_EQ("R2= " + FormatFixed(Value(sheet, 10, kValueColumn), 3, ',') + " %", book.r2Caption);
    // The forecast row: K 500, L 170,5.
    EXPECT_EQ(FormatFixed(Value(sheet, 13, kValueColumn + 1), 3, ','),
              FormatFixed(ToDouble(FittedOutput(book.A, book.alfa, 500, 170.5)), 3, ','));
}

// The results the file holds are the program's, so a spreadsheet shows them
// before it recalculates; recalculated by LibreOffice from the formulas
// alone, with those results taken out, they are the program's again.
TEST(CalculationXlsx, HoldsAndRecalculatesToTheProgramsFigures)
{
    const Example example;
    // Saved with a comma separator, the same one the program's captions use.
    const std::string saved = CalculationXlsx(example.book, &example.forecast, ',');
    {
        SCOPED_TRACE("as saved");
        const Spreadsheet cached = ReadXlsx(saved);
        ASSERT_EQ(cached.sheets.size(), 1u);
        ExpectProgramFigures(cached.sheets[0], example);
    }

    // Removing every <v> that follows a </f> leaves formulas with no stored results, so the
    // recalculated figures can come only from the formulas.
    spreadsheet_files::Parts parts = spreadsheet_files::Unzip(saved);
    for (auto& [name, content] : parts)
        if (name == "xl/worksheets/sheet1.xml")
            content = std::regex_replace(content, std::regex("(</f>)<v>[^<]*</v>"), "$1");
    const fs::path folder = spreadsheet_files::TemporaryPath("calculation");
    fs::create_directories(folder);
    const fs::path formulasOnly = folder / "formulas.xlsx";
    std::ofstream(formulasOnly, std::ios::binary) << spreadsheet_files::Zip(parts);
    const Spreadsheet recalculated = ReadOds(spreadsheet_files::ReadBytes(
        spreadsheet_files::ConvertWithLibreOffice(formulasOnly, "ods", "recalculated.ods")));
    {
        SCOPED_TRACE("recalculated");
        ASSERT_EQ(recalculated.sheets.size(), 1u);
        ExpectProgramFigures(recalculated.sheets[0], example);
    }
    // Removal errors are ignored so that a leftover folder does not fail a test that passed.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(CalculationXlsx, RefusesABookNotYetComputed)
{
    Workbook book;
    LoadObservations(book, {{"1", "2", "3"}, {"2", "3", "4"}});
    // The observations are loaded but never computed, so the export throws instead of writing
    // results.
    EXPECT_THROW(CalculationXlsx(book, nullptr, ','), SpreadsheetError);
}

}  // namespace
}  // namespace model
