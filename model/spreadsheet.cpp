/*
 * Reads a .csv file's bytes into a one-sheet Spreadsheet, and sends other files to the .xlsx or
 * .ods reader by the format their name gives. ReadCsv decodes the text and picks the delimiter
 * from the first lines. It then walks the characters once, tracking whether it is inside quotes,
 * and hands each finished cell to a SheetBuilder, which enforces the row, column and memory
 * limits. A cell becomes a number when ParseNumber accepts it with a point, or with a comma where
 * a comma cannot be the delimiter; otherwise it is text. The Sheet helpers answer for cells beyond
 * the rows read and for merged areas.
 */
#include "model/spreadsheet.h"

#include "model/file_io.h"
#include "model/number_text.h"
#include "model/observation_file.h"
#include "model/spreadsheet_parts.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace model {
namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    // The size check comes first, because it guards the pointer arithmetic on text.end(). Bytes
    // are compared after std::tolower, so only ASCII letters match in either case.
    return text.size() >= ending.size()
           && std::equal(ending.begin(), ending.end(),
                         text.end() - static_cast<std::ptrdiff_t>(ending.size()), [](char a, char b) {
                             return std::tolower(static_cast<unsigned char>(a))
                                    == std::tolower(static_cast<unsigned char>(b));
                         });
}

// The text without the spaces that group thousands ("1 520,5", also with a
// no-break or narrow no-break space), which spreadsheets in Russian write.
std::string WithoutGroupSpaces(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        // width is the byte length of the space starting at i (plain, no-break or narrow no-break,
        // in UTF-8), and 0 when no space starts there.
        const std::size_t width = text.substr(i, 1) == " "              ? 1
                                  : text.substr(i, 2) == "\xC2\xA0"     ? 2
                                  : text.substr(i, 3) == "\xE2\x80\xAF" ? 3
                                                                        : 0;
        // A space is dropped only when a digit has already been kept before it and a digit follows
        // it: "1 520,5" becomes "1520,5". In "1  2" the second space follows a kept space, so both
        // spaces stay.
        const bool betweenDigits =
            width > 0 && !result.empty() && std::isdigit(static_cast<unsigned char>(result.back()))
            && i + width < text.size() && std::isdigit(static_cast<unsigned char>(text[i + width]));
        if (betweenDigits) {
            i += width;
            continue;
        }
        // Everything else is copied one byte at a time, so multibyte characters pass through
        // unchanged.
        result += text[i];
        ++i;
    }
    return result;
}

// A CSV cell as a number with a decimal point, or also a decimal comma when
// commas do not separate the cells or the cell is quoted; else text.
SheetCell CsvCell(std::string text, bool commaMayBeDecimal)
{
    SheetCell cell;
    // A cell that is blank or only spaces and tabs stays kEmpty, so it never counts as text.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return cell;
    // Only the parsing uses the copy without group spaces; a cell that ends up as text keeps its
    // raw text.
    const std::string digits = WithoutGroupSpaces(text);
    // The point is tried first, and the comma only when allowed. The first separator that
    // ParseNumber accepts decides the number.
    for (const char separator : {'.', ','}) {
        if (separator == ',' && !commaMayBeDecimal)
            continue;
        try {
            cell.number = ParseNumber(digits, separator);
            cell.kind = SheetCell::Kind::kNumber;
            return cell;
        } catch (const ConversionError&) {
        }
    }
    cell.kind = SheetCell::Kind::kText;
    cell.text = std::move(text);
    return cell;
}

// Tab, semicolon or comma, the first of them that the first lines hold
// (a title above the table may have none).
char CsvDelimiter(std::string_view text)
{
    // Only the first 20 lines are scanned, so a long file costs nothing extra here. end becomes
    // the offset just past the 20th newline, or the end of the text.
    constexpr int kLinesLookedAt = 20;
    std::size_t end = 0;
    for (int line = 0; line < kLinesLookedAt && end < text.size(); ++line) {
        const std::size_t lineEnd = text.find('\n', end);
        end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    const std::string_view firstLines = text.substr(0, end);
    // The order is a priority: a tab anywhere in those lines wins over semicolons, and semicolons
    // win over commas. With none of them, each line is read as a single cell.
    for (const char delimiter : {'\t', ';', ','})
        if (firstLines.find(delimiter) != std::string_view::npos)
            return delimiter;
    return ',';
}

}  // namespace

const SheetCell& Sheet::cell(std::size_t row, std::size_t column) const
{
    // A function-static empty cell lets callers get a reference for any position out of range
    // without the sheet growing.
    static const SheetCell empty;
    if (row >= rows.size() || column >= rows[row].size())
        return empty;
    return rows[row][column];
}

bool Sheet::isCovered(std::size_t row, std::size_t column) const
{
    // A linear scan over the areas, which SheetBuilder::cover caps at kMaxCoveredAreas.
    return std::any_of(covered.begin(), covered.end(), [&](const CoveredArea& area) {
        return row >= area.firstRow && row <= area.lastRow && column >= area.firstColumn
               && column <= area.lastColumn;
    });
}

SpreadsheetFormat FormatOfFileName(std::string_view path)
{
    if (EndsWithIgnoringCase(path, ".csv"))
        return SpreadsheetFormat::kCsv;
    if (EndsWithIgnoringCase(path, ".xlsx"))
        return SpreadsheetFormat::kXlsx;
    if (EndsWithIgnoringCase(path, ".ods"))
        return SpreadsheetFormat::kOds;
    return SpreadsheetFormat::kNone;
}

Spreadsheet ReadCsv(std::string_view bytes)
{
    // The delimiter is detected on the decoded text, not on the raw bytes.
    const std::string text = DecodeFileText(bytes);
    const char delimiter = CsvDelimiter(text);
    // The memory counter the builder charges; a .csv has one sheet, so it starts at 0.
    std::size_t bookBytes = 0;
    spreadsheet_parts::SheetBuilder sheet("", bookBytes);
    std::string cell;
    bool quoted = false;
    bool cellQuoted = false;
    std::size_t row = 0;
    std::size_t column = 0;
    // A cell beyond kMaxSheetColumns is not stored, but the column still advances. A comma is a
    // decimal comma when the delimiter is not a comma or the cell was quoted, so a quoted "1,5" in
    // a comma file reads as 1.5.
    const auto finishCell = [&] {
        if (column < kMaxSheetColumns)
            sheet.put(row, column, CsvCell(std::move(cell), delimiter != ',' || cellQuoted));
        ++column;
        cell.clear();
        cellQuoted = false;
    };
    const auto finishRow = [&] {
        finishCell();
        column = 0;
        ++row;
    };
    // The scan stops early once sheet.refused() is true, which also skips the unclosed-quote check
    // below.
    for (std::size_t i = 0; i < text.size() && !sheet.refused(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and consumes both characters.
            // A single quote ends the quoting, but the cell goes on, so "a"b gives ab. Delimiters
            // and newlines inside quotes stay in the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            // A quote anywhere in a cell, not only at its start, opens quoting and marks the cell
            // as quoted.
            quoted = true;
            cellQuoted = true;
        } else if (c == delimiter) {
            finishCell();
        } else if (c == '\n') {
            finishRow();
        } else if (c != '\r') {
            cell += c;
        }
    }
    // row counts only newlines outside quotes, so row + 1 is the 1-based row where the unclosed
    // quote began.
    if (quoted && !sheet.refused())
        throw SpreadsheetError("Файл .csv повреждён: кавычка в строке " + std::to_string(row + 1)
                               + " не закрыта.");
    // This finishes a last line that has no trailing newline. A file ending in '\n' leaves the
    // cell empty and the column at 0, so no extra row is added.
    if (!cell.empty() || column > 0)
        finishRow();
    Spreadsheet book;
    book.sheets.push_back(sheet.finish());
    return book;
}

Spreadsheet ReadSpreadsheetFile(const std::string& path, SpreadsheetFormat format)
{
    // The file is read, up to its size limit, before the format is checked; kNone still reads it
    // and then throws below.
    const std::string bytes = ReadRegularFile(path, kMaxSpreadsheetFileBytes);
    switch (format) {
    case SpreadsheetFormat::kCsv:
        return ReadCsv(bytes);
    case SpreadsheetFormat::kXlsx:
        return ReadXlsx(bytes);
    case SpreadsheetFormat::kOds:
        return ReadOds(bytes);
    case SpreadsheetFormat::kNone:
        break;
    }
    throw SpreadsheetError("Файл не таблица: ожидались .csv, .xlsx или .ods.");
}

}  // namespace model
