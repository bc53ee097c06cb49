#include "model/observation_file.h"

#include "model/clipboard_block.h"
#include "model/number_text.h"
#include "model/text_encoding.h"

#include <algorithm>
#include <cerrno>

namespace model {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// Fills the three fields; returns the text after a third ':', which is not loaded.
std::string_view SplitFields(std::string_view line, ObservationLine& fields)
{
    std::size_t start = 0;
    for (std::string* field : {&fields.output, &fields.capital, &fields.labour}) {
        if (start > line.size())
            return {};  // fewer than two ':' before this field: it stays empty
        const std::size_t end = std::min(line.find(':', start), line.size());
        *field = std::string(line.substr(start, end - start));
        start = end + 1;
    }
    return start < line.size() ? line.substr(start) : std::string_view();
}

// Notes the line in report when it is the first of its kind.
void Review(ObservationFileReport& report, std::size_t lineNumber, const ObservationLine& fields,
            bool dropped)
{
    if (report.firstLineWithExtraFields == 0 && dropped)
        report.firstLineWithExtraFields = lineNumber;
    if (report.firstLineNotNumbers != 0)
        return;
    for (const std::string* field : {&fields.output, &fields.capital, &fields.labour}) {
        if (field->empty())
            continue;  // an empty cell is no fault: "Вычислить" stops at it silently
        try {
            ParseNumber(*field, report.separator);
        } catch (const ConversionError& error) {
            report.firstLineNotNumbers = lineNumber;
            report.notNumberMessage = error.what();
            return;
        }
    }
}

void WriteLine(Table& observations, int row, const ObservationLine& line)
{
    observations.setCell(ObservationColumn::kY, row, line.output);
    observations.setCell(ObservationColumn::kK, row, line.capital);
    observations.setCell(ObservationColumn::kL, row, line.labour);
}

// The text up to the end of line kMaxObservationCount + 1. A file of more
// lines is refused by LoadObservations whatever the rest holds, while
// splitting millions of empty lines would take gigabytes.
std::string_view FirstLinesToLoad(std::string_view text)
{
    std::string_view rest = text;
    for (int line = 0; line <= kMaxObservationCount && !rest.empty(); ++line)
        TakeLine(rest);
    return text.substr(0, text.size() - rest.size());
}

std::vector<ObservationLine> LinesToLoad(std::string_view bytes, ObservationFileReport* report)
{
    const std::string text = DecodeFileText(bytes);
    return ParseObservationText(FirstLinesToLoad(text), report);
}

}  // namespace

std::string DecodeFileText(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark))
        return Utf16ToUtf8(bytes.substr(2), bytes.starts_with(kUtf16BigEndianMark));
    if (!IsValidUtf8(bytes))
        return Windows1251ToUtf8(bytes);
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    return std::string(bytes);
}

std::vector<ObservationLine> ParseObservationText(std::string_view text, ObservationFileReport* report)
{
    std::vector<ObservationLine> lines;
    std::vector<bool> withDroppedFields;
    while (!text.empty()) {
        const std::string_view line = TakeLine(text);
        withDroppedFields.push_back(!SplitFields(line, lines.emplace_back()).empty());
    }
    if (report) {
        std::vector<std::string*> fields;
        for (ObservationLine& line : lines)
            fields.insert(fields.end(), {&line.output, &line.capital, &line.labour});
        report->foreignSeparatorMended = MendForeignSeparator(fields, report->separator);
        for (std::size_t i = 0; i < lines.size(); ++i)
            Review(*report, i + 1, lines[i], withDroppedFields[i]);
    }
    return lines;
}

std::string LoadNotice(const ObservationFileReport& report)
{
    std::string notice;
    if (report.firstLineNotNumbers != 0)
        notice += "\nСтрока " + std::to_string(report.firstLineNotNumbers) + ": " + report.notNumberMessage
                  + ". Ячейки загружены так, как они записаны в файле.";
    if (report.firstLineWithExtraFields != 0)
        notice += "\nСтрока " + std::to_string(report.firstLineWithExtraFields)
                  + ": полей больше трёх; то, что после третьего «:», не загружено.";
    if (!notice.empty())
        notice = "Файл загружен, но в нём не только наблюдения Y:K:L." + notice;
    if (report.foreignSeparatorMended) {
        const std::string ours(1, report.separator);
        notice = "Числа в файле записаны с десятичным разделителем «"
                 + std::string(1, OtherDecimalSeparator(ours[0])) + "», а в настройках системы он «" + ours
                 + "»: числа загружены с «" + ours + "»." + (notice.empty() ? "" : "\n" + notice);
    }
    return notice;
}

std::vector<ObservationLine> ReadObservationFile(const std::string& path, ObservationFileReport* report)
{
    return LinesToLoad(ReadRegularFile(path, kMaxObservationFileBytes), report);
}

std::vector<ObservationLine> ReadObservationStream(int descriptor, const std::string& name,
                                                   ObservationFileReport* report)
{
    return LinesToLoad(ReadDescriptor(descriptor, name, kMaxObservationFileBytes), report);
}

void LoadObservations(Workbook& book, const std::vector<ObservationLine>& lines)
{
    if (lines.size() > static_cast<std::size_t>(kMaxObservationCount))
        throw CountError("Файл не загружен: строк в нём больше, чем может быть наблюдений ("
                         + std::to_string(kMaxObservationCount) + ").");
    ClearCommand(book);

    // The end state of adding the lines one at a time, each filling the last
    // observation row and raising the count by one, then lowering the count
    // by one: the first line lands in the last row, line j > 0 in row
    // first + j, and the count ends at first + k - 1.
    const int k = static_cast<int>(lines.size());
    const int first = ParseObservationCount(book.countText);
    const std::string finalText = std::to_string(first + k - 1);
    ParseObservationCount(finalText);  // refuses before a line is written

    Table& observations = book.observations;
    if (k > 0)
        WriteLine(observations, observations.rowCount() - 1, lines.front());
    // The count the last line left, so that the final text is a change and
    // CountRule runs once, on it.
    book.countText = std::to_string(first + k);
    SetCountText(book, finalText);
    for (int j = 1; j < k; ++j)
        WriteLine(observations, first + j, lines[static_cast<std::size_t>(j)]);
}

std::string FormatObservationFile(const Table& observations)
{
    std::string text;
    // Reading drops one leading byte-order mark, so a first cell that begins
    // with U+FEFF keeps it only behind a mark of the file's own.
    if (observations.rowCount() > 1
        && observations.cell(ObservationColumn::kY, 1).starts_with(kByteOrderMark))
        text = kByteOrderMark;
    for (int row = 1; row < observations.rowCount(); ++row) {
        text += observations.cell(ObservationColumn::kY, row);
        text += ':';
        text += observations.cell(ObservationColumn::kK, row);
        text += ':';
        text += observations.cell(ObservationColumn::kL, row);
        text += "\r\n";
    }
    return text;
}

void WriteObservationFile(const std::string& path, const Table& observations)
{
    const std::string text = FormatObservationFile(observations);
    // Never write what reading refuses: CR LF line ends and UTF-8 may make
    // the file of a table longer than the file it was loaded from.
    if (text.size() > kMaxObservationFileBytes)
        throw FileError(EFBIG, FileAction::Write, path,
                        "в нём было бы больше " + std::to_string(kMaxObservationFileBytes >> 20)
                            + " МБ, а файл больше этого программа не читает");
    ReplaceFile(path, text);
}

}  // namespace model
