#include "forms/Unit1.h"
#include "forms/file_names.h"
#include "forms/recent_files_menu.h"
#include "forms/settings.h"
#include "tests/forms/main_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// What the main window remembers between runs: the dialogs' folder and the recent files.
class RememberedFilesTest : public MainWindowFixture {
protected:
    // An observation file of `rows` rows of 1:1:1 in a folder of the test's own.
    QString writeFile(const QString& name, int rows = 2)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile writing(file);
        EXPECT_TRUE(writing.open(QIODevice::WriteOnly));
        writing.write(QByteArray("1:1:1\r\n").repeated(rows));
        return file;
    }

    void open(const QString& file)
    {
        openChoice = file;
        button(u"Окрыть")->click();
        openChoice.clear();
    }

    QList<QAction*> recentEntries() const
    {
        QList<QAction*> shown;
        for (QAction* action : window->RecentFiles->actions())
            if (action->isVisible())
                shown.append(action);
        return shown;
    }

    QStringList recentMenu() const
    {
        QStringList texts;
        for (const QAction* action : recentEntries())
            texts.append(action->text());
        return texts;
    }
};

TEST_F(RememberedFilesTest, DialogsStartWhereAFileWasLastOpenedOrSaved)
{
    button(u"Окрыть")->click();
    ASSERT_EQ(requests.size(), 1);
    // The documents folder, or the home folder where there is none.
    const QString documentsLocation = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString documents = QFileInfo(documentsLocation).isDir() ? documentsLocation : QDir::homePath();
    EXPECT_EQ(requests.back().folder, documents);
    EXPECT_EQ(requests.back().filter,
              QStringLiteral("Наблюдения и таблицы (*.txt *.csv *.xlsx *.ods);;Текстовые "
                             "документы (*.txt);;Таблицы (*.csv *.xlsx *.ods)"));

    open(writeFile(u"in/data.txt"_s));
    button(u"Сохранить")->click();  // cancelled
    EXPECT_EQ(requests.back().folder, path(u"in"_s));
    EXPECT_EQ(requests.back().filter, QStringLiteral("Текстовые документы (*.txt)"));

    QDir().mkpath(path(u"pictures"_s));
    typeSmallDataSet();  // a report is made of data that compute
    saveChoice = path(u"pictures/chart.png"_s);
    action(u"Сохранить график…")->trigger();
    action(u"Сохранить отчёт…")->trigger();
    EXPECT_EQ(requests.back().folder, path(u"pictures"_s));

    // A new window, as after a restart, starts there too; a folder since removed is not offered.
    window = std::make_unique<TForm1>();
    button(u"Окрыть")->click();
    EXPECT_EQ(requests.back().folder, path(u"pictures"_s));
    QDir(path(u"pictures"_s)).removeRecursively();
    button(u"Окрыть")->click();
    EXPECT_EQ(requests.back().folder, documents);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RememberedFilesTest, RecentFilesListTheLastFiveNewestFirstOnce)
{
    QMenu* file = window->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(window->RecentFiles->menuAction()));
    EXPECT_EQ(window->RecentFiles->title(), QStringLiteral("&Недавние файлы"));
    EXPECT_FALSE(window->RecentFiles->isEnabled());

    QStringList files;
    for (int i = 1; i <= 6; ++i)
        files.append(writeFile(QStringLiteral("data%1.txt").arg(i)));
    for (const QString& name : files)
        open(name);
    open(files[2]);  // again: moves to the top, not listed twice
    saveChoice = path(u"saved & kept.txt"_s);
    button(u"Сохранить")->click();

    const auto entry = [](int number, const QString& name) {
        return QStringLiteral("&%1 %2").arg(number).arg(
            QDir::toNativeSeparators(name).replace(u'&', u"&&"_s));
    };
    const QStringList expected{entry(1, saveChoice), entry(2, files[2]), entry(3, files[5]),
                               entry(4, files[4]), entry(5, files[3])};
    EXPECT_TRUE(window->RecentFiles->isEnabled());
    EXPECT_EQ(recentMenu(), expected);
    // Remembered for the next run.
    window = std::make_unique<TForm1>();
    EXPECT_EQ(recentMenu(), expected);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RememberedFilesTest, ARecentFileLoadsAndOneThatVanishedIsReportedAndDropped)
{
    const QString kept = writeFile(u"kept.txt"_s, 3);
    const QString gone = writeFile(u"gone.txt"_s, 4);
    open(kept);
    open(gone);
    button(u"Новая")->click();

    recentEntries().at(1)->trigger();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    ASSERT_EQ(settings::RecentObservationFiles(), (QStringList{kept, gone}));

    QFile::remove(gone);
    recentEntries().at(1)->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Не удалось прочитать файл «%1»").arg(gone)))
        << errors.front().toStdString();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);  // the table is as it was
    EXPECT_EQ(settings::RecentObservationFiles(), QStringList{kept});
    ASSERT_EQ(recentEntries().size(), 1);
    EXPECT_TRUE(recentEntries().front()->text().endsWith(QDir::toNativeSeparators(kept)));
}

// A name an old system wrote in Windows-1251, «данные.txt», is not UTF-8:
// Qt's dialog shows and returns it with «�» for each byte, and Qt's own
// conversions lose the bytes. It opens from the dialog, the recent list
// (also after a restart) and a drop all the same.
TEST_F(RememberedFilesTest, AFileNamedInAnOldCodePageOpensEveryWay)
{
    const std::string folder = file_names::Bytes(path(u"old disk"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"old disk"_s)));
    const std::string name = folder + "/\xE4\xE0\xED\xED\xFB\xE5.txt";
    std::ofstream(name, std::ios::binary) << "1:1:1\r\n1:1:1\r\n1:1:1\r\n";
    // Qt cannot remove it with the test's folder.
    const auto removeFile = qScopeGuard([&name] { std::filesystem::remove(name); });
    const QString asDialogShowsIt = QFile::decodeName(QByteArray::fromStdString(name));
    ASSERT_FALSE(QFileInfo::exists(asDialogShowsIt));

    open(asDialogShowsIt);
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    ASSERT_EQ(recentEntries().size(), 1);
    EXPECT_EQ(recentEntries().front()->text(),
              u"&1 "_s
                  + QDir::toNativeSeparators(path(u"old disk/\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.txt"_s)));

    window = std::make_unique<TForm1>();
    ASSERT_EQ(recentEntries().size(), 1);
    recentEntries().front()->trigger();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);

    button(u"Новая")->click();
    // As a desktop sends it: the name's bytes percent-encoded.
    const QByteArray address = "file://" + QByteArray::fromStdString(name).toPercentEncoding("/");
    EXPECT_TRUE(dropOnto({QUrl::fromEncoded(address)})) << address.toStdString();
    EXPECT_EQ(window->LabeledEdit1->text(), u"3"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RememberedFilesTest, MenusHaveMnemonicsAndTheSpinnerAndChartsHaveNames)
{
    QString letters;
    for (const QAction* menu : window->menuBar()->actions()) {
        const QString title = menu->text();
        ASSERT_EQ(title.count(u'&'), 1) << title.toStdString();
        letters += title.at(title.indexOf(u'&') + 1).toLower();
        for (const QAction* item : menu->menu()->actions())
            EXPECT_TRUE(item->isSeparator() || item->text().contains(u'&')) << item->text().toStdString();
    }
    for (const QChar letter : letters)
        EXPECT_EQ(letters.count(letter), 1) << letters.toStdString();

    for (const QWidget* named :
         std::initializer_list<const QWidget*>{window->UpDown1->upButton(), window->UpDown1->downButton(),
                                               window->Chart1, window->residualChart})
        EXPECT_FALSE(named->accessibleName().isEmpty()) << named->metaObject()->className();
    EXPECT_NE(window->UpDown1->upButton()->accessibleName(), window->UpDown1->downButton()->accessibleName());
}

// The settings a run before this one wrote, the file as it is on disk when
// the program starts, with a name from an old disk among them.
TEST_F(RememberedFilesTest, ALaterRunReadsTheSettingsTheLastRunWrote)
{
    const QString file = QSettings().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("[files]\nrecent=/data/a.txt, file:///data/%E4%E0%ED%ED%FB%E5.txt\n");
    written.close();

    window = std::make_unique<TForm1>();
    EXPECT_EQ(recentMenu(),
              (QStringList{
                  u"&1 "_s + QDir::toNativeSeparators(u"/data/a.txt"_s),
                  u"&2 "_s + QDir::toNativeSeparators(u"/data/\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.txt"_s)}));
    EXPECT_EQ(file_names::Bytes(settings::RecentObservationFiles().value(1)),
              "/data/\xE4\xE0\xED\xED\xFB\xE5.txt");
}

// What the settings may cost is bounded by a small file, whatever the file
// holds: a list written by hand shows its first five, and a huge file is set
// aside, kept for the user, and the settings start afresh.
TEST_F(RememberedFilesTest, SettingsAreReadWithinASizeLimit)
{
    const QString file = QSettings().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile huge(file);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("[files]\nrecent=");
    huge.write(QByteArray("/data/file.txt, ").repeated(200000));
    huge.close();
    const qint64 hugeSize = huge.size();
    EXPECT_TRUE(settings::RecentObservationFiles().isEmpty());
    EXPECT_EQ(QFileInfo(file + QStringLiteral(".too-large")).size(), hugeSize);

    QStringList many;
    for (int i = 0; i < 100; ++i)
        many.append(QStringLiteral("/data/file %1.txt").arg(i));
    QSettings().setValue(QStringLiteral("files/recent"), many);
    EXPECT_EQ(settings::RecentObservationFiles(), many.mid(0, 5));
}

}  // namespace
