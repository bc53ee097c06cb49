#pragma once

#include "forms/Unit1.h"
#include "tests/forms/gui_fixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <memory>

// A main window of its own, shown, for every test.
class MainWindowFixture : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        window = std::make_unique<TForm1>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        GuiTest::TearDown();
    }

    // The main window's button or command with `caption`, as the window shows it.
    QAbstractButton* button(QStringView caption) const { return buttonIn(*window, caption); }
    QAction* action(QStringView caption) const { return actionIn(*window, caption); }

    // Opens the shipped 1928 example through «Окрыть» and computes it.
    void computeExample()
    {
        openChoice = QStringLiteral(COBB_EXAMPLES_DIR "/cobb-douglas-1928.txt");
        button(u"Окрыть")->click();
        button(u"Вычислить")->click();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    // A report asked for while a cell is empty is refused with words, before
    // any file dialog, and writes no file `name`.
    void expectReportRefusedForAnEmptyCell(QAction* command, const QString& name)
    {
        button(u"Новая")->click();
        typeIntoCell(window->StringGrid1, model::ObservationColumn::kY, 1, QStringLiteral("5"));
        const qsizetype dialogs = requests.size();
        saveChoice = path(name);
        deliver([command] { command->trigger(); });
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.front(), QStringLiteral("Отчёт не сохранён: в строке 1 пуста ячейка «Капитал (K)». "
                                                 "Заполните наблюдения, и отчёт покажет их результаты."));
        EXPECT_EQ(requests.size(), dialogs);
        EXPECT_FALSE(QFile::exists(path(name)));
    }

    // Types the small data set whose fit is a = 0.5, A = 2.147193.
    void typeSmallDataSet() const
    {
        typeIntoField(window->LabeledEdit1, QStringLiteral("3"));
        const QStringList rows[] = {{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")},
                                    {QStringLiteral("3,5"), QStringLiteral("2"), QStringLiteral("1")},
                                    {QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("2")}};
        for (int row = 1; row <= 3; ++row)
            for (int column = model::ObservationColumn::kY; column <= model::ObservationColumn::kL; ++column)
                typeIntoCell(window->StringGrid1, column, row, rows[row - 1][column - 1]);
    }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile writing(file);
        ASSERT_TRUE(writing.open(QIODevice::WriteOnly));
        writing.write(bytes);
    }

    // Drags `urls` onto the window and drops them when the drag was accepted.
    bool dropOnto(const QList<QUrl>& urls) const
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        return drop.isAccepted();
    }

    std::unique_ptr<TForm1> window;
};
