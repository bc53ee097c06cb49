/*
 * Checks that standard dialog buttons are translated, and runs the main window TForm1 under two
 * pinned locales: Russian with a comma and US English with a point. Each run types observations
 * with the locale's separator and computes. It then checks that the same separator appears in the
 * result labels, the tables, the chart's number format and the saved file. TearDown returns the
 * default to the Russian locale that the test program sets for every other test.
 */
#include "forms/Unit1.h"
#include "forms/file_chooser.h"
#include "forms/translations.h"
#include "tests/forms/gui_fixture.h"

#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(TranslationsTest, StandardButtonsSpeakRussian)
{
    // The button texts are checked only after the translations are known to be installed.
    ASSERT_TRUE(InstallRussianTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Open | QMessageBox::Cancel | QMessageBox::Save);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QMessageBox::Open)->text(), QStringLiteral("Открыть"));
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), QStringLiteral("Сохранить"));
}

// separator is the locale's decimal point; other is the other case's separator, which the test
// types to show it is refused.
struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    QChar separator;
    QChar other;
};

// One window under a pinned locale: what a user can type, sees and saves.
class LocaleTest : public GuiTest, public ::testing::WithParamInterface<LocaleCase> {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The locale is set before TForm1 is built, so the window takes it up from the start.
        QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
        // The path that «Сохранить» writes to when it asks where to save.
        saveChoice = folder.filePath(u"data.txt"_s);
        window = std::make_unique<TForm1>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        GuiTest::TearDown();
    }

    // The expected values are written with a comma and turned into the locale's separator: under
    // English, "3,5" becomes "3.5" and "a=0,500000" becomes "a=0.500000".
    QString number(const char* digits) const
    {
        return QString::fromUtf8(digits).replace(u',', GetParam().separator);
    }

    QAbstractButton* button(QStringView caption) const { return buttonIn(*window, caption); }

    std::unique_ptr<TForm1> window;
};

TEST_P(LocaleTest, OneSeparatorIsTypedShownSavedAndDrawn)
{
    typeIntoField(window->LabeledEdit1, u"3"_s);
    const char* rows[3][3] = {{"2", "1", "1"}, {"3,5", "2", "1"}, {"8", "8", "2"}};
    for (int row = 1; row <= 3; ++row)
        for (int column = model::ObservationColumn::kY; column <= model::ObservationColumn::kL; ++column)
            typeIntoCell(window->StringGrid1, column, row, number(rows[row - 1][column - 1]));
    // The separator of another locale cannot be typed.
    typeIntoCell(window->StringGrid1, model::ObservationColumn::kYear, 1, u'1' + GetParam().other + u"5"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kYear, 1), u"15"_s);
    EXPECT_EQ(cellText(window->StringGrid1, model::ObservationColumn::kY, 2), number("3,5"));

    button(u"Вычислить")->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(window->Label2->text(), number("a=0,500000"));
    EXPECT_EQ(cellText(window->StringGrid3, model::CalculationColumn::kX, 2), number("0,693147"));
    EXPECT_TRUE(window->Chart1->chart()->localizeNumbers());
    // The chart uses the locale for its numbers, so its axis labels carry the same decimal point.
    EXPECT_EQ(window->Chart1->chart()->locale().decimalPoint(), QString(GetParam().separator));

    button(u"Сохранить")->click();
    QFile saved(folder.filePath(u"data.txt"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds Y:K:L for each row, ending in CRLF, with the locale's separator in 3,5.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), number("2:1:1\r\n3,5:2:1\r\n8:8:2\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         ::testing::Values(LocaleCase{QLocale::Russian, QLocale::Russia, u',', u'.'},
                                           LocaleCase{QLocale::English, QLocale::UnitedStates, u'.', u','}),
                         [](const auto& info) {
                             // The suite is named by the separator, which is the one field that
                             // tells the two cases apart.
                             return info.param.separator == u',' ? "Russian" : "English";
                         });

}  // namespace
