#include "cli/text_report.h"

#include "cli/json_stream.h"
#include "model/diagnostics.h"
#include "model/statistics.h"
#include "model/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

namespace {

// Whether a data row of a table holds any text: the reports leave out the others.
bool IsWritten(const model::Table& table, int row)
{
    for (int column = 0; column < table.columnCount(); ++column)
        if (!table.cell(column, row).empty())
            return true;
    return false;
}

// Characters on screen of a UTF-8 text: every byte but continuation bytes.
std::size_t Width(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

// The widest a column is padded to. A longer cell is printed whole and
// shifts the rest of its row: one long cell does not widen every row, so the
// report stays about as long as the cells it prints.
constexpr std::size_t kMaxColumnWidth = 24;

// The header and the data rows that hold any text, in right-aligned columns
// two blanks apart, read from the table as they are printed.
void PrintTable(std::ostream& out, const model::Table& table)
{
    const auto columns = static_cast<std::size_t>(table.columnCount());
    std::vector<std::string> header;
    header.reserve(columns);
    for (int column = 0; column < table.columnCount(); ++column)
        header.push_back(model::Trimmed(table.cell(column, 0)));
    std::vector<std::size_t> widths;
    widths.reserve(columns);
    for (const std::string& cell : header)
        widths.push_back(std::min(Width(cell), kMaxColumnWidth));
    // An empty row widens nothing.
    for (int row = 1; row < table.rowCount(); ++row)
        for (std::size_t column = 0; column < columns; ++column)
            widths[column] = std::max(
                widths[column], std::min(Width(table.cell(static_cast<int>(column), row)), kMaxColumnWidth));
    std::string text;
    const auto line = [&](const auto& cellAt) {
        text.clear();
        for (std::size_t column = 0; column < columns; ++column) {
            const std::string& cell = cellAt(column);
            if (column > 0)
                text += "  ";
            text.append(widths[column] - std::min(widths[column], Width(cell)), ' ');
            text += cell;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    line([&](std::size_t column) -> const std::string& { return header[column]; });
    for (int row = 1; row < table.rowCount(); ++row)
        if (IsWritten(table, row))
            line([&](std::size_t column) -> const std::string& {
                return table.cell(static_cast<int>(column), row);
            });
}

// Lines of the statistics page, values lined up after the widest label.
void PrintLines(std::ostream& out, const std::vector<model::StatisticsLine>& lines)
{
    std::size_t width = 0;
    for (const model::StatisticsLine& line : lines)
        width = std::max(width, Width(line.label));
    for (const model::StatisticsLine& line : lines) {
        if (line.value.empty())
            out << line.label << '\n';
        else
            out << line.label << std::string(width - Width(line.label) + 2, ' ') << line.value << '\n';
    }
}

}  // namespace

ForecastRun RunForecasts(const model::Workbook& book,
                         const std::vector<std::pair<std::string, std::string>>& planned, char separator)
{
    ForecastRun run;
    model::SetForecastHeaders(run.table);
    std::string countText = model::CountRule(std::to_string(planned.size()), {&run.table});
    for (std::size_t i = 0; i < planned.size(); ++i) {
        run.table.setCell(model::ForecastColumn::kK, static_cast<int>(i) + 1, planned[i].first);
        run.table.setCell(model::ForecastColumn::kL, static_cast<int>(i) + 1, planned[i].second);
    }
    run.forecasts = model::ForecastCommand(run.table, countText, model::ForecastBasisOf(book), separator);
    return run;
}

void PrintReport(std::ostream& out, const model::Workbook& book, char separator,
                 const std::optional<ForecastRun>& forecast, const std::optional<std::string>& error)
{
    // What a failed estimation left in the tables and captions is no result.
    if (error && !book.statistics) {
        out << "Вычисление не выполнено\n" << *error << '\n';
        return;
    }
    out << "Расчётная таблица\n";
    PrintTable(out, book.calculation);
    out << '\n'
        << book.aCaption << '\n'
        << book.ACaption << '\n'
        << book.bCaption << '\n'
        << "Производственная функция Кобба-Дугласа: " << book.formula << '\n'
        << book.meanErrorCaption << "\n\n"
        << "Аппроксимация\n";
    PrintTable(out, book.fit);
    out << '\n' << book.r2Caption << '\n';
    if (book.statistics) {
        out << "\nСтатистика\n";
        PrintLines(out, model::StatisticsLines(*book.statistics, separator));
    }
    if (book.diagnostics) {
        out << "\nДиагностика\n";
        PrintLines(out, model::DiagnosticsLines(*book.diagnostics, separator));
    }
    if (forecast) {
        out << "\nПрогноз\n";
        PrintTable(out, forecast->table);
    }
    if (error)
        out << "\nОшибка\n" << *error << '\n';
}

namespace {

// A number JSON can write; null for one that is not finite.
Json JsonNumber(double value)
{
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// A figure's value, or null when it has none.
Json JsonFigure(const model::Figure& figure)
{
    return figure.known() ? JsonNumber(figure.value) : Json(nullptr);
}

Json JsonEstimate(const model::Estimate& estimate)
{
    return {{"estimate", JsonFigure(estimate.value)}, {"standard_error", JsonFigure(estimate.standardError)}};
}

Json JsonCoefficient(const model::Coefficient& coefficient)
{
    Json json = JsonEstimate(coefficient);
    json["t"] = JsonFigure(coefficient.t);
    json["p"] = JsonFigure(coefficient.p);
    json["ci95"] = {JsonFigure(coefficient.low), JsonFigure(coefficient.high)};
    return json;
}

// The statistics as numbers; a figure the data do not give is null.
Json JsonStatistics(const std::optional<model::Statistics>& statistics)
{
    if (!statistics)
        return nullptr;
    const model::Statistics& s = *statistics;
    Json json;
    json["n"] = s.n;
    json["a"] = JsonCoefficient(s.a);
    json["b"] = JsonCoefficient(s.b);
    json["A"] = {{"estimate", JsonFigure(s.A.value)},
                 {"standard_error", JsonFigure(s.A.standardError)},
                 {"ci95", {JsonFigure(s.ALow), JsonFigure(s.AHigh)}}};
    json["r2"] = JsonFigure(s.r2);
    json["adjusted_r2"] = JsonFigure(s.adjustedR2);
    json["f"] = JsonFigure(s.f);
    json["f_p"] = JsonFigure(s.fP);
    json["residual_standard_error"] = JsonFigure(s.residualStandardError);
    json["alpha"] = JsonEstimate(s.alpha);
    json["beta"] = JsonEstimate(s.beta);
    json["c"] = JsonEstimate(s.c);
    json["alpha_plus_beta"] = JsonEstimate(s.alphaPlusBeta);
    json["constant_returns"] = {{"f", JsonFigure(s.crsF)},
                                {"p", JsonFigure(s.crsP)},
                                {"conclusion", model::ConstantReturnsConclusion(s)}};
    json["mean_relative_error"] = JsonFigure(s.meanRelativeError);
    return json;
}

// Ŷ, MPK and MPL at one point, with its year when `withYear`.
Json JsonMarginal(const model::MarginalProducts& point, bool withYear)
{
    Json json;
    if (withYear)
        json["year"] = point.label;
    json["fitted"] = JsonNumber(point.fitted);
    json["mpk"] = JsonNumber(point.capital);
    json["mpl"] = JsonNumber(point.labour);
    return json;
}

// The fit in levels; its figures are null when it did not converge, and `failure` says why.
Json JsonLevelsFit(const model::LevelsFit& fit)
{
    return {{"converged", fit.converged()},
            {"failure", fit.converged() ? Json(nullptr) : Json(fit.failure)},
            {"iterations", fit.iterations},
            {"a", JsonCoefficient(fit.a)},
            {"A", JsonCoefficient(fit.A)},
            {"rss", JsonFigure(fit.rss)},
            {"r2", JsonFigure(fit.r2)},
            {"start_rss", JsonFigure(fit.startRss)},
            {"start_r2", JsonFigure(fit.startR2)}};
}

// The data rows of a table that hold any text, each an array of its cells.
void WriteRows(JsonStream& json, std::string_view key, const model::Table& table)
{
    json.key(key);
    json.beginArray();
    std::vector<std::string> cells(static_cast<std::size_t>(table.columnCount()));
    for (int row = 1; row < table.rowCount(); ++row) {
        if (!IsWritten(table, row))
            continue;
        for (int column = 0; column < table.columnCount(); ++column)
            cells[static_cast<std::size_t>(column)] = table.cell(column, row);
        json.value(cells);
    }
    json.end();
}

// The fit in levels, the residual tests, the trend fit and the marginal products; a figure the data do not
// give is null. The residuals and the marginal products by year are written one year at a time.
void WriteDiagnostics(JsonStream& json, const std::optional<model::Diagnostics>& diagnostics)
{
    json.key("diagnostics");
    if (!diagnostics) {
        json.value(nullptr);
        return;
    }
    const model::Diagnostics& d = *diagnostics;
    const model::ResidualTests& r = d.tests;
    json.beginObject();
    json.member("levels_fit", JsonLevelsFit(d.levels));
    json.key("residuals");
    json.beginArray();
    for (std::size_t i = 0; i < d.residuals.size(); ++i)
        json.value({{"year", d.years[i]}, {"residual", JsonNumber(d.residuals[i])}});
    json.end();
    json.member("residual_tests_line",
                {{"a", JsonNumber(d.leastSquaresA)}, {"b", JsonNumber(d.leastSquaresB)}});
    json.member("newey_west", {{"lag", d.neweyWest.lag},
                               {"a", JsonCoefficient(d.neweyWest.a)},
                               {"b", JsonCoefficient(d.neweyWest.b)}});
    json.member("durbin_watson", {{"statistic", JsonFigure(r.durbinWatson)},
                                  {"p", JsonFigure(r.durbinWatsonP)},
                                  {"p_approximate", r.durbinWatsonPApproximate},
                                  {"conclusion", model::DurbinWatsonConclusion(r)}});
    json.member("breusch_godfrey", {{"lm", JsonFigure(r.breuschGodfrey)},
                                    {"p", JsonFigure(r.breuschGodfreyP)},
                                    {"conclusion", model::BreuschGodfreyConclusion(r)}});
    json.member("jarque_bera", {{"skewness", JsonFigure(r.skewness)},
                                {"kurtosis", JsonFigure(r.kurtosis)},
                                {"jb", JsonFigure(r.jarqueBera)},
                                {"p", JsonFigure(r.jarqueBeraP)},
                                {"conclusion", model::JarqueBeraConclusion(r)}});
    json.member("trend", {{"a", JsonCoefficient(d.trend.a)},
                          {"lambda", JsonCoefficient(d.trend.lambda)},
                          {"b", JsonCoefficient(d.trend.b)},
                          {"r2", JsonFigure(d.trend.r2)},
                          {"tfp_growth_percent", JsonFigure(d.trend.productivityGrowth)}});
    json.key("marginal_products");
    json.beginObject();
    json.member("at_means", JsonMarginal(d.atMeans, false));
    json.key("by_year");
    json.beginArray();
    for (const model::MarginalProducts& point : d.marginal)
        json.value(JsonMarginal(point, true));
    json.end();
    json.end();
    json.end();
}

// Each forecast with its K and L texts and its interval; null when none ran through.
Json JsonForecasts(const std::optional<ForecastRun>& forecast)
{
    if (!forecast)
        return nullptr;
    Json json = Json::array();
    for (std::size_t i = 0; i < forecast->forecasts.size(); ++i) {
        const model::Forecast& f = forecast->forecasts[i];
        const int row = static_cast<int>(i) + 1;
        json.push_back({{"K", forecast->table.cell(model::ForecastColumn::kK, row)},
                        {"L", forecast->table.cell(model::ForecastColumn::kL, row)},
                        {"forecast", JsonNumber(f.y)},
                        {"low", JsonFigure(f.interval.low)},
                        {"high", JsonFigure(f.interval.high)}});
    }
    return json;
}

}  // namespace

void PrintJson(std::ostream& out, const model::Workbook& book, const std::optional<ForecastRun>& forecast,
               const std::optional<std::string>& error)
{
    JsonStream json(out);
    json.beginObject();
    WriteRows(json, "observations", book.observations);
    WriteRows(json, "calculation", book.calculation);
    WriteRows(json, "fit", book.fit);
    json.member("captions", {{"a", book.aCaption},
                             {"A", book.ACaption},
                             {"b", book.bCaption},
                             {"mean_error", book.meanErrorCaption},
                             {"r2", book.r2Caption}});
    json.member("formula", book.formula);
    json.member("alfa", JsonNumber(book.alfa));
    json.member("A", JsonNumber(book.A));
    json.member("statistics", JsonStatistics(book.statistics));
    WriteDiagnostics(json, book.diagnostics);
    json.member("forecasts", JsonForecasts(forecast));
    json.member("error", error ? Json(*error) : Json(nullptr));
    json.end();
    out << '\n';
}

}  // namespace cli
