#pragma once

#include "forms/controls/key_press.h"

#include <QTableView>

#include <functional>
#include <string>

namespace model {
class Table;
}
class TableAdapter;
class QMenu;

// A table of text cells over a model::Table: the table's row 0 is the
// header, rows are 24 pixels high, column widths follow the table, and every
// character typed into a cell, or into the editor of a cell, goes through
// the grid's key press handler first. Ctrl+C copies the selected cells as
// tab-separated text, with the header row when the whole table is selected.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    void setTable(model::Table& table, bool editable);
    model::Table& table() const;

    void setKeyPressHandler(KeyPressHandler handler);
    // Widens the columns whose text does not fit, as far as the grid's width allows: when it does not, the
    // widest columns are narrowed alike and their texts shortened in the middle.
    void widenColumnsToText();
    // The context menu shown on a right click; the grid does not own it.
    void setPopupMenu(QMenu* menu);

    // Receives Ctrl+V pressed over the grid or in a cell editor, which is then
    // closed without its text: the clipboard's text and the current cell
    // (column, data row). Without one the grid ignores Ctrl+V.
    using PasteHandler = std::function<void(const std::string& text, int column, int row)>;
    void setPasteHandler(PasteHandler handler) { m_pasteHandler = std::move(handler); }

    // Receives the text typed into a cell (column, data row), which it then
    // writes itself; without one the grid writes it into the table. Set
    // after setTable, for that table.
    using EditHandler = std::function<void(int column, int row, const std::string& text)>;
    void setEditHandler(EditHandler handler);

    // Writes the text of an open cell editor into its cell, as Enter does, and closes the editor.
    void commitEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pasteAtCurrentCell();
    void applyColumnWidths();
    void copySelection() const;

    TableAdapter* m_adapter = nullptr;
    KeyPressFilter* m_keyFilter = nullptr;
    QMenu* m_popupMenu = nullptr;
    PasteHandler m_pasteHandler;
    // Set while a key that already passed the handler is forwarded to a new editor.
    bool m_forwardingKey = false;
};
