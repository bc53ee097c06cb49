/*
 * Tests the file_chooser helpers through GuiTest, whose replaced dialogs return saveChoice or
 * openChoice, record each request in requests, and answer overwrite questions with
 * overwriteAnswer. The tests check when the default extension is appended to a chosen name. They
 * check that an existing file reached only by appending the extension is replaced only after the
 * user agrees, and which start folder a dialog receives. They also check that a folder without
 * write permission is passed over only when saving.
 */
#include "forms/file_chooser.h"
#include "tests/forms/gui_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using FileChooserTest = GuiTest;

TEST_F(FileChooserTest, SaveNamesGetTheExtensionOnlyWhenTheyLackIt)
{
    // The check ignores case and looks only at the last suffix: "data.txt.bak" ends in ".bak", so
    // it still gains ".txt", and "datatxt" has no dot before "txt".
    const std::pair<QString, QString> cases[] = {
        {u"data"_s, u"data.txt"_s},
        {u"data.txt"_s, u"data.txt"_s},
        {u"DATA.TXT"_s, u"DATA.TXT"_s},
        {u"data.Txt"_s, u"data.Txt"_s},
        {u"data.txt.bak"_s, u"data.txt.bak.txt"_s},
        {u"datatxt"_s, u"datatxt.txt"_s},
        {u"данные"_s, u"данные.txt"_s},
    };
    for (const auto& [chosen, expected] : cases) {
        saveChoice = path(chosen);
        EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {u"txt"_s}), path(expected)) << chosen.toStdString();
    }
    // None of these files exist, so no name ever leads to an overwrite question.
    EXPECT_TRUE(overwriteQuestions.isEmpty());
}

TEST_F(FileChooserTest, AnExtendedNameOfAnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    // An empty data.txt exists, so the chosen "data" becomes a name that is already taken once the
    // extension is added.
    QFile existing(path(u"data.txt"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    saveChoice = path(u"data"_s);
    overwriteAnswer = false;
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {u"txt"_s}), QString());
    overwriteAnswer = true;
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {u"txt"_s}), path(u"data.txt"_s));
    // Both calls asked about the extended name: the first was answered no and returned an empty
    // path, the second yes.
    EXPECT_EQ(overwriteQuestions, (QStringList{path(u"data.txt"_s), path(u"data.txt"_s)}));

    // An empty choice is what the replaced dialog returns for a cancelled dialog, and it yields an
    // empty path without any question.
    saveChoice.clear();  // cancelled
    EXPECT_EQ(file_chooser::ChooseFileToSaveAs({}, {u"txt"_s}), QString());
}

TEST_F(FileChooserTest, DialogsStartInAFolderThatIsThere)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Computes the expected fallback the same way: the documents location if it is a directory,
    // else the home folder.
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(file_chooser::StartFolder(folder.path(), true), folder.path());
    // A dialog given a missing folder would offer its name, «Documents», as the file's.
    EXPECT_EQ(file_chooser::StartFolder(path(u"Documents"_s), false), fallback);
    EXPECT_EQ(file_chooser::StartFolder(path(u"Documents"_s), true), fallback);

    // The save dialog is given the missing folder and the open dialog the existing one; requests
    // records them in that order.
    file_chooser::ChooseFileToSave({nullptr, path(u"Documents"_s), QString()});
    file_chooser::ChooseFileToOpen({nullptr, folder.path(), QString()});
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].folder, fallback);
    EXPECT_EQ(requests[1].folder, folder.path());
}

TEST_F(FileChooserTest, ForSavingAReadOnlyFolderIsPassedOver)
{
    // A process with effective user id 0 ignores permission bits, so the read-only folder would
    // still be writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder: run as an unprivileged user";
    // As the folder of an installed example is.
    const QString examples = path(u"examples"_s);
    QDir().mkpath(examples);
    QFile::setPermissions(examples, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(file_chooser::StartFolder(examples, false), examples);
    // For saving, the folder without write permission is replaced by another start folder, while
    // opening keeps it.
    EXPECT_NE(file_chooser::StartFolder(examples, true), examples);
    QFile::setPermissions(examples, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
