/*
 * Moves blocks of cells between tables and clipboard text. CopyBlock writes tab-separated rows.
 * SplitBlock parses such text back, splitting at tabs, or at semicolons when the text has no tab.
 * PasteObservations checks a whole pasted block against size, row and column limits and number
 * syntax before it changes the workbook. MendForeignSeparator rewrites texts from the other
 * decimal separator only when all of them agree.
 */
#include "model/clipboard_block.h"

#include "model/number_text.h"
#include "model/observation_file.h"
#include "model/text_encoding.h"
#include "model/workbook.h"

#include <algorithm>

namespace model {

namespace {

// A cell as the block's row and column separators leave it intact.
std::string Flattened(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string Replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A longer cell is quoted by its start.
constexpr std::size_t kQuotedCellBytes = 100;

// The cell as the table stores it: trimmed, a full stop written as the
// separator; throws when it is neither empty nor a number.
std::string PastedNumber(std::string_view cell, char separator)
{
    // For example, with separator ',' the cell " 1.5 " becomes "1,5". An empty cell stays empty
    // and is not parsed.
    std::string text = Replaced(Trimmed(cell), '.', separator);
    if (!text.empty())
        ParseNumber(text, separator);
    return text;
}

// The number of rows SplitBlock makes of text, counted without splitting it.
int RowCount(std::string_view text)
{
    // Counts lines with TakeLine on a copy of the view, allocating no cells, so the row limit can
    // be checked before SplitBlock builds them.
    int rows = 0;
    for (; !text.empty(); ++rows)
        TakeLine(text);
    return rows;
}

}  // namespace

std::string CopyBlock(const Table& table, const CellRange& range,
                      const std::function<bool(int column, int row)>& selected, bool withHeaders)
{
    std::string text;
    // Every row gets a tab between each pair of columns even when a cell is left empty, so
    // rejected cells keep their place. The header row passes all as true and ignores selected.
    const auto addRow = [&](int row, bool all) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            if (column > range.firstColumn)
                text += '\t';
            if (all || selected(column, row))
                text += Flattened(table.cell(column, row));
        }
        text += '\n';
    };
    if (withHeaders)
        addRow(0, true);
    for (int row = range.firstRow; row <= range.lastRow; ++row)
        addRow(row, false);
    return text;
}

CellBlock SplitBlock(std::string_view text)
{
    // The separator is chosen once for the whole text, so a single tab anywhere makes every line
    // split at tabs.
    const char separator = text.find('\t') != std::string_view::npos ? '\t' : ';';
    CellBlock block;
    while (!text.empty()) {
        const std::string_view line = TakeLine(text);
        std::vector<std::string>& cells = block.emplace_back();
        for (std::size_t start = 0;;) {
            const std::size_t stop = line.find(separator, start);
            // When no separator follows, stop is npos and substr takes the rest of the line. An
            // empty line therefore gives one empty cell.
            cells.emplace_back(line.substr(start, stop - start));
            if (stop == std::string_view::npos)
                break;
            start = stop + 1;
        }
    }
    return block;
}

char OtherDecimalSeparator(char separator)
{
    return separator == '.' ? ',' : '.';
}

bool MendForeignSeparator(const std::vector<std::string*>& texts, char separator)
{
    const char foreign = OtherDecimalSeparator(separator);
    const auto holds = [&texts](char c) {
        return std::any_of(texts.begin(), texts.end(),
                           [c](const std::string* text) { return text->find(c) != std::string::npos; });
    };
    // For example, with separator ',' the texts "1.5" and "2" are mended to "1,5" and "2", but
    // "1.5" with "2,0" is left alone.
    if (!holds(foreign) || holds(separator))
        return false;
    // All mended texts are built and checked before any is written back, so one that fails to
    // parse leaves every text unchanged.
    std::vector<std::string> mended;
    mended.reserve(texts.size());
    for (const std::string* text : texts) {
        mended.push_back(Replaced(*text, foreign, separator));
        if (mended.back().empty())
            continue;
        try {
            ParseNumber(mended.back(), separator);
        } catch (const ConversionError&) {
            return false;
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        *texts[i] = std::move(mended[i]);
    return true;
}

void PasteObservations(Workbook& book, int column, int row, std::string_view text, char separator)
{
    Table& table = book.observations;
    // Refused before it is split: millions of short rows would take
    // gigabytes as cells, while no table can hold them anyway.
    if (text.size() > kMaxObservationFileBytes)
        throw PasteError("Блок не вставлен: он больше " + std::to_string(kMaxObservationFileBytes >> 20)
                         + " МБ: это предел и для файла наблюдений.");
    const int lastRow = row + RowCount(text) - 1;
    if (lastRow > kMaxObservationCount)
        throw PasteError("Блок не вставлен: он доходит до строки " + std::to_string(lastRow)
                         + ", а наблюдений может быть не больше " + std::to_string(kMaxObservationCount)
                         + ".");
    const CellBlock block = SplitBlock(text);
    if (block.empty())
        return;
    std::size_t width = 0;
    for (const auto& cells : block)
        width = std::max(width, cells.size());
    const auto header = [&table](int at) { return "«" + Trimmed(table.cell(at, 0)) + "»"; };

    if (column + static_cast<int>(width) > table.columnCount())
        throw PasteError("Блок не вставлен: он не помещается в таблицу от столбца " + header(column)
                         + " (столбцов в блоке: " + std::to_string(width) + ", в таблице от этого столбца: "
                         + std::to_string(table.columnCount() - column) + ").");

    // Validation converts a copy, so the error message can quote the cell as pasted from block.
    CellBlock cells = block;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::size_t j = 0; j < cells[i].size(); ++j) {
            try {
                cells[i][j] = PastedNumber(cells[i][j], separator);
            } catch (const ConversionError&) {
                throw PasteError("Блок не вставлен: «"
                                 + VisibleControls(CutUtf8(block[i][j], kQuotedCellBytes))
                                 + "» — не число.\nСтрока " + std::to_string(row + static_cast<int>(i))
                                 + ", столбец " + header(column + static_cast<int>(j)) + ".");
            }
        }
    }

    // The count is raised only after every check has passed, and the cells are written last, so a
    // refused paste leaves the workbook as it was.
    if (lastRow > table.rowCount() - 1)
        SetCountText(book, std::to_string(lastRow));
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = 0; j < cells[i].size(); ++j)
            table.setCell(column + static_cast<int>(j), row + static_cast<int>(i), cells[i][j]);
}

}  // namespace model
