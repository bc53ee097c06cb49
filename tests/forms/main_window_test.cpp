/*
 * Tests the main window's three tables, its layout and the observation-count field by driving the
 * real widgets through the shared fixture. MainWindowTest adds small readers for the two tables'
 * row counts and for header captions. The count field and its spinner resize the observation and
 * calculation tables together. The tests check how the count is clamped, how input is filtered,
 * that a refused count leaves the tables as they were, and that rows hidden by a lower count come
 * back. They also check that the About button changes no data.
 */
#include "forms/Unit1.h"
#include "forms/data_files.h"
#include "model/table.h"
#include "tests/forms/main_window_fixture.h"

#include <QMenu>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The helpers read the models directly. The model row count holds data rows only, while cellText
// numbers rows from 1, so model row 4 is cell row 5.
class MainWindowTest : public MainWindowFixture {
protected:
    // Follows the count field: every count test compares this with the number the field shows.
    int observationRows() const { return window->StringGrid1->model()->rowCount(); }
    int calculationRows() const { return window->StringGrid3->model()->rowCount(); }
    // Reads the caption as the user sees it, spaces included.
    QString header(StringGrid* grid, int column) const
    {
        return grid->model()->headerData(column, Qt::Horizontal).toString();
    }
};

// Captions are compared exactly, leading and trailing spaces included, so any trimming of a header
// fails here.
TEST_F(MainWindowTest, ShowsTheHeadersAndWidthsOfTheThreeTables)
{
    const QStringList observation{u"  Год "_s, u"Производство(Y)"_s, u"Капитал (K)"_s, u"Труд (L)"_s};
    const QStringList calculation{u" Год"_s,  u" X"_s,      u" Z"_s,   u" X*Z"_s,        u" X^2"_s,
                                  u" Z(X)"_s, u" Z-Z(X)"_s, u" Z^2"_s, u"Z-Z(X)/Z*100"_s};
    const QStringList fit{u"Год"_s, u"Производство(Y)"_s, u"ПФ (Кобба-Дугласа)"_s};
    for (int column = 0; column < observation.size(); ++column)
        EXPECT_EQ(header(window->StringGrid1, column), observation[column]);
    for (int column = 0; column < calculation.size(); ++column)
        EXPECT_EQ(header(window->StringGrid3, column), calculation[column]);
    for (int column = 0; column < fit.size(); ++column)
        EXPECT_EQ(header(window->StringGrid2, column), fit[column]);

    // Observation widths are fixed and checked exactly. Result columns may grow to fit their text,
    // so they are checked only from below.
    EXPECT_EQ(window->StringGrid1->columnWidth(0), 42);
    EXPECT_EQ(window->StringGrid1->columnWidth(1), 93);
    // Result columns may grow to fit their text, within the table's width: the fit table's set widths are
    // a little more than the room beside its scroll bar.
    EXPECT_GE(window->StringGrid3->columnWidth(0), 40);
    EXPECT_GE(window->StringGrid3->columnWidth(8), 64);
    EXPECT_EQ(window->StringGrid2->columnWidth(0), 70);
    EXPECT_GE(window->StringGrid2->columnWidth(2), 120);
    // The workbook's own calculation table still reports the set width of 64 for column 8,
    // whatever width the view has grown that column to.
    EXPECT_EQ(window->workbook().calculation.columnWidth(8), 64);
}

TEST_F(MainWindowTest, HasTheLayoutOfTheMainWindow)
{
    // The central widget has a fixed size, and the window has no maximize button.
    EXPECT_EQ(window->centralWidget()->size(), QSize(872, 629));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QStringList captions{u"Новая "_s,    u"Окрыть"_s,      u"Сохранить"_s,
                               u"Вычислить"_s, u"О программе"_s, u"Выход"_s};
    // Buttons are found by caption, but the captions are checked separately against the list
    // above, so the trailing space in the first caption is still tested.
    const QList<QAbstractButton*> buttons{button(u"Новая"),     button(u"Окрыть"),      button(u"Сохранить"),
                                          button(u"Вычислить"), button(u"О программе"), button(u"Выход")};
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), captions[i]);
        // The caption is streamed into the failure message, so a missing icon names its button.
        EXPECT_FALSE(buttons[i]->icon().isNull()) << captions[i].toStdString();
    }
    EXPECT_EQ(window->w->currentWidget(), window->TabSheet1);
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(window->LabeledEdit1->labelText(), QStringLiteral("Кол-во наблюдений"));
    EXPECT_EQ(window->GroupBox2->title(), QStringLiteral("Результаы"));
    for (QLabel* label : {window->Label4, window->Label2, window->Label3, window->Label6, window->Label5})
        EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(window->Label6->text(), QStringLiteral("Aср="));
    // The popup menu must hold exactly two actions: clear and load.
    EXPECT_EQ(window->PopupMenu1->actions().size(), 2);
    EXPECT_EQ(action(u"Очистить")->text(), QStringLiteral("Очистить"));
    EXPECT_EQ(action(u"Загрузить")->text(), QStringLiteral("Загрузить"));
    EXPECT_EQ(window->Chart1->chart()->title(), u"TChart"_s);
}

// The spinner's floor is 1. Stepping down from 1 leaves 1 row in each table and reports no error,
// even though a typed "00" does give 0 rows.
TEST_F(MainWindowTest, SpinnerSteppedDownFromOneComesBackToOne)
{
    window->UpDown1->downButton()->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    EXPECT_EQ(observationRows(), 1);
    EXPECT_EQ(calculationRows(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

// Two clicks take the count from 1 to 3, and the Up arrow in the field takes it to 4. Both tables
// then number their year column 1 to 4.
TEST_F(MainWindowTest, SpinnerAndArrowKeysStepTheCountAndNumberTheRows)
{
    window->UpDown1->upButton()->click();
    window->UpDown1->upButton()->click();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    QTest::keyClick(window->LabeledEdit1, Qt::Key_Up);
    EXPECT_EQ(window->LabeledEdit1->text(), u"4"_s);
    ASSERT_EQ(observationRows(), 4);
    ASSERT_EQ(calculationRows(), 4);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, row), QString::number(row));
        EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kYear, row), QString::number(row));
    }
}

// Each case types a count and then clicks once. 150 up gives 151 and 150 down gives 149, so the
// step starts from the typed value. At kMaxObservationCount, up stays put.
TEST_F(MainWindowTest, SpinnerStepsFromATypedCountAndNeverLowersItGoingUp)
{
    struct Case {
        QString typed;
        bool up;
        QString shown;
    };
    // The maximum as text, used both as a typed value and as an expected one.
    const QString most = QString::number(model::kMaxObservationCount);
    const Case cases[] = {
        {u"150"_s, true, u"151"_s},  // above the old 100-row limit
        {u"150"_s, false, u"149"_s},
        {QString::number(model::kMaxObservationCount - 1), true, most},
        {most, true, most},
    };
    for (const Case& test : cases) {
        typeIntoField(window->LabeledEdit1, test.typed);
        (test.up ? window->UpDown1->upButton() : window->UpDown1->downButton())->click();
        EXPECT_EQ(window->LabeledEdit1->text(), test.shown)
            << test.typed.toStdString() << (test.up ? " up" : " down");
        // The table follows the shown number, not the typed one, so it holds the maximum after the
        // last case.
        EXPECT_EQ(observationRows(), test.shown.toInt()) << test.typed.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Typing "12" key by key changes the text twice. The recorded counts {1, 12} show that the tables
// are resized on each change, passing through 1 on the way to 12.
TEST_F(MainWindowTest, TypingTwelvePassesThroughOne)
{
    QList<int> rowCounts;
    // Recording {1, 12} rather than stale counts requires that the window has resized the tables
    // before this slot runs.
    QObject::connect(window->LabeledEdit1, &QLineEdit::textChanged,
                     [this, &rowCounts] { rowCounts.append(observationRows()); });
    typeIntoField(window->LabeledEdit1, u"12"_s);
    EXPECT_EQ(rowCounts, (QList<int>{1, 12}));
    EXPECT_EQ(calculationRows(), 12);
    EXPECT_TRUE(errors.isEmpty());
}

// Letters, the minus sign, the dot and the space are all dropped, so a negative or fractional
// count cannot be typed; "a-. 3" becomes "3".
TEST_F(MainWindowTest, CountFieldSwallowsWhatIsNotADigit)
{
    typeIntoField(window->LabeledEdit1, u"a-. 3"_s);
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(observationRows(), 3);
}

// setText goes past the typing filter, so "1,5" and an empty text reach validation. Each refusal
// must give exactly one message and keep both tables at 2 rows.
TEST_F(MainWindowTest, RefusedCountShowsTheMessageAndKeepsTheTables)
{
    struct Case {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {u"1,5"_s, u"'1,5' is not a valid integer value"_s},
        {u""_s, u"'' is not a valid integer value"_s},
        {QString::number(model::kMaxObservationCount + 1),
         QStringLiteral("Количество наблюдений должно быть от 0 до %1, а не %2.")
             .arg(model::kMaxObservationCount)
             .arg(model::kMaxObservationCount + 1)},
    };
    window->LabeledEdit1->setText(u"2"_s);
    for (const Case& test : cases) {
        // Cleared so that each case is judged by its own message alone.
        errors.clear();
        deliver([&] { window->LabeledEdit1->setText(test.text); });
        EXPECT_EQ(errors, QStringList{test.message}) << test.text.toStdString();
        EXPECT_EQ(observationRows(), 2);
        EXPECT_EQ(calculationRows(), 2);
        // Reset to a valid count so that the next case starts from 2 rows.
        window->LabeledEdit1->setText(u"2"_s);
    }
}

// "00" is accepted as the count 0. The field keeps both zeros and both tables lose every data row.
TEST_F(MainWindowTest, DoubleZeroLeavesTheHeaderRowAlone)
{
    window->LabeledEdit1->setText(u"00"_s);
    EXPECT_EQ(window->LabeledEdit1->text(), u"00"_s);
    EXPECT_EQ(observationRows(), 0);
    EXPECT_EQ(calculationRows(), 0);
}

// Cells keep digits and the comma: "a-. 1x2,5" becomes "12,5". The dot is dropped when typed, so
// the comma is the decimal separator here.
TEST_F(MainWindowTest, CellsTakeOnlyDigitsAndTheDecimalSeparator)
{
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 1, u"a-. 1x2,5"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 1), u"12,5"_s);
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kYear, 1, u"19y99"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, 1), u"1999"_s);
}

// Lowering the count to 3 hides rows 4 and 5 instead of clearing them. Raising it back to 5 shows
// the typed 77 again, through both cellText and the model.
TEST_F(MainWindowTest, LoweringAndRaisingTheCountBringsBackHiddenRows)
{
    window->LabeledEdit1->setText(u"5"_s);
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 5, u"77"_s);
    window->LabeledEdit1->setText(u"3"_s);
    EXPECT_EQ(observationRows(), 3);
    window->LabeledEdit1->setText(u"5"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 5), u"77"_s);
    EXPECT_EQ(window->StringGrid1->model()->index(4, model::ObservationColumn::kY).data().toString(),
              u"77"_s);
}

// The About button opens exactly one URL and reports no error. The cell, the count, the result
// label and alfa all stay as they were.
TEST_F(MainWindowTest, AboutButtonOpensTheMethodPageAndChangesNothing)
{
    window->LabeledEdit1->setText(u"2"_s);
    window->workbook().observations.setCell(model::ObservationColumn::kY, 1, "5");
    // SetFolders returns the folders it replaced. They are restored straight after the click, so
    // later tests see the original search folders.
    const QStringList previousFolders = data_files::SetFolders({QStringLiteral(COBB_PROGRAM_DIR)});
    button(u"О программе")->click();
    data_files::SetFolders(previousFolders);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 1), u"5"_s);
    EXPECT_EQ(window->LabeledEdit1->text(), u"2"_s);
    EXPECT_EQ(window->Label2->text(), u"a="_s);
    EXPECT_EQ(window->alfa, 0);
}

}  // namespace
