/*
 * Drives the forecast window next to a main window whose last estimate it reads through
 * model::ForecastBasisOf, wired in SetUp. Tests write K and L cells directly, press «Расчитать»,
 * and read the Y and interval columns back as text with six decimals and a decimal comma. Several
 * tests set main->alfa and main->A directly rather than estimating. The tests cover the layout and
 * headers, the zeros shown before any estimate, and the prediction interval after the example data
 * are estimated. They also show that the basis is read only when the command runs and how an empty
 * L or a bad cell stops a run. The rest cover how the count field sizes and numbers the table,
 * clearing, the cells' key filter and hiding on exit.
 */
#include "forms/Unit1.h"
#include "forms/Unit4.h"
#include "model/table.h"
#include "tests/forms/gui_fixture.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ForecastWindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The main window is created first because the forecast window's callback keeps a raw
        // pointer to it.
        main = std::make_unique<TForm1>();
        // Wired as the start-up code wires it: the coefficients the main window last estimated.
        window = std::make_unique<TForm4>(
            [main = main.get()] { return model::ForecastBasisOf(main->workbook()); });
        window->show();
        // Waiting until the window is exposed lets the clicks and key events that follow reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // Destroyed in reverse order, so the forecast window, whose callback points at the main
        // window, goes first.
        window.reset();
        main.reset();
        GuiTest::TearDown();
    }

    // The forecast window's button with `caption`, as the window shows it.
    QAbstractButton* button(QStringView caption) const { return buttonIn(*window, caption); }

    // Puts K and L into data rows 1, 2, ... as a program would, bypassing the key filter.
    void fill(std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        // The count is set first, sizing the table as the count field does in
        // CountFieldResizesAndNumbersTheTable, before the cells are written.
        window->LabeledEdit1->setText(QString::number(rows.size()));
        int row = 1;
        for (const auto& [k, l] : rows) {
            window->table().setCell(model::ForecastColumn::kK, row, k);
            window->table().setCell(model::ForecastColumn::kL, row, l);
            ++row;
        }
    }

    QString forecast(int row) const { return cellText(window->StringGrid1, model::ForecastColumn::kY, row); }
    QString interval(int row) const
    {
        return cellText(window->StringGrid1, model::ForecastColumn::kInterval, row);
    }
    int rows() const { return window->StringGrid1->model()->rowCount(); }

    // A·K^a·L^(1−a) with 6 decimals and the Russian comma.
    static QString expected(double a, double A, double k, double l)
    {
        // For example a=0.5, A=2, k=100, l=50 gives 2·10·√50 = 141.421356, shown as "141,421356".
        return QString::number(A * std::pow(k, a) * std::pow(l, 1 - a), 'f', 6).replace(u'.', u',');
    }

    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm4> window;
};

TEST_F(ForecastWindowTest, HasTheLayoutAndHeadersOfTheForecastWindow)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Прогнозирование показателей"));
    // 190 pixels wider than 562 for the prediction interval's column.
    EXPECT_EQ(window->frameGeometry().size(), QSize(752, 497));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->Panel2->height(), 47);
    EXPECT_EQ(window->StringGrid1->geometry(), QRect(28, 16, 691, 365));

    const QStringList headers{u"  Год "_s, u"ОПФ(К)"_s, u"Численость (L)"_s, u"Прогноз (Y)"_s,
                              u"95 % интервал прогноза"_s};
    const int widths[] = {40, 121, 124, 149, 190};
    for (int column = 0; column < model::ForecastColumn::kCount; ++column) {
        EXPECT_EQ(window->StringGrid1->model()->headerData(column, Qt::Horizontal).toString(),
                  headers[column]);
        EXPECT_EQ(window->StringGrid1->columnWidth(column), widths[column]);
    }
    EXPECT_EQ(window->LabeledEdit1->labelText(), QStringLiteral("Кол-во наблюдений"));
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kYear, 1), u"1"_s);
}

TEST_F(ForecastWindowTest, BeforeAnyEstimationEveryForecastIsZero)
{
    fill({{"100", "50"}, {"3,5", "2"}});
    button(u"Расчитать")->click();
    // With nothing estimated, each row's forecast reads as zero and the interval column shows «не
    // определяется», with no error reported.
    EXPECT_EQ(forecast(1), u"0,000000"_s);
    EXPECT_EQ(forecast(2), u"0,000000"_s);
    EXPECT_EQ(interval(1), QStringLiteral("не определяется"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ForecastWindowTest, ShowsThePredictionIntervalOfTheFitBesideTheForecast)
{
    // The replaced open dialog returns this example file when the main window's open button asks
    // for one.
    openChoice = QStringLiteral(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");
    buttonIn(*main, u"Окрыть")->click();
    buttonIn(*main, u"Вычислить")->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    fill({{"450", "170"}, {"200", "130"}});
    button(u"Расчитать")->click();
    // R: exp(predict(lm(z ~ x), data.frame(x = log(450 / 170)), interval = "prediction")) * 170
    // gives 220,904335 in [193,866675; 251,712808]; these rest on the six-decimal logarithms.
    EXPECT_EQ(forecast(1), u"220,904191"_s);
    EXPECT_EQ(interval(1), u"[193,866518; 251,712683]"_s);
    EXPECT_EQ(forecast(2), u"147,165178"_s);
    // Only the leading digits of the second row's interval are fixed.
    EXPECT_TRUE(interval(2).startsWith(u"[130,41"_s));
}

TEST_F(ForecastWindowTest, UsesTheCoefficientsEstimatedWhenPressed)
{
    // Three observations are written into the main window's table and estimated; alfa and A are
    // then read back so expected() can recompute the forecast on its own.
    model::Table& observations = main->workbook().observations;
    main->LabeledEdit1->setText(u"3"_s);
    const char* data[][3] = {{"10", "20", "5"}, {"14", "30", "6"}, {"17", "45", "6,5"}};
    for (int row = 1; row <= 3; ++row)
        for (int column = model::ObservationColumn::kY; column <= model::ObservationColumn::kL; ++column)
            observations.setCell(column, row, data[row - 1][column - 1]);
    buttonIn(*main, u"Вычислить")->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const double a = main->alfa;
    const double A = main->A;
    ASSERT_GT(a, 0);
    ASSERT_GT(A, 0);

    fill({{"100", "50"}, {"0", "7"}, {"2,5", "0"}});
    button(u"Расчитать")->click();
    EXPECT_EQ(forecast(1), expected(a, A, 100, 50));
    // A row with K or L at zero yields 0,000000 and no error.
    EXPECT_EQ(forecast(2), u"0,000000"_s);
    EXPECT_EQ(forecast(3), u"0,000000"_s);

    // A later estimation does not reach the table until the command runs again.
    main->alfa = 0.5;
    main->A = 2;
    EXPECT_EQ(forecast(1), expected(a, A, 100, 50));
    button(u"Расчитать")->click();
    EXPECT_EQ(forecast(1), u"141,421356"_s);
}

TEST_F(ForecastWindowTest, RowWithoutLabourEndsTheForecast)
{
    // With alfa 0.5 and A 1, row 1 gives √4·√9 = 6. Row 2 has no L, so the run stops there: row 2
    // stays empty and row 3 keeps its preset "old".
    main->alfa = 0.5;
    main->A = 1;
    fill({{"4", "9"}, {"16", ""}, {"25", "36"}});
    window->table().setCell(model::ForecastColumn::kY, 3, "old");
    button(u"Расчитать")->click();
    EXPECT_EQ(forecast(1), u"6,000000"_s);
    EXPECT_EQ(forecast(2), u""_s);
    EXPECT_EQ(forecast(3), u"old"_s);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ForecastWindowTest, FaultInARowIsReportedAndRowsAboveKeepTheirForecast)
{
    struct Case {
        const char* k;
        const char* l;
        const char* message;
    };
    const Case cases[] = {
        {"1,2,3", "4", "'1,2,3' is not a valid floating point value"},
        {"4", "x", "'x' is not a valid floating point value"},
        {"-4", "9", "Invalid floating point operation"},
    };
    // Each case puts its fault in row 2 and first blanks every Y cell, so rows 2 and 3 must stay
    // blank while row 1 still gets √4·√9 = 6.
    main->alfa = 0.5;
    main->A = 1;
    for (const Case& test : cases) {
        errors.clear();
        fill({{"4", "9"}, {test.k, test.l}, {"25", "36"}});
        for (int row = 1; row <= 3; ++row)
            window->table().setCell(model::ForecastColumn::kY, row, "");
        // deliver runs the click as an event, so the error it raises goes through the error
        // reporter into errors, and the message must name row 2.
        deliver([&] { button(u"Расчитать")->click(); });
        ASSERT_EQ(errors.size(), 1) << test.k;
        EXPECT_TRUE(errors.front().contains(QString::fromUtf8(test.message))) << errors.front().toStdString();
        EXPECT_TRUE(errors.front().contains(QStringLiteral("Строка 2"))) << errors.front().toStdString();
        EXPECT_EQ(forecast(1), u"6,000000"_s) << test.k;
        EXPECT_EQ(forecast(2), u""_s) << test.k;
        EXPECT_EQ(forecast(3), u""_s) << test.k;
    }
}

TEST_F(ForecastWindowTest, CountFieldResizesAndNumbersTheTable)
{
    struct Case {
        QString text;
        QString shown;
        int rows;
        QString message;  // empty: accepted
    };
    // "0" is shown as "1" with one row, while "00" stays as typed and leaves zero rows. "1,5" and
    // one above kMaxObservationCount are refused with their messages and keep the two rows set
    // before each case.
    const Case cases[] = {
        {u"4"_s, u"4"_s, 4, u""_s},
        {u"0"_s, u"1"_s, 1, u""_s},
        {u"00"_s, u"00"_s, 0, u""_s},
        {u"1,5"_s, u"1,5"_s, 2, u"'1,5' is not a valid integer value"_s},
        {QString::number(model::kMaxObservationCount + 1), QString::number(model::kMaxObservationCount + 1),
         2,
         QStringLiteral("Количество наблюдений должно быть от 0 до %1, а не %2.")
             .arg(model::kMaxObservationCount)
             .arg(model::kMaxObservationCount + 1)},
    };
    for (const Case& test : cases) {
        // Each case starts from two rows with the year in row 2 overwritten, so an accepted count
        // has to renumber the years 1 to rows.
        window->LabeledEdit1->setText(u"2"_s);
        window->table().setCell(model::ForecastColumn::kYear, 2, "2020");
        errors.clear();
        deliver([&] { window->LabeledEdit1->setText(test.text); });
        EXPECT_EQ(errors, test.message.isEmpty() ? QStringList() : QStringList{test.message})
            << test.text.toStdString();
        EXPECT_EQ(window->LabeledEdit1->text(), test.shown);
        EXPECT_EQ(rows(), test.rows) << test.text.toStdString();
        for (int row = 1; test.message.isEmpty() && row <= test.rows; ++row)
            EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kYear, row), QString::number(row));
    }

    window->LabeledEdit1->setText(u"1"_s);
    // The down button stops at 1, while the up button steps from 150 to 151 and the table follows
    // the field.
    window->UpDown1->downButton()->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(rows(), 1);
    window->UpDown1->upButton()->click();
    EXPECT_EQ(rows(), 2);
    window->LabeledEdit1->setText(u"150"_s);
    window->UpDown1->upButton()->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"151"_s);
    EXPECT_EQ(rows(), 151);
}

TEST_F(ForecastWindowTest, ClearEmptiesEveryRowAndLeavesOneNumberedRow)
{
    main->alfa = 0.5;
    main->A = 1;
    // Row 3 gives √25·√36 = 30, which shows the rows held figures before clearing.
    fill({{"4", "9"}, {"16", "1"}, {"25", "36"}});
    button(u"Расчитать")->click();
    ASSERT_EQ(forecast(3), u"30,000000"_s);

    button(u"Очистить")->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kYear, 1), u"1"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kK, 1), u""_s);
    EXPECT_EQ(forecast(1), u""_s);
    // The rows were erased, not merely hidden.
    window->LabeledEdit1->setText(u"3"_s);
    // After growing back to three rows, every cell of row 3 from K onward is empty.
    for (int column = model::ForecastColumn::kK; column < model::ForecastColumn::kCount; ++column)
        EXPECT_EQ(cellText(window->StringGrid1, column, 3), u""_s) << column;

    // With the count already "1", clearing still empties the row.
    window->LabeledEdit1->setText(u"1"_s);
    window->table().setCell(model::ForecastColumn::kYear, 1, "2021");
    window->table().setCell(model::ForecastColumn::kK, 1, "5");
    button(u"Очистить")->click();
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kYear, 1), u"1"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kK, 1), u""_s);
}

TEST_F(ForecastWindowTest, CellsTakeOnlyDigitsAndTheComma)
{
    // The filter drops the letters, the minus, the dot and the space, keeping "12,5".
    typeIntoCell(window->StringGrid1, model::ForecastColumn::kK, 1, u"a-. 1x2,5"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ForecastColumn::kK, 1), u"12,5"_s);
}

TEST_F(ForecastWindowTest, CountFieldHasNoKeyFilter)
{
    // Keys go in one by one: "2" sizes the table to two rows, then "2x" stays in the field, is
    // reported once as an error and leaves the two rows.
    typeIntoField(window->LabeledEdit1, u"2x"_s);
    EXPECT_EQ(window->LabeledEdit1->text(), u"2x"_s);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(rows(), 2);
}

TEST_F(ForecastWindowTest, ExitHidesTheWindow)
{
    // Exit leaves the window to TearDown, which still destroys it; only its visibility is checked
    // here.
    button(u"Выход")->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
