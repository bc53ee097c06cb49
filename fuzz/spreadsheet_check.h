#pragma once

#include "fuzz/fuzz_check.h"
#include "model/number_text.h"
#include "model/sheet_columns.h"
#include "model/spreadsheet.h"

#include <cstddef>
#include <string_view>

// What the spreadsheet readers' fuzz targets share: read any bytes, check
// the sheets keep within the limits, then pick and convert observations as
// opening the file does. Refusing the bytes with SpreadsheetError is fine.
namespace fuzz {

inline void CheckSpreadsheet(std::string_view bytes, model::Spreadsheet (*read)(std::string_view))
{
    model::Spreadsheet book;
    try {
        book = read(bytes);
    } catch (const model::SpreadsheetError&) {
        return;
    }
    for (const model::Sheet& sheet : book.sheets) {
        Require(sheet.rows.size() <= model::kMaxSheetRows, "no more rows than the limit");
        Require(sheet.covered.size() <= model::kMaxCoveredAreas, "no more covered areas than the limit");
        for (const auto& row : sheet.rows)
            Require(row.size() <= model::kMaxSheetColumns, "no more columns than the limit");
    }
    const model::ColumnPick pick = model::GuessColumns(book);
    try {
        const model::PickedObservations picked = model::PickObservations(book, pick, ',');
        Require(picked.lines.size() == picked.years.size(), "a year for every observation");
        // Every picked number reads back with the separator it was written with.
        for (const model::ObservationLine& line : picked.lines)
            for (const std::string* text : {&line.output, &line.capital, &line.labour})
                model::ParseNumber(*text, ',');
    } catch (const model::SpreadsheetError&) {
    }
}

}  // namespace fuzz
