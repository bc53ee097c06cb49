// OpenDocument's .ods: a zip whose content.xml holds every sheet as a
// table of rows and cells, a run of alike rows or cells written once with
// its repeat count.

#include "model/spreadsheet.h"
#include "model/spreadsheet_parts.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace model {
namespace {

using spreadsheet_parts::XmlElement;
using spreadsheet_parts::XmlHandlers;

// The parser is created with '|' as the namespace separator, so element and attribute names arrive
// as "namespace-uri|local". These prefixes plus a local name give the full names compared below.
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0|";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0|";

std::string Named(std::string_view space, std::string_view local)
{
    return std::string(space) + std::string(local);
}

// A repeat count of 1 or more; 1 when it is missing or not a count.
std::size_t RepeatCount(const char* text)
{
    if (text == nullptr)
        return 1;
    std::size_t count = 0;
    const std::string_view digits = text;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // The whole attribute must be digits: "0", "-1", "3x" and values beyond size_t all give 1.
    return error == std::errc() && end == digits.data() + digits.size() && count > 0 ? count : 1;
}

// The cell an element starts: its value, or the text its paragraphs add.
struct CellInProgress {
    // The repeat count comes from number-columns-repeated, and the spans from
    // number-columns-spanned and number-rows-spanned. textFromParagraphs means the text is
    // gathered from the cell's text:p content.
    SheetCell cell;
    std::size_t repeat = 1;
    std::size_t columnsSpanned = 1;
    std::size_t rowsSpanned = 1;
    bool textFromParagraphs = false;
};

class ContentReader {
public:
    Spreadsheet read(const spreadsheet_parts::ZipArchive& archive)
    {
        XmlHandlers handlers;
        handlers.start = [this](const XmlElement& element) { start(element); };
        handlers.end = [this](std::string_view name) { end(name); };
        // Character data is kept only inside a paragraph of a cell whose text comes from
        // paragraphs. A cell stops growing once its text reaches kMaxUnpackedPartBytes.
        handlers.text = [this](std::string_view text) {
            if (m_cell && m_paragraphDepth > 0 && m_cell->textFromParagraphs
                && m_cell->cell.text.size() < kMaxUnpackedPartBytes)
                m_cell->cell.text.append(text);
        };
        // The handlers run while content.xml unpacks. Each outermost table adds its sheet to
        // m_book when the table closes.
        archive.parse("content.xml", handlers, kMaxSheetPartBytes);
        return std::move(m_book);
    }

private:
    void start(const XmlElement& element)
    {
        const std::string_view name = element.name;
        if (name == Named(kTable, "table")) {
            // A table inside a cell is not a sheet: only the outermost is read.
            if (m_tableDepth++ == 0) {
                const char* sheetName = element.attribute(Named(kTable, "name"));
                // Each builder shares m_bookBytes, so the memory limit counts all sheets of the
                // file together.
                m_builder.emplace(sheetName != nullptr ? sheetName : "", m_bookBytes);
                m_row = 0;
            }
        } else if (m_tableDepth != 1) {
            return;
        } else if (name == Named(kTable, "table-row")) {
            // The row's repeat count is kept until its end tag decides how far m_row moves.
            m_rowRepeat = RepeatCount(element.attribute(Named(kTable, "number-rows-repeated")));
            m_column = 0;
            m_rowHasContent = false;
        } else if (name == Named(kTable, "table-cell") || name == Named(kTable, "covered-table-cell")) {
            startCell(element, name == Named(kTable, "covered-table-cell"));
        } else if (name == Named(kText, "p")) {
            // Later paragraphs of the same cell are joined with a newline; a paragraph nested
            // inside another adds none.
            if (m_cell && m_paragraphDepth++ == 0 && !m_cell->cell.text.empty() && m_cell->textFromParagraphs)
                m_cell->cell.text += '\n';
        } else if (name == Named(kText, "s") && m_cell && m_paragraphDepth > 0
                   && m_cell->textFromParagraphs) {
            // text:s stands for c spaces; each element adds at most 64.
            m_cell->cell.text.append(
                std::min<std::size_t>(RepeatCount(element.attribute(Named(kText, "c"))), 64), ' ');
        }
    }

    void end(std::string_view name)
    {
        if (name == Named(kTable, "table")) {
            if (--m_tableDepth == 0 && m_builder) {
                m_book.sheets.push_back(m_builder->finish());
                m_builder.reset();
            }
        } else if (m_tableDepth != 1) {
            return;
        } else if (name == Named(kTable, "table-row")) {
            // Empty rows repeated a million times pad the sheet's end: only rows
            // with content are counted out one by one.
            m_row += m_rowHasContent ? 1 : m_rowRepeat;
            if (m_rowHasContent && m_rowRepeat > 1)
                repeatLastRow();
        } else if (name == Named(kTable, "table-cell") || name == Named(kTable, "covered-table-cell")) {
            // Plain and covered cells both end through finishCell, which advances the column.
            finishCell();
        } else if (name == Named(kText, "p") && m_paragraphDepth > 0) {
            --m_paragraphDepth;
        }
    }

    void startCell(const XmlElement& element, bool covered)
    {
        // Each cell element starts a fresh CellInProgress, replacing any earlier one.
        m_cell.emplace();
        m_cell->repeat = RepeatCount(element.attribute(Named(kTable, "number-columns-repeated")));
        if (covered) {
            // A covered cell marks its repeated columns in this row as covered. It stays kEmpty,
            // so finishCell only advances the column past it.
            m_builder->cover({m_row, m_column, m_row, m_column + m_cell->repeat - 1});
            return;
        }
        m_cell->columnsSpanned = RepeatCount(element.attribute(Named(kTable, "number-columns-spanned")));
        m_cell->rowsSpanned = RepeatCount(element.attribute(Named(kTable, "number-rows-spanned")));
        const char* type = element.attribute(Named(kOffice, "value-type"));
        const char* value = element.attribute(Named(kOffice, "value"));
        SheetCell& cell = m_cell->cell;
        // Without a value type, a table:formula attribute makes a kFormula cell that holds the
        // formula. Otherwise the cell is text gathered from its paragraphs.
        if (type == nullptr) {
            if (const char* formula = element.attribute(Named(kTable, "formula"))) {
                cell.kind = SheetCell::Kind::kFormula;
                cell.text = formula;
            } else {
                cell.kind = SheetCell::Kind::kText;
                m_cell->textFromParagraphs = true;
            }
        } else if (value != nullptr && spreadsheet_parts::ParseXmlNumber(value, cell.number)) {
            cell.kind = SheetCell::Kind::kNumber;
        } else {
            // Strings, dates, booleans: the text the cell shows.
            cell.kind = SheetCell::Kind::kText;
            m_cell->textFromParagraphs = true;
        }
    }

    void finishCell()
    {
        if (!m_cell)
            return;
        // The cell is moved out and reset first, and the paragraph depth is zeroed, so the next
        // cell starts clean.
        CellInProgress cell = std::move(*m_cell);
        m_cell.reset();
        m_paragraphDepth = 0;
        // A text cell with no text counts as empty.
        if (cell.cell.kind == SheetCell::Kind::kText && cell.cell.text.empty())
            cell.cell.kind = SheetCell::Kind::kEmpty;
        if (cell.cell.kind == SheetCell::Kind::kEmpty) {
            // A run of empty cells may be thousands long; it only moves the column.
            m_column += cell.repeat;
            return;
        }
        m_rowHasContent = true;
        // At most kMaxSheetColumns copies are stored; the rest only move the column. With a repeat
        // of 1000, 256 copies are put and m_column then advances by 744 more, so later cells keep
        // their true column.
        const std::size_t repeat = std::min(cell.repeat, kMaxSheetColumns);
        for (std::size_t copy = 0; copy < repeat; ++copy, ++m_column) {
            // Each copy covers its own spanned area.
            if (cell.columnsSpanned > 1 || cell.rowsSpanned > 1)
                coverSpan(cell);
            m_builder->put(m_row, m_column, cell.cell);
        }
        m_column += cell.repeat - repeat;
    }

    void coverSpan(const CellInProgress& cell)
    {
        // The bounds are inclusive. A cell at row 2, column 1 spanning 2 columns and 3 rows covers
        // (2, 2) in its own row, then rows 3–4 in columns 1–2.
        const std::size_t lastColumn = m_column + cell.columnsSpanned - 1;
        const std::size_t lastRow = m_row + cell.rowsSpanned - 1;
        if (cell.columnsSpanned > 1)
            m_builder->cover({m_row, m_column + 1, m_row, lastColumn});
        if (cell.rowsSpanned > 1)
            m_builder->cover({m_row + 1, m_column, lastRow, lastColumn});
    }

    void repeatLastRow()
    {
        // end() has already moved m_row one past the row just read, so m_row - 1 is that row. Its
        // m_rowRepeat - 1 copies follow it.
        m_builder->repeatRow(m_row - 1, m_rowRepeat - 1);
        m_row += m_rowRepeat - 1;
    }

    Spreadsheet m_book;
    std::size_t m_bookBytes = 0;
    // A builder exists only while an outermost table is open.
    std::optional<spreadsheet_parts::SheetBuilder> m_builder;
    int m_tableDepth = 0;
    std::size_t m_row = 0;
    std::size_t m_rowRepeat = 1;
    bool m_rowHasContent = false;
    std::size_t m_column = 0;
    std::optional<CellInProgress> m_cell;
    int m_paragraphDepth = 0;
};

}  // namespace

Spreadsheet ReadOds(std::string_view bytes)
{
    const spreadsheet_parts::ZipArchive archive(bytes, ".ods");
    Spreadsheet book = ContentReader().read(archive);
    // A content.xml with no outermost table reaches here with no sheets.
    if (book.sheets.empty())
        throw SpreadsheetError("В файле .ods нет ни одного листа.");
    return book;
}

}  // namespace model
