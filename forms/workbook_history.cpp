#include "forms/workbook_history.h"

#include "forms/application.h"

#include <QScopeGuard>
#include <QUndoCommand>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Steps this many back, fewer when they would take more than the byte
// limit; a whole-table step keeps one copy of the workbook, sharing the
// cells that did not change.
constexpr int kUndoLimit = 100;

enum StepId { kCountStep = 1 };

}  // namespace

// A change that has already been made when it is pushed, so its first redo
// does nothing. Undo and redo must not throw through QUndoStack: a failure
// is reported as the program reports any other.
class HistoryStep : public QUndoCommand {
public:
    HistoryStep(WorkbookHistory& history, const QString& name) : QUndoCommand(name), m_history(history) {}

    void undo() final { apply(false); }

    // The memory the step keeps.
    virtual std::size_t bytes() const = 0;
    // The same step, for the history rebuilt without its oldest steps; it
    // shares what this one keeps.
    virtual HistoryStep* copy() const = 0;

    void redo() final
    {
        if (std::exchange(m_pushed, false))
            return;
        apply(true);
    }

protected:
    model::Workbook& book() { return m_history.m_book; }
    WorkbookHistory& history() const { return m_history; }
    virtual void change(bool forward) = 0;

private:
    void apply(bool forward)
    {
        try {
            change(forward);
        } catch (const std::exception& error) {
            Application::instance()->reportError(QString::fromUtf8(error.what()));
        }
        emit m_history.restored();
    }

    WorkbookHistory& m_history;
    bool m_pushed = true;
};

namespace {

// What a workbook kept by a step holds: its tables (their share of the cells
// they share with other workbooks) and the results by row.
std::size_t WorkbookBytes(const model::Workbook& book)
{
    std::size_t bytes =
        sizeof(book) + book.observations.bytes() + book.calculation.bytes() + book.fit.bytes();
    for (const std::vector<model::ChartPoint>* series : {&book.observedSeries, &book.fittedSeries})
        bytes += series->capacity() * sizeof(model::ChartPoint);
    if (book.diagnostics) {
        const model::Diagnostics& diagnostics = *book.diagnostics;
        bytes += diagnostics.years.capacity() * sizeof(std::string)
                 + diagnostics.residuals.capacity() * sizeof(double)
                 + diagnostics.marginal.capacity() * sizeof(model::MarginalProducts);
    }
    return bytes;
}

// Undo and redo alike exchange the workbook with the one kept.
class WorkbookStep : public HistoryStep {
public:
    WorkbookStep(WorkbookHistory& history, const QString& name, model::Workbook other)
        : WorkbookStep(history, name, std::make_shared<model::Workbook>(std::move(other)))
    {
    }

    // Counted again each time: the cells it shares with the workbook shown
    // and with other steps become its own as those change theirs.
    std::size_t bytes() const override { return WorkbookBytes(*m_other); }
    HistoryStep* copy() const override { return new WorkbookStep(history(), text(), m_other); }

private:
    WorkbookStep(WorkbookHistory& history, const QString& name, std::shared_ptr<model::Workbook> other)
        : HistoryStep(history, name), m_other(std::move(other))
    {
    }

    void change(bool) override
    {
        model::Workbook shown = book();
        book() = *m_other;
        *m_other = std::move(shown);
    }

    std::shared_ptr<model::Workbook> m_other;
};

class CellStep : public HistoryStep {
public:
    CellStep(WorkbookHistory& history, int column, int row, std::string before, std::string after)
        : HistoryStep(history, QStringLiteral("ввод в ячейку")), m_column(column), m_row(row),
          m_before(std::move(before)), m_after(std::move(after))
    {
    }

    std::size_t bytes() const override { return sizeof(*this) + m_before.capacity() + m_after.capacity(); }
    HistoryStep* copy() const override { return new CellStep(history(), m_column, m_row, m_before, m_after); }

private:
    void change(bool forward) override
    {
        book().observations.setCell(m_column, m_row, forward ? m_after : m_before);
    }

    int m_column;
    int m_row;
    std::string m_before;
    std::string m_after;
};

class CountStep : public HistoryStep {
public:
    CountStep(WorkbookHistory& history, std::string before, std::string after)
        : HistoryStep(history, QStringLiteral("изменение количества")), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }

    int id() const override { return kCountStep; }

    bool mergeWith(const QUndoCommand* next) override
    {
        m_after = static_cast<const CountStep*>(next)->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

    std::size_t bytes() const override { return sizeof(*this) + m_before.capacity() + m_after.capacity(); }
    HistoryStep* copy() const override { return new CountStep(history(), m_before, m_after); }

private:
    void change(bool forward) override { model::SetCountText(book(), forward ? m_after : m_before); }

    std::string m_before;
    std::string m_after;
};

}  // namespace

WorkbookHistory::WorkbookHistory(model::Workbook& book, QObject* parent, std::size_t byteLimit)
    : QUndoStack(parent), m_book(book), m_byteLimit(byteLimit)
{
    setUndoLimit(kUndoLimit);
}

void WorkbookHistory::keep(HistoryStep* step)
{
    // The steps undone go anyway with a new step; of the others, the newest
    // that fit beside it stay. QUndoStack drops none but by count, so the
    // history is rebuilt from copies of the kept steps.
    std::size_t bytes = step->bytes();
    int first = index();
    while (first > 0) {
        const std::size_t older = static_cast<const HistoryStep*>(command(first - 1))->bytes();
        if (bytes + older > m_byteLimit)
            break;
        bytes += older;
        --first;
    }
    if (first > 0) {
        std::vector<HistoryStep*> kept;
        for (int i = first; i < index(); ++i)
            kept.push_back(static_cast<const HistoryStep*>(command(i))->copy());
        clear();
        for (HistoryStep* copy : kept)
            push(copy);
    }
    push(step);
}

void WorkbookHistory::runCommand(const QString& name, const std::function<void()>& command)
{
    model::Workbook before = m_book;
    const auto record = qScopeGuard([&] {
        if (!model::SameTables(before, m_book))
            keep(new WorkbookStep(*this, name, std::move(before)));
    });
    command();
}

void WorkbookHistory::typeCell(int column, int row, const std::string& text)
{
    std::string before = m_book.observations.cell(column, row);
    if (before == text)
        return;
    m_book.observations.setCell(column, row, text);
    keep(new CellStep(*this, column, row, std::move(before), text));
}

void WorkbookHistory::setCountText(const std::string& text)
{
    std::string before = m_book.countText;
    const auto record = qScopeGuard([&] {
        if (m_book.countText != before)
            keep(new CountStep(*this, std::move(before), m_book.countText));
    });
    model::SetCountText(m_book, text);
}
