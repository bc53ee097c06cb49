// Undo and redo of the observations in the main window: Ctrl+Z, Ctrl+Shift+Z
// and the «Правка» menu, on the real widgets.

#include "forms/Unit1.h"
#include "tests/forms/main_window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixture for undo tests: it adds helpers that type, read back and press the undo and redo keys
// over the observation table.
class MainWindowUndoTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Qt sends window shortcuts such as Ctrl+Z only to the active window, so a test stops here
        // if the window never becomes active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Three observations typed and computed, so that results show too.
    void typeAndCompute()
    {
        // Gives the three observations that the Вычислить button then computes into the
        // coefficient checked below.
        typeSmallDataSet();
        button(u"Вычислить")->click();
        ASSERT_EQ(window->Label2->text(), u"a=0,500000"_s);
    }

    // What a user reads of the data: the count, every observation cell, the coefficient a.
    QStringList shown() const
    {
        // Holds the count field and the coefficient label first, then each row's cells from row 1
        // through rowCount. Two snapshots are equal only when every one of these texts matches.
        QStringList texts{window->LabeledEdit1->text(), window->Label2->text()};
        for (int row = 1; row <= window->StringGrid1->model()->rowCount(); ++row)
            for (int column = 0; column < model::ObservationColumn::kCount; ++column)
                texts.append(cellText(window->StringGrid1, column, row));
        return texts;
    }

    // The keys as a user presses them over the observation table.
    void undo() const { QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::ControlModifier); }
    // Ctrl+Shift+Z is the redo key, as opposed to plain Ctrl+Z for undo.
    void redo() const
    {
        QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
};

// Declared ahead so that the function type in WholeTableCommand can take the test by reference
// before the class is defined.
class WholeTableCommandUndoTest;

struct WholeTableCommand {
    const char* name;
    std::function<void(WholeTableCommandUndoTest& test)> run;
};

// The using-declarations make the fixture's protected members public, because the lambdas in
// kWholeTableCommands live at namespace scope and could not call them otherwise.
class WholeTableCommandUndoTest : public MainWindowUndoTest,
                                  public ::testing::WithParamInterface<WholeTableCommand> {
public:
    // For the commands of the table below.
    using MainWindowUndoTest::action;
    using MainWindowUndoTest::button;
    using MainWindowUndoTest::dropOnto;
    using MainWindowUndoTest::openChoice;
    using MainWindowUndoTest::path;
    using MainWindowUndoTest::window;
    using MainWindowUndoTest::write;
};

// For each whole-table command, a single undo must bring back every shown text, redo must bring
// back the command's result, and the restored data must compute again.
TEST_P(WholeTableCommandUndoTest, CtrlZBringsBackTheTableAndCtrlShiftZTheCommandsResult)
{
    typeAndCompute();
    window->StringGrid1->setFocus();
    const QStringList before = shown();

    // Any command that reports an error fails the case here, before any undo is tried.
    GetParam().run(*this);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList after = shown();
    // A command that left the table as it was would make the undo checks below pass without
    // testing anything.
    ASSERT_NE(after, before);

    undo();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(window->StringGrid3->model()->rowCount(), 4);  // the calculation rows and their sum
    redo();
    EXPECT_EQ(shown(), after);
    undo();
    EXPECT_EQ(shown(), before);
    button(u"Вычислить")->click();  // the data brought back compute as before
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Each entry's name becomes the suffix of a test name through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
const WholeTableCommand kWholeTableCommands[] = {
    {"New", [](WholeTableCommandUndoTest& test) { test.button(u"Новая")->click(); }},
    {"Clear", [](WholeTableCommandUndoTest& test) { test.action(u"Очистить")->trigger(); }},
    {"Load",
     [](WholeTableCommandUndoTest& test) {
         test.write(test.path(u"data.txt"_s), "5:6:7\n");
         // The fixture's open dialog answers with this path, so the click loads the one-row file
         // without showing a dialog.
         test.openChoice = test.path(u"data.txt"_s);
         test.button(u"Окрыть")->click();
     }},
    {"Drop",
     [](WholeTableCommandUndoTest& test) {
         test.write(test.path(u"data.txt"_s), "5:6:7\n9:9:9\n");
         // dropOnto reports whether the window accepted the drop, and a refused drop fails the
         // case.
         EXPECT_TRUE(test.dropOnto({QUrl::fromLocalFile(test.path(u"data.txt"_s))}));
     }},
    {"Paste",
     [](WholeTableCommandUndoTest& test) {
         StringGrid* grid = test.window->StringGrid1;
         // Pasting starts at model row 1 in the Y column, so the three lines of three values
         // overwrite cells of the typed data.
         grid->setCurrentIndex(grid->model()->index(1, model::ObservationColumn::kY));
         QGuiApplication::clipboard()->setText(u"9\t9\t9\n9\t9\t9\n9\t9\t9\n"_s);
         QTest::keySequence(grid, QKeySequence::Paste);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, WholeTableCommandUndoTest, ::testing::ValuesIn(kWholeTableCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Each typed cell is its own undo step, taken back in order with the commands it comes between.
TEST_F(MainWindowUndoTest, UndoGoesBackThroughTypedCellsBeforeTheCommandTheyFollow)
{
    typeAndCompute();
    const QStringList computed = shown();
    action(u"Очистить")->trigger();
    const QStringList cleared = shown();
    typeIntoCell(window->StringGrid1, 1, 1, u"5"_s);
    const QStringList typed = shown();

    window->StringGrid1->setFocus();
    undo();
    EXPECT_EQ(shown(), cleared);
    undo();
    EXPECT_EQ(shown(), computed);
    redo();
    EXPECT_EQ(shown(), cleared);
    redo();
    EXPECT_EQ(shown(), typed);

    // A change after an undo drops what was undone.
    undo();
    // A new edit after an undo clears the redo history. Redo is disabled, and pressing it leaves
    // the undone "5" absent.
    typeIntoCell(window->StringGrid1, 2, 1, u"6"_s);
    EXPECT_FALSE(action(u"Повторить")->isEnabled());
    redo();
    EXPECT_EQ(cellText(window->StringGrid1, 1, 1), u""_s);
    EXPECT_EQ(cellText(window->StringGrid1, 2, 1), u"6"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Changing the count is an undo step of its own. Undoing a count that dropped a row brings back
// the typed cell in that row.
TEST_F(MainWindowUndoTest, CountChangesAreStepsSoTypedRowsComeBackWithThem)
{
    typeIntoField(window->LabeledEdit1, u"3"_s);
    typeIntoCell(window->StringGrid1, 1, 3, u"7"_s);
    typeIntoField(window->LabeledEdit1, u"2"_s);
    window->StringGrid1->setFocus();

    undo();  // the count
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(cellText(window->StringGrid1, 1, 3), u"7"_s);
    undo();  // the cell
    EXPECT_EQ(cellText(window->StringGrid1, 1, 3), u""_s);
    undo();  // the count, typed in one go
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
    // The window starts with a count of 1, so undoing the first count change returns to one row
    // and leaves nothing to undo.
    EXPECT_EQ(window->StringGrid1->model()->rowCount(), 1);
    EXPECT_FALSE(action(u"Отменить")->isEnabled());
    redo();
    // Two redos replay the count of 3 and the typed cell. The last step, the count of 2, stays
    // undone.
    redo();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(cellText(window->StringGrid1, 1, 3), u"7"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowUndoTest, TheEditMenuNamesWhatItUndoesAndKeepsWhatChangedNothing)
{
    QStringList menus;
    for (const QAction* menu : window->menuBar()->actions())
        menus.append(menu->text().remove(QLatin1Char('&')));
    EXPECT_EQ(menus.mid(0, 3), (QStringList{u"Файл"_s, u"Правка"_s, u"Окна"_s}));
    EXPECT_EQ(action(u"Отменить")->text(), u"&Отменить"_s);
    EXPECT_FALSE(action(u"Отменить")->isEnabled());
    EXPECT_FALSE(action(u"Повторить")->isEnabled());
    EXPECT_EQ(action(u"Отменить")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(action(u"Повторить")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    // Commands that change nothing are no step: «Очистить» on one row, a refused paste.
    action(u"Очистить")->trigger();
    StringGrid* grid = window->StringGrid1;
    grid->setCurrentIndex(grid->model()->index(0, model::ObservationColumn::kY));
    QGuiApplication::clipboard()->setText(u"1\tx\n"_s);
    deliver([grid] { QTest::keySequence(grid, QKeySequence::Paste); });
    // The refused paste gives exactly one error, and neither it nor the clear on one row adds an
    // undo step.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(action(u"Отменить")->isEnabled());

    typeAndCompute();
    action(u"Очистить")->trigger();
    // After a command, the undo and redo texts name it in «» after the mnemonic verb.
    EXPECT_EQ(action(u"Отменить")->text(), u"&Отменить «Очистить»"_s);
    action(u"Отменить")->trigger();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_EQ(action(u"Повторить")->text(), u"&Повторить «Очистить»"_s);
    action(u"Повторить")->trigger();
    EXPECT_EQ(window->LabeledEdit1->text(), u"1"_s);
}

}  // namespace
