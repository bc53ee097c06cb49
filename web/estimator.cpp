/*
 * Holds the web page's state: the observation workbook with bounded undo and redo histories, and
 * the forecast table with its count text. Each command that may change the observations runs
 * through step, which copies the workbook, runs the change under Outcome so that any exception
 * becomes the returned message, and keeps the copy as an undo entry only when the tables differ.
 * compute and the forecast commands also use Outcome but leave the history alone. The view methods
 * read the workbook and build statistics and chart scales on each call.
 */
#include "web/estimator.h"

#include "model/chart_scale.h"
#include "model/clipboard_block.h"
#include "model/compute.h"
#include "model/diagnostics.h"
#include "model/estimation.h"
#include "model/observation_file.h"
#include "model/prediction_interval.h"
#include "model/report.h"
#include "model/statistics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <utility>

namespace web {

namespace {

// Steps this many back, as in the window.
constexpr std::size_t kUndoLimit = 100;

// The message of what a command throws, or the empty text when it went through.
template <typename Command>
std::string Outcome(Command command)
{
    // Only std::exception is caught; its message is what the page shows, so an empty text means
    // the command went through.
    try {
        command();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Round limits over every value of the series; 0 .. 1 without values.
void SetScale(ChartView& chart, double low, double high)
{
    const model::ChartScale scale = model::NiceChartScale(low, high);
    chart.minimum = scale.minimum;
    chart.maximum = scale.maximum;
    chart.ticks.clear();
    // Evenly spaced over the whole range: with limits 0 .. 10 and 6 ticks, step is 2 and the ticks
    // are 0, 2, 4, 6, 8, 10.
    const double step = (scale.maximum - scale.minimum) / (scale.tickCount - 1);
    for (int tick = 0; tick < scale.tickCount; ++tick)
        chart.ticks.push_back(scale.minimum + tick * step);
}

}  // namespace

Estimator::Estimator()
{
    // The headers are set here, so both tables have them before any view is built.
    model::SetTableHeaders(m_book);
    model::SetForecastHeaders(m_forecast);
}

template <typename Change>
std::string Estimator::step(Change change, bool mergeCountSteps)
{
    // A full copy taken before the change, so even a change that throws after altering the tables
    // can be undone.
    model::Workbook before = m_book;
    std::string message = Outcome(change);
    // If the tables are unchanged, as with a refused count, nothing is recorded and
    // m_lastStepWasCount keeps its value.
    if (model::SameTables(before, m_book))
        return message;
    // Count changes one after another are one step, as the arrows make many.
    if (!(mergeCountSteps && m_lastStepWasCount)) {
        m_undo.push_back(std::move(before));
        // Past 100 entries, the oldest is dropped.
        if (m_undo.size() > kUndoLimit)
            m_undo.pop_front();
    }
    // Any new change makes the redo states unreachable.
    m_redo.clear();
    m_lastStepWasCount = mergeCountSteps;
    return message;
}

std::string Estimator::setCountText(std::string_view text)
{
    return step([&] { model::SetCountText(m_book, text); }, true);
}

std::string Estimator::stepCount(int step)
{
    int count = 0;
    // A count text that does not parse returns its message and changes nothing.
    const std::string invalid = Outcome([&] { count = model::ParseObservationCount(m_book.countText); });
    if (!invalid.empty())
        return invalid;
    // clamp keeps the new count within 0 .. kMaxObservationCount, and the text then takes the same
    // path as typed text, merged with the count steps around it.
    return setCountText(std::to_string(std::clamp(count + step, 0, model::kMaxObservationCount)));
}

bool Estimator::accepts(char32_t character)
{
    return model::DigitFilter(character, kSeparator);
}

void Estimator::typeCell(int column, int row, const std::string& text)
{
    // No message is returned; a typed cell that leaves the table unchanged adds no step.
    step([&] { m_book.observations.setCell(column, row, text); });
}

std::string Estimator::pasteBlock(int column, int row, std::string_view text)
{
    return step([&] { model::PasteObservations(m_book, column, row, text, kSeparator); });
}

std::string Estimator::newCommand()
{
    return step([&] { model::NewCommand(m_book); });
}

std::string Estimator::clearCommand()
{
    return step([&] { model::ClearCommand(m_book); });
}

std::string Estimator::loadFile(const std::string& name, std::string_view bytes)
{
    // The data are cleared only once the file has been read.
    if (bytes.size() > model::kMaxObservationFileBytes)
        return model::FileError(EFBIG, model::FileAction::Read, name).what();
    model::ObservationFileReport report(kSeparator);
    const std::vector<model::ObservationLine> lines =
        model::ParseObservationText(model::DecodeFileText(bytes), &report);
    // Only the load is a step; the notice about skipped lines is returned only when the load threw
    // nothing.
    const std::string error = step([&] { model::LoadObservations(m_book, lines); });
    return error.empty() ? model::LoadNotice(report) : error;
}

std::string Estimator::compute()
{
    // Runs outside step, so computing adds no undo entry and does not clear redo.
    return Outcome([&] { model::ComputeWithStatistics(m_book, kSeparator); });
}

std::string Estimator::fileBytes() const
{
    return model::FormatObservationFile(m_book.observations);
}

void Estimator::undo()
{
    if (m_undo.empty())
        return;
    // std::exchange puts the undo state in place and hands back the current one for redo; clearing
    // the merge flag makes the next count change start a new step.
    m_redo.push_back(std::exchange(m_book, std::move(m_undo.back())));
    m_undo.pop_back();
    m_lastStepWasCount = false;
}

void Estimator::redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(std::exchange(m_book, std::move(m_redo.back())));
    m_redo.pop_back();
    m_lastStepWasCount = false;
}

StatisticsView Estimator::statistics() const
{
    // Statistics and diagnostics are each optional; lines appear only for those the book holds,
    // statistics first.
    std::vector<model::StatisticsLine> lines = m_book.statistics
                                                   ? model::StatisticsLines(*m_book.statistics, kSeparator)
                                                   : std::vector<model::StatisticsLine>();
    if (m_book.diagnostics) {
        const std::vector<model::StatisticsLine> diagnostics =
            model::DiagnosticsLines(*m_book.diagnostics, kSeparator);
        lines.insert(lines.end(), diagnostics.begin(), diagnostics.end());
    }
    StatisticsView view;
    for (const model::StatisticsLine& line : lines) {
        view.labels.push_back(line.label);
        view.values.push_back(line.value);
    }
    return view;
}

ChartView Estimator::fitChart() const
{
    ChartView chart;
    std::vector<double> observed;
    std::vector<double> fitted;
    for (const model::ChartPoint& point : m_book.observedSeries) {
        chart.labels.push_back(point.label);
        observed.push_back(point.value);
    }
    for (const model::ChartPoint& point : m_book.fittedSeries)
        fitted.push_back(point.value);
    // Observed and fitted values are pooled, so both series share one scale.
    std::vector<double> heights = observed;
    heights.insert(heights.end(), fitted.begin(), fitted.end());
    // With no points, the default 0 .. 1 axis with ticks 0 and 1 stays.
    if (!heights.empty()) {
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        SetScale(chart, *low, *high);
    }
    chart.series = {std::move(observed), std::move(fitted)};
    return chart;
}

ChartView Estimator::residualChart() const
{
    ChartView chart;
    std::vector<double> residuals;
    double largest = 0;
    if (m_book.diagnostics) {
        chart.labels = m_book.diagnostics->years;
        residuals = m_book.diagnostics->residuals;
        for (const double residual : residuals)
            largest = std::max(largest, std::fabs(residual));
    }
    // Symmetric about the zero line, so that signs read at a glance.
    SetScale(chart, -(largest > 0 ? largest : 1), largest > 0 ? largest : 1);
    // A flat zero series of the same length as the residuals, drawn as the reference line.
    std::vector<double> zeroLine(residuals.size(), 0.0);
    chart.series = {std::move(residuals), std::move(zeroLine)};
    return chart;
}

std::string Estimator::setForecastCountText(std::string_view text)
{
    // The count is kept as text and stored only when CountRule accepts it against the forecast
    // table; a refusal leaves the old text.
    return Outcome([&] { m_forecastCount = model::CountRule(text, {&m_forecast}); });
}

void Estimator::typeForecastCell(int column, int row, const std::string& text)
{
    // Forecast edits are not recorded in the undo history.
    m_forecast.setCell(column, row, text);
}

std::string Estimator::computeForecast()
{
    return Outcome([&] {
        // The basis is read from the workbook at the moment of the call, so the forecast uses
        // whatever model the book holds then.
        model::ForecastCommand(m_forecast, m_forecastCount, model::ForecastBasisOf(m_book), kSeparator);
    });
}

void Estimator::clearForecast()
{
    model::ClearForecast(m_forecast, m_forecastCount);
}

std::string Estimator::reportHtml(const std::string& chartImage, const std::string& residualImage) const
{
    // The forecast table is passed by pointer alongside the workbook.
    return model::ReportHtml(m_book, kSeparator, chartImage, residualImage, &m_forecast);
}

}  // namespace web
