/*
 * Builds the report's HTML as one string, section by section: observation and calculation tables,
 * result captions, an optional worked solution, statistics and diagnostics as two-column tables,
 * the fit table, an optional forecast table and the charts. Every user or computed text goes
 * through Escaped before it enters the markup. ReportHtml and EditableReportHtml differ only in
 * whether WorkedSolution's steps reach the shared Report.
 */
#include "model/report.h"

#include "model/statistics.h"
#include "model/workbook.h"
#include "model/worked_solution.h"

#include <algorithm>
#include <string>
#include <vector>

namespace model {

namespace {

// Replaces &, <, > and " with entities, so no text can open a tag or end the double-quoted
// attribute values this file writes. Every other character, the apostrophe included, is copied
// unchanged.
std::string Escaped(const std::string& text)
{
    std::string html;
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

const std::string kTableStart = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"";
// Small type keeps the nine columns of the calculation table on A4, and
// numbers are never broken across lines.
const std::string kDataTableStart = kTableStart + " style=\"font-size: 7pt; white-space: nowrap\">";

// A label whose leading spaces HTML would drop.
std::string Indented(const std::string& label)
{
    // find_first_not_of gives npos for an empty or all-space label, and min turns that into the
    // size, so substr still gets a valid position. Example: "  R²" gives two &nbsp; followed by
    // R².
    const std::size_t spaces = std::min(label.find_first_not_of(' '), label.size());
    std::string html;
    for (std::size_t i = 0; i < spaces; ++i)
        html += "&nbsp;";
    return html + Escaped(label.substr(spaces));
}

// The table's header row and data rows, the header repeated on every page.
std::string TableHtml(const Table& table)
{
    // Row 0 is taken as the header and put in thead, which is what repeats it on each printed
    // page. Rows from 1 on are data, aligned right.
    std::string html = kDataTableStart + "<thead><tr>";
    for (int column = 0; column < table.columnCount(); ++column)
        html += "<th>" + Escaped(table.cell(column, 0)) + "</th>";
    html += "</tr></thead>";
    for (int row = 1; row < table.rowCount(); ++row) {
        html += "<tr>";
        for (int column = 0; column < table.columnCount(); ++column)
            html += "<td align=\"right\">" + Escaped(table.cell(column, row)) + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

// Lines of the statistics page as a two-column table, headings in bold across both.
std::string LinesHtml(const std::vector<StatisticsLine>& lines)
{
    std::string html = kTableStart + " width=\"100%\">";
    for (const StatisticsLine& line : lines) {
        if (line.value.empty())
            html += "<tr><td colspan=\"2\"><b>" + Escaped(line.label) + "</b></td></tr>";
        else
            html += "<tr><td>" + Indented(line.label) + "</td><td>" + Escaped(line.value) + "</td></tr>";
    }
    return html + "</table>";
}

std::string StatisticsHtml(const std::optional<Statistics>& statistics, char separator)
{
    if (!statistics)
        return "<p>Не вычислена.</p>";
    return LinesHtml(StatisticsLines(*statistics, separator));
}

std::string DiagnosticsHtml(const std::optional<Diagnostics>& diagnostics, char separator)
{
    if (!diagnostics)
        return "<p>Не вычислена.</p>";
    return LinesHtml(DiagnosticsLines(*diagnostics, separator));
}

// Whether the forecast window's table holds a forecast output.
bool HoldsForecast(const Table& forecast)
{
    // Row 0 is the header, so only rows from 1 count. A single non-empty Y cell is enough to print
    // the forecast section.
    for (int row = 1; row < forecast.rowCount(); ++row)
        if (!forecast.cell(ForecastColumn::kY, row).empty())
            return true;
    return false;
}

// A worked line with its `^{…}` exponents raised.
std::string WorkedLineHtml(const std::string& line)
{
    // Escaping comes first so that the inserted sup tags are not escaped themselves. Escaped
    // leaves ^, { and } alone, so they are still found in the escaped text.
    std::string html = Escaped(line);
    // Example: "K^{0,35}" becomes "K<sup>0,35</sup>". The '}' is replaced first because it lies
    // after `at`, so `at` stays valid. The next search starts at the inserted <sup>, which holds
    // no "^{". A "^{" with no later '}' ends the loop and stays as plain text.
    for (std::size_t at = html.find("^{"); at != std::string::npos; at = html.find("^{", at)) {
        const std::size_t end = html.find('}', at);
        if (end == std::string::npos)
            break;
        html.replace(end, 1, "</sup>");
        html.replace(at, 2, "<sup>");
    }
    return html;
}

std::string WorkedSolutionHtml(const std::vector<WorkedStep>& steps)
{
    std::string html = "<h3>Решение по шагам</h3>"
                       "<p>Промежуточные числа округлены до шести знаков; программа считает без этого "
                       "округления, так что последняя цифра при счёте вручную может отличаться.</p>";
    for (const WorkedStep& step : steps) {
        html += "<p><b>" + Escaped(step.title) + "</b>";
        for (const std::string& line : step.lines)
            html += "<br/>" + WorkedLineHtml(line);
        html += "</p>";
    }
    return html;
}

// The report, with the worked solution after the results when `worked` is given.
std::string Report(const Workbook& book, char separator, const std::string& chartImage,
                   const std::string& residualImage, const Table* forecast,
                   const std::vector<WorkedStep>* worked)
{
    // The count shown is the count text as the book holds it, not a count of table rows.
    std::string html = "<html><body>"
                       "<h2>Производственная функция Кобба-Дугласа</h2>"
                       "<p>Y = A·K<sup>a</sup>·L<sup>1−a</sup>; число наблюдений: "
                       + Escaped(book.countText) + ".</p>";
    html += "<h3>Наблюдения</h3>" + TableHtml(book.observations);
    html += "<h3>Расчётная таблица</h3>" + TableHtml(book.calculation);
    html += "<h3>Результаты</h3><p>";
    for (const std::string* caption : {&book.aCaption, &book.ACaption, &book.bCaption})
        html += Escaped(*caption) + "<br/>";
    html += "Производственная функция Кобба-Дугласа: " + Escaped(book.formula) + "<br/>"
            + Escaped(book.meanErrorCaption) + "<br/>" + Escaped(book.r2Caption) + "</p>";
    // Only EditableReportHtml passes steps, so the worked solution appears only in that report,
    // between the results and the statistics.
    if (worked != nullptr)
        html += WorkedSolutionHtml(*worked);
    html += "<h3>Статистика</h3>" + StatisticsHtml(book.statistics, separator);
    html += "<h3>Диагностика</h3>" + DiagnosticsHtml(book.diagnostics, separator);
    html += "<h3>Аппроксимация</h3>" + TableHtml(book.fit);
    // A null forecast pointer, or a table with no Y value, leaves out the whole section, heading
    // included.
    if (forecast && HoldsForecast(*forecast))
        html += "<h3>Прогноз</h3>" + TableHtml(*forecast);
    // The chart has a page of its own, so that its heading is never left behind.
    html += "<h3 style=\"page-break-before: always\">График</h3><p><img src=\"" + Escaped(chartImage)
            + "\" width=\"600\"/></p>";
    // ReportHtml's default residual name is empty, which drops this section, while the main chart
    // is always referenced.
    if (!residualImage.empty())
        html += "<h3>Остатки</h3><p><img src=\"" + Escaped(residualImage) + "\" width=\"600\"/></p>";
    return html + "</body></html>";
}

}  // namespace

std::string ReportHtml(const Workbook& book, char separator, const std::string& chartImage,
                       const std::string& residualImage, const Table* forecast)
{
    return Report(book, separator, chartImage, residualImage, forecast, nullptr);
}

std::string EditableReportHtml(const Workbook& book, char separator, const std::string& chartImage,
                               const std::string& residualImage, const Table* forecast)
{
    // WorkedSolution runs before any HTML is built, so a book it throws for yields no partial
    // report.
    const std::vector<WorkedStep> worked = WorkedSolution(book, separator);
    return Report(book, separator, chartImage, residualImage, forecast, &worked);
}

}  // namespace model
