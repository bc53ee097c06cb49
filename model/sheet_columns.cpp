/*
 * Turns a parsed spreadsheet into observation lines. It finds a sheet's header row and first data
 * row, takes the Y, K, L and year columns either by guessing or from a --columns option, and
 * converts the chosen cells to text for LoadObservations. The header row, first number row and
 * first content row are worked out again from the sheet on each call, so the functions share
 * nothing beyond the Sheet and the ColumnPick passed to them. The usual order is GuessColumns or
 * ColumnsFromOption, then PickObservations, then LoadPickedObservations. That last step writes the
 * lines and then fills in the years on the rows those lines ended in.
 */
#include "model/sheet_columns.h"

#include "model/number_text.h"
#include "model/workbook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace model {
namespace {

using Kind = SheetCell::Kind;

bool HasContent(const std::vector<SheetCell>& row)
{
    return std::any_of(row.begin(), row.end(),
                       [](const SheetCell& cell) { return cell.kind != Kind::kEmpty; });
}

// The index of the sheet's first row with content, or the row count.
std::size_t FirstContentRow(const Sheet& sheet)
{
    const auto found = std::find_if(sheet.rows.begin(), sheet.rows.end(), HasContent);
    // When no row qualifies, find_if returns end, so the difference is the row count. Callers
    // compare against the row count for "none".
    return static_cast<std::size_t>(found - sheet.rows.begin());
}

bool HasNumberCell(const std::vector<SheetCell>& row)
{
    return std::any_of(row.begin(), row.end(),
                       [](const SheetCell& cell) { return cell.kind == Kind::kNumber; });
}

// The first row with a number, or the row count.
std::size_t FirstNumberRow(const Sheet& sheet)
{
    const auto found = std::find_if(sheet.rows.begin(), sheet.rows.end(), HasNumberCell);
    return static_cast<std::size_t>(found - sheet.rows.begin());
}

// The row that names the columns: the nearest row with content above the
// first row with a number (titles may stand above it); none when the numbers
// start in the first row with content.
std::optional<std::size_t> HeaderRowIndex(const Sheet& sheet)
{
    // Counts down from the first number row, which is itself excluded. When the sheet has no
    // number at all, that row is the row count, so the last row with content becomes the header.
    // Example: a title in row 0, names in row 1 and numbers from row 2 give row 1.
    for (std::size_t row = FirstNumberRow(sheet); row-- > 0;)
        if (HasContent(sheet.rows[row]))
            return row;
    return std::nullopt;
}

std::size_t FirstDataRow(const Sheet& sheet, bool headerRow)
{
    // With a header row in use, data start at the first number row, which skips titles and the
    // header. Otherwise data start at the first row with content, so text rows there reach
    // NumberText and are reported as not numbers.
    return headerRow && HeaderRowIndex(sheet) ? FirstNumberRow(sheet) : FirstContentRow(sheet);
}

// Lower case for ASCII and the Russian alphabet in UTF-8.
std::string Lowered(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // In UTF-8, А..П are D0 90..9F and а..п are D0 B0..BF, hence +0x20. Р..Я are D0 A0..AF
        // while р..я are D1 80..8F, so the lead byte changes and 0x20 is subtracted. Ё is D0 81. A
        // D0 at the very end meets next = 0 and falls through to tolower. All other bytes go
        // through std::tolower one at a time.
        if (byte == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А..П
            result += static_cast<char>(0xD0);
            result += static_cast<char>(next + 0x20);
            ++i;
        } else if (byte == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р..Я
            result += static_cast<char>(0xD1);
            result += static_cast<char>(next - 0x20);
            ++i;
        } else if (byte == 0xD0 && next == 0x81) {  // Ё
            result += "ё";
            ++i;
        } else {
            result += static_cast<char>(std::tolower(byte));
        }
    }
    return result;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // A non-space character exists at this point, so find_last_not_of cannot return npos.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// A header's name as compared: its first word, lower case ("Y (млн руб.)" is "y").
std::string HeaderWord(std::string_view header)
{
    const std::string trimmed = Trimmed(header);
    // When find_first_of finds no delimiter, substr takes the whole text. Example: " Капитал, млн"
    // gives "капитал". A header that starts with '(' or another delimiter gives the empty word,
    // which ColumnNamed ignores.
    return Lowered(trimmed.substr(0, trimmed.find_first_of(" ,(;[:")));
}

struct ColumnNames {
    // Nine slots fit the longest list. Shorter lists are padded with empty views, which never
    // match because ColumnNamed skips empty words.
    std::array<std::string_view, 9> words;
};
// clang-format off
constexpr ColumnNames kYNames{{"y", "выпуск", "производство", "продукция", "объём", "объем", "ввп", "output", "q"}};
constexpr ColumnNames kKNames{{"k", "капитал", "фонды", "опф", "capital"}};
constexpr ColumnNames kLNames{{"l", "труд", "занятые", "работники", "численность", "labour", "labor"}};
// "г." can match because '.' is not one of HeaderWord's delimiters.
constexpr ColumnNames kYearNames{{"год", "годы", "year", "г.", "период"}};
// clang-format on

std::optional<std::size_t> ColumnNamed(const std::vector<SheetCell>& header, const ColumnNames& names)
{
    // Returns the leftmost text cell whose first word is in the list. Number and formula cells in
    // the header are skipped.
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (header[column].kind != Kind::kText)
            continue;
        const std::string word = HeaderWord(header[column].text);
        if (!word.empty() && std::find(names.words.begin(), names.words.end(), word) != names.words.end())
            return column;
    }
    return std::nullopt;
}

// Columns with a number in a data row, in order.
std::vector<std::size_t> NumericColumns(const Sheet& sheet, bool headerRow)
{
    // ColumnCount is the width of the widest row, so a short row just leaves its later columns
    // unmarked. A column counts as numeric once any data row holds a number in it.
    std::vector<bool> numeric(ColumnCount(sheet), false);
    for (std::size_t row = FirstDataRow(sheet, headerRow); row < sheet.rows.size(); ++row)
        for (std::size_t column = 0; column < sheet.rows[row].size(); ++column)
            if (sheet.rows[row][column].kind == Kind::kNumber)
                numeric[column] = true;
    std::vector<std::size_t> columns;
    for (std::size_t column = 0; column < numeric.size(); ++column)
        if (numeric[column])
            columns.push_back(column);
    return columns;
}

bool LooksLikeYears(const Sheet& sheet, std::size_t column, bool headerRow)
{
    // Passes when at least one data cell is non-empty and every non-empty one is a whole number
    // from 1000 to 3000, strictly rising in row order. Example: 2001, 2002, 2005 passes, while
    // 2001, 2001 fails and so does any text cell.
    double previous = 0;
    bool any = false;
    for (std::size_t row = FirstDataRow(sheet, headerRow); row < sheet.rows.size(); ++row) {
        const SheetCell& cell = sheet.cell(row, column);
        if (cell.kind == Kind::kEmpty)
            continue;
        if (cell.kind != Kind::kNumber || cell.number != std::floor(cell.number) || cell.number < 1000
            || cell.number > 3000 || (any && cell.number <= previous))
            return false;
        previous = cell.number;
        any = true;
    }
    return any;
}

bool HasNumber(const Sheet& sheet)
{
    return FirstNumberRow(sheet) < sheet.rows.size();
}

// "Лист «Данные», строка 5, столбец C (K)"; a sheet without a name (.csv)
// is not named.
std::string CellPlace(const Sheet& sheet, std::size_t row, std::size_t column, std::string_view role)
{
    // row + 1 turns the zero-based index into the row number the spreadsheet shows.
    std::string place = sheet.name.empty() ? "Строка " : "Лист «" + sheet.name + "», строка ";
    return place + std::to_string(row + 1) + ", столбец " + ColumnLetter(column) + " (" + std::string(role)
           + ")";
}

// The text of a Y, K or L cell for the observation table.
std::string NumberText(const Sheet& sheet, std::size_t row, std::size_t column, std::string_view role,
                       char separator)
{
    // Numbers are rewritten by FormatGeneral with the chosen separator. Every other kind throws
    // with the cell's place, and an empty cell is reported differently when a merged cell covers
    // it.
    const SheetCell& cell = sheet.cell(row, column);
    switch (cell.kind) {
    case Kind::kNumber:
        return FormatGeneral(cell.number, separator);
    case Kind::kText:
        throw SpreadsheetError(CellPlace(sheet, row, column, role) + ": «" + cell.text
                               + "» — не число. Исправьте ячейку или выберите другой столбец.");
    case Kind::kFormula:
        throw SpreadsheetError(CellPlace(sheet, row, column, role) + ": формула " + cell.text
                               + " без вычисленного значения. Откройте файл в табличном редакторе, "
                                 "пересчитайте и сохраните его.");
    case Kind::kEmpty:
        break;
    }
    if (sheet.isCovered(row, column))
        throw SpreadsheetError(
            CellPlace(sheet, row, column, role)
            + ": ячейка закрыта объединённой ячейкой. Разъедините ячейки и впишите числа.");
    throw SpreadsheetError(CellPlace(sheet, row, column, role)
                           + ": пустая ячейка. Впишите число или удалите строку.");
}

std::string YearText(const SheetCell& cell, char separator)
{
    switch (cell.kind) {
    case Kind::kNumber:
        // Whole numbers whose size is below 1e9 are written without a fraction, so 2015.0 gives
        // "2015". The bound keeps the cast within the range of long, which is at least 32 bits.
        // Formula and empty cells give the empty text, and LoadPickedObservations writes no year
        // for that.
        if (cell.number == std::floor(cell.number) && std::fabs(cell.number) < 1e9)
            return std::to_string(static_cast<long>(cell.number));
        return FormatGeneral(cell.number, separator);
    case Kind::kText:
        return Trimmed(cell.text);
    case Kind::kFormula:
    case Kind::kEmpty:
        break;
    }
    return {};
}

std::size_t ColumnOfOption(const Sheet& sheet, bool headerRow, const std::string& token)
{
    // A token of digits only is a one-based column number, so "3" gives index 2. A token longer
    // than four digits becomes 0 so that stoul cannot overflow, and the range check then rejects
    // it.
    if (!token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        const std::size_t number = token.size() <= 4 ? std::stoul(token) : 0;
        if (number < 1 || number > kMaxSheetColumns)
            throw SpreadsheetError("--columns: нет столбца с номером " + token + ".");
        return number - 1;
    }
    std::string names;
    // Any other token is compared, trimmed and lower-cased, with the header's text cells, and only
    // when a header row is in use. The names collected on the way go into the error message.
    if (const auto headerIndex = HeaderRowIndex(sheet); headerRow && headerIndex) {
        const auto& header = sheet.rows[*headerIndex];
        for (std::size_t column = 0; column < header.size(); ++column) {
            if (header[column].kind != Kind::kText)
                continue;
            if (Lowered(Trimmed(header[column].text)) == Lowered(token))
                return column;
            names += (names.empty() ? "" : ", ") + Trimmed(header[column].text);
        }
    }
    throw SpreadsheetError("--columns: нет столбца «" + token + "»"
                           + (names.empty()
                                  ? std::string("; у таблицы нет строки заголовков, укажите номера столбцов")
                                  : "; в заголовке: " + names)
                           + ".");
}

}  // namespace

std::string ColumnLetter(std::size_t column)
{
    std::string letters;
    // This is bijective base 26: subtracting 1 before each step makes 26 give Z instead of
    // carrying. Example: index 27 gives rest 28, which is 'B', then rest 1, which is 'A', so the
    // result is "AB".
    for (std::size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    return letters;
}

std::size_t ColumnCount(const Sheet& sheet)
{
    std::size_t count = 0;
    for (const auto& row : sheet.rows)
        count = std::max(count, row.size());
    return count;
}

std::string ColumnTitle(const Sheet& sheet, std::size_t column, bool headerRow)
{
    std::string title = ColumnLetter(column);
    // The header text is added only when a header row exists and is in use, giving for example "C:
    // Капитал" instead of "C".
    if (const auto headerIndex = HeaderRowIndex(sheet); headerRow && headerIndex) {
        const SheetCell& name = sheet.cell(*headerIndex, column);
        if (name.kind == Kind::kText && !Trimmed(name.text).empty())
            title += ": " + Trimmed(name.text);
    }
    return title;
}

ColumnPick GuessColumns(const Spreadsheet& book)
{
    // An empty book gives a default pick. Otherwise the first sheet holding any number is chosen,
    // falling back to sheet 0.
    if (book.sheets.empty())
        return {};
    const auto withNumber = std::find_if(book.sheets.begin(), book.sheets.end(), HasNumber);
    if (withNumber == book.sheets.end())
        return GuessColumns(book, 0);
    return GuessColumns(book, static_cast<std::size_t>(withNumber - book.sheets.begin()));
}

ColumnPick GuessColumns(const Spreadsheet& book, std::size_t sheetIndex)
{
    ColumnPick pick;
    pick.sheet = sheetIndex;
    const Sheet& sheet = book.sheets.at(sheetIndex);
    const auto headerIndex = HeaderRowIndex(sheet);
    // headerRow is set whenever a header row is found, even when its names match nothing, so the
    // data still start below it.
    pick.headerRow = headerIndex.has_value();
    if (headerIndex) {
        const auto& header = sheet.rows[*headerIndex];
        const auto y = ColumnNamed(header, kYNames);
        const auto k = ColumnNamed(header, kKNames);
        const auto l = ColumnNamed(header, kLNames);
        // Names decide only when all three of Y, K and L are found, and the year column is then
        // optional. Otherwise the columns are picked by position.
        if (y && k && l) {
            pick.y = *y;
            pick.k = *k;
            pick.l = *l;
            pick.year = ColumnNamed(header, kYearNames);
            return pick;
        }
    }
    std::vector<std::size_t> numeric = NumericColumns(sheet, pick.headerRow);
    // The first numeric column becomes the year only when there are at least four numeric columns,
    // so three remain after it, and only when its values look like years. With fewer than three
    // numeric columns left, y, k and l keep ColumnPick's defaults.
    if (numeric.size() >= 4 && LooksLikeYears(sheet, numeric.front(), pick.headerRow)) {
        pick.year = numeric.front();
        numeric.erase(numeric.begin());
    }
    if (numeric.size() >= 3) {
        pick.y = numeric[0];
        pick.k = numeric[1];
        pick.l = numeric[2];
    }
    return pick;
}

bool PickNeedsConfirming(const Spreadsheet& book, const ColumnPick& pick)
{
    // A sheet index past the end always needs confirming. Otherwise the user is asked when a
    // header row is in use, when more than one sheet has content, or when more than three numeric
    // columns leave the choice open.
    if (pick.sheet >= book.sheets.size())
        return true;
    const auto withContent = std::count_if(book.sheets.begin(), book.sheets.end(), [](const Sheet& sheet) {
        return FirstContentRow(sheet) < sheet.rows.size();
    });
    const Sheet& sheet = book.sheets[pick.sheet];
    return pick.headerRow || withContent > 1 || NumericColumns(sheet, pick.headerRow).size() > 3;
}

ColumnPick ColumnsFromOption(const Spreadsheet& book, std::string_view option)
{
    std::vector<std::string> tokens;
    // Splits at every comma and keeps empty tokens, so a doubled comma still counts as a field.
    // When comma is npos, substr takes the rest of the option.
    for (std::size_t start = 0;;) {
        const std::size_t comma = option.find(',', start);
        tokens.push_back(Trimmed(option.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (tokens.size() != 3 && tokens.size() != 4)
        throw SpreadsheetError(
            "--columns ждёт Y,K,L или Y,K,L,ГОД: имена из строки заголовков или номера столбцов.");
    // The guess supplies only the sheet and the header-row flag. All its columns are replaced and
    // the year is reset, so a three-token option never keeps a guessed year.
    ColumnPick pick = GuessColumns(book);
    const Sheet& sheet = book.sheets.at(pick.sheet);
    pick.y = ColumnOfOption(sheet, pick.headerRow, tokens[0]);
    pick.k = ColumnOfOption(sheet, pick.headerRow, tokens[1]);
    pick.l = ColumnOfOption(sheet, pick.headerRow, tokens[2]);
    pick.year.reset();
    if (tokens.size() == 4)
        pick.year = ColumnOfOption(sheet, pick.headerRow, tokens[3]);
    return pick;
}

PickedObservations PickObservations(const Spreadsheet& book, const ColumnPick& pick, char separator)
{
    if (pick.sheet >= book.sheets.size())
        throw SpreadsheetError("В файле нет выбранного листа.");
    const Sheet& sheet = book.sheets[pick.sheet];
    const std::string sheetName = sheet.name.empty() ? "В файле" : "На листе «" + sheet.name + "»";
    // Sheets flagged as too long or too large are refused before any cell is read.
    if (sheet.tooLong)
        throw SpreadsheetError(sheetName + " больше " + std::to_string(kMaxSheetRows)
                               + " строк: листы такой длины программа не читает. Файл не загружен.");
    if (sheet.tooLarge)
        throw SpreadsheetError(sheetName + " ячейки заняли бы больше "
                               + std::to_string(kMaxSpreadsheetBytes >> 20)
                               + " МБ: листы такого размера программа не читает. Файл не загружен.");
    PickedObservations picked;
    for (std::size_t row = FirstDataRow(sheet, pick.headerRow); row < sheet.rows.size(); ++row) {
        // A cell covered by a merged cell does not count as empty. A row whose chosen cells are
        // merged away therefore reaches NumberText and is reported, not skipped.
        const auto empty = [&](std::size_t column) {
            return sheet.cell(row, column).kind == Kind::kEmpty && !sheet.isCovered(row, column);
        };
        // A row whose chosen cells are all empty is skipped, so blank rows inside the data are
        // allowed. A row with only some of them filled throws from NumberText.
        if (empty(pick.y) && empty(pick.k) && empty(pick.l) && (!pick.year || empty(*pick.year)))
            continue;
        picked.lines.push_back({NumberText(sheet, row, pick.y, "Y", separator),
                                NumberText(sheet, row, pick.k, "K", separator),
                                NumberText(sheet, row, pick.l, "L", separator)});
        // years stays parallel to lines, with one entry per loaded row. The entry is empty when
        // there is no year column.
        picked.years.push_back(pick.year ? YearText(sheet.cell(row, *pick.year), separator) : std::string());
    }
    if (picked.lines.empty())
        throw SpreadsheetError(sheetName + " нет наблюдений в выбранных столбцах.");
    return picked;
}

void LoadPickedObservations(Workbook& book, const PickedObservations& picked)
{
    LoadObservations(book, picked.lines);
    Table& observations = book.observations;
    // LoadObservations puts the lines into the table's last rows, so the first of them is rowCount
    // minus the number of lines, and years holds one entry per line. Example: 3 lines over the
    // cleared table fill rows 1..3, and rowCount 4 gives firstRow 1. An empty year text leaves its
    // cell as loading left it.
    const int firstRow = observations.rowCount() - static_cast<int>(picked.years.size());
    for (std::size_t index = 0; index < picked.years.size(); ++index)
        if (!picked.years[index].empty())
            observations.setCell(ObservationColumn::kYear, firstRow + static_cast<int>(index),
                                 picked.years[index]);
}

}  // namespace model
