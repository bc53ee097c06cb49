// Excel's .xlsx: a zip of XML parts. xl/workbook.xml lists the sheets, whose
// parts its relationships name; cells refer to xl/sharedStrings.xml by index.

#include "model/spreadsheet.h"
#include "model/spreadsheet_parts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace model {
namespace {

using spreadsheet_parts::ParseXml;
using spreadsheet_parts::XmlElement;
using spreadsheet_parts::XmlHandlers;

// expat reports a namespaced name as "uri|local", so each constant ends in '|'. Named joins a
// constant to a local name to form the string that ParseXml hands to the handlers.
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main|";
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships|";
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships|";

std::string Named(std::string_view space, std::string_view local)
{
    return std::string(space) + std::string(local);
}

// A cell reference such as "C5" as 0-based row and column; nothing when it
// is not one.
std::optional<std::pair<std::size_t, std::size_t>> ParseReference(std::string_view reference)
{
    // Letters are read in base 26 with A = 1. Example: "C5" gives column 3 and row 5, returned as
    // (4, 2). "AA10" gives 1·26 + 1 = 27, returned as (9, 26).
    std::size_t column = 0;
    std::size_t position = 0;
    for (; position < reference.size() && reference[position] >= 'A' && reference[position] <= 'Z';
         ++position) {
        column = column * 26 + static_cast<std::size_t>(reference[position] - 'A' + 1);
        // The bound is checked after each letter and each digit, so a very long reference is
        // refused before the accumulator can overflow.
        if (column > 16384)
            return std::nullopt;
    }
    std::size_t row = 0;
    const std::size_t digitsStart = position;
    for (; position < reference.size() && reference[position] >= '0' && reference[position] <= '9';
         ++position) {
        row = row * 10 + static_cast<std::size_t>(reference[position] - '0');
        if (row > 1048576)
            return std::nullopt;
    }
    // A reference is refused when it has no letters, has no digits, has lowercase or other
    // trailing characters, or has row 0.
    if (column == 0 || position == digitsStart || position != reference.size() || row == 0)
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

// The texts of <si> items: their <t> runs joined, phonetic runs left out.
std::vector<std::string> ReadSharedStrings(const spreadsheet_parts::ZipArchive& archive,
                                           const std::string& partName)
{
    std::vector<std::string> strings;
    bool inText = false;
    // A counter, not a flag, so nested phonetic runs all stay excluded until the last one closes.
    int phoneticDepth = 0;
    XmlHandlers handlers;
    handlers.start = [&](const XmlElement& element) {
        if (element.name == Named(kMain, "si"))
            strings.emplace_back();
        else if (element.name == Named(kMain, "rPh"))
            ++phoneticDepth;
        else if (element.name == Named(kMain, "t"))
            inText = phoneticDepth == 0 && !strings.empty();
    };
    handlers.end = [&](std::string_view name) {
        if (name == Named(kMain, "rPh"))
            --phoneticDepth;
        else if (name == Named(kMain, "t"))
            inText = false;
    };
    handlers.text = [&](std::string_view text) {
        // Appending stops once a string has reached the part limit, so a single string cannot grow
        // without bound.
        if (inText && strings.back().size() < kMaxUnpackedPartBytes)
            strings.back().append(text);
    };
    archive.parse(partName, handlers, kMaxUnpackedPartBytes);
    return strings;
}

// One <c> element as it is read: its type, formula and value texts.
struct CellInProgress {
    std::size_t row = 0;
    std::size_t column = 0;
    std::string type;
    bool hasFormula = false;
    std::string formula;
    std::optional<std::string> value;
    std::string inlineText;
};

// Reads one worksheet part while it streams in. Cell content collects in m_cell until </c>, then
// goes to the SheetBuilder shared with the book's byte count.
class SheetReader {
public:
    SheetReader(std::string name, const std::vector<std::string>& sharedStrings, std::size_t& bookBytes)
        : m_builder(std::move(name), bookBytes), m_sharedStrings(sharedStrings)
    {
    }

    Sheet read(const spreadsheet_parts::ZipArchive& archive, const std::string& partName)
    {
        XmlHandlers handlers;
        handlers.start = [this](const XmlElement& element) { start(element); };
        handlers.end = [this](std::string_view name) { end(name); };
        handlers.text = [this](std::string_view text) {
            // m_text points at whichever text of the current cell (value, formula or inline text)
            // is open. Text arriving outside those elements is dropped.
            if (m_text != nullptr && m_text->size() < kMaxUnpackedPartBytes)
                m_text->append(text);
        };
        archive.parse(partName, handlers, kMaxSheetPartBytes);
        return m_builder.finish();
    }

private:
    void start(const XmlElement& element)
    {
        // A row's r attribute is 1-based. When it is missing or invalid, the row after the
        // previous one is used. Each new row restarts the implicit column at 0.
        if (element.name == Named(kMain, "row")) {
            const char* number = element.attribute("r");
            std::size_t row = 0;
            if (number != nullptr && ParseRowNumber(number, row))
                m_row = row;
            else
                m_row = m_nextRow;
            m_nextRow = m_row + 1;
            m_nextColumn = 0;
        } else if (element.name == Named(kMain, "c")) {
            startCell(element);
        } else if (m_cell && element.name == Named(kMain, "v")) {
            // The value becomes present even when its element is empty. finishCell relies on this
            // to tell "<v/>" from no <v> at all.
            m_cell->value.emplace();
            // The pointer targets storage inside m_cell, so it must be cleared whenever m_cell is
            // reset.
            m_text = &*m_cell->value;
        } else if (m_cell && element.name == Named(kMain, "f")) {
            m_cell->hasFormula = true;
            m_text = &m_cell->formula;
        } else if (m_cell && element.name == Named(kMain, "t")) {
            m_text = &m_cell->inlineText;
        } else if (element.name == Named(kMain, "mergeCell")) {
            cover(element.attribute("ref"));
        }
    }

    void end(std::string_view name)
    {
        // Closing any of the three text elements stops collection. </c> outside a cell is ignored.
        if (name == Named(kMain, "v") || name == Named(kMain, "f") || name == Named(kMain, "t"))
            m_text = nullptr;
        else if (name == Named(kMain, "c") && m_cell)
            finishCell();
    }

    static bool ParseRowNumber(std::string_view text, std::size_t& row)
    {
        // A column letter is put in front so the row number goes through the same digit and bound
        // checks. Example: "7" becomes "A7", giving row 6, while "0" is refused.
        const auto reference = ParseReference("A" + std::string(text));
        if (!reference)
            return false;
        row = reference->first;
        return true;
    }

    void startCell(const XmlElement& element)
    {
        m_cell.emplace();
        m_cell->row = m_row;
        // A cell without a valid r takes the column after the previous cell in its row, as the
        // format allows references to be omitted.
        m_cell->column = m_nextColumn;
        if (const char* reference = element.attribute("r")) {
            if (const auto place = ParseReference(reference)) {
                m_cell->row = place->first;
                m_cell->column = place->second;
            }
        }
        m_nextColumn = m_cell->column + 1;
        if (const char* type = element.attribute("t"))
            m_cell->type = type;
    }

    void finishCell()
    {
        // The cell is moved out and the pointers are cleared before the builder is called, so no
        // text can land in a finished cell.
        CellInProgress cell = std::move(*m_cell);
        m_cell.reset();
        m_text = nullptr;
        SheetCell result;
        if (!cell.value && cell.type == "inlineStr") {
            result.kind = SheetCell::Kind::kText;
            result.text = std::move(cell.inlineText);
        } else if (!cell.value) {
            if (cell.hasFormula) {
                result.kind = SheetCell::Kind::kFormula;
                result.text = "=" + cell.formula;
            }
        } else if (cell.type.empty() || cell.type == "n") {
            result = NumberOrText(*cell.value);
        } else if (cell.type == "s") {
            result.kind = SheetCell::Kind::kText;
            double index = 0;
            // The shared-string index is parsed as a number. A negative, out-of-range or
            // non-numeric index leaves the text empty rather than failing the read.
            if (spreadsheet_parts::ParseXmlNumber(*cell.value, index) && index >= 0
                && index < static_cast<double>(m_sharedStrings.size()))
                result.text = m_sharedStrings[static_cast<std::size_t>(index)];
        } else if (cell.type == "b") {
            result.kind = SheetCell::Kind::kText;
            // Any boolean value other than "1" is shown as false.
            result.text = *cell.value == "1" ? "ИСТИНА" : "ЛОЖЬ";
        } else {
            // "str", "inlineStr" with a cached value, "e" (#DIV/0! and the like).
            result.kind = SheetCell::Kind::kText;
            result.text = std::move(*cell.value);
        }
        m_builder.put(cell.row, cell.column, std::move(result));
    }

    static SheetCell NumberOrText(std::string text)
    {
        SheetCell cell;
        // Text that is not a plain C-locale number, "1e3" aside, is kept as text instead of being
        // lost.
        if (spreadsheet_parts::ParseXmlNumber(text, cell.number)) {
            cell.kind = SheetCell::Kind::kNumber;
        } else {
            cell.kind = SheetCell::Kind::kText;
            cell.text = std::move(text);
        }
        return cell;
    }

    // Example: "B2:D4" gives first (1, 1) and last (3, 3). Row 1 columns 2 to 3 are covered, then
    // rows 2 to 3 columns 1 to 3, leaving B2 alone uncovered.
    void cover(const char* reference)
    {
        if (reference == nullptr)
            return;
        const std::string_view range = reference;
        const std::size_t colon = range.find(':');
        if (colon == std::string_view::npos)
            return;
        const auto first = ParseReference(range.substr(0, colon));
        const auto last = ParseReference(range.substr(colon + 1));
        if (!first || !last)
            return;
        // The first cell keeps its content: the rest of its rows and the rows below.
        if (first->second < last->second)
            m_builder.cover({first->first, first->second + 1, first->first, last->second});
        if (first->first < last->first)
            m_builder.cover({first->first + 1, first->second, last->first, last->second});
    }

    spreadsheet_parts::SheetBuilder m_builder;
    const std::vector<std::string>& m_sharedStrings;
    std::size_t m_row = 0;
    std::size_t m_nextRow = 0;
    std::size_t m_nextColumn = 0;
    std::optional<CellInProgress> m_cell;
    std::string* m_text = nullptr;
};

// Sheet names and their relationship ids, in the workbook's order.
std::vector<std::pair<std::string, std::string>> ReadSheetList(const std::string& xml)
{
    // A sheet without a relationship id is skipped, while a sheet without a name is kept with an
    // empty name.
    std::vector<std::pair<std::string, std::string>> sheets;
    XmlHandlers handlers;
    handlers.start = [&](const XmlElement& element) {
        if (element.name != Named(kMain, "sheet"))
            return;
        const char* name = element.attribute("name");
        const char* id = element.attribute(Named(kRelationships, "id"));
        if (id != nullptr)
            sheets.emplace_back(name != nullptr ? name : "", id);
    };
    ParseXml(xml, "xl/workbook.xml", handlers);
    return sheets;
}

// Relationship ids and the parts they lead to, as paths inside the archive.
std::unordered_map<std::string, std::string> ReadWorkbookRelationships(const std::string& xml)
{
    std::unordered_map<std::string, std::string> targets;
    XmlHandlers handlers;
    handlers.start = [&](const XmlElement& element) {
        if (element.name != Named(kPackageRelationships, "Relationship"))
            return;
        const char* id = element.attribute("Id");
        const char* target = element.attribute("Target");
        if (id == nullptr || target == nullptr)
            return;
        const std::string_view path = target;
        // A target beginning with '/' is taken from the archive root. Any other target is relative
        // to xl/. Example: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
        targets[id] = path.front() == '/' ? std::string(path.substr(1)) : "xl/" + std::string(path);
    };
    ParseXml(xml, "xl/_rels/workbook.xml.rels", handlers);
    return targets;
}

}  // namespace

Spreadsheet ReadXlsx(std::string_view bytes)
{
    const spreadsheet_parts::ZipArchive archive(bytes, ".xlsx");
    const auto sheetList = ReadSheetList(archive.read("xl/workbook.xml"));
    const auto targets = ReadWorkbookRelationships(archive.read("xl/_rels/workbook.xml.rels"));
    const std::string sharedStringsPart = "xl/sharedStrings.xml";
    // The shared-strings part is optional. Without it, every "s" cell reads as empty text.
    const std::vector<std::string> sharedStrings = archive.has(sharedStringsPart)
                                                       ? ReadSharedStrings(archive, sharedStringsPart)
                                                       : std::vector<std::string>{};
    Spreadsheet book;
    // bookBytes is shared by every SheetReader, so the memory limit applies to the whole book and
    // not to each sheet separately.
    std::size_t bookBytes = 0;
    for (const auto& [name, id] : sheetList) {
        const auto target = targets.find(id);
        // Chart sheets and dialog sheets have no cells to read.
        if (target == targets.end() || target->second.find("worksheets/") == std::string::npos)
            continue;
        book.sheets.push_back(SheetReader(name, sharedStrings, bookBytes).read(archive, target->second));
    }
    // A workbook whose sheets all lack cell parts, or whose relationships do not resolve, is
    // refused rather than returned empty.
    if (book.sheets.empty())
        throw SpreadsheetError("В файле .xlsx нет ни одного листа с ячейками.");
    return book;
}

}  // namespace model
