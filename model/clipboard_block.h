#pragma once

#include "model/table.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Blocks of cells as spreadsheets put them on the clipboard: one row per
// line, cells separated by tabs.
namespace model {

struct Workbook;

// Rows of cell texts; rows may differ in length.
using CellBlock = std::vector<std::vector<std::string>>;

// Data cells from column firstColumn to lastColumn and row firstRow to lastRow.
struct CellRange {
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 1;
    int lastRow = 1;
};

// The clipboard text of the range: its rows of tab-separated cells, each
// ended by "\n", cells that `selected` rejects left empty, and the header
// row first when withHeaders. Tabs and line breaks inside a cell become
// spaces, so that the block keeps its shape.
std::string CopyBlock(const Table& table, const CellRange& range,
                      const std::function<bool(int column, int row)>& selected, bool withHeaders);

// Splits clipboard text into rows and cells: a row ends at CR LF, LF or CR
// alone (TakeLine; a final line break adds no row); cells are split at
// tabs, or at semicolons when the text holds no tab.
CellBlock SplitBlock(std::string_view text);

// A block that cannot be pasted; what() is the message a user reads.
class PasteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decimal separator of the other convention: '.' for ',' and ',' for '.'.
char OtherDecimalSeparator(char separator);

// Numbers written where the other decimal separator is used, as in a file
// from a colleague on another locale. When the texts use it consistently
// (some text holds it, none holds `separator`, and every non-empty text reads
// as a number once it is replaced), replaces it by `separator` in all of them
// and returns true; otherwise, mixed or not numbers, changes nothing and
// returns false.
bool MendForeignSeparator(const std::vector<std::string*>& texts, char separator);

// Pastes clipboard text into the observation table with its first cell at
// (column, row), row being a data row. Every cell must be empty or a number,
// a full stop standing for `separator`; the block must fit the table's
// columns and the observation limit, and be no larger than an observation
// file may be (kMaxObservationFileBytes), which is checked first. Only then
// the count is raised through SetCountText when the block reaches below the
// last row, and the cells are written, trimmed of spaces and with
// `separator` for a full stop.
// Throws PasteError before changing anything; the message names the first
// cell at fault by its row and column header.
void PasteObservations(Workbook& book, int column, int row, std::string_view text, char separator);

}  // namespace model
