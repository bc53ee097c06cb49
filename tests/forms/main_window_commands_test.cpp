/*
 * Drives the main window's commands «Вычислить», «Очистить», «Новая», «Сохранить», «Окрыть» and
 * «Загрузить» through MainWindowFixture. It checks what each command leaves in the labels, the
 * three tables, the chart series and the files. The fixture's saveChoice, openChoice and
 * overwriteAnswer stand in for the dialogs, while errors, warnings and overwriteQuestions collect
 * what the window reports. Calls that are expected to report go through deliver.
 */
#include "forms/Unit1.h"
#include "forms/file_chooser.h"
#include "model/table.h"
#include "tests/forms/main_window_fixture.h"

#include <QCategoryAxis>
#include <QFile>
#include <QGuiApplication>
#include <QLineSeries>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the commands of the main window.
class MainWindowCommandsTest : public MainWindowFixture {};

TEST_F(MainWindowCommandsTest, ComputeShowsCoefficientsTablesAndChart)
{
    typeSmallDataSet();
    // Only row 1 gets a typed year; rows 2 and 3 keep their default years 2 and 3. The results
    // below show these on the chart axis and in the fit table.
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kYear, 1, u"2001"_s);
    button(u"Вычислить")->click();

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
    EXPECT_EQ(window->Label4->text(), u"A=2,147193"_s);
    EXPECT_EQ(window->Label3->text(), u"b=0,7642"_s);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("Aср=8,902 %"));
    EXPECT_EQ(window->Label5->text(), u"R2= 97,010 %"_s);
    EXPECT_EQ(window->LabeledEdit2->text(), u"Y=2,147193*(K^0,500000)*(L^0,500000)"_s);
    EXPECT_NEAR(window->alfa, 0.5, 1e-6);
    EXPECT_NEAR(window->A, 2.147193, 1e-6);

    // Three observation rows plus the closing "Sum" row.
    ASSERT_EQ(window->StringGrid3->model()->rowCount(), 4);
    EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kYear, 4), u"Sum"_s);
    // 0,693147 is ln 2 to six decimals, printed with the Russian decimal comma.
    EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kX, 2), u"0,693147"_s);
    EXPECT_EQ(cellText(window->StringGrid2, model::FitColumn::kYear, 1), u"2001"_s);
    EXPECT_EQ(cellText(window->StringGrid2, model::FitColumn::kFittedY, 3), u"8,589"_s);

    ASSERT_EQ(window->Series1->count(), 3);
    ASSERT_EQ(window->Series2->count(), 3);
    // Series1 plots the observed Y against the row index: the second point is (1, 3.5).
    EXPECT_EQ(window->Series1->at(1), QPointF(1, 3.5));
    EXPECT_NEAR(window->Series2->at(2).y(), 8.5888, 1e-3);
    auto* years = static_cast<QCategoryAxis*>(window->Chart1->chart()->axes(Qt::Horizontal).front());
    EXPECT_EQ(years->categoriesLabels(), (QStringList{u"2001"_s, u"2"_s, u"3"_s}));

    // A second run draws the same lines, not twice as many points.
    button(u"Вычислить")->click();
    EXPECT_EQ(window->Series1->count(), 3);
    EXPECT_EQ(window->StringGrid3->model()->rowCount(), 4);

    // A year text of any length is cut on the chart; the tables keep it whole.
    const std::string longYear(100000, '7');
    // The year is set through the workbook directly, bypassing the grid editor, so its 100000
    // characters reach the computation.
    window->workbook().observations.setCell(model::ObservationColumn::kYear, 2, longYear);
    button(u"Вычислить")->click();
    // On the axis, the long year becomes its first 24 characters followed by an ellipsis.
    EXPECT_EQ(years->categoriesLabels(),
              (QStringList{u"2001"_s, QString(24, u'7') + QStringLiteral("…"), u"3"_s}));
    EXPECT_EQ(window->workbook().fit.cell(model::FitColumn::kYear, 2), longYear);
}

TEST_F(MainWindowCommandsTest, FailedComputeShowsTheMessageAndWhatWasWritten)
{
    typeSmallDataSet();
    button(u"Вычислить")->click();
    // The first run succeeded. Setting L to "0" in row 2 makes the second run fail, which is why
    // only that click goes through deliver.
    window->workbook().observations.setCell(model::ObservationColumn::kL, 2, "0");
    deliver([this] { button(u"Вычислить")->click(); });

    ASSERT_EQ(errors.size(), 1);
    // The report starts with the exception's text and then names the row, «Строка 2».
    EXPECT_TRUE(errors.front().startsWith(u"Floating point division by zero\n"_s))
        << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Строка 2"))) << errors.front().toStdString();
    // The run had reset the coefficients and emptied the chart before it failed.
    EXPECT_EQ(window->Label2->text(), u"a="_s);
    EXPECT_EQ(window->alfa, 0);
    EXPECT_EQ(window->Series1->count(), 0);
}

// The busy cursor stays up until the results are drawn, and goes after a
// run that went through as after one that failed.
TEST_F(MainWindowCommandsTest, ComputeShowsTheBusyCursorUntilTheResultsAreDrawn)
{
    // The same check runs once for a run that goes through (L = 2) and once for one that fails (L
    // = 0).
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        typeSmallDataSet();
        window->workbook().observations.setCell(model::ObservationColumn::kL, 2, fails ? "0" : "2");
        QList<Qt::CursorShape> whileDrawn;
        // Each time Series1's points are replaced, the current override cursor is recorded, or
        // Arrow when there is none. One entry of WaitCursor means the chart was drawn once, while
        // the busy cursor was up.
        const QMetaObject::Connection watch =
            QObject::connect(window->Series1, &QLineSeries::pointsReplaced, [&] {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                whileDrawn.append(cursor ? cursor->shape() : Qt::ArrowCursor);
            });
        deliver([this] { button(u"Вычислить")->click(); });
        // The lambda holds references to this pass's whileDrawn, so it is disconnected before that
        // list goes out of scope.
        QObject::disconnect(watch);
        // The failing pass leaves a report; clearing it lets each pass start with none.
        errors.clear();
        EXPECT_EQ(whileDrawn, QList<Qt::CursorShape>{Qt::WaitCursor});
        // No override cursor is left, whether the run succeeded or failed.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(MainWindowCommandsTest, ClearAfterAComputationKeepsTheChartAndFitTable)
{
    typeSmallDataSet();
    button(u"Вычислить")->click();
    // Clear resets the inputs to one empty row with count "1", year "1" and empty coefficient
    // labels. The chart's 3 points, the 3 fit rows and the formula text from the earlier
    // computation stay.
    action(u"Очистить")->trigger();

    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    ASSERT_EQ(window->StringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, 1), u"1"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 1), u""_s);
    ASSERT_EQ(window->StringGrid3->model()->rowCount(), 1);
    EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kX, 1), u""_s);
    for (QLabel* label : {window->Label2, window->Label4, window->Label3, window->Label6, window->Label5})
        EXPECT_EQ(label->text().back(), u'=');
    EXPECT_EQ(window->alfa, 0);
    EXPECT_EQ(window->Series1->count(), 3);
    EXPECT_EQ(window->StringGrid2->model()->rowCount(), 3);
    EXPECT_FALSE(window->LabeledEdit2->text().isEmpty());
}

TEST_F(MainWindowCommandsTest, NewWithOneRowEmptiesItAndTheFitTable)
{
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 1, u"5"_s);
    // A fit cell is set in the workbook directly, to show that «Новая» empties the fit table as
    // well.
    window->workbook().fit.setCell(model::FitColumn::kY, 1, "5");
    window->Label2->setText(u"a=1"_s);
    button(u"Новая")->click();

    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, 1), u""_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 1), u""_s);
    EXPECT_EQ(cellText(window->StringGrid2, model::FitColumn::kY, 1), u""_s);
    // After «Новая», the calculation table still numbers its single row "1", while the observation
    // year is empty.
    EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kYear, 1), u"1"_s);
}

TEST_F(MainWindowCommandsTest, SavesTheTableAndLoadsItBack)
{
    typeSmallDataSet();
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kYear, 2, u"1999"_s);
    // The choice has no extension, so the file is written as data.txt.
    saveChoice = path(u"data"_s);
    button(u"Сохранить")->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Only Y:K:L is saved, one CRLF-ended line per row, with the displayed decimal comma.
    EXPECT_EQ(contents(path(u"data.txt"_s)), "2:1:1\r\n3,5:2:1\r\n8:8:2\r\n");

    button(u"Новая")->click();
    openChoice = path(u"data.txt"_s);
    button(u"Окрыть")->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    ASSERT_EQ(window->StringGrid1->model()->rowCount(), 3);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 2), u"3,5"_s);
    // After loading, row 2's year is the default 2 and not the typed 1999.
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, 2),
              u"2"_s);  // the year is not kept in the file
    button(u"Вычислить")->click();
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
}

TEST_F(MainWindowCommandsTest, SavingKeepsATxtNameAndAsksBeforeReplacingAnExtendedOne)
{
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 1, u"7"_s);
    write(path(u"data.txt"_s), "old");

    saveChoice = path(u"data.txt"_s);
    button(u"Сохранить")->click();
    EXPECT_FALSE(QFile::exists(path(u"data.txt.txt"_s)));
    // A row with only Y = 7 saves as "7::", with empty K and L fields.
    EXPECT_EQ(contents(path(u"data.txt"_s)), "7::\r\n");
    // A name that already ends in .txt is used as chosen, and the window asks no second question
    // about replacing it.
    EXPECT_TRUE(overwriteQuestions.isEmpty());  // the dialog asked about this very name

    write(path(u"data.txt"_s), "old");
    saveChoice = path(u"data"_s);
    overwriteAnswer = false;
    button(u"Сохранить")->click();
    // Adding .txt to "data" hits an existing file, so the window asks about data.txt itself. With
    // the answer false, the old contents stay.
    EXPECT_EQ(overwriteQuestions, QStringList{path(u"data.txt"_s)});
    EXPECT_EQ(contents(path(u"data.txt"_s)), "old");

    overwriteAnswer = true;
    button(u"Сохранить")->click();
    EXPECT_EQ(contents(path(u"data.txt"_s)), "7::\r\n");
}

TEST_F(MainWindowCommandsTest, FailedSaveNamesTheFile)
{
    saveChoice = path(u"missing/data"_s);
    deliver([this] { button(u"Сохранить")->click(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(
        errors.front(),
        QStringLiteral("I/O error 2\nНе удалось записать файл «%1»: нет папки, в которой он должен быть.")
            .arg(path(u"missing/data.txt"_s)));
}

TEST_F(MainWindowCommandsTest, CancelledOrVanishedLoadKeepsTheData)
{
    typeSmallDataSet();
    button(u"Вычислить")->click();
    // An empty choice, as from a cancelled dialog, and a file that does not exist both leave the
    // count, the cells and the results as they were.
    for (const QString& choice : {QString(), path(u"vanished.txt"_s)}) {
        openChoice = choice;
        action(u"Загрузить")->trigger();
        EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
        EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 3), u"8"_s);
        EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
    }
}

TEST_F(MainWindowCommandsTest, TooLongFileIsRefusedAndChangesNothing)
{
    typeSmallDataSet();
    // One line more than kMaxObservationCount: the whole file is refused, and the report names the
    // limit.
    write(path(u"long.txt"_s), QByteArray("1:1:1\n").repeated(model::kMaxObservationCount + 1));
    openChoice = path(u"long.txt"_s);
    deliver([this] { action(u"Загрузить")->trigger(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QString::number(model::kMaxObservationCount)))
        << errors.front().toStdString();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 3), u"8"_s);
}

TEST_F(MainWindowCommandsTest, LoadingTellsOnceOfLinesThatAreNotObservations)
{
    struct Case {
        const char* name;
        QByteArray file;
        QString count;
        QStringList told;  // what the one warning names; none when empty
    };
    // count is the number of rows the load produces. In the second case, all 4 lines become rows
    // even though two of them are flawed. told lists parts of the single warning.
    const Case cases[] = {
        {"observations only", "1:2:3\n4:5:6\n", u"2"_s, {}},
        {"a word and extra fields",
         "1:2:3\n4:5:6:7\n8:x:9\n1:y:1\n",
         u"4"_s,
         {u"Строка 3: 'x' is not a valid floating point value."_s, u"Строка 2: полей больше трёх"_s}},
        {"binary",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\x01",
                    9),
         u"1"_s,
         {u"Строка 1: '"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path(u"data.txt"_s), c.file);
        openChoice = path(u"data.txt"_s);
        // Warnings are cleared for each case, so the single-warning check sees only this load.
        warnings.clear();
        button(u"Окрыть")->click();
        EXPECT_EQ(window->LabeledEdit1->text(), c.count);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1);
        // Every warning opens with the same sentence saying the file was loaded anyway.
        EXPECT_TRUE(warnings.front().startsWith(u"Файл загружен, но в нём не только наблюдения Y:K:L.\n"_s));
        for (const QString& part : c.told)
            EXPECT_TRUE(warnings.front().contains(part)) << warnings.front().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // The cells keep what the file says, a dropped file tells the same.
    write(path(u"data.txt"_s), "1:2:3\n8:x:9:7\n");
    warnings.clear();
    EXPECT_TRUE(dropOnto({QUrl::fromLocalFile(path(u"data.txt"_s))}));
    EXPECT_EQ(cellText(window->StringGrid1, 2, 2), u"x"_s);
    EXPECT_EQ(cellText(window->StringGrid1, 3, 2), u"9"_s);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(u"Строка 2: 'x'"_s)) << warnings.front().toStdString();
    EXPECT_TRUE(warnings.front().contains(u"Строка 2: полей больше трёх"_s))
        << warnings.front().toStdString();
}

}  // namespace
