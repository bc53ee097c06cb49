#include "model/table.h"

#include "model/number_text.h"
#include "model/text_encoding.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

namespace model {

namespace {

// What a text takes besides its std::string: nothing while it fits inside.
// Not constexpr: the web build's libc++ 13 has no constexpr std::string.
std::size_t TextBytes(const std::string& text)
{
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

Table::Table(int columnCount, int rowCount)
    : m_columnCount(columnCount), m_rowCount(0),
      m_columnWidths(static_cast<std::size_t>(columnCount), kDefaultColumnWidth)
{
    if (columnCount < 1)
        throw std::invalid_argument("a table needs at least one column");
    setRowCount(rowCount);
}

Table::Table(const Table& other)
    : m_columnCount(other.m_columnCount), m_rowCount(other.m_rowCount), m_blocks(other.m_blocks),
      m_columnWidths(other.m_columnWidths)
{
}

// The table moved from is left with no rows, no cells and no widths: it may
// still take another's (an undo swaps books with std::exchange, which assigns
// to the book it has just moved from).
Table::Table(Table&& other) noexcept
    : m_columnCount(other.m_columnCount), m_rowCount(std::exchange(other.m_rowCount, 0)),
      m_blocks(std::move(other.m_blocks)), m_columnWidths(std::move(other.m_columnWidths))
{
    other.m_blocks.clear();
    other.m_columnWidths.clear();
}

// The listener is this table's own: it stays and is told of the changes.
// cppcheck-suppress operatorEqVarError
Table& Table::operator=(const Table& other)
{
    if (this == &other)
        return *this;
    if (other.m_columnCount != m_columnCount)
        throw std::invalid_argument("a table takes the cells of a table of as many columns only");
    setRowCount(other.m_rowCount);
    for (int row = 0; row < m_rowCount; ++row) {
        // A block both share is alike: its rows are passed over at once.
        if (row % kBlockRows == 0 && m_blocks[blockOf(row)] == other.m_blocks[blockOf(row)]) {
            row += kBlockRows - 1;
            continue;
        }
        for (int column = 0; column < m_columnCount; ++column)
            setCell(column, row, other.cell(column, row));
    }
    // The shown rows are alike by now: what is left are the hidden ones, which no listener sees.
    m_blocks = other.m_blocks;
    m_columnWidths.resize(other.m_columnWidths.size(), kDefaultColumnWidth);
    for (int column = 0; column < m_columnCount; ++column)
        if (columnWidth(column) != other.columnWidth(column))
            setColumnWidth(column, other.columnWidth(column));
    return *this;
}

std::size_t Table::bytes() const
{
    std::size_t total = m_blocks.capacity() * sizeof(m_blocks.front());
    for (const auto& block : m_blocks) {
        const std::size_t blockBytes =
            sizeof(Block) + block->cells.size() * sizeof(std::string) + block->textBytes;
        // Each table holding the block, this one too, counts its share.
        total += blockBytes / static_cast<std::size_t>(std::max(block.use_count(), 1L));
    }
    return total;
}

bool Table::operator==(const Table& other) const
{
    if (m_columnCount != other.m_columnCount || m_rowCount != other.m_rowCount
        || m_columnWidths != other.m_columnWidths || m_blocks.size() != other.m_blocks.size())
        return false;
    for (std::size_t block = 0; block < m_blocks.size(); ++block)
        if (m_blocks[block] != other.m_blocks[block]
            && m_blocks[block]->cells != other.m_blocks[block]->cells)
            return false;
    return true;
}

void Table::setRowCount(int rowCount)
{
    if (rowCount < 1)
        throw std::invalid_argument("a table keeps at least its header row");
    if (rowCount == m_rowCount)
        return;
    const std::size_t cellsInBlock =
        static_cast<std::size_t>(kBlockRows) * static_cast<std::size_t>(m_columnCount);
    while (m_blocks.size() <= blockOf(rowCount - 1))
        m_blocks.push_back(std::make_shared<Block>(Block{std::vector<std::string>(cellsInBlock), 0}));
    if (m_listener)
        m_listener->rowCountAboutToChange(m_rowCount, rowCount);
    m_rowCount = rowCount;
    if (m_listener)
        m_listener->rowCountChanged();
}

void Table::checkAddress(int column, int row) const
{
    if (column < 0 || column >= m_columnCount || row < 0 || row >= m_rowCount)
        throw std::out_of_range("cell (" + std::to_string(column) + ", " + std::to_string(row)
                                + ") is outside the table");
}

const std::string& Table::cell(int column, int row) const
{
    checkAddress(column, row);
    return m_blocks[blockOf(row)]->cells[inBlock(column, row)];
}

void Table::setCell(int column, int row, std::string text)
{
    if (cell(column, row) == text)
        return;
    std::shared_ptr<Block>& block = m_blocks[blockOf(row)];
    // Written into a block of its own: the tables that shared it keep theirs.
    if (block.use_count() > 1)
        block = std::make_shared<Block>(*block);
    std::string& stored = block->cells[inBlock(column, row)];
    block->textBytes -= TextBytes(stored);
    stored = std::move(text);
    block->textBytes += TextBytes(stored);
    if (m_listener)
        m_listener->cellChanged(column, row);
}

void Table::eraseRow(int row)
{
    for (int column = 0; column < m_columnCount; ++column)
        setCell(column, row, std::string());
}

int Table::columnWidth(int column) const
{
    checkAddress(column, 0);
    return m_columnWidths[static_cast<std::size_t>(column)];
}

void Table::setColumnWidth(int column, int width)
{
    checkAddress(column, 0);
    m_columnWidths[static_cast<std::size_t>(column)] = width;
    if (m_listener)
        m_listener->columnWidthChanged(column);
}

void Table::setHeaders(std::initializer_list<std::string_view> headers)
{
    int column = 0;
    for (std::string_view header : headers)
        setCell(column++, 0, std::string(header));
}

void Table::setColumnWidths(std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths)
        setColumnWidth(column++, width);
}

int ParseObservationCount(std::string_view countText)
{
    const int count = ParseCount(countText);
    if (count < 0 || count > kMaxObservationCount)
        throw CountError("Количество наблюдений должно быть от 0 до " + std::to_string(kMaxObservationCount)
                         + ", а не " + std::string(countText) + ".");
    return count;
}

std::string CountRule(std::string_view countText, std::initializer_list<Table*> tables)
{
    // "0" is shown as "1": a table always keeps one data row for typing.
    std::string shown = countText == "0" ? std::string("1") : std::string(countText);
    const int count = ParseObservationCount(shown);
    for (Table* table : tables) {
        table->setRowCount(count + 1);
        for (int row = 1; row <= count; ++row)
            table->setCell(kYearColumn, row, std::to_string(row));
    }
    return shown;
}

bool DigitFilter(char32_t character, char32_t separator)
{
    return character == 8 || character == 13 || character == separator || IsDigit(character);
}

std::vector<int> WidthsWithin(const std::vector<int>& wanted, int room)
{
    const auto capped = [&wanted](int cap) {
        std::vector<int> widths;
        widths.reserve(wanted.size());
        for (const int width : wanted)
            widths.push_back(std::min(width, cap));
        return widths;
    };
    const auto sumCapped = [&capped](int cap) {
        const std::vector<int> widths = capped(cap);
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    // The largest cap whose sum fits, by halving between 1 and the widest width.
    int fits = 1;
    int tooWide = wanted.empty() ? 1 : *std::max_element(wanted.begin(), wanted.end()) + 1;
    if (sumCapped(tooWide) <= room)
        return wanted;
    while (tooWide - fits > 1) {
        const int middle = fits + (tooWide - fits) / 2;
        (sumCapped(middle) <= room ? fits : tooWide) = middle;
    }
    return capped(fits);
}

}  // namespace model
