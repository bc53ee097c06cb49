#pragma once

#include "model/observation_file.h"
#include "model/spreadsheet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which sheet and columns of a spreadsheet hold the observations, and the
// observations they give.
namespace model {

struct Workbook;

// Columns are 0-based. With a header row the observations start at the
// sheet's first row with a number, and the nearest row with content above it
// names the columns (titles may stand higher up); without one they start at
// the first row with content.
struct ColumnPick {
    std::size_t sheet = 0;
    bool headerRow = false;
    std::size_t y = 0;
    std::size_t k = 1;
    std::size_t l = 2;
    std::optional<std::size_t> year;

    bool operator==(const ColumnPick&) const = default;
};

// "A" for column 0, "Z", "AA"...
std::string ColumnLetter(std::size_t column);

// The number of columns the sheet's rows reach.
std::size_t ColumnCount(const Sheet& sheet);

// The column's letter, then its name from the header row when there is one:
// "B: Выпуск".
std::string ColumnTitle(const Sheet& sheet, std::size_t column, bool headerRow);

// The likely pick: the first sheet with a number (else the first sheet); a
// header row when a row with content stands above its first number; Y, K, L
// and the year by their header names (Y, K, L, «Выпуск», «Капитал», «Труд»,
// «Год»... in any letter case), else the first numeric columns, the first of
// them as the years when its numbers are whole, increasing and between 1000
// and 3000 and three more follow.
ColumnPick GuessColumns(const Spreadsheet& book);
// The likely pick on the given sheet, which must exist.
ColumnPick GuessColumns(const Spreadsheet& book, std::size_t sheet);

// Whether the user should confirm the pick: the sheet has a header row or
// more than three numeric columns, or the file has several sheets with content.
bool PickNeedsConfirming(const Spreadsheet& book, const ColumnPick& pick);

// A pick given as "Y,K,L" or "Y,K,L,YEAR": each a column name from the
// header row (letter case ignored) or a column number from 1, on the sheet
// GuessColumns chooses. Throws SpreadsheetError naming what is wrong.
ColumnPick ColumnsFromOption(const Spreadsheet& book, std::string_view option);

// Observations as the program's rows hold them: Y, K and L written with
// `separator`, and the years (empty where there is none).
struct PickedObservations {
    std::vector<ObservationLine> lines;
    std::vector<std::string> years;
};

// The picked columns of every row below the header; rows whose picked cells
// are all empty are skipped. Throws SpreadsheetError, naming the sheet, the
// row and the column, for a cell of Y, K or L that is empty, text, a formula
// without a value or covered by a merged cell, and for a sheet with no
// observations or too long to be loaded.
PickedObservations PickObservations(const Spreadsheet& book, const ColumnPick& pick, char separator);

// LoadObservations with the lines, then the years into the year column of
// the rows they landed in (a row without a year keeps its number).
void LoadPickedObservations(Workbook& book, const PickedObservations& picked);

}  // namespace model
