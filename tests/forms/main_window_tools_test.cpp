// The statistics page, the clipboard, pictures, the report, dropping a file
// and the keyboard shortcuts of the main window, on the real widgets.

#include "forms/Unit1.h"
#include "forms/export.h"
#include "forms/file_chooser.h"
#include "model/file_io.h"
#include "tests/forms/main_window_fixture.h"
#include "tests/forms/pdf_text.h"
#include "tests/save_targets.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineSeries>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// After this file is loaded, the tests expect 24 observations.
const QString kExample = QStringLiteral(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");

// statistic looks up a value on the statistics page by its label, and press sends the platform's
// binding for a standard shortcut.
class MainWindowToolsTest : public MainWindowFixture {
protected:
    // The statistics page's value on the line with `label`, or a null text.
    QString statistic(const QString& label) const
    {
        StringGrid* grid = window->statisticsGrid;
        // Rows are read from 1 through rowCount inclusive, matching cellText's numbering. The
        // first row with a matching label wins.
        for (int row = 1; row <= grid->model()->rowCount(); ++row)
            if (cellText(grid, model::StatisticsColumn::kLabel, row) == label)
                return cellText(grid, model::StatisticsColumn::kValue, row);
        // A null text for a missing label, so a comparison with the expected value fails and shows
        // what was missing.
        return {};
    }

    static void press(QWidget* target, QKeySequence::StandardKey key)
    {
        // Copy and Paste resolve to this platform's own keys, so the tests name no key
        // combination.
        const QKeySequence keys(key);
        QTest::keySequence(target, keys);
    }
};

TEST_F(MainWindowToolsTest, TheChartsValueAxisDependsOnTheDataShownOnly)
{
    struct Axis {
        double minimum, maximum;
        int ticks;
    };
    // Takes the first vertical axis and assumes it is a QValueAxis.
    const auto axis = [](const TForm1& form) {
        const auto* values = static_cast<const QValueAxis*>(form.Chart1->chart()->axes(Qt::Vertical).front());
        return Axis{values->min(), values->max(), values->tickCount()};
    };
    computeExample();
    const Axis fresh = axis(*window);
    // Round limits in round steps.
    EXPECT_EQ(fresh.minimum, 100);
    EXPECT_EQ(fresh.maximum, 250);
    EXPECT_EQ(fresh.ticks, 4);

    // Another data set charted, then the same example again.
    // Output from 100 to 190: an axis of three lines, which rounding from the
    // previous ticks carried over to the next data set.
    QFile other(path(u"other.txt"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Three colon-separated fields per line, the same form the window writes on save, as the
    // shortcut test shows.
    other.write("100:100:100\n150:130:110\n190:160:120\n");
    other.close();
    // openChoice is the answer the fixture gives to the open dialog.
    openChoice = other.fileName();
    button(u"Окрыть")->click();
    button(u"Вычислить")->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Output up to 190 is rounded up to an axis top of 200.
    EXPECT_EQ(axis(*window).maximum, 200);
    computeExample();
    const Axis again = axis(*window);
    // The example charted again gets exactly its first axis, so no tick or limit from the other
    // data set carries over.
    EXPECT_EQ(again.minimum, fresh.minimum);
    EXPECT_EQ(again.maximum, fresh.maximum);
    EXPECT_EQ(again.ticks, fresh.ticks);
}

TEST_F(MainWindowToolsTest, ComputeFillsTheStatisticsPageAndClearAndNewEmptyIt)
{
    // The page strip holds four pages, and the statistics page is the third. It starts empty until
    // a computation runs.
    ASSERT_EQ(window->w->count(), 4);
    EXPECT_EQ(window->w->widget(2), window->statisticsPage);
    EXPECT_EQ(window->w->tabText(2), QStringLiteral("Статистика"));
    EXPECT_EQ(window->statisticsGrid->model()->rowCount(), 0);

    computeExample();
    // Values are shown with a comma and six decimal places.
    EXPECT_EQ(statistic(u"a"_s), u"0,254133"_s);
    EXPECT_EQ(statistic(QStringLiteral("    стандартная ошибка a")), u"0,041224"_s);
    EXPECT_EQ(statistic(QStringLiteral("Проверка α + β = 1, F(1; 21)")), u"0,1956"_s);
    // The diagnostics follow the statistics on the same page, the fit in levels first.
    EXPECT_EQ(statistic(QStringLiteral("a (в уровнях)")), u"0,249617"_s);
    EXPECT_EQ(statistic(QStringLiteral("R² в уровнях")), u"0,941752"_s);
    EXPECT_EQ(statistic(QStringLiteral("Статистика Дарбина–Уотсона DW")), u"1,6164"_s);
    EXPECT_EQ(statistic(QStringLiteral("λ")), u"0,006176"_s);
    // The indented line labelled with the observation number 24 carries the fitted value and the
    // two marginal products for it.
    EXPECT_EQ(statistic(QStringLiteral("    24")),
              QStringLiteral("Ŷ = 209,808492; MPK = 0,123711; MPL = 0,971983"));

    // Both the clear action and the New button must empty the page.
    action(u"Очистить")->trigger();
    EXPECT_EQ(window->statisticsGrid->model()->rowCount(), 0);

    computeExample();
    button(u"Новая")->click();
    EXPECT_EQ(window->statisticsGrid->model()->rowCount(), 0);
}

// No line of the page is cut: headings, labels, values and readings fit their columns. Solow's series fails
// the residual tests, so its page holds every kind of line.
TEST_F(MainWindowToolsTest, TheStatisticsPageShowsEveryLineWhole)
{
    openChoice = QStringLiteral(COBB_EXAMPLES_DIR "/solow-1957.txt");
    button(u"Окрыть")->click();
    button(u"Вычислить")->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The page is made current before measuring, so the grid has its laid-out column widths.
    window->w->setCurrentWidget(window->statisticsPage);
    StringGrid* grid = window->statisticsGrid;
    // Over 100 lines confirms that the page was filled with every kind of line.
    ASSERT_GT(grid->model()->rowCount(), 100);
    const QFontMetrics metrics(grid->font());
    for (const int column : {model::StatisticsColumn::kLabel, model::StatisticsColumn::kValue}) {
        // widest is found only to name the text in a failure message. The check itself uses the
        // view's size hint.
        QString widest;
        for (int row = 1; row <= grid->model()->rowCount(); ++row) {
            const QString text = cellText(grid, column, row);
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
        }
        // The width the view's delegate asks for its widest cell, margins included.
        const QAbstractItemView* view = grid;
        // The call goes through a QAbstractItemView pointer, where sizeHintForColumn is public.
        EXPECT_LE(view->sizeHintForColumn(column), grid->columnWidth(column)) << widest.toStdString();
    }
}

TEST_F(MainWindowToolsTest, AComputationThatStopsShowsNoStatistics)
{
    computeExample();
    // Emptying one K cell makes the next computation stop. The page and both residual series must
    // then be emptied, not left from the run before.
    window->workbook().observations.setCell(model::ObservationColumn::kK, 5, "");
    button(u"Вычислить")->click();
    EXPECT_EQ(window->statisticsGrid->model()->rowCount(), 0);
    EXPECT_EQ(window->residualLine->count(), 0);
    EXPECT_EQ(window->zeroLine->count(), 0);
}

TEST_F(MainWindowToolsTest, TheResidualPageChartsEachYearsResidualAboutZero)
{
    // The residual page is the fourth.
    EXPECT_EQ(window->w->widget(3), window->residualPage);
    EXPECT_EQ(window->w->tabText(3), QStringLiteral("Остатки"));
    computeExample();
    const std::vector<double>& residuals = window->workbook().diagnostics->residuals;
    // One point per year, with x running from 0 to 23 and y taken from the diagnostics' residuals.
    ASSERT_EQ(window->residualLine->count(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(window->residualLine->at(i), QPointF(i, residuals[static_cast<std::size_t>(i)])) << i;
    // Row 2 of the calculation table shows Z − Z(X) = −0,058180.
    EXPECT_NEAR(window->residualLine->at(1).y(), -0.05818, 1e-6);
    // The zero line runs from the first x to the last.
    EXPECT_EQ(window->zeroLine->points(), QList<QPointF>({{0, 0}, {23, 0}}));
    const auto* values = static_cast<QValueAxis*>(window->residualChart->chart()->axes(Qt::Vertical).front());
    // The axis is symmetric about zero, and its limits cover the largest and smallest residuals.
    EXPECT_EQ(values->min(), -values->max());
    EXPECT_GE(values->max(), *std::max_element(residuals.begin(), residuals.end()));
    EXPECT_LE(values->min(), *std::min_element(residuals.begin(), residuals.end()));
}

TEST_F(MainWindowToolsTest, CtrlCCopiesTheSelectionAndTheWholeTableWithHeaders)
{
    computeExample();
    StringGrid* grid = window->StringGrid1;
    grid->setFocus();
    // Model rows 1 and 2 across the Y to L columns give two lines of three tab-separated values. A
    // partial selection copies no headers.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(1, model::ObservationColumn::kY),
                                                  grid->model()->index(2, model::ObservationColumn::kL)),
                                   QItemSelectionModel::ClearAndSelect);
    press(grid, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"101\t107\t105\n112\t114\t110\n"_s);

    // Selecting the whole table adds the header line and the year column.
    grid->selectAll();
    press(grid, QKeySequence::Copy);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 26);  // headers, 24 rows, the empty text after the last line break
    EXPECT_EQ(lines.front(), QStringLiteral("  Год \tПроизводство(Y)\tКапитал (K)\tТруд (L)"));
    // Index 24 is the last data row, because index 0 holds the headers.
    EXPECT_EQ(lines[24], u"24\t240\t431\t161"_s);

    // The calculation table selects whole rows; numbers are copied as shown.
    StringGrid* calculation = window->StringGrid3;
    calculation->setFocus();
    // Model row 1 is the year 2 row. Numbers are copied with the same six decimals the grid shows.
    calculation->selectRow(1);
    press(calculation, QKeySequence::Copy);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral(
            "2\t0,018868\t-0,038840\t-0,000733\t0,000356\t0,019340\t-0,058180\t0,001509\t149,794027\n"));
}

TEST_F(MainWindowToolsTest, CtrlVPastesABlockAtTheCurrentCellAndRaisesTheCount)
{
    StringGrid* grid = window->StringGrid1;
    grid->setFocus();
    // Pasting at model row 0 in column Y fills Y, K and L of rows 1 to 3.
    grid->setCurrentIndex(grid->model()->index(0, model::ObservationColumn::kY));
    // CRLF line ends and a dot decimal are both accepted. "3.5" is shown as "3,5".
    QGuiApplication::clipboard()->setText(u"2\t1\t1\r\n3.5\t2\t1\r\n8\t8\t2\r\n"_s);
    press(grid, QKeySequence::Paste);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The count grows to fit the block, and the year column is numbered for the new rows.
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(window->StringGrid3->model()->rowCount(), 3);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kY, 2), u"3,5"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kYear, 3), u"3"_s);
    button(u"Вычислить")->click();
    // The pasted rows are complete enough to compute a result.
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
}

TEST_F(MainWindowToolsTest, ABlockWithAWordIsRefusedWhole)
{
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 1, u"7"_s);
    StringGrid* grid = window->StringGrid1;
    grid->setCurrentIndex(grid->model()->index(0, model::ObservationColumn::kY));
    // Semicolons also separate values. The "x" in the second line's second field makes the whole
    // block fail.
    QGuiApplication::clipboard()->setText(u"1;2\n3;x\n"_s);
    deliver([&] { press(grid, QKeySequence::Paste); });

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(),
              QStringLiteral("Блок не вставлен: «x» — не число.\nСтрока 2, столбец «Капитал (K)»."));
    // Nothing is applied: the count stays 1, the earlier 7 stays, and K stays empty.
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kY, 1), u"7"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kK, 1), u""_s);
}

TEST_F(MainWindowToolsTest, CopiedObservationsPasteBackIntoANewTable)
{
    computeExample();
    StringGrid* grid = window->StringGrid1;
    grid->setFocus();
    // Rows 0 to 23, Y through L, are copied without the year or the headers, so the block pastes
    // back into the same columns.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, model::ObservationColumn::kY),
                                                  grid->model()->index(23, model::ObservationColumn::kL)),
                                   QItemSelectionModel::ClearAndSelect);
    press(grid, QKeySequence::Copy);
    button(u"Новая")->click();
    grid->setCurrentIndex(grid->model()->index(0, model::ObservationColumn::kY));
    press(grid, QKeySequence::Paste);

    EXPECT_EQ(window->LabeledEdit1->text(), u"24"_s);
    button(u"Вычислить")->click();
    // The round trip reproduces the example's a exactly.
    EXPECT_EQ(window->Label2->text(), u"a=0,254133"_s);
}

TEST_F(MainWindowToolsTest, TypingStaysFilteredAndCtrlVInAnOpenEditorPastesTheBlock)
{
    StringGrid* grid = window->StringGrid1;
    // Typing is still filtered: "1x,5" becomes "1,5".
    typeIntoCell(grid, model::ObservationColumn::kY, 1, u"1x,5"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kY, 1), u"1,5"_s);

    // With the editor open, Ctrl+V pastes the block at the editor's cell, in place of what was typed.
    QGuiApplication::clipboard()->setText(u"2\n3\n"_s);
    grid->setCurrentIndex(grid->model()->index(0, model::ObservationColumn::kK));
    // Typing "4" opens an editor on K of row 1.
    QTest::keyClicks(grid, u"4"_s);
    QLineEdit* editor = nullptr;
    // The open editor is the visible line edit under the viewport; if there are several, the last
    // visible one wins.
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr);
    // Pasting in the editor replaces the typed 4 with the block and raises the count to 2.
    press(editor, QKeySequence::Paste);
    EXPECT_EQ(window->LabeledEdit1->text(), u"2"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kK, 1), u"2"_s);
    EXPECT_EQ(cellText(grid, model::ObservationColumn::kK, 2), u"3"_s);
}

TEST_F(MainWindowToolsTest, TheChartsMenuSavesPngAndSvgPictures)
{
    computeExample();
    EXPECT_EQ(window->Chart1->contextMenuPolicy(), Qt::CustomContextMenu);
    ASSERT_TRUE(window->chartMenu->actions().contains(action(u"Сохранить график…")));
    EXPECT_EQ(action(u"Сохранить график…")->text(), QStringLiteral("Сохранить график…"));

    // A name without an extension is saved as chart.png, so PNG is the default format.
    saveChoice = path(u"chart"_s);
    action(u"Сохранить график…")->trigger();
    const QByteArray png = contents(path(u"chart.png"_s));
    // The file must begin with the PNG signature. On failure its first bytes are shown in hex.
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << png.left(8).toHex().toStdString();
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png, "PNG"));
    // The picture is rendered at three times the chart widget's size.
    EXPECT_EQ(picture.size(), window->Chart1->size() * 3);

    // The upper-case ".SVG" still selects SVG, and the file keeps that name.
    saveChoice = path(u"chart.SVG"_s);
    action(u"Сохранить график…")->trigger();
    const QByteArray svg = contents(path(u"chart.SVG"_s));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    // The SVG carries the series title as text, not only as shapes.
    EXPECT_TRUE(svg.contains(QStringLiteral("ПФ (Кобба-Дугласа)").toUtf8()));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowToolsTest, TheReportIsAnA4PdfWithTheResults)
{
    QMenu* first = window->menuBar()->actions().front()->menu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), QStringLiteral("&Файл"));
    EXPECT_TRUE(first->actions().contains(action(u"Сохранить отчёт…")));
    EXPECT_EQ(action(u"Сохранить отчёт…")->text(), QStringLiteral("Сохранить &отчёт…"));

    computeExample();
    // The report asks for the forecast window's table, as start-up wires it.
    model::Table forecast(model::ForecastColumn::kCount);
    forecast.setCell(model::ForecastColumn::kY, 1, "220,904191");
    window->setForecastSource([&forecast] { return &forecast; });
    saveChoice = path(u"report"_s);
    action(u"Сохранить отчёт…")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The last dialog request must have offered the PDF filter.
    ASSERT_EQ(requests.back().filter, QStringLiteral("Документ PDF (*.pdf)"));

    const QByteArray pdf = contents(path(u"report.pdf"_s));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595"));  // A4, 595 × 842 points
    const QString text = PdfText(pdf);
    // The pieces cover the results, the statistics, the diagnostics, the residuals and the
    // forecast taken from the table supplied above.
    for (const QString& piece :
         {QStringLiteral("a=0,254133"), QStringLiteral("A=1,014651"),
          QStringLiteral("Y=1,014651*(K^0,254133)*(L^0,745867)"), QStringLiteral("Aср=55,819 %"),
          QStringLiteral("R2= 94,171 %"), QStringLiteral("0,041224"), QStringLiteral("209,808"),
          QStringLiteral("1283,826080"), QStringLiteral("Диагностика"), QStringLiteral("0,006176"),
          QStringLiteral("Остатки"), QStringLiteral("2564,648514"), QStringLiteral("Прогноз"),
          QStringLiteral("220,904191")})
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString();
}

// The chart picture and the report are saved as the observation file is:
// the same targets refused with the same messages, the same links kept.
TEST_F(MainWindowToolsTest, PicturesAndReportsAreSavedAsObservationFilesAre)
{
    computeExample();
    struct Writer {
        const char* name;
        std::function<void(const QString&)> write;
        QByteArray start;  // the first bytes of what it writes
    };
    // Each writer pairs with the bytes it writes first, which are used to check that its output
    // reached the link's target.
    const Writer writers[] = {
        {"chart picture", [this](const QString& file) { exporting::SaveChartPicture(window->Chart1, file); },
         "\x89PNG"},
        {"report",
         [this](const QString& file) {
             exporting::WriteReport(file, window->workbook(), ',', window->Chart1, window->Chart1, nullptr);
         },
         "%PDF-"},
        {"editable report",
         [this](const QString& file) {
             exporting::WriteEditableReport(file, window->workbook(), ',', window->Chart1, window->Chart1,
                                            nullptr);
         },
         "PK\x03\x04"},
    };
    const std::filesystem::path refusedFolder = path(u"refused"_s).toStdString();
    std::filesystem::create_directory(refusedFolder);
    const std::vector<save_targets::RefusedTarget> refused = save_targets::MakeRefusedTargets(refusedFolder);
    // The folder listing is taken once and compared after every refused attempt, so no writer
    // leaves a partial or temporary file.
    const std::vector<std::string> before = save_targets::FolderState(refusedFolder);
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        for (const save_targets::RefusedTarget& c : refused) {
            SCOPED_TRACE(c.name);
            try {
                writer.write(QString::fromStdString(c.path));
                // Reached only if the write returned without throwing.
                ADD_FAILURE() << "no FileError";
            } catch (const model::FileError& error) {
                EXPECT_EQ(error.what(), c.message);
            }
            // Checked after each target, so a leftover is tied to the target that caused it.
            EXPECT_EQ(save_targets::FolderState(refusedFolder), before);
        }
        const std::filesystem::path linkedFolder = path(QString::fromUtf8(writer.name)).toStdString();
        std::filesystem::create_directory(linkedFolder);
        // Each writer gets its own folder of links, so the links of one writer never see another
        // writer's files.
        for (const save_targets::LinkedTarget& c : save_targets::MakeLinkedTargets(linkedFolder)) {
            SCOPED_TRACE(c.name);
            writer.write(QString::fromStdString(c.saved));
            // Saving through a link keeps the link and writes into the file it points to.
            EXPECT_TRUE(std::filesystem::is_symlink(c.saved));
            EXPECT_TRUE(contents(QString::fromStdString(c.written)).startsWith(writer.start));
        }
    }
}

TEST_F(MainWindowToolsTest, AFailedSaveNamesTheFile)
{
    computeExample();
    // The folder "missing" does not exist. The message has a system line first and then names the
    // file.
    saveChoice = path(u"missing/report.pdf"_s);
    deliver([this] { action(u"Сохранить отчёт…")->trigger(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(
        errors.front(),
        QStringLiteral("I/O error 2\nНе удалось записать файл «%1»: нет папки, в которой он должен быть.")
            .arg(saveChoice));
}

// The report shows its pages as they are written. Cancelled, it writes
// nothing, leaves a file of its name as it was, and says so.
TEST_F(MainWindowToolsTest, TheReportShowsItsPagesAndACancelledOneWritesNothing)
{
    computeExample();
    // A delay of 0 shows the progress dialog at once. The guard restores the delay even when an
    // ASSERT ends the test early.
    const int previousDelay = exporting::SetProgressDelay(0);
    const auto restoreDelay = qScopeGuard([previousDelay] { exporting::SetProgressDelay(previousDelay); });
    saveChoice = path(u"report.pdf"_s);
    // The written case runs first and the cancelled one second. Both start from a file holding
    // known text.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "written");
        warnings.clear();
        // A file of known text already at the target, so a cancelled save can be shown to leave it
        // untouched.
        write(saveChoice, "the report saved earlier");
        QStringList labels;
        int pages = 0;
        // A zero-interval timer can only fire while the save runs its own event processing, so
        // everything it records comes from inside the trigger call.
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QProgressDialog* progress : window->findChildren<QProgressDialog*>()) {
                if (!progress->isVisible())
                    continue;
                if (!labels.contains(progress->labelText()))
                    labels.append(progress->labelText());
                // The dialog's maximum is taken as the page count.
                pages = progress->maximum();
                if (cancel)
                    progress->cancel();
            }
        });
        watcher.start();
        action(u"Сохранить отчёт…")->trigger();
        watcher.stop();

        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // Both runs must have shown a dialog with at least 3 pages.
        ASSERT_GE(pages, 3);
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_TRUE(labels.front().startsWith(QStringLiteral("Сохранение отчёта: страница ")))
            << labels.front().toStdString();
        if (cancel) {
            // Cancelled: the old text remains, and exactly one warning names the file.
            EXPECT_EQ(contents(saveChoice), "the report saved earlier");
            EXPECT_EQ(
                warnings,
                QStringList{
                    QStringLiteral("Сохранение отчёта отменено: файл «%1» не записан.").arg(saveChoice)});
        } else {
            // Written: a label for page 2 of the total was seen, and the file is a PDF.
            EXPECT_TRUE(labels.contains(QStringLiteral("Сохранение отчёта: страница 2 из %1…").arg(pages)))
                << labels.join(u'\n').toStdString();
            EXPECT_TRUE(contents(saveChoice).startsWith("%PDF-"));
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        }
    }
}

TEST_F(MainWindowToolsTest, ADroppedObservationFileLoadsAsOpenDoes)
{
    // A picture, two files at once and a web address are each refused, and the count stays 1.
    EXPECT_FALSE(dropOnto({QUrl::fromLocalFile(path(u"picture.png"_s))}));
    EXPECT_FALSE(dropOnto({QUrl::fromLocalFile(kExample), QUrl::fromLocalFile(kExample)}));
    EXPECT_FALSE(dropOnto({QUrl(u"https://example.org/data.txt"_s)}));
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);

    EXPECT_TRUE(dropOnto({QUrl::fromLocalFile(kExample)}));
    EXPECT_EQ(window->LabeledEdit1->text(), u"24"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kL, 24), u"161"_s);
    // A dropped file is loaded without asking for a file.
    EXPECT_TRUE(requests.isEmpty());  // no dialog

    // Qt hands a drag to the first widget under it that takes drops: over the
    // charts and the tables that must be the window itself.
    for (QWidget* over :
         {window->Chart1->viewport(), window->residualChart->viewport(), window->StringGrid1->viewport()}) {
        QWidget* target = over;
        // Walks up from the viewport to the first widget that takes drops. That must be the
        // window, so no chart or table swallows the drop.
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        EXPECT_EQ(target, window.get()) << over->parentWidget()->objectName().toStdString();
    }
}

// Opening a FIFO nobody writes to would freeze the window: it is refused at
// once, with plain words, and the table stays.
TEST_F(MainWindowToolsTest, ADroppedFifoIsRefusedAtOnceAndTheTableKept)
{
    ASSERT_TRUE(dropOnto({QUrl::fromLocalFile(kExample)}));
    const QString fifo = path(u"fifo.txt"_s);
    // 0644 gives the owner read and write access and everyone else read access. The FIFO is never
    // opened for writing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    // The drop is taken and then refused with one message.
    EXPECT_TRUE(dropOnto({QUrl::fromLocalFile(fifo)}));

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(),
              QStringLiteral("File access denied\nНе удалось прочитать файл «%1»: это именованный "
                             "канал (FIFO), а не обычный файл.")
                  .arg(fifo));
    EXPECT_EQ(window->LabeledEdit1->text(), u"24"_s);
    // Column 3 here reads the same 161 as the kL check after the first drop, so the table is
    // unchanged.
    EXPECT_EQ(cellText(window->StringGrid1, 3, 24), u"161"_s);
}

TEST_F(MainWindowToolsTest, ShortcutsRunTheToolbarCommands)
{
    window->activateWindow();
    // The window must be active for the shortcuts to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->StringGrid1->setFocus();

    openChoice = kExample;
    // Ctrl+O loads kExample through openChoice, and F9 computes it.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->LabeledEdit1->text(), u"24"_s);
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_EQ(window->Label2->text(), u"a=0,254133"_s);

    saveChoice = path(u"saved"_s);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // The saved file gets ".txt" added and CRLF line ends, with three colon-separated fields per
    // line.
    EXPECT_TRUE(contents(path(u"saved.txt"_s)).startsWith("100:100:100\r\n"));

    // Ctrl+N empties the cells and the result label.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 1), u""_s);
    EXPECT_EQ(window->Label2->text(), u"a="_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
