#pragma once

#include "model/table.h"
#include "model/workbook.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// What the web page works on: the main window's workbook with its undo
// history and the forecast window's table, all texts written with the
// decimal comma. Plain C++, so that it builds and is tested natively too;
// web/binding.cpp hands it to JavaScript.
namespace web {

// A chart's value axis and its points, as the window's charts draw them.
struct ChartView {
    std::vector<std::string> labels;
    std::vector<std::vector<double>> series;
    double minimum = 0;
    double maximum = 1;
    // The grid lines' values, both limits included.
    std::vector<double> ticks{0, 1};
};

// The statistics page as its label and value columns.
struct StatisticsView {
    std::vector<std::string> labels;
    std::vector<std::string> values;
};

class Estimator {
public:
    static constexpr char kSeparator = ',';

    Estimator();

    const model::Workbook& book() const { return m_book; }
    const model::Table& forecastTable() const { return m_forecast; }
    const std::string& forecastCountText() const { return m_forecastCount; }

    // The count field's new text; the message a user reads when the rule
    // refuses it (the text stays shown), else the empty text.
    std::string setCountText(std::string_view text);
    // The count's arrows: one more or one fewer, within 0 .. the limit.
    std::string stepCount(int step);
    // Whether a typed character reaches a cell or the count field.
    static bool accepts(char32_t character);
    // A cell of a data row of the observation table, as typed.
    void typeCell(int column, int row, const std::string& text);

    // Each returns the message a user reads, or the empty text.
    std::string pasteBlock(int column, int row, std::string_view text);
    std::string newCommand();
    std::string clearCommand();
    // Reads a file's bytes as "Окрыть" reads a file; the error or, after a
    // load, the notice about lines that are not numbers.
    std::string loadFile(const std::string& name, std::string_view bytes);
    // "Вычислить"; an empty cell stops it silently, as in the window.
    std::string compute();

    // The bytes of the observation file "Сохранить" writes.
    std::string fileBytes() const;

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();

    StatisticsView statistics() const;
    ChartView fitChart() const;
    ChartView residualChart() const;

    // The forecast window: its count field, a typed K or L, "Расчитать" and "Очистить".
    std::string setForecastCountText(std::string_view text);
    void typeForecastCell(int column, int row, const std::string& text);
    std::string computeForecast();
    void clearForecast();

    // The printable report; the charts are pictures at these addresses.
    std::string reportHtml(const std::string& chartImage, const std::string& residualImage) const;

private:
    // Runs a change to the observations as one undo step when it changed them.
    template <typename Change>
    std::string step(Change change, bool mergeCountSteps = false);

    model::Workbook m_book;
    std::deque<model::Workbook> m_undo;
    std::deque<model::Workbook> m_redo;
    bool m_lastStepWasCount = false;

    model::Table m_forecast{model::ForecastColumn::kCount};
    std::string m_forecastCount = "1";
};

}  // namespace web
