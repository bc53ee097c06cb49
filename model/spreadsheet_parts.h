#pragma once

#include "model/spreadsheet.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// What the .xlsx and .ods readers share: the zip container (libzip), the
// XML of its parts (expat) and a sheet filled cell by cell within the limits.
namespace model::spreadsheet_parts {

struct XmlHandlers;

// A zip archive held in memory. Throws SpreadsheetError, naming
// `formatName` (".xlsx" or ".ods"), when the bytes are not a zip archive:
// for an encrypted Office file (a compound file, not a zip) the message says
// it has a password.
class ZipArchive {
public:
    ZipArchive(std::string_view bytes, std::string_view formatName);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const std::string& name) const;
    // The unpacked part. Throws SpreadsheetError when it is missing, is
    // encrypted or damaged, or unpacks to more than kMaxUnpackedPartBytes.
    std::string read(const std::string& name) const;
    // Parses the part's XML as ParseXml does while it unpacks, a block at a
    // time, so that it is never held whole. Throws as read() does, with
    // maxBytes for the limit, and as ParseXml does.
    void parse(const std::string& name, const XmlHandlers& handlers, std::size_t maxBytes) const;

private:
    struct Handle;
    // Unpacks the part into `take` a block at a time, stopping with
    // SpreadsheetError beyond maxBytes.
    void unpack(const std::string& name, std::size_t maxBytes,
                const std::function<void(std::string_view block)>& take) const;

    std::unique_ptr<Handle> m_handle;
    std::string m_formatName;
};

// One XML element's start: its name as "namespace-uri|local-name" (or the
// bare local name without a namespace) and attributes by such names.
struct XmlElement {
    std::string_view name;
    const char** attributes;  // expat's name, value, name, value, ..., null

    // The attribute's value, or null when the element has none.
    const char* attribute(std::string_view attributeName) const;
};

struct XmlHandlers {
    std::function<void(const XmlElement&)> start;
    std::function<void(std::string_view name)> end;
    std::function<void(std::string_view text)> text;
};

// Parses a part with expat, namespaces resolved. Throws SpreadsheetError
// naming the part when the XML is not well formed; a document type
// declaration (entities could expand without bound) is refused.
void ParseXml(std::string_view xml, const std::string& partName, const XmlHandlers& handlers);

// Builds a Sheet within kMaxSheetRows, kMaxSheetColumns and
// kMaxSpreadsheetBytes: a cell beyond the columns is dropped, one beyond the
// rows marks the sheet too long, and one the memory left cannot hold marks it
// too large.
class SheetBuilder {
public:
    // `bookBytes` counts what the cells of the file's sheets take, this
    // sheet's added as they are put; it must outlive the builder.
    SheetBuilder(std::string name, std::size_t& bookBytes);
    // Empty cells are not stored.
    void put(std::size_t row, std::size_t column, SheetCell cell);
    // Copies the row into the `copies` rows below it.
    void repeatRow(std::size_t row, std::size_t copies);
    void cover(const CoveredArea& area);
    // Whether the sheet is too long or too large to be loaded: reading on is of no use.
    bool refused() const { return m_sheet.tooLong || m_sheet.tooLarge; }
    Sheet finish();

private:
    // Counts `bytes` more against kMaxSpreadsheetBytes; when they do not fit,
    // marks the sheet too large and returns false.
    bool spend(std::size_t bytes);

    Sheet m_sheet;
    std::size_t& m_bookBytes;
    std::size_t m_rowWidth = 0;  // cells of the row put into last
};

// A number written in XML: C locale digits with '.', as both formats store
// them. False for anything else (an empty text, trailing characters).
bool ParseXmlNumber(std::string_view text, double& number);

}  // namespace model::spreadsheet_parts
