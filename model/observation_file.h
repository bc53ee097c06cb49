#pragma once

#include "model/file_io.h"
#include "model/table.h"
#include "model/workbook.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The observation file: one observation per line, "Y:K:L", the texts of
// columns 1 to 3 of one observation row exactly as they stand in the cells.
// Written as UTF-8 without a byte-order mark, lines ended by CR LF.
namespace model {

// The three fields of one line, copied without trimming or checking.
struct ObservationLine {
    std::string output;   // Y
    std::string capital;  // K
    std::string labour;   // L

    bool operator==(const ObservationLine&) const = default;
};

// File content as UTF-8: UTF-16 (little or big endian) when it starts with
// its byte-order mark, which is removed (a lone surrogate or an odd last byte
// becoming U+FFFD); otherwise kept as it is when it is valid UTF-8 (a leading
// byte-order mark removed), else read as Windows-1251. NUL bytes are kept:
// such a text loads, and fails only when a computation parses it.
std::string DecodeFileText(std::string_view bytes);

// What the lines of a file hold that the observation rows will not show as
// numbers. Lines are numbered from 1; 0 stands for none.
struct ObservationFileReport {
    explicit ObservationFileReport(char separator) : separator(separator) {}

    // Fields are judged as numbers written with this decimal separator.
    char separator;
    // The first line with a field that is neither empty nor a number, and
    // what ParseNumber says of that field.
    std::size_t firstLineNotNumbers = 0;
    std::string notNumberMessage;
    // The first line with text after a third ':', which is not loaded.
    std::size_t firstLineWithExtraFields = 0;
    // The numbers were written with the other decimal separator and now hold `separator`.
    bool foreignSeparatorMended = false;
};

// Splits decoded text into lines and fields. A line ends at CR LF, LF or
// CR alone, in any mix (TakeLine), so that no line end merges two rows.
// Text after the last line end is a line too, so the empty text has no line
// and a final line end adds none.
// Field 1 runs to the first ':', field 2 to the next, field 3 to the next or
// to the end; a missing field is empty and anything after a third ':' is
// ignored. With a report, numbers consistently written with the other
// decimal separator are given the report's (MendForeignSeparator), and the
// report notes that and what the lines hold besides numbers.
std::vector<ObservationLine> ParseObservationText(std::string_view text,
                                                  ObservationFileReport* report = nullptr);

// What the window tells the user once a file has loaded: that its decimal
// separator was changed, the first line with a field that is not a number
// and the first with fields beyond the third, in one message; the empty text
// when the report found none of them.
std::string LoadNotice(const ObservationFileReport& report);

// The largest file ReadObservationFile reads: room for kMaxObservationCount
// lines of short numbers, while reading it takes little memory.
inline constexpr std::size_t kMaxObservationFileBytes = std::size_t{16} << 20;

// Reads, decodes and splits a whole file, but no more than
// kMaxObservationCount + 1 lines: a file of more cannot be loaded anyway.
// Throws FileError as ReadRegularFile does, with kMaxObservationFileBytes
// as the limit, and changes nothing else.
// Fills report, when given, as ParseObservationText does.
std::vector<ObservationLine> ReadObservationFile(const std::string& path,
                                                 ObservationFileReport* report = nullptr);

// Reads, decodes and splits what an open descriptor gives, such as standard
// input, as ReadObservationFile reads a file; `name` stands for it in messages.
std::vector<ObservationLine> ReadObservationStream(int descriptor, const std::string& name,
                                                   ObservationFileReport* report = nullptr);

// Replaces the observations with the lines: runs ClearCommand (early stops
// included), puts the first line into the last observation row and each
// further line into the row below the one before, then sets the count text
// to the number of rows the lines end in, which renumbers the observation
// and calculation tables. Over a table ClearCommand left with one row and
// the count "1", k lines give the rows 1 .. k and the count text k (an
// empty list leaves "1"). Throws CountError without changing anything when
// there are more than kMaxObservationCount lines; throws ConversionError or
// CountError after ClearCommand but before writing a line when the count
// text is not a count the lines can be added to.
void LoadObservations(Workbook& book, const std::vector<ObservationLine>& lines);

// The file text of a table with at least 4 columns: for each data row the
// cells of columns 1, 2 and 3 joined by ':' and ended by CR LF, so an empty
// row gives "::". A ':' inside a cell is written as it is. The text starts
// with a byte-order mark only when the first cell does, so that reading it
// back keeps the cell's own.
std::string FormatObservationFile(const Table& observations);

// Saves FormatObservationFile(observations) to path as ReplaceFile saves:
// atomically, through symbolic links, refusing what must not be replaced.
// A text larger than kMaxObservationFileBytes, which reading would refuse,
// is refused before anything changes (EFBIG). Throws FileError on failure.
void WriteObservationFile(const std::string& path, const Table& observations);

}  // namespace model
