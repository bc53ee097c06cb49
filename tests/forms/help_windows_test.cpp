/*
 * Tests the instruction window TForm2 and the about box TAboutBox1 as shown widgets.
 * InstructionWindowTest moves the working folder to the fixture's temporary folder and points
 * data_files at the program folder before it builds the window, and TearDown undoes both in
 * reverse order. With that setup, the tests check which copy of the document is shown and how it
 * is formatted. They also check that a document which cannot be read is reported once and leaves
 * the earlier text in place, and how the OK button is placed. The about box test checks its fixed
 * layout and that Return accepts it.
 */
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/data_files.h"
#include "tests/forms/gui_fixture.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The one document name used everywhere here: writeWorkingDocument writes it into the working
// folder, and the failure cases plant a folder, a FIFO or a link under it.
const QString kDocumentName = QStringLiteral("о программе.rtf");

// Runs in an empty working folder, with the data folder holding the copy the
// build put beside the program.
class InstructionWindowTest : public GuiTest {
protected:
    // The previous working folder and data folders are saved before they change, so TearDown can
    // put them back. An ASSERT here stops the test if the temporary folder cannot be entered.
    void SetUp() override
    {
        GuiTest::SetUp();
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        // SetFolders hands back the list it replaces; that list is what TearDown restores.
        m_previousDataFolders = data_files::SetFolders({QStringLiteral(COBB_PROGRAM_DIR)});
        window = std::make_unique<TForm2>();
    }

    void TearDown() override
    {
        // The window goes first, while the folders it was built with still apply; the folders are
        // then restored in the reverse order of SetUp.
        window.reset();
        data_files::SetFolders(m_previousDataFolders);
        QDir::setCurrent(m_previousFolder);
        GuiTest::TearDown();
    }

    void show()
    {
        // The document is read when the window is shown, as the tests that rewrite it between
        // shows rely on. Showing therefore goes through deliver, like the other calls here that
        // may report an error.
        deliver([this] { window->show(); });
        // Waiting for exposure lets the geometry and layout checks see the window as laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void writeWorkingDocument(const QByteArray& bytes)
    {
        // WriteOnly truncates the file, so a second call replaces the first document rather than
        // adding to it.
        QFile file(QDir(folder.path()).filePath(kDocumentName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Plain text of RichEdit1, in which a paragraph or line break reads as '\n'.
    QString text() const { return window->RichEdit1->toPlainText(); }

    std::unique_ptr<TForm2> window;

private:
    QString m_previousFolder;
    QStringList m_previousDataFolders;
};

TEST_F(InstructionWindowTest, ShowsTheShippedDocumentReadOnlyButNotGreyed)
{
    show();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(text().startsWith(QStringLiteral("Оценка производственной функции Кобба — Дугласа\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("Что вычисляет программа")));

    // The first fragment of the first block is the heading, so its bold weight and colour show
    // that the character formats of the shipped RTF were kept.
    const QTextCharFormat heading = window->RichEdit1->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.foreground().color(), QColor(31, 56, 100));
    EXPECT_EQ(window->RichEdit1->document()->begin().blockFormat().alignment(), Qt::AlignHCenter);

    // Enabled but read-only with no text interaction: the text is not drawn greyed, yet it cannot
    // be edited or selected.
    EXPECT_TRUE(window->RichEdit1->isEnabled());
    EXPECT_TRUE(window->RichEdit1->isReadOnly());
    EXPECT_EQ(window->RichEdit1->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Инструкция"));
    EXPECT_EQ(window->frameGeometry().size(), QSize(597, 449));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

// In the first document, \line gives a '\n' inside the paragraph and \tab gives a tab. The single
// \par closes the only paragraph, so the document holds one block.
TEST_F(InstructionWindowTest, WorkingFolderComesFirstAndIsReadOnEveryShow)
{
    writeWorkingDocument("{\\rtf1\\ansi First {\\b bold}\\line next\\tab end\\par}");
    show();
    EXPECT_EQ(text(), u"First bold\nnext\tend"_s);
    EXPECT_EQ(window->RichEdit1->document()->blockCount(), 1);

    window->hide();
    // The second document is written after hiding. Because it is spelled with code page 1251
    // escapes, the expected Cyrillic text shows both that the file is reread on the next show and
    // that the code page is honoured.
    writeWorkingDocument("{\\rtf1\\ansi\\ansicpg1251 \\'c2\\'f2\\'ee\\'f0\\'ee\\'e9\\par}");
    show();
    EXPECT_EQ(text(), QStringLiteral("Второй"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(InstructionWindowTest, UnreadableDocumentIsReportedAndTheOldTextStays)
{
    const QDir data(folder.filePath(u"data"_s));
    ASSERT_TRUE(data.mkpath(u"."_s));
    const QString working = QDir(folder.path()).filePath(kDocumentName);
    const QString inData = data.filePath(kDocumentName);

    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString message;
    };
    // Each message is matched as a substring of the reported error, so the system's text before it
    // does not matter.
    const Case cases[] = {
        {"missing in both places", [] {}, u"File not found\nНе удалось прочитать файл «"_s},
        // A document that is there but cannot be read tells why, not that nothing was found.
        {"a folder by that name in the data folder", [&] { data.mkdir(kDocumentName); },
         u"I/O error 21\nНе удалось прочитать файл «"_s + inData + u"»: это папка, а не файл."_s},
        // Refused at once: reading would wait for a writer that never comes.
        {"a FIFO in the working folder", [&] { ::mkfifo(QFile::encodeName(working).constData(), 0644); },
         u"File access denied\nНе удалось прочитать файл «"_s + working
             + u"»: это именованный канал (FIFO), а не обычный файл."_s},
        // Refused at once: it would be read until memory runs out.
        {"a link to an endless device", [&] { QFile::link(QStringLiteral("/dev/zero"), working); },
         u"File access denied\nНе удалось прочитать файл «"_s + working
             + u"»: это устройство, а не обычный файл."_s},
        {"larger than any document",
         [&] {
             QFile file(working);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 17 << 20 is 17,825,792 bytes. resize makes the file that long without writing any
             // data.
             file.resize(qint64{17} << 20);
         },
         u"File too large\nНе удалось прочитать файл «"_s + working + u"»."_s},
        {"not rich text", [&] { writeWorkingDocument("plain words"); }, u"\nФайл «о программе.rtf»."_s},
    };
    // "Old text" comes from the working folder. The data folders are then switched to the empty
    // `data` folder, so the first case finds the document in neither place.
    writeWorkingDocument("{\\rtf1 Old text\\par}");
    show();
    ASSERT_EQ(text(), u"Old text"_s);
    data_files::SetFolders({data.path()});

    for (const Case& test : cases) {
        // Every pass starts clean: the working file, FIFO or link is removed, and so is a folder
        // left by an earlier case, before the case makes its own.
        window->hide();
        QFile::remove(working);
        data.rmdir(kDocumentName);
        test.prepare();
        errors.clear();
        show();
        // Exactly one report per failing show, and the text from the last good read stays.
        ASSERT_EQ(errors.size(), 1) << test.what;
        EXPECT_TRUE(errors.front().contains(test.message))
            << test.what << ": " << errors.front().toStdString();
        EXPECT_EQ(text(), u"Old text"_s) << test.what;
    }
}

TEST_F(InstructionWindowTest, OkButtonIsCentredWithHalvesRoundedToEven)
{
    show();
    struct Case {
        int width;
        int left;
    };
    // The button is 75 wide: an even panel width leaves half a pixel.
    const Case cases[] = {{597, 261}, {596, 260}, {598, 262}, {600, 262}, {301, 113}};
    for (const Case& test : cases) {
        window->resize(test.width, 449);
        // The panel's width follows the resize only after layout runs, so the check waits for it
        // before reading the button's place.
        QTRY_COMPARE(window->Panel1->width(), test.width);
        EXPECT_EQ(window->BitBtn1->geometry(), QRect(test.left, 8, 75, 25)) << test.width;
    }
    EXPECT_EQ(window->Panel1->height(), 41);
    // The 41-pixel panel ends on the window's last row of pixels.
    EXPECT_EQ(window->Panel1->geometry().bottom(), window->height() - 1);
    EXPECT_FALSE(window->BitBtn1->icon().isNull());

    window->BitBtn1->click();
    EXPECT_FALSE(window->isVisible());
}

using AboutBoxTest = GuiTest;

TEST_F(AboutBoxTest, NamesThePurposeAndClosesWithOk)
{
    TAboutBox1 box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(box.size(), QSize(297, 137));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 89));
    EXPECT_EQ(box.Label14->geometry(), QRect(5, 8, 263, 69));
    EXPECT_EQ(box.Label14->text(),
              QStringLiteral("Программа для составления произвоственной функции Кобба-Дугласа"));
    EXPECT_TRUE(box.Label14->wordWrap());
    EXPECT_TRUE(box.Label14->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(box.Label14->font().bold());
    EXPECT_EQ(box.Label14->font().pixelSize(), 20);
    EXPECT_EQ(box.Label14->font().families().front(), u"Times New Roman"_s);
    // All three lines of the text fit in the label.
    EXPECT_LE(box.Label14->heightForWidth(263), 69);
    EXPECT_EQ(box.OKButton->geometry(), QRect(107, 104, 75, 25));
    EXPECT_TRUE(box.OKButton->isDefault());

    // Return presses the default OK button, which closes the box as Accepted.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

}  // namespace
