/*
 * Checks start-up through the GuiTest fixture. Each test builds the four windows with
 * CreateWindows, looks at them, and removes them with DestroyWindows, so the next test starts with
 * none. Only Form1 is expected on screen; the other three exist but stay hidden. The exit test
 * runs the real event loop. The command-line test shows that a named file loads only once events
 * are processed, not inside OpenStartFile itself.
 */
#include "app/startup.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/file_names.h"
#include "tests/forms/gui_fixture.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

using StartupTest = GuiTest;

TEST_F(StartupTest, CreatesFourWindowsAndShowsOnlyTheMainOne)
{
    CreateWindows();
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Производственная  функция Кобба-Дугласа"));
    // Headers are in place by the time the window is first on screen.
    EXPECT_EQ(Form1->StringGrid1->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Производство(Y)"));
    // Each of the other three windows must already exist yet stay hidden until something opens it.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Form2, AboutBox1, Form4}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->isVisible());
    }
    DestroyWindows();
}

TEST_F(StartupTest, ExitButtonEndsTheProgramAlthoughOtherWindowsExist)
{
    CreateWindows();
    Form1->workbook().observations.setCell(model::ObservationColumn::kY, 1,
                                           "123");  // unsaved data: no question is asked
    // The click fires on the first pass of the loop that exec below starts; before exec there
    // would be no running loop for the exit to end.
    QTimer::singleShot(0, buttonIn(*Form1, u"Выход"), &QAbstractButton::click);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If the click has not ended the loop within five seconds, exec returns 2 instead of 0, so the
    // check below fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program did not end";
    EXPECT_FALSE(Form1->isVisible());
    DestroyWindows();
}

TEST_F(StartupTest, AFileNamedOnTheCommandLineLoadsOnceTheProgramRuns)
{
    const QString example = QStringLiteral(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");
    const QString missing = path(u"missing.txt"_s);
    // «данные.txt» in Windows-1251, not UTF-8: the arguments as main() has them.
    const std::string oldCodePage = file_names::Bytes(path(u""_s)) + "/\xE4\xE0\xED\xED\xFB\xE5.txt";
    // Two rows of 1:1:1 give the count of 2 that the fourth case expects.
    std::ofstream(oldCodePage, std::ios::binary) << "1:1:1\n1:1:1\n";
    // Qt cannot remove it with the test's folder.
    const auto removeFile = qScopeGuard([&oldCodePage] { std::filesystem::remove(oldCodePage); });
    const char* const oldCodePageArguments[] = {"cobb-douglas", oldCodePage.c_str()};
    struct Case {
        QStringList arguments;
        QString count;
        QString error;  // what the message ends with, or empty for none
    };
    // With no file, or with one that cannot be read, the count keeps its start value 1; the 1928
    // example gives 24.
    const Case cases[] = {
        {{u"cobb-douglas"_s}, u"1"_s, {}},
        {{u"cobb-douglas"_s, example}, u"24"_s, {}},
        {{u"cobb-douglas"_s, missing},
         u"1"_s,
         QStringLiteral("Не удалось прочитать файл «%1».").arg(missing)},
        {FileNameArguments(2, oldCodePageArguments), u"2"_s, {}},
    };
    for (const Case& test : cases) {
        errors.clear();
        CreateWindows();
        OpenStartFile(test.arguments);
        // Right after OpenStartFile the count is still 1 in every case, because the load waits for
        // the event loop.
        EXPECT_EQ(Form1->LabeledEdit1->text(), u"1"_s) << "loaded before the program runs";
        QCoreApplication::processEvents();
        EXPECT_EQ(Form1->LabeledEdit1->text(), test.count) << test.arguments.join(u' ').toStdString();
        if (test.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        } else {
            // An unreadable file gives exactly one message, and its tail names the path.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.front().endsWith(test.error)) << errors.front().toStdString();
        }
        DestroyWindows();
    }
}
