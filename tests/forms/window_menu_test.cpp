/*
 * Tests the main window's menu bar, its layout on short screens, and the commands that open the
 * other windows or the method page. SetUp points data_files at the program folder and keeps the
 * folders it replaced. TearDown destroys the windows before restoring those folders, so a test
 * that changes folders does not affect later ones. Results are read from the fixture's openedUrls
 * and errors lists. Setting browserOpens to false makes an opening fail.
 */
#include "app/startup.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/data_files.h"
#include "forms/recent_files_menu.h"
#include "tests/forms/gui_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

// The program's four windows, as start-up makes them.
class WindowMenuTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // SetFolders returns the folders it replaces; TearDown hands them back.
        m_previousDataFolders = data_files::SetFolders({QStringLiteral(COBB_PROGRAM_DIR)});
        CreateWindows();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void TearDown() override
    {
        DestroyWindows();
        data_files::SetFolders(m_previousDataFolders);
        GuiTest::TearDown();
    }

private:
    QStringList m_previousDataFolders;
};

TEST_F(WindowMenuTest, MenuBarSitsAboveTheUnchangedClientArea)
{
    const QMenuBar* bar = Form1->menuBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->y(), 0);
    // The client area keeps its 872 × 629 size, and the window grows by exactly the menu bar's
    // height.
    EXPECT_EQ(Form1->centralWidget()->size(), QSize(872, 629));
    EXPECT_EQ(Form1->centralWidget()->y(), bar->height());
    EXPECT_EQ(Form1->height(), 629 + bar->height());
    EXPECT_EQ(actionIn(*Form1, u"Инструкция")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(WindowMenuTest, OnAShortScreenTheTablesGiveUpRowsAndThenTheClientAreaScrolls)
{
    // The central widget is a scroll area around the client area, so shrinking the window can end
    // in scrolling.
    const auto* scroller = qobject_cast<QScrollArea*>(Form1->centralWidget());
    ASSERT_NE(scroller, nullptr);
    const QSize natural = Form1->size();
    const int menuHeight = Form1->menuBar()->sizeHint().height();
    // The coefficients' captions in view, within the window, without scrolling.
    const auto resultsInView = [scroller] {
        const QRect r2(Form1->Label5->mapTo(scroller->viewport(), QPoint()), Form1->Label5->size());
        return scroller->viewport()->rect().contains(r2);
    };
    struct Case {
        const char* name;
        QRect available;
        bool scrolls;  // the tables gave up all they may
    };
    // At 614 high the tables give up rows and everything still fits; at 450, even the most height
    // the tables may give up is not enough, so a vertical scroll bar appears.
    const Case cases[] = {
        // 1366 × 768 at 125 % scaling leaves 1093 × 614 device-independent pixels.
        {"1366 × 768 at 125 %", QRect(0, 0, 1093, 614), false},
        {"a screen shorter still", QRect(0, 0, 1093, 450), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1->fitInto(c.available);
        const QMargins frame = Form1->windowHandle()->frameMargins();
        // The window with its frame must fill the available height exactly; QTRY_COMPARE keeps
        // polling because the new size may arrive only after events run.
        QTRY_COMPARE(Form1->height() + frame.top() + frame.bottom(), c.available.height());
        // When the window scrolls, the client area stops at 629 minus kMostHeightGivenUp;
        // otherwise it is the available height less the frame and the menu bar.
        const int clientHeight = c.scrolls ? 629 - TForm1::kMostHeightGivenUp
                                           : c.available.height() - frame.top() - frame.bottom() - menuHeight;
        EXPECT_EQ(Form1->ClientArea->size(), QSize(872, clientHeight));
        // The results panel moved up with the client area's bottom; the tables are shorter.
        EXPECT_EQ(Form1->Panel1->geometry().bottom(), clientHeight - 1);
        // 329 is the grid's natural height, which is restored below once the window fits again.
        EXPECT_LT(Form1->StringGrid1->height(), 329);
        QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), c.scrolls);
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
        if (!c.scrolls) {
            EXPECT_TRUE(resultsInView());
        }
    }

    // Fitting into the whole screen again must bring back the natural size, the 329-pixel grid and
    // the panel at y 509.
    Form1->fitInto(Form1->screen()->availableGeometry());
    QTRY_COMPARE(Form1->size(), natural);
    EXPECT_EQ(Form1->StringGrid1->height(), 329);
    EXPECT_EQ(Form1->Panel1->y(), 509);
    QTRY_VERIFY(!scroller->verticalScrollBar()->isVisible());
}

TEST_F(WindowMenuTest, CommandsOpenTheForecastAndInstructionWindows)
{
    // Each command must show its window, and the instruction must load its text without reporting
    // an error.
    const std::pair<QAction*, QWidget*> commands[] = {{actionIn(*Form1, u"Прогнозирование…"), Form4},
                                                      {actionIn(*Form1, u"Инструкция"), Form2}};
    for (const auto& [action, window] : commands) {
        action->trigger();
        EXPECT_TRUE(window->isVisible()) << action->text().toStdString();
    }
    EXPECT_TRUE(Form2->RichEdit1->toPlainText().contains(QStringLiteral("Что вычисляет программа")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The instruction names every command and page a user can find, by its caption in «»: the menus, their
// commands and the context menus' (but not the recent files themselves), the buttons of both windows and
// the main window's pages.
TEST_F(WindowMenuTest, TheInstructionNamesEveryCommandAndPage)
{
    actionIn(*Form1, u"Инструкция")->trigger();
    const QString instruction = Form2->RichEdit1->toPlainText();
    QStringList captions;
    // The lambda is held in a std::function so it can call itself for submenus.
    std::function<void(const QList<QAction*>&)> addMenu = [&](const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            captions << action->text().remove(u'&');
            // Only the RecentFiles submenu's own caption is collected; its entries are not walked.
            if (action->menu() && action->menu() != Form1->RecentFiles)
                addMenu(action->menu()->actions());
        }
    };
    addMenu(Form1->menuBar()->actions());
    addMenu(Form1->PopupMenu1->actions());
    addMenu(Form1->chartMenu->actions());
    // Buttons with blank text have no caption to look for, so they are left out.
    for (const QWidget* window : std::initializer_list<const QWidget*>{Form1, Form4})
        for (const QToolButton* button : window->findChildren<QToolButton*>())
            if (!button->text().trimmed().isEmpty())
                captions << button->text().trimmed();
    for (int page = 0; page < Form1->w->count(); ++page)
        captions << Form1->w->tabText(page);
    // Guards against a walk that found almost nothing, which would let the loop below pass
    // trivially.
    ASSERT_GT(captions.size(), 25);
    for (const QString& caption : captions)
        EXPECT_TRUE(instruction.contains(QStringLiteral("«%1»").arg(caption))) << caption.toStdString();
}

TEST_F(WindowMenuTest, F1OpensTheInstruction)
{
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_F1);
    EXPECT_TRUE(Form2->isVisible());
}

TEST_F(WindowMenuTest, AboutCommandShowsTheBoxModally)
{
    // singleShot(0) fires inside the modal loop that trigger starts below, so the check runs while
    // the box is open, and the OK click lets trigger return.
    bool shownModal = false;
    // The box runs its own loop: look at it from inside, then close it with OK.
    QTimer::singleShot(0, [&] {
        shownModal = AboutBox1->isVisible() && QApplication::activeModalWidget() == AboutBox1;
        AboutBox1->OKButton->click();
    });
    actionIn(*Form1, u"О программе…")->trigger();
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(AboutBox1->isVisible());
}

TEST_F(WindowMenuTest, MethodPageCommandOpensWhatTheToolbarButtonOpens)
{
    actionIn(*Form1, u"Страница о методе")->trigger();
    buttonIn(*Form1, u"О программе")->click();
    // Both commands go to the same URL, and each is recorded once.
    ASSERT_EQ(openedUrls.size(), 2);
    EXPECT_EQ(openedUrls[0], openedUrls[1]);
}

TEST_F(WindowMenuTest, AboutOpensTheMethodPageShippedWithTheProgramInTheBrowser)
{
    buttonIn(*Form1, u"О программе")->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(openedUrls.size(), 1);
    const QUrl page = openedUrls.front();
    ASSERT_TRUE(page.isLocalFile()) << page.toString().toStdString();
    // The page comes from the folder SetUp gave data_files, COBB_PROGRAM_DIR.
    EXPECT_EQ(QFileInfo(page.toLocalFile()).absolutePath(),
              QFileInfo(QStringLiteral(COBB_PROGRAM_DIR)).absoluteFilePath());
    // The worked example carries the numbers the program computes for the 1928 data.
    const QString text = QString::fromUtf8(contents(page.toLocalFile()));
    for (const QString& piece :
         {QStringLiteral("<html lang=\"ru\""), QStringLiteral("X = ln(K/L)"),
          QStringLiteral("A = e<sup>b</sup>"), QStringLiteral("0,254133"), QStringLiteral("1,014651"),
          QStringLiteral("94,171"), QStringLiteral("American Economic Review")})
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString();
}

TEST_F(WindowMenuTest, WithoutABrowserTheMessageGivesTheMethodPagesPath)
{
    // Opening now fails: the URL is still recorded, and the message must give the file's path in
    // native separators.
    browserOpens = false;
    buttonIn(*Form1, u"О программе")->click();
    ASSERT_EQ(openedUrls.size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QDir::toNativeSeparators(openedUrls.front().toLocalFile())))
        << errors.front().toStdString();
}

TEST_F(WindowMenuTest, AMissingMethodPageIsNamedWithThePlacesLookedIn)
{
    // With only the fixture's folder to look in, the page is not found, nothing is opened, and the
    // message names the file and the full path tried.
    data_files::SetFolders({folder.path()});
    buttonIn(*Form1, u"О программе")->click();
    EXPECT_TRUE(openedUrls.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("«method.html»"))) << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains(QDir(folder.path()).filePath(QStringLiteral("method.html"))));
}

}  // namespace
