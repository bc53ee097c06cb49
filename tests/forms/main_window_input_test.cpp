#include "forms/Unit1.h"
#include "forms/shell.h"
#include "tests/forms/main_window_fixture.h"
#include "tests/forms/pdf_text.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kExample = QStringLiteral(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");

// What reaches the window while a cell editor is open, and what the window
// makes of the data it shows.
class MainWindowInputTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Types text into a cell of the observation table and leaves its editor open.
    QLineEdit* startTyping(int column, int row, const QString& text) const
    {
        StringGrid* grid = window->StringGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row - 1, column));
        QTest::keyClicks(grid, text.left(1));
        QLineEdit* editor = openEditor();
        if (editor)
            QTest::keyClicks(editor, text.mid(1));
        return editor;
    }

    QLineEdit* openEditor() const
    {
        // Editors closed earlier linger hidden until deleted; the open one is visible.
        for (QLineEdit* editor : window->StringGrid1->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // The small data set without its last L, which is being typed when the test presses a key.
    void typeAllButTheLastCell() const
    {
        typeIntoField(window->LabeledEdit1, u"3"_s);
        const QStringList cells{u"2"_s, u"1"_s, u"1"_s, u"3,5"_s, u"2"_s, u"1"_s, u"8"_s, u"8"_s};
        for (int i = 0; i < cells.size(); ++i)
            typeIntoCell(window->StringGrid1, model::ObservationColumn::kY + i % 3, 1 + i / 3, cells[i]);
    }
};

TEST_F(MainWindowInputTest, ShortcutsCountTheTextOfTheCellBeingEdited)
{
    struct Case {
        const char* name;
        QKeyCombination keys;
    };
    const Case cases[] = {{"F9, «Вычислить»", Qt::Key_F9}, {"Ctrl+S, «Сохранить»", Qt::CTRL | Qt::Key_S}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button(u"Новая")->click();
        typeAllButTheLastCell();
        QLineEdit* editor = startTyping(model::ObservationColumn::kL, 3, u"2"_s);
        ASSERT_NE(editor, nullptr);
        saveChoice = path(u"saved.txt"_s);
        QTest::keyClick(editor, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kL, 3), u"2"_s);
        EXPECT_EQ(openEditor(), nullptr);
    }
    // The first case computed with the typed 2, the second saved it.
    EXPECT_EQ(contents(path(u"saved.txt"_s)), "2:1:1\r\n3,5:2:1\r\n8:8:2\r\n");
    button(u"Новая")->click();
    typeAllButTheLastCell();
    QTest::keyClick(startTyping(model::ObservationColumn::kL, 3, u"2"_s), Qt::Key_F9);
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
    EXPECT_EQ(window->LabeledEdit2->text(), u"Y=2,147193*(K^0,500000)*(L^0,500000)"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowInputTest, CtrlVInACellEditorPastesTheBlockInPlaceOfWhatWasTyped)
{
    typeIntoField(window->LabeledEdit1, u"2"_s);
    QGuiApplication::clipboard()->setText(QStringLiteral("7\t8.5\t9\n"));
    QLineEdit* editor = startTyping(model::ObservationColumn::kY, 2, u"55"_s);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(openEditor(), nullptr);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 2), u"7"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kK, 2), u"8,5"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kL, 2), u"9"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // One step of undo takes the paste back: the dropped 55 was never written.
    action(u"Отменить")->trigger();
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 2), u""_s);
}

TEST_F(MainWindowInputTest, CtrlAInTheObservationTableSelectsEveryCell)
{
    typeIntoField(window->LabeledEdit1, u"2"_s);
    window->StringGrid1->setFocus();
    QTest::keyClick(window->StringGrid1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->StringGrid1->selectionModel()->selectedIndexes().size(), 2 * 4);
    EXPECT_EQ(openEditor(), nullptr);
}

TEST_F(MainWindowInputTest, EveryColumnOfTheResultTablesStaysInView)
{
    openChoice = kExample;
    button(u"Окрыть")->click();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before «Вычислить»" : "after «Вычислить»");
        window->w->setCurrentWidget(window->TabSheet1);
        for (StringGrid* grid : {window->StringGrid3, window->StringGrid2}) {
            window->w->setCurrentWidget(grid->parentWidget());
            const int last = grid->model()->columnCount() - 1;
            QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
            EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width())
                << grid->objectName().toStdString();
        }
        button(u"Вычислить")->click();
    }
    // The wide sum « Z-Z(X)» is shortened in its middle, its exponent kept.
    EXPECT_EQ(window->StringGrid3->textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MainWindowInputTest, TheReportHoldsTheResultsOfTheDataItShows)
{
    openChoice = kExample;
    button(u"Окрыть")->click();
    button(u"Вычислить")->click();
    button(u"Новая")->click();
    typeSmallDataSet();

    saveChoice = path(u"report.pdf"_s);
    action(u"Сохранить отчёт…")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QString text = PdfText(contents(path(u"report.pdf"_s)));
    EXPECT_TRUE(text.contains(QStringLiteral("Y=2,147193*(K^0,500000)*(L^0,500000)")));
    EXPECT_FALSE(text.contains(QStringLiteral("0,254133"))) << "the 1928 data's a";
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);

    // Data with an empty cell have no results: no report, and no dialog before saying so.
    expectReportRefusedForAnEmptyCell(action(u"Сохранить отчёт…"), QStringLiteral("empty.pdf"));
}

TEST_F(MainWindowInputTest, TheMethodPageButtonSaysWhatItOpens)
{
    EXPECT_EQ(button(u"О программе")->toolTip(), QStringLiteral("Страница о методе в браузере"));
}

// The desktop's opener as it is on the user's machine: xdg-open, here a
// script early in PATH that ends as a real one does.
TEST_F(MainWindowInputTest, AnOpenerThatFailsGivesTheMethodPagesPath)
{
    const QString bin = path(u"bin"_s);
    QDir().mkpath(bin);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    const shell::UrlOpener testOpener = shell::SetUrlOpener({});
    struct Case {
        const char* name;
        int exitCode;
        bool reported;
    };
    const Case cases[] = {{"a browser took it", 0, false}, {"no browser (xdg-open's 3)", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const QString ran = path(QStringLiteral("ran-%1").arg(c.exitCode));
        write(bin + u"/xdg-open"_s, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                                        .arg(ran)
                                        .arg(c.exitCode)
                                        .toUtf8());
        QFile::setPermissions(bin + u"/xdg-open"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        button(u"О программе")->click();
        QTRY_VERIFY(QFile::exists(ran));
        if (c.reported) {
            QTRY_COMPARE(errors.size(), 1);
            EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Не удалось открыть страницу о методе")));
            EXPECT_TRUE(errors.front().contains(QString::fromUtf8(contents(ran))))
                << errors.front().toStdString();
        } else {
            // Long enough for the finished opener to be seen.
            QTest::qWait(300);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        }
    }
    shell::SetUrlOpener(testOpener);
    qputenv("PATH", oldPath);
}

}  // namespace
