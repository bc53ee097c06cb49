/*
 * Lets the user choose a sheet and the columns for Y, K, L and an optional year, and keeps that
 * choice per file. The dialog fills its combo boxes through showPick, which sets the header-row
 * flag, selects the sheet, refills the column lists through showSheet and then selects the
 * columns; pick reads the boxes back. The sheet_columns functions send every dialog request
 * through a replaceable chooser. They also store a pick in QSettings, or restore it, as a
 * six-value list keyed by the file's absolute path.
 */
#include "forms/sheet_columns_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

SheetColumnsDialog::SheetColumnsDialog(const model::Spreadsheet& book, const model::ColumnPick& initial,
                                       QWidget* parent)
    : QDialog(parent), m_book(book)
{
    setWindowTitle(QStringLiteral("Столбцы таблицы"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите лист и столбцы наблюдений:"), this));
    auto* form = new QFormLayout();
    sheetBox = new QComboBox(this);
    yBox = new QComboBox(this);
    kBox = new QComboBox(this);
    lBox = new QComboBox(this);
    yearBox = new QComboBox(this);
    form->addRow(QStringLiteral("Лист:"), sheetBox);
    form->addRow(QStringLiteral("Y (выпуск):"), yBox);
    form->addRow(QStringLiteral("K (капитал):"), kBox);
    form->addRow(QStringLiteral("L (труд):"), lBox);
    form->addRow(QStringLiteral("Год:"), yearBox);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A sheet without a name is listed as «Лист N», with N counting from 1, so index 0 reads «Лист
    // 1».
    for (std::size_t sheet = 0; sheet < book.sheets.size(); ++sheet) {
        const std::string& name = book.sheets[sheet].name;
        sheetBox->addItem(name.empty() ? QStringLiteral("Лист %1").arg(sheet + 1)
                                       : QString::fromStdString(name));
    }
    // This runs before the signal is connected, so the initial pick is shown as given and
    // GuessColumns does not replace it.
    showPick(initial);
    connect(sheetBox, &QComboBox::currentIndexChanged, this, [this](int sheet) {
        // A box that becomes empty reports -1, which is ignored.
        if (sheet >= 0)
            showPick(model::GuessColumns(m_book, static_cast<std::size_t>(sheet)));
    });
}

void SheetColumnsDialog::showSheet(int sheet)
{
    // at() throws for a sheet index outside the book. m_headerRow must already hold the pick's
    // value, because it decides the column titles.
    const model::Sheet& shown = m_book.sheets.at(static_cast<std::size_t>(sheet));
    // At least Y, K and L can be chosen, even on a sheet with fewer columns.
    const std::size_t columns = std::max<std::size_t>(model::ColumnCount(shown), 3);
    for (QComboBox* box : {yBox, kBox, lBox, yearBox}) {
        box->clear();
        // Only the year box gets the leading «нет», so its indices are the column plus one: column
        // 2 is index 3.
        if (box == yearBox)
            box->addItem(QStringLiteral("нет"));
        for (std::size_t column = 0; column < columns; ++column)
            box->addItem(QString::fromStdString(model::ColumnTitle(shown, column, m_headerRow)));
    }
}

void SheetColumnsDialog::showPick(const model::ColumnPick& pick)
{
    // This is set first because showSheet titles the columns with it.
    m_headerRow = pick.headerRow;
    {
        // Blocking stops the sheet-change handler from running GuessColumns and overwriting this
        // pick halfway through.
        const QSignalBlocker quiet(sheetBox);
        sheetBox->setCurrentIndex(static_cast<int>(pick.sheet));
    }
    showSheet(static_cast<int>(pick.sheet));
    yBox->setCurrentIndex(static_cast<int>(pick.y));
    kBox->setCurrentIndex(static_cast<int>(pick.k));
    lBox->setCurrentIndex(static_cast<int>(pick.l));
    yearBox->setCurrentIndex(pick.year ? static_cast<int>(*pick.year) + 1 : 0);
}

model::ColumnPick SheetColumnsDialog::pick() const
{
    model::ColumnPick chosen;
    // An empty box reports -1, which is clamped to 0.
    chosen.sheet = static_cast<std::size_t>(std::max(sheetBox->currentIndex(), 0));
    chosen.headerRow = m_headerRow;
    chosen.y = static_cast<std::size_t>(std::max(yBox->currentIndex(), 0));
    chosen.k = static_cast<std::size_t>(std::max(kBox->currentIndex(), 0));
    chosen.l = static_cast<std::size_t>(std::max(lBox->currentIndex(), 0));
    // Index 0 is «нет» and leaves year empty; index 3 stands for column 2.
    if (yearBox->currentIndex() > 0)
        chosen.year = static_cast<std::size_t>(yearBox->currentIndex() - 1);
    return chosen;
}

namespace sheet_columns {
namespace {

Chooser& CurrentChooser()
{
    // The default chooser runs the dialog modally. SetChooser replaces this static in place, and
    // Choose always calls whichever chooser is current.
    static Chooser chooser = [](QWidget* parent, const model::Spreadsheet& book,
                                const model::ColumnPick& initial) -> std::optional<model::ColumnPick> {
        SheetColumnsDialog dialog(book, initial, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.pick();
    };
    return chooser;
}

QString KeyOf(const QString& path)
{
    // Slashes would nest groups in the settings file.
    return QStringLiteral("sheetColumns/")
           + QString::fromLatin1(
               QFileInfo(path).absoluteFilePath().toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace

Chooser SetChooser(Chooser chooser)
{
    return std::exchange(CurrentChooser(), std::move(chooser));
}

std::optional<model::ColumnPick> Choose(QWidget* parent, const model::Spreadsheet& book,
                                        const model::ColumnPick& initial)
{
    return CurrentChooser()(parent, book, initial);
}

std::optional<model::ColumnPick> Remembered(const QString& path, const model::Spreadsheet& book)
{
    // The list holds the sheet, the header-row flag, Y, K, L and the year, with -1 for no year. A
    // list of any other length, including a missing key, gives none.
    const QList<QVariant> values = QSettings().value(KeyOf(path)).toList();
    if (values.size() != 6)
        return std::nullopt;
    const auto number = [&](int index) { return static_cast<std::size_t>(values[index].toULongLong()); };
    model::ColumnPick pick{number(0), values[1].toBool(), number(2), number(3), number(4), std::nullopt};
    if (values[5].toLongLong() >= 0)
        pick.year = number(5);
    if (pick.sheet >= book.sheets.size())
        return std::nullopt;
    // This uses the same at-least-three rule as showSheet, so any index the dialog could offer is
    // accepted. With no year, value_or(0) never fails the check, since columns is at least 3.
    const std::size_t columns = std::max<std::size_t>(model::ColumnCount(book.sheets[pick.sheet]), 3);
    if (std::max({pick.y, pick.k, pick.l, pick.year.value_or(0)}) >= columns)
        return std::nullopt;
    return pick;
}

void Remember(const QString& path, const model::ColumnPick& pick)
{
    // The order matches what Remembered reads back, and no year is stored as -1.
    QSettings().setValue(KeyOf(path),
                         QList<QVariant>{qulonglong(pick.sheet), pick.headerRow, qulonglong(pick.y),
                                         qulonglong(pick.k), qulonglong(pick.l),
                                         pick.year ? qlonglong(*pick.year) : qlonglong(-1)});
}

}  // namespace sheet_columns
