#pragma once

#include "model/table.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Spreadsheets as students get their series: .csv text, Excel's .xlsx and
// OpenDocument's .ods, read into sheets of cells. Nothing here knows which
// columns hold Y, K and L: sheet_columns.h picks them.
namespace model {

struct SheetCell {
    enum class Kind {
        kEmpty,
        kNumber,
        kText,
        // A formula the file holds no computed value for.
        kFormula,
    };
    Kind kind = Kind::kEmpty;
    double number = 0;  // kNumber
    std::string text;   // kText: as the cell shows it; kFormula: the formula
};

// Cells a merged cell covers besides its own first (top left) one, by
// 0-based row and column, inclusive.
struct CoveredArea {
    std::size_t firstRow = 0;
    std::size_t firstColumn = 0;
    std::size_t lastRow = 0;
    std::size_t lastColumn = 0;
};

struct Sheet {
    std::string name;
    // rows[r][c] is the cell of the sheet's row r + 1 and column c + 1; rows
    // may be shorter than others and trailing empty rows are left out.
    std::vector<std::vector<SheetCell>> rows;
    // Rows with content beyond kMaxSheetRows were not read: such a sheet
    // cannot be loaded.
    bool tooLong = false;
    // Cells beyond what kMaxSpreadsheetBytes holds were not read: such a
    // sheet cannot be loaded either.
    bool tooLarge = false;
    std::vector<CoveredArea> covered;

    // The cell at 0-based row and column; an empty one beyond the rows read.
    const SheetCell& cell(std::size_t row, std::size_t column) const;
    // Whether a merged cell that starts elsewhere covers it.
    bool isCovered(std::size_t row, std::size_t column) const;
};

// The sheets in the order the file lists them; a .csv file gives one,
// named after nothing (the empty name).
struct Spreadsheet {
    std::vector<Sheet> sheets;
};

// Rows beyond the observation limit and a few headings are not read.
inline constexpr std::size_t kMaxSheetRows = std::size_t{kMaxObservationCount} + 100;
// Columns beyond this are not read: no table of observations is that wide.
inline constexpr std::size_t kMaxSheetColumns = 256;
// The most memory the cells of one file's sheets may take, all sheets
// together (a cell 48 bytes, its text beyond the first 15 bytes, each row
// 24): a million rows of five columns. A sheet of a thousand columns, or a
// long text repeated in every cell, stops here instead of taking all memory.
inline constexpr std::size_t kMaxSpreadsheetBytes = std::size_t{256} << 20;
// The largest spreadsheet file read: many times a sheet of observations.
inline constexpr std::size_t kMaxSpreadsheetFileBytes = std::size_t{32} << 20;
// Merged areas beyond this many are not kept.
inline constexpr std::size_t kMaxCoveredAreas = 10000;
// The most bytes a part of an .xlsx or .ods file that is held whole or
// gathered into texts may unpack to (the workbook, the shared strings): far
// below what a zip bomb unpacks to.
inline constexpr std::size_t kMaxUnpackedPartBytes = std::size_t{64} << 20;
// The most bytes the XML of the sheets (an .xlsx worksheet, an .ods
// content.xml) may unpack to. It is parsed as it unpacks and never held, so
// the limit bounds only the seconds a zip bomb takes; an .ods sheet of a
// million observations is about half of it.
inline constexpr std::size_t kMaxSheetPartBytes = std::size_t{1} << 30;

// A file that is not a spreadsheet this program reads, or one whose cells
// cannot be observations; what() is the message a user reads, in Russian.
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SpreadsheetFormat { kNone, kCsv, kXlsx, kOds };

// The format a file name's extension (any letter case) stands for; kNone for
// every other name, such as the program's own .txt observation files.
SpreadsheetFormat FormatOfFileName(std::string_view path);

// Text of cells separated by tabs, semicolons or commas, whichever the first
// 20 lines hold (in that order), in UTF-8, UTF-16 or Windows-1251 as
// DecodeFileText reads it. Cells may be quoted with '"' ("" inside standing
// for one). A cell is a number when it reads as one with a decimal point or,
// unless commas separate the cells, a decimal comma; spaces between digits
// (thousands) are allowed. Throws SpreadsheetError when a quote is not closed.
Spreadsheet ReadCsv(std::string_view bytes);

// The bytes of an .xlsx file: its sheets with their numbers, shared and
// inline strings, cached results of formulas and merged cells. Throws
// SpreadsheetError for a file that is not an unencrypted .xlsx, is damaged,
// or has a part that unpacks to more than kMaxUnpackedPartBytes.
Spreadsheet ReadXlsx(std::string_view bytes);

// The bytes of an .ods file, read as ReadXlsx reads .xlsx: repeated rows and
// cells are expanded as far as they hold content.
Spreadsheet ReadOds(std::string_view bytes);

// Reads the file at path in its format (which must not be kNone). Throws
// FileError when the file cannot be read or is larger than
// kMaxSpreadsheetFileBytes, SpreadsheetError as the readers do.
Spreadsheet ReadSpreadsheetFile(const std::string& path, SpreadsheetFormat format);

}  // namespace model
