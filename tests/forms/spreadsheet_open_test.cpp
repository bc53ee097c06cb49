// «Окрыть» and a drop with .csv, .xlsx and .ods tables: the sheet and
// column dialog, the pick remembered per file, bad files refused.

#include "forms/sheet_columns_dialog.h"
#include "model/number_text.h"
#include "tests/forms/main_window_fixture.h"

#include <QComboBox>

#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using model::ColumnPick;
using model::ObservationColumn;

// The columns in the order L, Y, Год, K, with a header.
const QByteArray kTable = "Труд;Выпуск;Год;Капитал\n1;2;1928;1\n1;3,5;1929;2\n2;8;1930;8\n";

// Replaces the sheet-and-column chooser with a scripted one that records each pick it is offered.
// It answers with a set pick, the offered one, or a cancel.
class SpreadsheetOpenTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // SetChooser returns the chooser it replaces. TearDown puts it back before the fixture
        // goes, because the lambda captures this fixture.
        m_previousChooser =
            sheet_columns::SetChooser([this](QWidget*, const model::Spreadsheet&,
                                             const ColumnPick& initial) -> std::optional<ColumnPick> {
                offered.push_back(initial);
                if (cancel)
                    return std::nullopt;
                // When no answer is set, the guessed pick is accepted as offered.
                return answer ? answer : std::optional<ColumnPick>(initial);
            });
    }

    void TearDown() override
    {
        sheet_columns::SetChooser(m_previousChooser);
        MainWindowFixture::TearDown();
    }

    void open(const QString& file)
    {
        openChoice = file;
        button(u"Окрыть")->click();
    }

    // Each observation row as "year|Y|K|L".
    QStringList rows() const
    {
        QStringList shown;
        // Columns run from kYear to kL in the order of the enum, which gives the year|Y|K|L
        // layout.
        for (int row = 1; row < window->StringGrid1->model()->rowCount() + 1; ++row) {
            QStringList cells;
            for (int column = ObservationColumn::kYear; column <= ObservationColumn::kL; ++column)
                cells << cellText(window->StringGrid1, column, row);
            shown << cells.join(u'|');
        }
        return shown;
    }

    std::vector<ColumnPick> offered;   // what the dialog was opened with
    std::optional<ColumnPick> answer;  // what it answers; the offer when none
    bool cancel = false;               // the user cancels the dialog

private:
    sheet_columns::Chooser m_previousChooser;
};

TEST_F(SpreadsheetOpenTest, AsksForTheColumnsOfATableWithHeadersAndLoadsTheYears)
{
    write(path(u"data.csv"_s), kTable);
    open(path(u"data.csv"_s));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(offered.size(), 1u);
    // Read against kTable, the pick is sheet 0 with a header row, Y in column 1 (Выпуск), K in
    // column 3, L in column 0, and the year in column 2.
    EXPECT_EQ(offered[0], (ColumnPick{0, true, 1, 3, 0, 2}));
    EXPECT_EQ(rows(), (QStringList{u"1928|2|1|1"_s, u"1929|3,5|2|1"_s, u"1930|8|8|2"_s}));
    button(u"Вычислить")->click();
    EXPECT_EQ(window->Label2->text(), u"a=0,500000"_s);
}

TEST_F(SpreadsheetOpenTest, RemembersTheColumnsChosenForEachFile)
{
    write(path(u"data.csv"_s), kTable);
    write(path(u"other.csv"_s), kTable);
    // With no year column the rows are numbered 1, 2 and 3 instead of 1928, 1929 and 1930.
    answer = ColumnPick{0, true, 1, 3, 0, std::nullopt};  // no year column
    open(path(u"data.csv"_s));
    EXPECT_EQ(rows(), (QStringList{u"1|2|1|1"_s, u"2|3,5|2|1"_s, u"3|8|8|2"_s}));

    answer.reset();
    open(path(u"data.csv"_s));
    open(path(u"other.csv"_s));
    ASSERT_EQ(offered.size(), 3u);
    // The second open of data.csv is offered the pick stored for it. other.csv, with the same
    // content, gets a fresh guess that includes the year.
    EXPECT_EQ(offered[1], (ColumnPick{0, true, 1, 3, 0, std::nullopt}));
    EXPECT_EQ(offered[2], (ColumnPick{0, true, 1, 3, 0, 2}));
}

TEST_F(SpreadsheetOpenTest, LoadsThreePlainColumnsWithoutAsking)
{
    // Three comma-separated columns without a header are taken as Y, K and L, and years are
    // numbered from 1. The point in "3.5" is shown as "3,5".
    write(path(u"plain.csv"_s), "2,1,1\n3.5,2,1\n");
    open(path(u"plain.csv"_s));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(rows(), (QStringList{u"1|2|1|1"_s, u"2|3,5|2|1"_s}));
}

TEST_F(SpreadsheetOpenTest, BadFilesAndACancelledPickChangeNothing)
{
    typeSmallDataSet();
    const QStringList before = rows();
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        const char* message;  // empty: nothing is said
    };
    // Each case must leave the typed table unchanged. Cases with a message expect exactly one
    // error containing it, and the others expect none.
    const Case cases[] = {
        {"TextInANumberColumn", "text.csv", "Y;K;L\n1;x;3\n", "Строка 2, столбец B (K): «x» — не число"},
        {"NotAnXlsx", "broken.xlsx", "not a zip", "не удаётся открыть как архив"},
        {"Encrypted", "secret.xlsx",
         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'), "защищён паролем"},
        {"Missing", "missing.ods", {}, ""},
        {"Cancelled", "cancel.csv", kTable, ""},
        {"EmptyCell", "empty.csv", "Y;K;L\n1;;3\n", "Строка 2, столбец B (K): пустая ячейка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // A case with no bytes writes no file, so "missing.ods" is opened while absent.
        if (!c.bytes.isEmpty())
            write(path(QString::fromUtf8(c.file)), c.bytes);
        cancel = std::string_view(c.name) == "Cancelled";
        open(path(QString::fromUtf8(c.file)));
        if (*c.message != '\0') {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.message))) << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        }
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(SpreadsheetOpenTest, ADroppedSpreadsheetLoads)
{
    write(path(u"dropped.csv"_s), "7;8;9\n");
    EXPECT_TRUE(dropOnto({QUrl::fromLocalFile(path(u"dropped.csv"_s))}));
    // The single headerless row 7;8;9 becomes year 1, Y 7, K 8 and L 9.
    EXPECT_EQ(rows(), QStringList{u"1|7|8|9"_s});
    // A drop of table.xls, a path never written, is not accepted.
    EXPECT_FALSE(dropOnto({QUrl::fromLocalFile(path(u"table.xls"_s))}));
}

TEST_F(SpreadsheetOpenTest, TheOpenDialogOffersTablesToo)
{
    // An empty choice still opens the dialog, whose recorded filter is checked.
    open({});
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.back().filter.contains(u"*.xlsx"_s));
    EXPECT_TRUE(requests.back().filter.contains(u"*.ods"_s));
    EXPECT_TRUE(requests.back().filter.contains(u"*.csv"_s));
}

TEST_F(SpreadsheetOpenTest, SavesTheCalculationAsASpreadsheetOnceComputed)
{
    typeSmallDataSet();
    saveChoice = path(u"calculation"_s);
    action(u"Сохранить расчёт в таблицу…")->trigger();
    ASSERT_EQ(errors.size(), 1);
    // Saving before computing reports an error and writes no file.
    EXPECT_TRUE(errors[0].contains(u"Сначала нажмите «Вычислить»"_s)) << errors[0].toStdString();
    // The chosen name has no extension, and the saved file is looked for with .xlsx added.
    EXPECT_FALSE(QFile::exists(path(u"calculation.xlsx"_s)));

    errors.clear();
    button(u"Вычислить")->click();
    action(u"Сохранить расчёт в таблицу…")->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QByteArray saved = contents(path(u"calculation.xlsx"_s));
    const model::Sheet sheet =
        model::ReadXlsx(std::string_view(saved.constData(), saved.size())).sheets.at(0);
    EXPECT_EQ(sheet.name, "Расчёт");
    // a beside the table, as the program computed it.
    EXPECT_EQ(sheet.cell(2, 14).text, "a");
    EXPECT_EQ(model::FormatFixed(sheet.cell(2, 15).number, 6, ','), "0,500000");
}

// The dialog itself, driven through its boxes.
TEST(SheetColumnsDialogTest, ShowsThePickAndGuessesAgainOnAnotherSheet)
{
    model::Spreadsheet book = model::ReadCsv("Год;Y;K;L\n1928;1;2;3\n");
    book.sheets[0].name = "Данные";
    book.sheets.push_back(model::ReadCsv("5;6;7;8;9\n").sheets[0]);
    SheetColumnsDialog dialog(book, model::GuessColumns(book));
    EXPECT_EQ(dialog.sheetBox->currentText(), u"Данные"_s);
    EXPECT_EQ(dialog.yBox->currentText(), u"B: Y"_s);
    EXPECT_EQ(dialog.yearBox->currentText(), u"A: Год"_s);

    dialog.sheetBox->setCurrentIndex(1);
    // The second sheet has no name, so it is listed as «Лист 2». Its five columns are offered, and
    // without a header no year is guessed.
    EXPECT_EQ(dialog.sheetBox->currentText(), u"Лист 2"_s);
    EXPECT_EQ(dialog.yBox->count(), 5);
    EXPECT_EQ(dialog.yearBox->currentText(), u"нет"_s);
    dialog.lBox->setCurrentIndex(4);
    // Positions 0 and 1 of the pick are the sheet and the header flag. Choosing column E for L
    // sets the fifth field to 4.
    EXPECT_EQ(dialog.pick(), (ColumnPick{1, false, 0, 1, 4, std::nullopt}));
}

}  // namespace
