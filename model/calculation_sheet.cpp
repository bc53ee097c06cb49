/*
 * Builds the .xlsx bytes of a computed workbook's calculation. Each figure is written as a live
 * formula, together with the value the program itself showed, cached so it appears before the
 * spreadsheet recalculates. CalculationXlsx checks that the book was computed and builds a Context
 * that parses the observations and gathers the shown texts. It then writes the headers, one row
 * per observation, the sums, the results block and an optional forecast through a SheetWriter into
 * a TemporaryFile, closes the workbook and returns the file's bytes. Row formulas point at the
 * results' cells by absolute reference, and the fixed rows in Results tie the two parts together.
 */
#include "model/calculation_sheet.h"

#include "model/arithmetic.h"
#include "model/estimation.h"
#include "model/number_text.h"
#include "model/sheet_columns.h"
#include "model/spreadsheet.h"
#include "model/statistics.h"
#include "model/workbook.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace model {
namespace {

// What the program shows for a relative error where Z is 0.
const std::string kUndefinedText = "\u2014";

// The sheet's columns, left to right.
enum SheetColumn : lxw_col_t { kYear, kY, kK, kL, kX, kZ, kXZ, kX2, kZX, kResidual, kZ2, kError, kFitted };
// The results beside the table: a label column, then the value column.
constexpr lxw_col_t kLabelColumn = kFitted + 2;
constexpr lxw_col_t kValueColumn = kLabelColumn + 1;

// A relative cell reference. libxlsxwriter counts rows from 0 and a spreadsheet from 1, so row 0
// becomes row 1 in the text.
std::string Ref(lxw_col_t column, lxw_row_t row)
{
    return ColumnLetter(column) + std::to_string(row + 1);
}

// The same reference with both parts fixed by $, so that every row's formula points at the one
// results cell.
std::string Absolute(lxw_col_t column, lxw_row_t row)
{
    return "$" + ColumnLetter(column) + "$" + std::to_string(row + 1);
}

// Wraps an expression in a formula that rounds to 6 decimals, as the program rounds its per-row
// and summed figures.
std::string Rounded(const std::string& expression)
{
    return "=ROUND(" + expression + ",6)";
}

// Where the results stand, by name, in the value column.
struct Results {
    // Rows in the value column. Row 0 holds the block's title, so the results take rows 1 to 10,
    // and WriteForecast starts two rows below r2.
    lxw_row_t n = 1, a = 2, lnA = 3, A = 4, b = 5, meanError = 6, meanY = 7, ssRes = 8, ssTot = 9, r2 = 10;
};

// A temporary file that libxlsxwriter writes to, removed on every path.
struct TemporaryFile {
    std::string path;

    // mkstemps replaces the XXXXXX before the 5-byte suffix ".xlsx" and creates the file, so the
    // name is unique. The descriptor is closed at once because libxlsxwriter opens the path by
    // itself.
    TemporaryFile()
    {
        std::string name = (std::filesystem::temp_directory_path() / "cobb-douglas-XXXXXX.xlsx").string();
        const int descriptor = ::mkstemps(name.data(), 5);
        if (descriptor < 0)
            throw SpreadsheetError("Не удалось создать временный файл для таблицы.");
        ::close(descriptor);
        path = name;
    }
    // Runs on return and on every throw after construction, so the file is removed once its bytes
    // are read or once writing fails.
    ~TemporaryFile() { std::remove(path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

// How a formula's value is shown: as the program shows the figure.
enum class Shown { kSixDecimals, kThreeDecimals, kGeneral };

// Writes cells into one worksheet. Three formats are made once in the workbook: bold for headers,
// and fixed 6- and 3-decimal number formats chosen by Shown.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* sheet) : m_sheet(sheet)
    {
        m_bold = workbook_add_format(workbook);
        format_set_bold(m_bold);
        m_six = workbook_add_format(workbook);
        format_set_num_format(m_six, "0.000000");
        m_three = workbook_add_format(workbook);
        format_set_num_format(m_three, "0.000");
    }

    void text(lxw_row_t row, lxw_col_t column, const std::string& value, bool bold = false)
    {
        worksheet_write_string(m_sheet, row, column, value.c_str(), bold ? m_bold : nullptr);
    }
    void number(lxw_row_t row, lxw_col_t column, double value)
    {
        worksheet_write_number(m_sheet, row, column, value, nullptr);
    }
    // A formula with the value the program computed for it, which a
    // spreadsheet shows until it recalculates.
    void formula(lxw_row_t row, lxw_col_t column, const std::string& text, double value,
                 Shown shown = Shown::kSixDecimals)
    {
        worksheet_write_formula_num(m_sheet, row, column, text.c_str(), format(shown), value);
    }
    // The same with the program's text for the cell: a number, or a text such as "—".
    void formula(lxw_row_t row, lxw_col_t column, const std::string& text, const std::string& shownText,
                 char separator, Shown shown = Shown::kSixDecimals)
    {
        // When the shown text parses as a number, it becomes a numeric cached result. Otherwise,
        // as with "—" for an undefined error, the text itself is cached as a string result.
        try {
            formula(row, column, text, ParseNumber(shownText, separator), shown);
        } catch (const ConversionError&) {
            worksheet_write_formula_str(m_sheet, row, column, text.c_str(), format(shown), shownText.c_str());
        }
    }

private:
    lxw_format* format(Shown shown) const
    {
        // kGeneral gets no format, which leaves the spreadsheet's general notation.
        return shown == Shown::kSixDecimals ? m_six : shown == Shown::kThreeDecimals ? m_three : nullptr;
    }

    lxw_worksheet* m_sheet;
    lxw_format* m_bold;
    lxw_format* m_six;
    lxw_format* m_three;
};

void WriteHeaders(SheetWriter& out)
{
    const char* headers[] = {"Год", "Y",          "K",      "L",   "X=ln(K/L)",      "Z=ln(Y/L)",      "X*Z",
                             "X^2", "Z(X)=a*X+b", "Z-Z(X)", "Z^2", "|Z-Z(X)|/Z*100", "Ŷ=A*K^a*L^(1-a)"};
    // The loop relies on the enum running from kYear to kFitted without gaps, so each column's
    // value is also its header's index.
    for (lxw_col_t column = kYear; column <= kFitted; ++column)
        out.text(0, column, headers[column], true);
}

// What the sheet is written from: the book, where its rows are, and the
// values of the figures the program shows only as captions, which the
// formulas' cached results need.
struct Context {
    const Workbook& book;
    char separator;
    lxw_row_t first = 1;
    lxw_row_t last;
    Results at;
    std::vector<double> y, k, l, fitted;
    double meanError = 0;
    LevelSquares squares;

    // Table row 0 is the header, so data rows 1 to rowCount-1 land on sheet rows 1 to last, below
    // the sheet's own header. The vectors are indexed by table row minus 1.
    Context(const Workbook& computed, char decimalSeparator)
        : book(computed), separator(decimalSeparator),
          last(static_cast<lxw_row_t>(computed.observations.rowCount() - 1)),
          squares(SquaresInLevels(computed))
    {
        const Table& observations = book.observations;
        for (int row = 1; row < observations.rowCount(); ++row) {
            y.push_back(ParseNumber(observations.cell(ObservationColumn::kY, row), separator));
            k.push_back(ParseNumber(observations.cell(ObservationColumn::kK, row), separator));
            l.push_back(ParseNumber(observations.cell(ObservationColumn::kL, row), separator));
            // The fitted output is computed from the book's A and alfa, and serves as the cached
            // value for the Ŷ column.
            fitted.push_back(ToDouble(FittedOutput(book.A, book.alfa, k.back(), l.back())));
        }
        const Table& calculation = book.calculation;
        // The mean error divides the error column's sum by the number of rows whose error is
        // defined. For example, 4 rows with one shown as "—" and a sum of 6 give 6/3 = 2. With no
        // row defined, the mean is 0.
        int definedErrors = 0;
        for (int row = 1; row < observations.rowCount(); ++row)
            definedErrors +=
                calculation.cell(CalculationColumn::kRelativeError, row) == kUndefinedText ? 0 : 1;
        // The sum is read from the calculation table's last row, which CalculationXlsx requires to
        // be the Sum row.
        const std::string& errorSum =
            calculation.cell(CalculationColumn::kRelativeError, calculation.rowCount() - 1);
        meanError = definedErrors == 0 ? 0 : ParseNumber(errorSum, separator) / definedErrors;
    }

    std::string range(lxw_col_t column) const { return Ref(column, first) + ":" + Ref(column, last); }
    std::string sum(lxw_col_t column) const { return "SUM(" + range(column) + ")"; }
    std::string result(lxw_row_t row) const { return Absolute(kValueColumn, row); }
};

// One observation row and its calculation; the coefficients come from the results.
void WriteRow(SheetWriter& out, const Context& c, int tableRow)
{
    const auto row = static_cast<lxw_row_t>(tableRow);
    const auto index = static_cast<std::size_t>(tableRow - 1);
    out.text(row, kYear, c.book.observations.cell(ObservationColumn::kYear, tableRow));
    out.number(row, kY, c.y[index]);
    out.number(row, kK, c.k[index]);
    out.number(row, kL, c.l[index]);
    const std::string x = Ref(kX, row);
    const std::string z = Ref(kZ, row);
    const std::string a = c.result(c.at.a);
    // The text the program showed for this row in a calculation column; it becomes the cached
    // result of the matching formula.
    const auto shown = [&](int column) { return c.book.calculation.cell(column, tableRow); };
    using Column = CalculationColumn;
    out.formula(row, kX, Rounded("LN(" + Ref(kK, row) + "/" + Ref(kL, row) + ")"), shown(Column::kX),
                c.separator);
    out.formula(row, kZ, Rounded("LN(" + Ref(kY, row) + "/" + Ref(kL, row) + ")"), shown(Column::kZ),
                c.separator);
    out.formula(row, kXZ, Rounded(x + "*" + z), shown(Column::kXZ), c.separator);
    out.formula(row, kX2, Rounded(x + "*" + x), shown(Column::kX2), c.separator);
    // Z(X) uses absolute references to a and b in the results block, so every row uses the same
    // coefficients.
    out.formula(row, kZX, Rounded(a + "*" + x + "+" + c.result(c.at.b)), shown(Column::kZX), c.separator);
    out.formula(row, kResidual, Rounded(z + "-" + Ref(kZX, row)), shown(Column::kResidual), c.separator);
    out.formula(row, kZ2, Rounded(z + "*" + z), shown(Column::kZ2), c.separator);
    // Undefined where Z is 0, and then left out of the mean, as the program leaves it.
    out.formula(row, kError,
                "=IF(" + z + "=0,\"" + kUndefinedText + "\",ROUND(ABS(" + Ref(kResidual, row) + "*100/" + z
                    + "),6))",
                shown(Column::kRelativeError), c.separator);
    // Ŷ is left unrounded and shown with 3 decimals; its cached value comes from Context.
    out.formula(row, kFitted,
                "=" + c.result(c.at.A) + "*" + Ref(kK, row) + "^" + a + "*" + Ref(kL, row) + "^(1-" + a + ")",
                c.fitted[index], Shown::kThreeDecimals);
}

void WriteSums(SheetWriter& out, const Context& c)
{
    // The sum row stands right below the last observation. Its cached texts come from the
    // calculation table's own last row.
    const lxw_row_t sumRow = c.last + 1;
    const Table& calculation = c.book.calculation;
    const int tableSumRow = calculation.rowCount() - 1;
    out.text(sumRow, kYear, "Sum", true);
    const std::pair<lxw_col_t, int> columns[] = {
        {kX, CalculationColumn::kX},   {kZ, CalculationColumn::kZ},
        {kXZ, CalculationColumn::kXZ}, {kX2, CalculationColumn::kX2},
        {kZX, CalculationColumn::kZX}, {kResidual, CalculationColumn::kResidual},
        {kZ2, CalculationColumn::kZ2}, {kError, CalculationColumn::kRelativeError}};
    for (const auto& [column, tableColumn] : columns) {
        const std::string& shown = calculation.cell(tableColumn, tableSumRow);
        // The residuals' sum is shown unrounded, in general notation, as the program shows it.
        if (column == kResidual)
            out.formula(sumRow, column, "=" + c.sum(column), shown, c.separator, Shown::kGeneral);
        else
            out.formula(sumRow, column, Rounded(c.sum(column)), shown, c.separator);
    }
}

// Writes the least-squares fit of Z on X as formulas over the column sums: a = (nΣXZ − ΣXΣZ)/(nΣX²
// − (ΣX)²), ln A = ΣZ/n − a·ΣX/n and A = e^lnA. b is LN of the A cell, so b reads A back rather
// than repeating ln A.
void WriteResults(SheetWriter& out, const Context& c)
{
    const Results& at = c.at;
    const std::string n = c.result(at.n);
    // Both the ln A line and the b line cache this value. COUNT counts only numeric cells, so the
    // mean error's COUNT skips the "—" rows, just as Context skips them.
    const double lnA = std::log(c.book.A);
    // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a short local table, laid out as it reads.
    const struct {
        lxw_row_t row;
        const char* label;
        std::string formula;
        double value;
        Shown shown;
    } lines[] = {
        {at.n, "n", "=COUNT(" + c.range(kY) + ")", static_cast<double>(c.y.size()), Shown::kGeneral},
        {at.a, "a",
         "=(" + n + "*" + c.sum(kXZ) + "-" + c.sum(kX) + "*" + c.sum(kZ) + ")/(" + n + "*" + c.sum(kX2) + "-"
             + c.sum(kX) + "^2)",
         c.book.alfa, Shown::kSixDecimals},
        {at.lnA, "ln A", "=" + c.sum(kZ) + "/" + n + "-" + c.result(at.a) + "/" + n + "*" + c.sum(kX), lnA,
         Shown::kSixDecimals},
        {at.A, "A", "=EXP(" + c.result(at.lnA) + ")", c.book.A, Shown::kSixDecimals},
        {at.b, "b", "=LN(" + c.result(at.A) + ")", lnA, Shown::kSixDecimals},
        {at.meanError, "Aср, %", "=" + c.sum(kError) + "/COUNT(" + c.range(kError) + ")", c.meanError,
         Shown::kThreeDecimals},
        {at.meanY, "Ȳ", "=AVERAGE(" + c.range(kY) + ")", c.squares.meanY, Shown::kThreeDecimals},
        {at.ssRes, "Σ(Y-Ŷ)²", "=SUMPRODUCT((" + c.range(kY) + "-" + c.range(kFitted) + ")^2)",
         c.squares.residual, Shown::kThreeDecimals},
        {at.ssTot, "Σ(Y-Ȳ)²", "=DEVSQ(" + c.range(kY) + ")", c.squares.total, Shown::kThreeDecimals},
        {at.r2, "R2, %", "=(1-" + c.result(at.ssRes) + "/" + c.result(at.ssTot) + ")*100",
         (1 - c.squares.residual / c.squares.total) * 100, Shown::kThreeDecimals},
    };
    // The block's title takes row 0, beside the table's headers.
    out.text(0, kLabelColumn, "Коэффициенты и R2", true);
    for (const auto& line : lines) {
        out.text(line.row, kLabelColumn, line.label);
        out.formula(line.row, kValueColumn, line.formula, line.value, line.shown);
    }
}

// The planned K and L of the forecast table's filled rows, with Ŷ, below the results.
void WriteForecast(SheetWriter& out, const Context& c, const Table& forecast)
{
    // The title takes the first written row and each filled line the next. With one filled line,
    // the title is at r2+2 and its numbers at r2+3.
    lxw_row_t row = c.at.r2 + 2;
    bool titled = false;
    for (int line = 1; line < forecast.rowCount(); ++line) {
        const std::string& kText = forecast.cell(ForecastColumn::kK, line);
        const std::string& lText = forecast.cell(ForecastColumn::kL, line);
        // A line lacking K or L is skipped. When no line is filled, neither the title nor any row
        // is written.
        if (kText.empty() || lText.empty())
            continue;
        if (!titled) {
            out.text(row, kLabelColumn, "Прогноз: K", true);
            out.text(row, kValueColumn, "L", true);
            out.text(row, kValueColumn + 1, "Ŷ", true);
            titled = true;
        }
        ++row;
        const double k = ParseNumber(kText, c.separator);
        const double l = ParseNumber(lText, c.separator);
        out.number(row, kLabelColumn, k);
        out.number(row, kValueColumn, l);
        const std::string a = c.result(c.at.a);
        std::string formula = "=";
        // The forecast's Ŷ references this row's K and L cells and the absolute A and a, so
        // changing a planned value recomputes it.
        formula.append(c.result(c.at.A)).append("*").append(Ref(kLabelColumn, row)).append("^").append(a);
        formula.append("*").append(Ref(kValueColumn, row)).append("^(1-").append(a).append(")");
        out.formula(row, kValueColumn + 1, formula, ToDouble(FittedOutput(c.book.A, c.book.alfa, k, l)),
                    Shown::kThreeDecimals);
    }
}

// Reads the file in binary mode; it is called only after workbook_close has written it.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string CalculationXlsx(const Workbook& book, const Table* forecast, char separator)
{
    const int m = book.observations.rowCount() - 1;
    // A computed book has a nonzero A, at least one observation, and a calculation whose last row
    // is labelled "Sum". If any of these fails, the calculation has not been run.
    if (book.A == 0 || m < 1
        || book.calculation.cell(CalculationColumn::kYear, book.calculation.rowCount() - 1) != "Sum")
        throw SpreadsheetError("Сначала нажмите «Вычислить»: в таблицу сохраняется готовый расчёт.");
    // Context is built before the file, so a cell that fails to parse throws before any temporary
    // file exists.
    const Context context(book, separator);
    const TemporaryFile file;
    lxw_workbook* workbook = workbook_new(file.path.c_str());
    if (workbook == nullptr)
        throw SpreadsheetError("Не удалось создать таблицу.");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Расчёт");
    SheetWriter out(workbook, sheet);
    try {
        WriteHeaders(out);
        for (int row = 1; row <= m; ++row)
            WriteRow(out, context, row);
        WriteSums(out, context);
        WriteResults(out, context);
        if (forecast != nullptr)
            WriteForecast(out, context, *forecast);
    } catch (...) {
        // The workbook is closed before the rethrow so that libxlsxwriter releases it. The
        // TemporaryFile destructor then removes whatever was written.
        workbook_close(workbook);
        throw;
    }
    // Widths are set for the computed columns X to Ŷ, the result labels, and the value and
    // forecast Ŷ columns.
    worksheet_set_column(sheet, kX, kFitted, 14, nullptr);
    worksheet_set_column(sheet, kLabelColumn, kLabelColumn, 18, nullptr);
    worksheet_set_column(sheet, kValueColumn, kValueColumn + 1, 14, nullptr);
    // workbook_close is what writes the file, so the bytes are complete only once it succeeds.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw SpreadsheetError("Не удалось записать таблицу.");
    // The bytes are read into the return value before the file's destructor removes the file.
    return ReadWhole(file.path);
}

}  // namespace model
