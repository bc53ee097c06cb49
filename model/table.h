#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Told of every change to a Table, so that a view can follow it.
class TableListener {
public:
    virtual ~TableListener() = default;
    virtual void rowCountAboutToChange(int oldCount, int newCount) = 0;
    virtual void rowCountChanged() = 0;
    virtual void cellChanged(int column, int row) = 0;
    virtual void columnWidthChanged(int column) = 0;
};

// A grid of text cells addressed (column, row). Row 0 is the header and
// data rows are 1 .. rowCount() - 1. Lowering the row count hides the rows
// beyond it without erasing them: raising it again shows their old text.
class Table {
public:
    static constexpr int kDefaultColumnWidth = 64;

    explicit Table(int columnCount, int rowCount = 2);

    // A copy has the other's rows, hidden ones too, and column widths, but no
    // listener: a listener follows one table. Assigning keeps this table's
    // listener and tells it of every row count, cell and width that changes;
    // both tables must have the same columns. A table moved from may only be
    // destroyed or assigned to.
    Table(const Table& other);
    Table(Table&& other) noexcept;
    Table& operator=(const Table& other);
    // Alike in row count, cells (hidden rows too) and column widths.
    bool operator==(const Table& other) const;

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    void setRowCount(int rowCount);

    // Cells of rows at or beyond rowCount() cannot be addressed.
    const std::string& cell(int column, int row) const;
    void setCell(int column, int row, std::string text);

    // Writes the empty text into every column of the row.
    void eraseRow(int row);

    // The memory its cells take, hidden rows too; cells it shares with copies
    // of it count their share, so that the tables sharing them add up to the
    // memory they take.
    std::size_t bytes() const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    // Header texts of row 0 and column widths, in column order.
    void setHeaders(std::initializer_list<std::string_view> headers);
    void setColumnWidths(std::initializer_list<int> widths);

    // At most one listener; pass nullptr to detach it.
    void setListener(TableListener* listener) { m_listener = listener; }

private:
    // The cells of kBlockRows rows, row after row, and what their texts take
    // besides.
    struct Block {
        std::vector<std::string> cells;
        std::size_t textBytes = 0;
    };
    static constexpr int kBlockRows = 256;

    void checkAddress(int column, int row) const;
    static std::size_t blockOf(int row) { return static_cast<std::size_t>(row / kBlockRows); }
    std::size_t inBlock(int column, int row) const
    {
        return static_cast<std::size_t>(row % kBlockRows) * static_cast<std::size_t>(m_columnCount)
               + static_cast<std::size_t>(column);
    }

    int m_columnCount;
    int m_rowCount;
    // The cells of every row ever shown, in blocks of kBlockRows rows; rows
    // beyond m_rowCount are the hidden ones. A copy of the table shares the
    // blocks, and a block is copied only when a table sharing it writes into
    // it: an undo step that keeps the table costs the blocks changed since,
    // not a copy of every cell. A million rows are not a million
    // allocations, and a row added (the "Sum" row) moves none of the others.
    std::vector<std::shared_ptr<Block>> m_blocks;
    std::vector<int> m_columnWidths;
    TableListener* m_listener = nullptr;
};

// Column widths within `room` pixels: the wanted widths when their sum fits;
// otherwise the widest columns are narrowed to one common width, the largest
// with which the sum fits, so that the narrow columns keep theirs. A width
// never drops below one pixel.
std::vector<int> WidthsWithin(const std::vector<int>& wanted, int room);

// The column in which CountRule numbers the data rows: the year column of
// every table that follows the count.
inline constexpr int kYearColumn = 0;

// The most rows the count field accepts; higher counts are refused. An
// observation file may hold 16 MiB: at about 17 bytes a line ("123,4:567,8:90,1"
// and its line end) that is about a million observations.
inline constexpr int kMaxObservationCount = 1000000;

// Thrown for a count outside 0 .. kMaxObservationCount.
class CountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The count a count text stands for. Throws ConversionError when the text is
// not an integer and CountError when the count is outside
// 0 .. kMaxObservationCount.
int ParseObservationCount(std::string_view countText);

// Applies a count text to tables whose data rows follow it: "0" is replaced
// by "1", then every table gets count + 1 rows and the year column of each
// data row is numbered 1, 2, ... Only the year column is written. A text that is
// not an integer, or a count out of range, throws and changes no table.
// Returns the text the count field must show (differs from countText only
// when "0" was replaced).
std::string CountRule(std::string_view countText, std::initializer_list<Table*> tables);

// Whether a typed character reaches a cell: backspace, Enter, the decimal
// separator and the digits 0 to 9 pass; everything else is swallowed.
bool DigitFilter(char32_t character, char32_t separator);

}  // namespace model
