/*
 * Tests the HTML report built from a workbook: the observation table, fitted results, statistics,
 * diagnostics, chart and residual images, and the escaping of cell text. A computed three-row book
 * feeds most cases. Variants then drop the residual image, the statistics or the forecast values,
 * and each test checks that the matching section is left out or shown with a placeholder. The
 * editable report is checked for a worked solution placed between the results and the statistics,
 * which the plain report lacks.
 */
#include "model/report.h"

#include "model/compute.h"
#include "model/estimation.h"
#include "model/workbook.h"

#include "tests/model/figures.h"

#include <gtest/gtest.h>

#include <string>

namespace model {
namespace {

bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// The small data set whose fit is a = 0.5, A = 2.147193, computed.
Workbook SmallComputedBook()
{
    // Three observations whose decimal text uses ',' as the separator, the same one passed to the
    // computation, so "3,5" reads as 3.5.
    Workbook book;
    SetCountText(book, "3");
    const char* data[3][3] = {{"2", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}};
    for (int row = 1; row <= 3; ++row)
        for (int column = ObservationColumn::kY; column <= ObservationColumn::kL; ++column)
            book.observations.setCell(column, row, data[row - 1][column - 1]);
    // EXPECT_TRUE only records a failure, so the book is still returned and the calling test goes
    // on against whatever was computed.
    EXPECT_TRUE(ComputeWithStatistics(book, ',').complete());
    return book;
}

TEST(ReportHtml, HoldsTheTablesResultsStatisticsAndChart)
{
    Workbook book = SmallComputedBook();
    // Markup characters in a cell check escaping; the raw "<1999" must not appear in the HTML.
    book.observations.setCell(ObservationColumn::kYear, 2, "<1999 & 2000>");

    const std::string html = ReportHtml(book, ',', "chart.png", "residuals.png");
    for (const std::string piece :
         {"<th>Производство(Y)</th>", "<td align=\"right\">3,5</td>", "&lt;1999 &amp; 2000&gt;",
          "<td align=\"right\">Sum</td>", "a=0,500000", "A=2,147193", "b=0,7642",
          "Y=2,147193*(K^0,500000)*(L^0,500000)", "Aср=8,902 %", "R2= 97,010 %",
          "<td>&nbsp;&nbsp;&nbsp;&nbsp;стандартная ошибка a</td><td>0,177452</td>",
          "<td align=\"right\">8,589</td>", "<img src=\"chart.png\"", "<h3>Диагностика</h3>",
          "<td>Статистика Дарбина–Уотсона DW</td><td>недостаточно наблюдений</td>",
          "<b>Технический прогресс: Z = c₀ + c₁·X + λ·t</b>",
          "<h3>Остатки</h3><p><img src=\"residuals.png\""})
        EXPECT_TRUE(Contains(html, piece)) << piece;
    EXPECT_FALSE(Contains(html, "<1999"));

    // With no residual image name, the residuals section is left out entirely.
    EXPECT_FALSE(Contains(ReportHtml(book, ',', "chart.png"), "<h3>Остатки</h3>"));

    // With statistics and diagnostics cleared, each section stays in the report with the "Не
    // вычислена." placeholder instead of vanishing.
    book.statistics.reset();
    book.diagnostics.reset();
    const std::string empty = ReportHtml(book, ',', "chart.png");
    EXPECT_TRUE(Contains(empty, "<h3>Статистика</h3><p>Не вычислена.</p>"));
    EXPECT_TRUE(Contains(empty, "<h3>Диагностика</h3><p>Не вычислена.</p>"));
}

// Solow's residuals are autocorrelated far beyond doubt; the report says how far.
TEST(ReportHtml, WritesATinyPAsItsNumber)
{
    const std::string html = ReportHtml(figures::Example("solow-1957.txt"), ',', "chart.png");
    // A p-value this small is written in exponent form with the comma separator rather than
    // rounded to zero.
    EXPECT_TRUE(Contains(html, "p-значение DW (против ρ &gt; 0)</td><td>7,635E-31</td>"));
}

TEST(ReportHtml, HoldsTheForecastsOnlyWhenTheForecastTableHasOne)
{
    Workbook book;
    Table forecast(ForecastColumn::kCount);
    forecast.setHeaders({"Год", "Капитал (K)", "Труд (L)", "Прогноз Y", "95 % интервал прогноза"});
    forecast.setCell(ForecastColumn::kYear, 1, "1923");
    forecast.setCell(ForecastColumn::kK, 1, "450");
    forecast.setCell(ForecastColumn::kL, 1, "170");
    // A forecast row that has K and L but no predicted Y gives no forecast section; {} means no
    // residual image.
    EXPECT_FALSE(Contains(ReportHtml(book, ',', "chart.png", {}, &forecast), "<h3>Прогноз</h3>"));

    forecast.setCell(ForecastColumn::kY, 1, "220,904191");
    forecast.setCell(ForecastColumn::kInterval, 1, "[193,866518; 251,712683]");
    const std::string html = ReportHtml(book, ',', "chart.png", {}, &forecast);
    for (const std::string piece : {"<h3>Прогноз</h3>", "<th>95 % интервал прогноза</th>",
                                    "<td align=\"right\">220,904191</td>", "[193,866518; 251,712683]"})
        EXPECT_TRUE(Contains(html, piece)) << piece;
    // Without a forecast table, the forecast section is also absent.
    EXPECT_FALSE(Contains(ReportHtml(book, ',', "chart.png"), "<h3>Прогноз</h3>"));
}

// The editable report is the report with the worked solution after the
// results, its exponents raised; the PDF's report has none.
TEST(ReportHtml, EditableReportAddsTheWorkedSolutionAfterTheResults)
{
    Workbook book = SmallComputedBook();

    // The editable report's sections are located by their headings, so the order checks below
    // compare string positions.
    const std::string editable = EditableReportHtml(book, ',', "chart.png", "residuals.png", nullptr);
    const std::size_t results = editable.find("<h3>Результаты</h3>");
    const std::size_t worked = editable.find("<h3>Решение по шагам</h3>");
    const std::size_t statistics = editable.find("<h3>Статистика</h3>");
    ASSERT_NE(worked, std::string::npos);
    EXPECT_LT(results, worked);
    EXPECT_LT(worked, statistics);
    for (const std::string piece :
         {"<b>Коэффициент A — совокупная производительность факторов</b><br/>A = e<sup>b</sup> = "
          "e<sup>0,764161</sup> = 2,147193",
          "K<sup>0,500000</sup> · L<sup>0,500000</sup>", "<img src=\"residuals.png\""})
        EXPECT_TRUE(Contains(editable, piece)) << piece;
    // Exponents in the editable report are raised with <sup>, so no "^{" exponent markup may
    // remain.
    EXPECT_EQ(editable.find("^{"), std::string::npos);

    EXPECT_FALSE(Contains(ReportHtml(book, ',', "chart.png", "residuals.png"), "Решение по шагам"));
}

}  // namespace
}  // namespace model
