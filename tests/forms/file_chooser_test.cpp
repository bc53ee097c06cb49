#include "forms/file_chooser.h"
#include "tests/forms/gui_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

using FileChooserTest = GuiTest;

TEST_F(FileChooserTest, SaveNamesGetTheExtensionOnlyWhenTheyLackIt)
{
    const std::pair<QString, QString> cases[] = {
        {"data", "data.txt"},
        {"data.txt", "data.txt"},
        {"DATA.TXT", "DATA.TXT"},
        {"data.Txt", "data.Txt"},
        {"data.txt.bak", "data.txt.bak.txt"},
        {"datatxt", "datatxt.txt"},
        {"данные", "данные.txt"},
    };
    for (const auto& [chosen, expected] : cases) {
        saveChoice = path(chosen);
        EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {"txt"}), path(expected)) << chosen.toStdString();
    }
    EXPECT_TRUE(overwriteQuestions.isEmpty());
}

TEST_F(FileChooserTest, AnExtendedNameOfAnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    QFile existing(path("data.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    saveChoice = path("data");
    overwriteAnswer = false;
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {"txt"}), QString());
    overwriteAnswer = true;
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {"txt"}), path("data.txt"));
    EXPECT_EQ(overwriteQuestions, (QStringList{path("data.txt"), path("data.txt")}));

    saveChoice.clear();  // cancelled
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {"txt"}), QString());
}

TEST_F(FileChooserTest, DialogsStartInAFolderThatIsThere)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(file_chooser::StartFolder(folder.path(), true), folder.path());
    // A dialog given a missing folder would offer its name, «Documents», as the file's.
    EXPECT_EQ(file_chooser::StartFolder(path("Documents"), false), fallback);
    EXPECT_EQ(file_chooser::StartFolder(path("Documents"), true), fallback);

    file_chooser::ChooseFileToSave({nullptr, path("Documents"), QString()});
    file_chooser::ChooseFileToOpen({nullptr, folder.path(), QString()});
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].folder, fallback);
    EXPECT_EQ(requests[1].folder, folder.path());
}

TEST_F(FileChooserTest, ForSavingAReadOnlyFolderIsPassedOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder: run as an unprivileged user";
    // As the folder of an installed example is.
    const QString examples = path("examples");
    QDir().mkpath(examples);
    QFile::setPermissions(examples, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(file_chooser::StartFolder(examples, false), examples);
    EXPECT_NE(file_chooser::StartFolder(examples, true), examples);
    QFile::setPermissions(examples, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
