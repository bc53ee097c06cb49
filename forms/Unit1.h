#pragma once

#include "model/compute.h"
#include "model/estimation.h"
#include "model/workbook.h"
#include "ui_Unit1.h"

#include <QMainWindow>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QAction;
class QLineSeries;
class RecentFilesMenu;
class WorkbookHistory;
class YearChartView;

// The main window: observations, calculation and fit tables, results, chart
// and the toolbar of commands. It owns all the program's data.
class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    model::Workbook& workbook() { return m_book; }

    // Asked by "Сохранить отчёт…" for the forecast window's table (or null),
    // so that the report holds the forecasts too.
    using ForecastSource = std::function<const model::Table*()>;
    void setForecastSource(ForecastSource source) { m_forecast = std::move(source); }

    // The estimated coefficients, 0 until "Вычислить" has run.
    double& alfa;
    double& A;

    QMenu* PopupMenu1;     // the observation table's context menu
    QAction* N5;           // «Очистить»
    QAction* N7;           // «Загрузить»
    QLineSeries* Series1;  // «Производство» on «График»
    QLineSeries* Series2;  // «ПФ (Кобба-Дугласа)» on «График»

    // The "Статистика" page.
    QWidget* statisticsPage;
    StringGrid* statisticsGrid;
    // The "Остатки" page: residuals by year about the zero line.
    QWidget* residualPage;
    YearChartView* residualChart;
    QLineSeries* residualLine;
    QLineSeries* zeroLine;
    // The chart's context menu.
    QMenu* chartMenu;
    RecentFilesMenu* RecentFiles;  // "Недавние файлы", the observation files used last

    // The commands of the menu bar and of the chart's context menu.
    struct {
        QAction* saveReport;  // «Сохранить отчёт…»
        // «Сохранить расчёт в таблицу…»: an .xlsx with live formulas.
        QAction* saveCalculation;
        // «Сохранить отчёт для редактирования…»: an .odt with the worked solution.
        QAction* saveEditableReport;
        QAction* undo;         // «Отменить» (Ctrl+Z) a change of the observations
        QAction* redo;         // «Повторить» (Ctrl+Shift+Z)
        QAction* forecast;     // «Прогнозирование…»: the forecast window
        QAction* instruction;  // «Инструкция» (F1)
        QAction* methodPage;   // «Страница о методе»
        QAction* about;        // «О программе…»: the about box
        QAction* saveChart;    // «Сохранить график…»
    } actions{};

    void FormShow();
    // Sizes the window to its client area and menu bar, or to `available` (less the
    // window's frame) when that is smaller: then the tables and charts give up
    // rows, up to kMostHeightGivenUp pixels, and the client area scrolls
    // beyond that.
    void fitInto(const QRect& available);
    static constexpr int kMostHeightGivenUp = 156;
    void LabeledEdit1Change(const QString& text);
    void LabeledEdit1KeyPress(char32_t& key);
    void StringGrid1KeyPress(char32_t& key);
    void SpeedButton2Click();  // «Вычислить»
    void SpeedButton5Click();  // «Новая»
    void SpeedButton6Click();  // «Окрыть»
    void SpeedButton7Click();  // «Сохранить»
    void SpeedButton8Click();  // «О программе»: the page on the method in the browser
    void SpeedButton9Click();  // «Выход»
    void N5Click();            // «Очистить»
    void N7Click();            // «Загрузить»
    void saveChartPicture();
    void saveReport();
    void saveCalculationSheet();
    void saveEditableReport();
    // "Окрыть" once the file is chosen; also a file named on the command line.
    // A .csv, .xlsx or .ods file loads through loadSpreadsheet.
    void loadObservationFile(const QString& path);
    void StringGrid1Paste(const std::string& text, int column, int row);
    void StringGrid1SetEditText(int column, int row, const std::string& text);
    void showForecastWindow();
    void showInstruction();
    void showAboutBox();

signals:
    // The window was closed: the program ends with it.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An observation file dropped onto the window loads as "Окрыть" loads it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setUpWindow();
    void setUpToolbar();
    void setUpTables();
    void setUpChart();
    void setUpStatisticsPage();
    void setUpResidualPage();
    // "Файл", "Правка", "Окна" and "Справка", left to right.
    void setUpMenuBar();
    // The desktop's New, Open and Save keys (Ctrl+N, Ctrl+O, Ctrl+S) and F9 for
    // "Новая ", "Окрыть", "Сохранить" and "Вычислить".
    void setUpShortcuts();

    // Copies the workbook's count text, captions, formula, chart lines,
    // statistics and residuals into the controls.
    void showWorkbook();
    void showChart();
    void showStatistics();
    void showResiduals();
    // Loads a spreadsheet's observations, asking for the sheet and columns
    // when the pick is not plain (remembered per file).
    void loadSpreadsheet(const QString& path);
    // "Вычислить": the estimation of the observations, shown.
    model::ComputeOutcome compute();
    // compute() for a report, which must hold the results of the observations
    // it shows: throws, saying so, when an empty cell leaves them without.
    void computeForReport();
    // The layout's heights, from which shortenClientArea takes `cut` pixels.
    void rememberDesignedHeights();
    void shortenClientArea(int cut);

    int m_designedClientHeight = 0;
    int m_designedResultsTop = 0;
    int m_bandBelowPage = 0;
    std::vector<std::pair<QWidget*, int>> m_designedHeights;
    // The window frame fitInto counted with.
    QMargins m_fittedFrame;

    model::Workbook m_book;
    ForecastSource m_forecast;
    WorkbookHistory* m_history;
    // What the statistics page shows: the lines of m_book.statistics.
    model::Table m_statisticsTable{model::StatisticsColumn::kCount};
};

extern TForm1* Form1;
