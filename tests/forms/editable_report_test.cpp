// «Файл → Сохранить отчёт для редактирования…»: the report as an .odt with
// the worked solution, saved from the real window and read back, once by
// LibreOffice.

#include "forms/Unit1.h"
#include "tests/forms/main_window_fixture.h"
#include "tests/model/spreadsheet_files.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <regex>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Every test here triggers the save command of the main window, sets saveChoice so the replaced
// save dialog returns a name in the temporary folder, and inspects the package written there.
class EditableReportTest : public MainWindowFixture {
protected:
    // The document's text, content.xml, from the saved .odt `name`.
    std::string savedContent(const QString& name) const
    {
        // Unzips the whole package and returns the part named content.xml, or an empty string when
        // the file or that part is missing, so the contains checks that follow fail instead of the
        // test crashing.
        const spreadsheet_files::Parts parts = spreadsheet_files::Unzip(contents(path(name)).toStdString());
        const auto found = std::find_if(parts.begin(), parts.end(),
                                        [](const auto& part) { return part.first == "content.xml"; });
        return found == parts.end() ? std::string() : found->second;
    }

    static bool contains(const std::string& text, const std::string& piece)
    {
        return text.find(piece) != std::string::npos;
    }
};

TEST_F(EditableReportTest, IsAnOpenDocumentWithTheReportTheWorkedSolutionAndTheCharts)
{
    // The command must sit in the menu bar's first menu; front() needs the menu bar to hold at
    // least one action.
    QMenu* first = window->menuBar()->actions().front()->menu();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->actions().contains(action(u"Сохранить отчёт для редактирования…")));
    // The shown caption carries "&" before the mnemonic letter; action() finds the command by its
    // caption without it.
    EXPECT_EQ(action(u"Сохранить отчёт для редактирования…")->text(),
              QStringLiteral("Сохранить отчёт для &редактирования…"));

    computeExample();
    // A forecast table with one filled Y cell is handed to the window, so the report can carry
    // that forecast, checked below as 220,904191.
    model::Table forecast(model::ForecastColumn::kCount);
    forecast.setCell(model::ForecastColumn::kY, 1, "220,904191");
    window->setForecastSource([&forecast] { return &forecast; });
    // The chosen name lacks an extension, and the file is read back as report.odt, so saving
    // appends .odt.
    saveChoice = path(u"report"_s);
    action(u"Сохранить отчёт для редактирования…")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(requests.back().filter, QStringLiteral("Документ OpenDocument (*.odt)"));

    const spreadsheet_files::Parts parts =
        spreadsheet_files::Unzip(contents(path(u"report.odt"_s)).toStdString());
    ASSERT_FALSE(parts.empty());
    // The type comes first, as OpenDocument requires of a package.
    EXPECT_EQ(parts.front().first, "mimetype");
    EXPECT_EQ(parts.front().second, "application/vnd.oasis.opendocument.text");
    // Exactly two entries lie under Pictures/.
    EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                            [](const auto& part) { return part.first.rfind("Pictures/", 0) == 0; }),
              2)
        << "the chart and the residual chart";

    const std::string content = savedContent(u"report.odt"_s);
    // Each chart keeps its shape on the page, as it has in the window.
    const std::pair<const char*, QWidget*> charts[] = {{"chart.png", window->Chart1},
                                                       {"residuals.png", window->residualChart}};
    for (const auto& [name, chart] : charts) {
        SCOPED_TRACE(name);
        std::smatch frame;
        ASSERT_TRUE(std::regex_search(content, frame,
                                      std::regex(std::string("draw:name=\"") + name
                                                 + R"(" svg:width="([0-9.]+)pt" svg:height="([0-9.]+)pt")")));
        // frame[1] is the width and frame[2] the height in points, so their ratio must match the
        // widget's: a 600×300 widget needs a frame whose height over width is 0.5 within 0.01,
        // whatever its size in points.
        EXPECT_NEAR(std::stod(frame[2]) / std::stod(frame[1]), double(chart->height()) / chart->width(),
                    0.01);
    }
    // Figures use the decimal comma as the window shows them; each piece is named when it is
    // missing.
    for (const std::string piece :
         {"a=0,254133", "Y=1,014651*(K^0,254133)*(L^0,745867)", "R2= 94,171 %", "Решение по шагам",
          "= 11,687754 / 45,990670 = 0,254133", "= 1283,826080 / 23 = 55,819 %",
          "= 1 − 2566,698465 / 44029,833333", "0,041224", "220,904191"})
        EXPECT_TRUE(contains(content, piece)) << piece;
}

TEST_F(EditableReportTest, HoldsTheResultsOfTheDataItShows)
{
    computeExample();
    // A new data set replaces the computed example, so the report must show results of the data
    // now shown, not the earlier ones.
    button(u"Новая")->click();
    typeSmallDataSet();
    saveChoice = path(u"small.odt"_s);
    action(u"Сохранить отчёт для редактирования…")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const std::string content = savedContent(u"small.odt"_s);
    EXPECT_TRUE(contains(content, "Y=2,147193*(K^0,500000)*(L^0,500000)"));
    EXPECT_FALSE(contains(content, "0,254133")) << "the 1928 data's a";

    // Data with an empty cell have no results: no document, and no dialog before saying so.
    expectReportRefusedForAnEmptyCell(action(u"Сохранить отчёт для редактирования…"),
                                      QStringLiteral("empty.odt"));
}

// LibreOffice opens the document and finds in it what the window shows and
// the worked solution's steps.
TEST_F(EditableReportTest, LibreOfficeReadsTheFiguresInIt)
{
    computeExample();
    saveChoice = path(u"report.odt"_s);
    action(u"Сохранить отчёт для редактирования…")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // The package is converted to UTF-8 text, so the pieces below are looked for in the document's
    // text rather than in its XML.
    const std::filesystem::path text = spreadsheet_files::ConvertWithLibreOffice(
        path(u"report.odt"_s).toStdString(), "txt", "report.txt", "txt:Text (encoded):UTF8");
    const std::string converted = spreadsheet_files::ReadBytes(text);
    for (const std::string piece :
         {"Производственная функция Кобба-Дугласа: Y=1,014651*(K^0,254133)*(L^0,745867)", "Aср=55,819 %",
          "R2= 94,171 %", "= (24 · 1,570108 − 9,450256 · 2,750702) / (24 · 5,637417 − 9,450256²)",
          "= (2,750702 − 2,401623) / 24 = 0,349079 / 24 = 0,014545", "1,014651", "= 1 − 0,058295 = 0,941705",
          "209,808"})
        EXPECT_TRUE(contains(converted, piece)) << piece;
}

}  // namespace
