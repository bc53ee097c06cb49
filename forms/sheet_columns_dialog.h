#pragma once

#include "model/sheet_columns.h"
#include "model/spreadsheet.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;

// «Столбцы таблицы»: the sheet, and which of its columns hold Y, K, L and
// the year, for a spreadsheet being opened. Choosing another sheet starts
// from the likely pick on it.
class SheetColumnsDialog : public QDialog {
    Q_OBJECT
public:
    SheetColumnsDialog(const model::Spreadsheet& book, const model::ColumnPick& initial,
                       QWidget* parent = nullptr);

    // What the controls say now.
    model::ColumnPick pick() const;

    QComboBox* sheetBox;
    QComboBox* yBox;
    QComboBox* kBox;
    QComboBox* lBox;
    QComboBox* yearBox;  // its first entry is «нет»

private:
    void showSheet(int sheet);
    void showPick(const model::ColumnPick& pick);

    const model::Spreadsheet& m_book;
    bool m_headerRow = false;
};

// Asking for the pick, replaceable so that tests never open a real dialog.
namespace sheet_columns {

// The pick the user confirmed, or none when they cancelled.
using Chooser = std::function<std::optional<model::ColumnPick>(
    QWidget* parent, const model::Spreadsheet& book, const model::ColumnPick& initial)>;

// Returns the previous chooser.
Chooser SetChooser(Chooser chooser);
std::optional<model::ColumnPick> Choose(QWidget* parent, const model::Spreadsheet& book,
                                        const model::ColumnPick& initial);

// The pick last confirmed for the file, while it fits the book; else none.
std::optional<model::ColumnPick> Remembered(const QString& path, const model::Spreadsheet& book);
void Remember(const QString& path, const model::ColumnPick& pick);

}  // namespace sheet_columns
