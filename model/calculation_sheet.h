#pragma once

#include <string>

// The calculation saved as a spreadsheet whose every step is a live formula,
// so that a student sees how each figure comes about and can change a number.
namespace model {

class Table;
struct Workbook;

// The .xlsx bytes of the book's calculation, on one sheet «Расчёт»: the
// observations (year, Y, K, L), then per row X = ROUND(LN(K/L);6),
// Z = ROUND(LN(Y/L);6), X·Z, X², Z(X), the residual, Z² and the relative
// error, each rounded to 6 decimals as the program rounds them, the sums,
// a, ln A, A, b, the mean error, the fitted output Ŷ = A·K^a·L^(1−a), R²,
// and Ŷ for the planned K and L of the forecast table when it has any.
// Formulas carry no cached results, so the spreadsheet program computes
// them on opening. Needs a book "Вычислить" has gone through; throws
// SpreadsheetError otherwise, ConversionError for a cell that is not a
// number written with `separator`.
std::string CalculationXlsx(const Workbook& book, const Table* forecast, char separator);

}  // namespace model
