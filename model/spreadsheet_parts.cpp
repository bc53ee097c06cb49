/*
 * The shared machinery of the .xlsx and .ods readers: a read-only zip archive over a file's bytes,
 * an expat parser that passes elements and text to callbacks, and SheetBuilder, which collects
 * cells into a Sheet. ZipArchive::unpack streams a part in 64 KiB blocks and throws once a byte
 * limit is passed. read() gathers a part whole, while parse() feeds each block straight to the XML
 * parser, so a sheet's XML is never held. SheetBuilder charges rows, cell slots and out-of-line
 * text to a byte counter the caller passes by reference, so the builders of one file can share it.
 * Past kMaxSpreadsheetBytes or kMaxSheetRows it stops storing cells and marks the sheet tooLarge
 * or tooLong.
 */
#include "model/spreadsheet_parts.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace model::spreadsheet_parts {
namespace {

// The first bytes of a compound file, in which Office keeps an encrypted
// .xlsx (and the old .xls).
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::string Megabytes(std::size_t bytes)
{
    // Rounds down to whole megabytes: 64 << 20 gives "64 МБ".
    return std::to_string(bytes >> 20) + " МБ";
}

}  // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;

    // zip_discard closes the archive without writing anything back.
    ~Handle()
    {
        if (archive != nullptr)
            zip_discard(archive);
    }
};

ZipArchive::ZipArchive(std::string_view bytes, std::string_view formatName)
    : m_handle(std::make_unique<Handle>()), m_formatName(formatName)
{
    // This is checked before the zip is opened, so an encrypted .xlsx or an .xls gets its own
    // message instead of "not an archive".
    if (bytes.substr(0, kCompoundFileMagic.size()) == kCompoundFileMagic)
        throw SpreadsheetError("Файл защищён паролем или сохранён в старом формате (.xls): откройте его в "
                               "табличном редакторе и сохраните как "
                               + m_formatName + " без пароля.");
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip does not free the bytes, so the caller's buffer must stay alive for as
    // long as the archive is used.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source != nullptr) {
        // When opening fails, the source still belongs to this code and is freed here.
        m_handle->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (m_handle->archive == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (m_handle->archive == nullptr)
        throw SpreadsheetError("Файл повреждён или это не " + m_formatName
                               + ": его не удаётся открыть как архив.");
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::has(const std::string& name) const
{
    // Flags 0 mean the name must match exactly.
    return zip_name_locate(m_handle->archive, name.c_str(), 0) >= 0;
}

void ZipArchive::unpack(const std::string& name, std::size_t maxBytes,
                        const std::function<void(std::string_view block)>& take) const
{
    const zip_int64_t index = zip_name_locate(m_handle->archive, name.c_str(), 0);
    if (index < 0)
        throw SpreadsheetError("В файле нет части «" + name + "»: он повреждён или это не " + m_formatName
                               + ".");
    // The unique_ptr closes the file on every exit, including a throw.
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(m_handle->archive, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_handle->archive));
        // Password errors from libzip get their own message; any other failure counts as damage.
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD)
            throw SpreadsheetError("Файл защищён паролем: сохраните его в табличном редакторе без пароля.");
        throw SpreadsheetError("Файл повреждён: часть «" + name + "» не читается.");
    }
    std::vector<char> buffer(65536);
    std::size_t unpacked = 0;
    zip_int64_t count = 0;
    // The sizes the archive states are not trusted: reading stops at the limit.
    while ((count = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
        unpacked += static_cast<std::size_t>(count);
        if (unpacked > maxBytes)
            throw SpreadsheetError("Часть «" + name + "» файла после распаковки больше " + Megabytes(maxBytes)
                                   + ": файл повреждён или нарочно раздут, он не загружен.");
        take(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    // A negative count from zip_fread is a read or decompression error; 0 is the end.
    if (count < 0)
        throw SpreadsheetError("Файл повреждён: часть «" + name + "» не распаковывается.");
}

std::string ZipArchive::read(const std::string& name) const
{
    std::string content;
    // The whole part is kept, so it is bounded by kMaxUnpackedPartBytes.
    unpack(name, kMaxUnpackedPartBytes, [&content](std::string_view block) { content.append(block); });
    return content;
}

const char* XmlElement::attribute(std::string_view attributeName) const
{
    // Expat passes attributes as alternating name and value pointers, ending with a null name.
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
        if (attributeName == pair[0])
            return pair[1];
    return nullptr;
}

namespace {

struct XmlContext {
    // The parser is kept here so that OnDoctype can stop it.
    const XmlHandlers* handlers;
    XML_Parser parser;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    const auto* context = static_cast<XmlContext*>(data);
    if (context->handlers->start)
        context->handlers->start(XmlElement{name, attributes});
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    const auto* context = static_cast<XmlContext*>(data);
    if (context->handlers->end)
        context->handlers->end(name);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    const auto* context = static_cast<XmlContext*>(data);
    if (context->handlers->text)
        context->handlers->text(std::string_view(text, static_cast<std::size_t>(length)));
}

// Office files have no document type; one that has could define entities
// that expand without bound, so parsing stops there.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    // A non-resumable stop makes XML_Parse fail with XML_ERROR_ABORTED, which fail() reports as a
    // document type declaration.
    XML_StopParser(static_cast<XmlContext*>(data)->parser, XML_FALSE);
}

}  // namespace

namespace {

// An expat parser fed a piece at a time.
class XmlParser {
public:
    // m_parser is declared before m_context, so the parser exists when the context takes its
    // pointer. m_partName is a reference, so the name must outlive the parser.
    XmlParser(const std::string& partName, const XmlHandlers& handlers)
        : m_parser(XML_ParserCreateNS(nullptr, '|'), &XML_ParserFree), m_context{&handlers, m_parser.get()},
          m_partName(partName)
    {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser.get(), &m_context);
        XML_SetElementHandler(m_parser.get(), OnStart, OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), OnText);
        XML_SetStartDoctypeDeclHandler(m_parser.get(), OnDoctype);
    }

    // Parses the next piece, `last` for the end of the document. Throws
    // SpreadsheetError naming the part and line when the XML is not well formed.
    void feed(std::string_view xml, bool last)
    {
        // In pieces: expat takes an int length.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::size_t offset = 0;
        // A do-while, so that an empty final piece still reaches expat with the end flag set. 2.5
        // MiB with last set goes as 1, 1 and 0.5 MiB, and only the last piece is flagged.
        do {
            const std::size_t length = std::min(kPiece, xml.size() - offset);
            const bool end = last && offset + length == xml.size();
            if (XML_Parse(m_parser.get(), xml.data() + offset, static_cast<int>(length),
                          end ? XML_TRUE : XML_FALSE)
                != XML_STATUS_OK)
                fail();
            offset += length;
        } while (offset < xml.size());
    }

private:
    [[noreturn]] void fail() const
    {
        const XML_Error code = XML_GetErrorCode(m_parser.get());
        const std::string why =
            code == XML_ERROR_ABORTED ? "объявление типа документа" : XML_ErrorString(code);
        throw SpreadsheetError("Файл повреждён: в части «" + m_partName + "», строка "
                               + std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ", ошибка XML ("
                               + why + ").");
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> m_parser;
    XmlContext m_context;
    const std::string& m_partName;
};

}  // namespace

void ParseXml(std::string_view xml, const std::string& partName, const XmlHandlers& handlers)
{
    XmlParser(partName, handlers).feed(xml, true);
}

void ZipArchive::parse(const std::string& name, const XmlHandlers& handlers, std::size_t maxBytes) const
{
    XmlParser parser(name, handlers);
    unpack(name, maxBytes, [&parser](std::string_view block) { parser.feed(block, false); });
    // The empty final feed tells expat the document is over, so an unfinished document is
    // reported.
    parser.feed({}, true);
}

namespace {

// The memory a cell's text takes besides the cell: none while it fits inside.
std::size_t TextBytes(const std::string& text)
{
    // The capacity of a default std::string is its inline buffer. Text that fits there costs
    // nothing beyond the cell; longer text costs its capacity plus the terminator.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

SheetBuilder::SheetBuilder(std::string name, std::size_t& bookBytes) : m_bookBytes(bookBytes)
{
    m_sheet.name = std::move(name);
}

bool SheetBuilder::spend(std::size_t bytes)
{
    // The limit is checked by subtraction, so the sum cannot overflow. Once a sheet is tooLarge,
    // every later spend fails, so the sheet stops growing.
    if (m_sheet.tooLarge || bytes > kMaxSpreadsheetBytes - m_bookBytes) {
        m_sheet.tooLarge = true;
        return false;
    }
    m_bookBytes += bytes;
    return true;
}

void SheetBuilder::put(std::size_t row, std::size_t column, SheetCell cell)
{
    // Empty cells are never stored, so rows stay as short as their last content, and a tooLarge
    // sheet takes nothing more.
    if (cell.kind == SheetCell::Kind::kEmpty || column >= kMaxSheetColumns || m_sheet.tooLarge)
        return;
    if (row >= kMaxSheetRows) {
        m_sheet.tooLong = true;
        return;
    }
    auto& rows = m_sheet.rows;
    if (rows.size() <= row) {
        // Each new row is charged its vector header, including every row skipped between.
        if (!spend((row + 1 - rows.size()) * sizeof(std::vector<SheetCell>)))
            return;
        rows.resize(row + 1);
    }
    std::vector<SheetCell>& cells = rows[row];
    if (cells.capacity() <= column) {
        // A new row gets room for as many cells as the row before, most sheets
        // being rectangular; a row that outgrows its room doubles it.
        const std::size_t room = cells.capacity();
        // If the previous row reached 5 cells, a new row's first put at column 0 reserves 5; a row
        // of capacity 5 reaching column 5 grows to 10.
        const std::size_t wanted = std::max(column + 1, room == 0 ? m_rowWidth : 2 * room);
        if (!spend((wanted - room) * sizeof(SheetCell)))
            return;
        cells.reserve(wanted);
    }
    if (cells.size() <= column)
        cells.resize(column + 1);
    // The width of the row written last sets the room for the next new row.
    m_rowWidth = cells.size();
    // Text is charged only for what it takes beyond the text it replaces.
    const std::size_t replaced = TextBytes(cells[column].text);
    if (TextBytes(cell.text) > replaced && !spend(TextBytes(cell.text) - replaced))
        return;
    cells[column] = std::move(cell);
}

void SheetBuilder::repeatRow(std::size_t row, std::size_t copies)
{
    if (row >= m_sheet.rows.size() || copies == 0 || m_sheet.tooLarge)
        return;
    // Copies are capped so the last one lands on row kMaxSheetRows - 1.
    if (row + copies >= kMaxSheetRows) {
        m_sheet.tooLong = true;
        copies = kMaxSheetRows - 1 - row;
    }
    // The row is copied before the resize below, which may move the rows.
    const std::vector<SheetCell> cells = m_sheet.rows[row];
    // A copy holds no more room than its cells.
    std::size_t rowBytes = sizeof(std::vector<SheetCell>) + cells.size() * sizeof(SheetCell);
    for (const SheetCell& cell : cells)
        rowBytes += TextBytes(cell.text);
    // As many copies as the memory left holds.
    const std::size_t affordable = (kMaxSpreadsheetBytes - m_bookBytes) / rowBytes;
    if (affordable < copies) {
        m_sheet.tooLarge = true;
        copies = affordable;
    }
    m_bookBytes += copies * rowBytes;
    // The max keeps rows that already reach beyond the copies.
    m_sheet.rows.resize(std::max(m_sheet.rows.size(), row + copies + 1));
    for (std::size_t copy = 1; copy <= copies; ++copy)
        m_sheet.rows[row + copy] = cells;
}

void SheetBuilder::cover(const CoveredArea& area)
{
    // Empty or inverted areas are dropped, and the list stops at kMaxCoveredAreas.
    if (m_sheet.covered.size() < kMaxCoveredAreas && area.firstRow <= area.lastRow
        && area.firstColumn <= area.lastColumn)
        m_sheet.covered.push_back(area);
}

Sheet SheetBuilder::finish()
{
    return std::move(m_sheet);
}

bool ParseXmlNumber(std::string_view text, double& number)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // The whole text must parse and be finite: "inf", "nan" and "1e400" are rejected.
    return error == std::errc() && stop == end && std::isfinite(number);
}

}  // namespace model::spreadsheet_parts
