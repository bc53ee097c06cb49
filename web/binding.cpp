// The estimator as JavaScript sees it: the page calls these and shows what
// they return; every rule and figure is the model's.

#include "web/estimator.h"

#include "model/table.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

namespace {

using emscripten::val;

// Copies each text, in order, into a new JavaScript array; embind turns each std::string into a JS
// string.
val Strings(const std::vector<std::string>& texts)
{
    val array = val::array();
    for (const std::string& text : texts)
        array.call<void>("push", text);
    return array;
}

val Numbers(const std::vector<double>& values)
{
    val array = val::array();
    for (const double value : values)
        array.call<void>("push", value);
    return array;
}

// Rows of cell texts, the header row first.
val Rows(const model::Table& table)
{
    val rows = val::array();
    // One row buffer is reused for every row; Strings copies it into a JS array before the next
    // row overwrites it.
    std::vector<std::string> row(static_cast<std::size_t>(table.columnCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int column = 0; column < table.columnCount(); ++column)
            row[static_cast<std::size_t>(column)] = table.cell(column, r);
        rows.call<void>("push", Strings(row));
    }
    return rows;
}

// Turns a ChartView into a plain JS object whose field names are the ones the page reads.
val Chart(const web::ChartView& chart)
{
    val view = val::object();
    view.set("labels", Strings(chart.labels));
    val series = val::array();
    for (const std::vector<double>& values : chart.series)
        series.call<void>("push", Numbers(values));
    view.set("series", series);
    view.set("minimum", chart.minimum);
    view.set("maximum", chart.maximum);
    view.set("ticks", Numbers(chart.ticks));
    return view;
}

// Everything the main window shows, for the page to draw.
val View(const web::Estimator& estimator)
{
    // Statistics and both charts are rebuilt from the estimator's state on every call, so each
    // view reflects the latest change.
    const model::Workbook& book = estimator.book();
    val view = val::object();
    view.set("countText", book.countText);
    view.set("observations", Rows(book.observations));
    view.set("calculation", Rows(book.calculation));
    view.set("fit", Rows(book.fit));
    view.set("aCaption", book.aCaption);
    view.set("ACaption", book.ACaption);
    view.set("bCaption", book.bCaption);
    view.set("meanErrorCaption", book.meanErrorCaption);
    view.set("r2Caption", book.r2Caption);
    view.set("formula", book.formula);
    // Labels and values go as two parallel arrays of equal length.
    const web::StatisticsView statistics = estimator.statistics();
    view.set("statisticsLabels", Strings(statistics.labels));
    view.set("statisticsValues", Strings(statistics.values));
    view.set("fitChart", Chart(estimator.fitChart()));
    view.set("residualChart", Chart(estimator.residualChart()));
    view.set("canUndo", estimator.canUndo());
    view.set("canRedo", estimator.canRedo());
    return view;
}

val ForecastView(const web::Estimator& estimator)
{
    val view = val::object();
    view.set("countText", estimator.forecastCountText());
    view.set("rows", Rows(estimator.forecastTable()));
    return view;
}

bool Accepts(int codePoint)
{
    // JavaScript passes a code point as a number; it is cast to char32_t for the estimator's
    // filter.
    return web::Estimator::accepts(static_cast<char32_t>(codePoint));
}

// The file's bytes as they are, not re-encoded by a text conversion.
val FileBytes(const web::Estimator& estimator)
{
    const std::string bytes = estimator.fileBytes();
    // typed_memory_view points straight into the local string's buffer, which is freed when this
    // returns; slice copies the bytes into a Uint8Array that JavaScript owns.
    return val::global("Uint8Array")
        .new_(
            emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())))
        .call<val>("slice");
}

// These wrappers take std::string, which embind converts from a JS string, and pass it on to the
// estimator's methods.
std::string LoadFile(web::Estimator& estimator, const std::string& name, const std::string& bytes)
{
    return estimator.loadFile(name, bytes);
}

std::string SetCountText(web::Estimator& estimator, const std::string& text)
{
    return estimator.setCountText(text);
}

std::string PasteBlock(web::Estimator& estimator, int column, int row, const std::string& text)
{
    return estimator.pasteBlock(column, row, text);
}

std::string SetForecastCountText(web::Estimator& estimator, const std::string& text)
{
    return estimator.setForecastCountText(text);
}

}  // namespace

// Registers Estimator for JavaScript. view, forecastView, fileBytes, accepts and the string-taking
// commands go through the wrappers above; the rest bind member functions directly, and accepts is
// a class function called without an instance.
EMSCRIPTEN_BINDINGS(cobb_douglas)
{
    emscripten::class_<web::Estimator>("Estimator")
        .constructor<>()
        .function("view", &View)
        .function("setCountText", &SetCountText)
        .function("stepCount", &web::Estimator::stepCount)
        .class_function("accepts", &Accepts)
        .function("typeCell", &web::Estimator::typeCell)
        .function("pasteBlock", &PasteBlock)
        .function("newCommand", &web::Estimator::newCommand)
        .function("clearCommand", &web::Estimator::clearCommand)
        .function("loadFile", &LoadFile)
        .function("compute", &web::Estimator::compute)
        .function("fileBytes", &FileBytes)
        .function("undo", &web::Estimator::undo)
        .function("redo", &web::Estimator::redo)
        .function("forecastView", &ForecastView)
        .function("setForecastCountText", &SetForecastCountText)
        .function("typeForecastCell", &web::Estimator::typeForecastCell)
        .function("computeForecast", &web::Estimator::computeForecast)
        .function("clearForecast", &web::Estimator::clearForecast)
        .function("reportHtml", &web::Estimator::reportHtml);
}
