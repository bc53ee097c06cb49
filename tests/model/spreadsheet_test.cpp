/*
 * Tests ReadCsv, ReadXlsx and ReadOds, which turn file bytes into a Spreadsheet of named Sheets of
 * SheetCells, and also FormatOfFileName. Shown and Grid render a sheet as short strings, so one
 * expected vector per case checks cell kinds, values and covered cells at once. Table-driven cases
 * cover CSV delimiters and number forms, the row limit (tooLong) and the cell-memory limit
 * (tooLarge). They also cover broken or hostile files, which must throw a SpreadsheetError whose
 * message contains a given fragment.
 */
#include "model/spreadsheet.h"

#include "tests/case_name.h"
#include "tests/model/spreadsheet_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace model {
namespace {

using Kind = SheetCell::Kind;
using spreadsheet_files::Ods;
using spreadsheet_files::Xlsx;
using spreadsheet_files::Zip;

// A cell as a short text: "5" for a number, "'abc" for text, "=f" for a
// formula without a value, "" for an empty cell; "-" for a covered one.
std::string Shown(const Sheet& sheet, std::size_t row, std::size_t column)
{
    const SheetCell& cell = sheet.cell(row, column);
    switch (cell.kind) {
    case Kind::kNumber: {
        // to_string prints six decimals, so trailing zeros and then a bare point are cut: 1520.5
        // gives "1520.500000" and then "1520.5", while 300 goes through "300.000000" and "300." to
        // "300".
        std::string text = std::to_string(cell.number);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
    case Kind::kText:
        return "'" + cell.text;
    case Kind::kFormula:
        return "=" + cell.text;
    case Kind::kEmpty:
        break;
    }
    // An empty cell shows "-" only when a merged cell covers it, which isCovered tracks apart from
    // the stored cells.
    return sheet.isCovered(row, column) ? "-" : "";
}

// Each row of the sheet as its cells' short texts joined by '|', up to `columns`.
std::vector<std::string> Grid(const Sheet& sheet, std::size_t columns)
{
    // A fixed column count pads short rows; the tests rely on cell returning an empty cell past a
    // row's end, as "1|5|" shows.
    std::vector<std::string> grid;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        std::string line;
        for (std::size_t column = 0; column < columns; ++column)
            line += (column > 0 ? "|" : "") + Shown(sheet, row, column);
        grid.push_back(line);
    }
    return grid;
}

// The grid lists the expected rows as Grid draws them. A quoted "1,5" still reads as 1.5 with
// commas between cells, and rows that are blank or hold only separators keep their place as empty
// rows.
struct CsvCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> grid;  // three columns
};

class CsvReading : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, SplitsCellsAndReadsNumbersAsOfficesWriteThem)
{
    const Spreadsheet book = ReadCsv(GetParam().bytes);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(Grid(book.sheets.front(), 3), GetParam().grid);
}

// clang-format off
const CsvCase kCsvCases[] = {
    {"CommasWithDecimalPoints", "Y,K,L\n1.5,2,3e2\n", {"'Y|'K|'L", "1.5|2|300"}},
    // With commas between cells a decimal comma cannot be meant.
    {"CommaBetweenCellsIsNeverDecimal", "1,5\n", {"1|5|"}},
    {"SemicolonsWithDecimalCommas", "1520,5;310;42\r\n7.25;8;9\r\n", {"1520.5|310|42", "7.25|8|9"}},
    {"TabsWithDecimalCommas", "Год\tY\n1928\t1,5\n", {"'Год|'Y|", "1928|1.5|"}},
    {"QuotedCellsKeepDelimitersAndQuotes", "\"1,5\",\"a \"\"b\"\"\",\"x\ny\"\n", {"1.5|'a \"b\"|'x\ny"}},
    {"SpacesGroupingThousands", "1 520,5;1\xC2\xA0" "000;2\xE2\x80\xAF" "000 000\n", {"1520.5|1000|2000000"}},
    {"BlankRowsKeepTheirPlace", "1;2;3\n\n;;\n4;5;6", {"1|2|3", "||", "||", "4|5|6"}},
    {"Windows1251Text", "\xC3\xEE\xE4;Y\n", {"'Год|'Y|"}},
    {"SpacesAloneAreEmpty", "  ;x;\n", {"|'x|"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Csv, CsvReading, testing::ValuesIn(kCsvCases), CaseName());

// A quote still open at the end of the text is refused with a SpreadsheetError rather than read as
// one long cell.
TEST(ReadCsv, RefusesAQuoteLeftOpen)
{
    EXPECT_THROW(ReadCsv("1;2;3\n\"4;5;6\n"), SpreadsheetError);
}

// A row with content on the first line beyond the limit, after empty ones.
TEST(ReadCsv, StopsAtTheRowLimitAndMarksTheSheetTooLong)
{
    // Row 0 holds data, rows 1 to kMaxSheetRows − 1 are empty, and the last data falls on row
    // kMaxSheetRows, one past the limit. Dropping the first line moves that data to the last
    // allowed row, so the shorter text is not too long.
    const std::string text = "1;2;3\n" + std::string(kMaxSheetRows - 1, '\n') + "1;2;3\n";
    const Sheet sheet = ReadCsv(text).sheets.front();
    EXPECT_TRUE(sheet.tooLong);
    EXPECT_LE(sheet.rows.size(), kMaxSheetRows);
    EXPECT_FALSE(ReadCsv(text.substr(text.find('\n') + 1)).sheets.front().tooLong);
}

TEST(ReadXlsx, ReadsNumbersStringsFormulaResultsAndPlaces)
{
    const std::string rows =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>K</t></is></c>)"
        R"(<c r="C1" t="s"><v>1</v></c></row>)"
        // Row 2 left out; cells found by their references, a formula's cached value read.
        R"(<row r="3"><c r="C3"><v>42</v></c><c r="A3"><f>B3*2</f><v>1520.5</v></c><c r="B3"><v>3.1E2</v></c></row>)"
        // Without a reference a cell follows the one before it.
        R"(<row r="4"><c><v>1</v></c><c t="str"><f>"x"</f><v>x</v></c><c t="b"><v>1</v></c></row>)"
        R"(<row r="5"><c r="A5"><f>SUM(A1:A4)</f></c><c r="B5" t="e"><v>#DIV/0!</v></c></row>)";
    // Shared strings 0 and 1 are "Y" and "Труд". The omitted row 2 still appears as an empty row,
    // and a formula's cached value wins over the formula. A boolean becomes text, and a formula
    // without a value keeps its text with its own "=", hence "==" in Shown.
    const Spreadsheet book = ReadXlsx(Xlsx(rows, {}, {"Y", "Труд"}));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Данные");
    EXPECT_EQ(Grid(book.sheets[0], 3), (std::vector<std::string>{"'Y|'K|'Труд", "||", "1520.5|310|42",
                                                                 "1|'x|'ИСТИНА", "==SUM(A1:A4)|'#DIV/0!|"}));
}

TEST(ReadXlsx, MarksTheCellsAMergedCellCovers)
{
    // A1:B2 covers B1, A2 and B2 but not its anchor A1. The second row is covered though it holds
    // no cells, so only one row is stored.
    const Spreadsheet book = ReadXlsx(Xlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)",
                                           R"(<mergeCells count="1"><mergeCell ref="A1:B2"/></mergeCells>)"));
    EXPECT_EQ(Grid(book.sheets[0], 3), std::vector<std::string>{"1|-|"});
    EXPECT_TRUE(book.sheets[0].isCovered(1, 0));
    EXPECT_TRUE(book.sheets[0].isCovered(1, 1));
    EXPECT_FALSE(book.sheets[0].isCovered(0, 0));
    EXPECT_FALSE(book.sheets[0].isCovered(2, 0));
}

TEST(ReadXlsx, MarksASheetWithContentBeyondTheRowLimitTooLong)
{
    // Row 1048576 lies past kMaxSheetRows, so it is not stored and no empty rows are added toward
    // it; the sheet keeps one row.
    const Spreadsheet book = ReadXlsx(Xlsx(
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>1</v></c></row>)"));
    EXPECT_TRUE(book.sheets[0].tooLong);
    EXPECT_EQ(book.sheets[0].rows.size(), 1u);
}

TEST(ReadOds, ExpandsRepeatsWithContentAndSkipsEmptyRuns)
{
    // <text:s text:c="2"/> stands for two spaces, and separate paragraphs join with a newline. The
    // repeated row and cells expand because they hold values, and office:value wins over the shown
    // "1,5". The trailing run of empty rows adds no rows and no tooLong mark.
    const std::string table =
        R"(<table:table table:name="Лист1">)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>Год</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>a<text:s text:c="2"/>b</text:p><text:p>c</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="1.5" table:number-columns-repeated="2"><text:p>1,5</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="16000"/><table:table-cell office:value-type="float" office:value="7"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
        R"(</table:table>)";
    const Spreadsheet book = ReadOds(Ods(table));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "Лист1");
    EXPECT_FALSE(sheet.tooLong);
    // The 7 after sixteen thousand empty cells lies beyond the columns read.
    EXPECT_EQ(Grid(sheet, 3), (std::vector<std::string>{"'Год|'a  b\nc|", "1.5|1.5|", "1.5|1.5|"}));
}

TEST(ReadOds, ReadsFormulasWithoutValuesCoveredCellsAndEverySheet)
{
    // Every table becomes a sheet, the empty one included. The formula has no value, so its text
    // is kept, and the 2×2 span from B1 covers C1, B2 and C2.
    const std::string tables =
        R"(<table:table table:name="Пусто"/>)"
        R"(<table:table table:name="Данные"><table:table-row>)"
        R"(<table:table-cell table:formula="of:=[.B1]*2"/>)"
        R"(<table:table-cell office:value-type="float" office:value="2" table:number-columns-spanned="2" table:number-rows-spanned="2"/>)"
        R"(<table:covered-table-cell/></table:table-row><table:table-row><table:covered-table-cell table:number-columns-repeated="3"/>)"
        R"(</table:table-row></table:table>)";
    const Spreadsheet book = ReadOds(Ods(tables));
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "Пусто");
    EXPECT_TRUE(book.sheets[0].rows.empty());
    EXPECT_EQ(Grid(book.sheets[1], 3), std::vector<std::string>{"=of:=[.B1]*2|2|-"});
    EXPECT_TRUE(book.sheets[1].isCovered(1, 1));
    EXPECT_TRUE(book.sheets[1].isCovered(1, 2));
}

TEST(ReadOds, MarksARowRepeatedPastTheLimitTooLong)
{
    // kMaxSheetRows − 10 empty rows come first, then 1000 repeated filled rows. The repeat expands
    // only up to the limit, leaving exactly kMaxSheetRows rows, and the rest marks the sheet
    // tooLong.
    const std::string emptyRows = std::to_string(kMaxSheetRows - 10);
    const Spreadsheet book = ReadOds(Ods(
        R"(<table:table table:name="a"><table:table-row table:number-rows-repeated=")" + emptyRows
        + R"("/>)"
          R"(<table:table-row table:number-rows-repeated="1000">)"
          R"(<table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>)"));
    EXPECT_TRUE(book.sheets[0].tooLong);
    EXPECT_EQ(book.sheets[0].rows.size(), kMaxSheetRows);
}

// A sheet's XML is parsed as it unpacks: it may be larger than a part held whole.
TEST(ReadXlsx, ReadsASheetLargerThanAPartHeldWhole)
{
    // kMaxUnpackedPartBytes of spaces puts sheet1.xml past the size at which a part read whole is
    // refused, as in the zip-bomb cases, yet both rows are read.
    const std::string rows = R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                             + std::string(kMaxUnpackedPartBytes, ' ')
                             + R"(<row r="2"><c r="A2"><v>2</v></c></row>)";
    const Spreadsheet book = ReadXlsx(Xlsx(rows));
    EXPECT_EQ(Grid(book.sheets[0], 1), (std::vector<std::string>{"1", "2"}));
}

// The cells of a file's sheets take at most kMaxSpreadsheetBytes, however
// they are laid out; a sheet that would take more is marked too large and
// holds no more cells than fit.
struct LargeSheetCase {
    const char* name;
    std::string (*bytes)();
    Spreadsheet (*read)(std::string_view);
    std::vector<bool> tooLarge;  // each sheet's mark
};

// The memory the cells of a book take as the limit counts it, at least.
std::size_t CellBytes(const Spreadsheet& book)
{
    // Counts each row's vector object and its SheetCells, then adds the length of each text longer
    // than 15 bytes; shorter texts add nothing.
    std::size_t bytes = 0;
    for (const Sheet& sheet : book.sheets)
        for (const auto& row : sheet.rows) {
            bytes += sizeof row + row.size() * sizeof(SheetCell);
            for (const SheetCell& cell : row)
                bytes += cell.text.size() > 15 ? cell.text.size() : 0;
        }
    return bytes;
}

// An .ods sheet of `rows` rows, each `columns` copies of one cell.
std::string OdsTable(std::size_t rows, std::size_t columns, const std::string& cell)
{
    // The cell argument is the rest of the cell's start tag: kNumberCell closes the tag itself,
    // while a cell with text brings its own content and end tag. OdsTable(2, 3, kNumberCell) is
    // two rows of three number cells, written once with repeat counts.
    return R"(<table:table table:name="t"><table:table-row table:number-rows-repeated=")"
           + std::to_string(rows) + R"("><table:table-cell table:number-columns-repeated=")"
           + std::to_string(columns) + R"(" )" + cell + "</table:table-row></table:table>";
}

const std::string kNumberCell = R"(office:value-type="float" office:value="1"/>)";

// clang-format off
const LargeSheetCase kLargeSheets[] = {
    {"ThousandColumnsOdsRepeated", [] { return Ods(OdsTable(1000000, 1000, kNumberCell)); }, ReadOds, {true}},
    // 256 columns each, the last one filled: 12 kB a row, two kB of text.
    {"WideCsvRows", [] {
        // Each line is kMaxSheetColumns − 1 separators and then "1", so only the last of its
        // kMaxSheetColumns cells has content.
        std::string text;
        for (int row = 0; row < 25000; ++row)
            text += std::string(kMaxSheetColumns - 1, ';') + "1\n";
        return text; }, ReadCsv, {true}},
    {"LongTextInEveryCell", [] {
        // 100 rows of 256 cells of 100000 characters would come to 2.56 GB of text, so the reader
        // must stop before expanding every repeat.
        const std::string cell = R"(office:value-type="string"><text:p>)" + std::string(100000, 'x') + "</text:p></table:table-cell>";
        return Ods(OdsTable(100, 256, cell)); }, ReadOds, {true}},
    // 120 MB each: the third sheet finds the memory spent by the first two.
    {"SheetsTogether", [] {
        // Three equal sheets of 10000 rows by 256 cells; the limit is shared across the book, not
        // reset for each sheet.
        const std::string table = OdsTable(10000, 256, kNumberCell);
        return Ods(table + table + table); }, ReadOds, {false, false, true}},
};
// clang-format on

class LargeSheet : public testing::TestWithParam<LargeSheetCase> {};

TEST_P(LargeSheet, TakesNoMoreMemoryThanTheLimit)
{
    // Each case builds its bytes only when it runs, so the large inputs are not held in memory
    // during instantiation.
    const Spreadsheet book = GetParam().read(GetParam().bytes());
    std::vector<bool> tooLarge;
    for (const Sheet& sheet : book.sheets)
        tooLarge.push_back(sheet.tooLarge);
    EXPECT_EQ(tooLarge, GetParam().tooLarge);
    // CellBytes is at most what the limit counts, so it too must stay within kMaxSpreadsheetBytes.
    EXPECT_LE(CellBytes(book), kMaxSpreadsheetBytes);
}

INSTANTIATE_TEST_SUITE_P(Spreadsheets, LargeSheet, testing::ValuesIn(kLargeSheets), CaseName());

// A million observations in four columns, the limit's own example, fit.
TEST(ReadCsv, ReadsAMillionRowsOfObservations)
{
    std::string text = "Год;Y;K;L\n";
    // kMaxObservationCount data rows plus the header must fit under both limits.
    for (int row = 1; row <= kMaxObservationCount; ++row)
        text += "1;2;3;4\n";
    const Sheet sheet = ReadCsv(text).sheets.front();
    EXPECT_FALSE(sheet.tooLong);
    EXPECT_FALSE(sheet.tooLarge);
    EXPECT_EQ(sheet.rows.size(), std::size_t{kMaxObservationCount} + 1);
}

// A file that a reader refuses outright: its bytes, made on demand, the reader for them, and a
// fragment of the message.
struct BadFileCase {
    const char* name;
    std::string (*bytes)();
    Spreadsheet (*read)(std::string_view);
    const char* message;  // a part of what the user reads
};

std::string BigZeros()
{
    // One byte over kMaxUnpackedPartBytes and all zeros, so it compresses to almost nothing.
    return std::string(kMaxUnpackedPartBytes + 1, '0');
}

// clang-format off
const BadFileCase kBadFiles[] = {
    {"NotAZip", [] { return std::string("Y;K;L\n1;2;3\n"); }, ReadXlsx, "не удаётся открыть как архив"},
    {"TruncatedZip", [] { const std::string whole = Xlsx("<row/>"); return whole.substr(0, whole.size() / 2); },
     ReadXlsx, "не удаётся открыть как архив"},
    {"EncryptedOfficeFile", [] { return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0'); },
     ReadXlsx, "защищён паролем"},
    {"EncryptedZipEntries", [] { return Zip({{"xl/workbook.xml", "<workbook/>"}}, "secret"); },
     ReadXlsx, "защищён паролем"},
    {"NoWorkbookPart", [] { return Zip({{"mimetype", "x"}}); }, ReadXlsx, "нет части «xl/workbook.xml»"},
    {"NoContentPart", [] { return Zip({{"mimetype", "x"}}); }, ReadOds, "нет части «content.xml»"},
    {"ZipBombInAPartReadWhole", [] { return Zip({{"xl/workbook.xml", BigZeros()}}); }, ReadXlsx, "после распаковки больше 64 МБ"},
    {"ZipBombInTheSharedStrings", [] { return Xlsx("", "", {BigZeros()}); }, ReadXlsx, "после распаковки больше 64 МБ"},
    {"BrokenXml", [] { return Ods("<table:table><table:table-row></table:table>"); }, ReadOds, "ошибка XML"},
    {"EntityExpansion", [] { return Zip({{"content.xml",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"bbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;\">]><a>&c;</a>"}}); },
     ReadOds, "объявление типа документа"},
    {"NoSheets", [] { return Ods(""); }, ReadOds, "нет ни одного листа"},
};
// clang-format on

class BadSpreadsheet : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadSpreadsheet, IsRefusedWithAMessageInRussian)
{
    // When the message lacks the fragment, it is printed in full to show what was said instead.
    try {
        GetParam().read(GetParam().bytes());
        FAIL() << "read";
    } catch (const SpreadsheetError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Spreadsheets, BadSpreadsheet, testing::ValuesIn(kBadFiles), CaseName());

TEST(FormatOfFileName, GoesByTheExtensionInAnyCase)
{
    // Only the extension counts, in any case, after folders and in a Cyrillic name; a bare "xlsx"
    // with no dot and an unknown extension both give kNone.
    EXPECT_EQ(FormatOfFileName("a/data.CSV"), SpreadsheetFormat::kCsv);
    EXPECT_EQ(FormatOfFileName("данные.xlsx"), SpreadsheetFormat::kXlsx);
    EXPECT_EQ(FormatOfFileName("x.Ods"), SpreadsheetFormat::kOds);
    EXPECT_EQ(FormatOfFileName("x.txt"), SpreadsheetFormat::kNone);
    EXPECT_EQ(FormatOfFileName("xlsx"), SpreadsheetFormat::kNone);
}

}  // namespace
}  // namespace model
