/*
 * The main window of the Cobb-Douglas program. It binds its grids to the workbook's tables and
 * routes every change to the data (typing, pasting, loading, «Новая», «Очистить», the count)
 * through WorkbookHistory as an undoable command. After each command or undo, showWorkbook copies
 * the workbook's captions, formula, charts, statistics and residuals into the widgets. The
 * constructor builds the widgets in a fixed order that rememberDesignedHeights depends on. Once
 * the window is shown, fitInto fits it to the screen, and it fits again when the frame margins
 * become known. Saving a report first recomputes the results, so the report matches the
 * observations it shows.
 */
#include "forms/Unit1.h"

#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/application.h"
#include "forms/data_files.h"
#include "forms/export.h"
#include "forms/file_chooser.h"
#include "forms/file_names.h"
#include "forms/number_locale.h"
#include "forms/recent_files_menu.h"
#include "forms/settings.h"
#include "forms/sheet_columns_dialog.h"
#include "forms/shell.h"
#include "forms/window_helpers.h"
#include "forms/workbook_history.h"
#include "forms/year_chart_view.h"
#include "model/calculation_sheet.h"
#include "model/chart_scale.h"
#include "model/clipboard_block.h"
#include "model/compute.h"
#include "model/estimation.h"
#include "model/file_io.h"
#include "model/observation_file.h"
#include "model/sheet_columns.h"
#include "model/spreadsheet.h"
#include "model/statistics.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

TForm1* Form1 = nullptr;

namespace {

// Used alone by «Сохранить», which writes only text files, and as one entry of the open filter
// below.
const QString kObservationFileFilter = QStringLiteral("Текстовые документы (*.txt)");
// "Окрыть" also takes the tables students get from statistics offices.
const QString kOpenFilter = QStringLiteral("Наблюдения и таблицы (*.txt *.csv *.xlsx *.ods);;")
                            + kObservationFileFilter + QStringLiteral(";;Таблицы (*.csv *.xlsx *.ods)");

// The page on the method that "О программе" opens: the file shipped with the
// program, looked up like the instruction document, or a web address when a
// packager points it at a copy on the web (cmake -DCOBB_METHOD_PAGE=https://…).
const QString kMethodPage = QStringLiteral(COBB_METHOD_PAGE);

// An address with a scheme is returned unchanged. A relative one is looked up as a shipped file,
// and a runtime_error listing every place searched is thrown when it is not found. The throw
// leaves SpeedButton8Click, which is always called through Reporting.
QUrl MethodPageUrl()
{
    QUrl address(kMethodPage);
    if (!address.isRelative())
        return address;
    const QString path = data_files::Find(kMethodPage);
    if (path.isEmpty())
        throw std::runtime_error(QStringLiteral("Не найдена страница о методе «%1». Искали:\n%2")
                                     .arg(kMethodPage, data_files::Candidates(kMethodPage).join(u'\n'))
                                     .toStdString());
    return QUrl::fromLocalFile(path);
}

void ShowCaption(QLabel* label, const std::string& caption)
{
    label->setText(QString::fromStdString(caption));
    // The label grows with its caption, so that its background covers just the text.
    label->adjustSize();
}

// The observation file a drag carries: one local file ending in ".txt", or a
// spreadsheet.
QString DroppedObservationFile(const QMimeData* data)
{
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    const QString path = file_names::FromUrl(data->urls().front());
    // The ".txt" check ignores case. Any name FormatOfFileName recognises also counts. Otherwise
    // the result is an empty string, which both drag handlers take as a refusal.
    const bool readable =
        path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
        || model::FormatOfFileName(file_names::Bytes(path)) != model::SpreadsheetFormat::kNone;
    return readable ? path : QString();
}

}  // namespace

// The order matters: both extra pages are added as tabs before rememberDesignedHeights, which
// records the height of every page's direct children, so a page added later would never be
// shortened by shortenClientArea.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), alfa(m_book.alfa), A(m_book.A), m_history(new WorkbookHistory(m_book, this))
{
    setupUi(this);
    setUpWindow();
    setUpToolbar();
    setUpTables();
    setUpChart();
    setUpStatisticsPage();
    setUpResidualPage();
    setUpMenuBar();
    setUpShortcuts();
    rememberDesignedHeights();
    // The first data row shows its number before the count is first changed.
    model::CountRule(m_book.countText, {&m_book.observations, &m_book.calculation});
    showWorkbook();
}

TForm1::~TForm1()
{
    // The grids show the workbook's tables: they must go before the workbook does.
    delete takeCentralWidget();
}

void TForm1::setUpWindow()
{
    // There is no maximise button: the size is set by fitInto and never by the user.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // On a screen smaller than the window (a laptop at 125 %) the client area scrolls inside a window that
    // fits.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // The designed client area moves inside the scroll area, and the scroll area becomes the
    // central widget. This is why the destructor deletes what takeCentralWidget returns.
    scroller->setWidget(takeCentralWidget());
    setCentralWidget(scroller);
    // Moving the client area polishes its styled widgets again, and the captions
    // in the group boxes lose the bold font they inherit from them.
    for (QGroupBox* box : {GroupBox2, GroupBox1})
        for (QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            label->setFont(box->font());
    setFont(WindowFont());
    // A fixed design size. rememberDesignedHeights reads it back as the height from which every
    // later cut is taken.
    ClientArea->setFixedSize(872, 629);
    Label1->lower();

    UpDown1->setOrientation(Qt::Horizontal);
    // The spin box starts at one observation, and the count can never go past
    // kMaxObservationCount.
    UpDown1->setRange(0, model::kMaxObservationCount);
    UpDown1->setPosition(1);
    UpDown1->setAssociate(LabeledEdit1);
    connect(LabeledEdit1, &QLineEdit::textChanged, this, Reporting(this, &TForm1::LabeledEdit1Change));
    // An undo or redo replaces the workbook's contents, so the widgets are refreshed from it just
    // as after a command.
    connect(m_history, &WorkbookHistory::restored, this, &TForm1::showWorkbook);
    // Each key typed in the count field passes through LabeledEdit1KeyPress, which may change it
    // before the field sees it.
    LabeledEdit1->installEventFilter(
        new KeyPressFilter([this](char32_t& key) { LabeledEdit1KeyPress(key); }, LabeledEdit1));
    // An observation file dropped anywhere on the window loads.
    setAcceptDrops(true);
}

void TForm1::setUpToolbar()
{
    // A button's icon comes from the desktop theme by name; the style's standard icon is used
    // where the theme has none.
    struct ToolButton {
        QToolButton* button;
        const char* themeIcon;
        QStyle::StandardPixmap fallback;
    };
    const ToolButton buttons[] = {
        {SpeedButton5, "document-new", QStyle::SP_FileIcon},
        {SpeedButton6, "document-open", QStyle::SP_DialogOpenButton},
        {SpeedButton7, "document-save", QStyle::SP_DialogSaveButton},
        {SpeedButton2, "system-run", QStyle::SP_MediaPlay},
        {SpeedButton8, "help-browser", QStyle::SP_MessageBoxInformation},
        {SpeedButton9, "application-exit", QStyle::SP_DialogCloseButton},
    };
    for (const ToolButton& entry : buttons)
        entry.button->setIcon(
            QIcon::fromTheme(QString::fromLatin1(entry.themeIcon), style()->standardIcon(entry.fallback)));
    // «Справка → О программе…» is the about box; this button opens the page on the method.
    SpeedButton8->setToolTip(QStringLiteral("Страница о методе в браузере"));

    connect(SpeedButton5, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton5Click));
    connect(SpeedButton6, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton6Click));
    connect(SpeedButton7, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton7Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton2Click));
    connect(SpeedButton8, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton8Click));
    connect(SpeedButton9, &QToolButton::clicked, this, Reporting(this, &TForm1::SpeedButton9Click));
}

void TForm1::setUpTables()
{
    // Only the observation grid is editable; the calculation and fit grids are shown read-only.
    StringGrid1->setTable(m_book.observations, true);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setTabKeyNavigation(true);
    StringGrid1->setKeyPressHandler([this](char32_t& key) { StringGrid1KeyPress(key); });
    StringGrid1->setEditHandler(Reporting(this, &TForm1::StringGrid1SetEditText));
    StringGrid1->setPasteHandler(Reporting(this, &TForm1::StringGrid1Paste));

    StringGrid3->setTable(m_book.calculation, false);
    StringGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The read-only calculation grid shares the observation grid's key handler.
    StringGrid3->setKeyPressHandler([this](char32_t& key) { StringGrid1KeyPress(key); });

    StringGrid2->setTable(m_book.fit, false);

    // The right-click menu on the observation grid: N5 clears the data and N7 loads a file, like
    // the toolbar's open button.
    PopupMenu1 = new QMenu(this);
    N5 = PopupMenu1->addAction(QStringLiteral("Очистить"));
    N7 = PopupMenu1->addAction(QStringLiteral("Загрузить"));
    StringGrid1->setPopupMenu(PopupMenu1);
    connect(N5, &QAction::triggered, this, Reporting(this, &TForm1::N5Click));
    connect(N7, &QAction::triggered, this, Reporting(this, &TForm1::N7Click));
}

void TForm1::setUpChart()
{
    Chart1->describe(QStringLiteral("TChart"),
                     {.name = QStringLiteral("Производство"), .pen = QPen(Qt::red, 3)},
                     {.name = QStringLiteral("ПФ (Кобба-Дугласа)"), .pen = QPen(Qt::blue, 3)},
                     QStringLiteral("График: производство и ПФ Кобба-Дугласа по годам"));
    Series1 = Chart1->firstLine();
    Series2 = Chart1->secondLine();

    chartMenu = new QMenu(this);
    actions.saveChart = chartMenu->addAction(QStringLiteral("Сохранить график…"));
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is in the chart's own coordinates; it is mapped to the screen before the
    // menu pops up.
    connect(Chart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { chartMenu->popup(Chart1->mapToGlobal(at)); });
    connect(actions.saveChart, &QAction::triggered, this, Reporting(this, &TForm1::saveChartPicture));
}

void TForm1::setUpStatisticsPage()
{
    statisticsPage = new QWidget();
    statisticsGrid = new StringGrid(statisticsPage);
    statisticsGrid->setGeometry(0, 0, 865, 329);
    // Row 0 holds these headers; showStatistics fills the rows below it.
    m_statisticsTable.setHeaders({"Показатель", "Значение"});
    m_statisticsTable.setColumnWidths({330, 510});
    statisticsGrid->setTable(m_statisticsTable, false);
    w->addTab(statisticsPage, QStringLiteral("Статистика"));
}

void TForm1::setUpResidualPage()
{
    residualPage = new QWidget();
    residualChart = new YearChartView(residualPage);
    residualChart->setGeometry(0, 0, 865, 329);
    residualChart->describe(
        QStringLiteral("Остатки регрессии Z = b + a·X"),
        {.name = QStringLiteral("Остатки Z − Z(X)"), .pen = QPen(Qt::darkGreen, 2), .pointsVisible = true},
        {.name = QStringLiteral("Ноль"), .pen = QPen(Qt::gray, 1, Qt::DashLine)},
        QStringLiteral("График остатков регрессии по годам"));
    // The first line carries the residuals, drawn with points; the second is the dashed zero line.
    residualLine = residualChart->firstLine();
    zeroLine = residualChart->secondLine();
    w->addTab(residualPage, QStringLiteral("Остатки"));
}

void TForm1::setUpMenuBar()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    RecentFiles = new RecentFilesMenu(file);
    file->addMenu(RecentFiles);
    actions.saveReport = file->addAction(QStringLiteral("Сохранить &отчёт…"));
    actions.saveCalculation = file->addAction(QStringLiteral("Сохранить расчёт в &таблицу…"));
    actions.saveEditableReport = file->addAction(QStringLiteral("Сохранить отчёт для &редактирования…"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    // The history creates these actions, so it can enable or disable them as commands are done and
    // undone.
    actions.undo = m_history->createUndoAction(edit, QStringLiteral("&Отменить"));
    actions.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actions.redo = m_history->createRedoAction(edit, QStringLiteral("&Повторить"));
    actions.redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addActions({actions.undo, actions.redo});

    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Окна"));
    actions.forecast = windows->addAction(QStringLiteral("&Прогнозирование…"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Справка"));
    actions.instruction = help->addAction(QStringLiteral("&Инструкция"));
    actions.instruction->setShortcut(Qt::Key_F1);
    actions.methodPage = help->addAction(QStringLiteral("Страница о &методе"));
    help->addSeparator();
    actions.about = help->addAction(QStringLiteral("О &программе…"));

    connect(RecentFiles, &RecentFilesMenu::fileChosen, this, Reporting(this, &TForm1::loadObservationFile));
    connect(actions.saveReport, &QAction::triggered, this, Reporting(this, &TForm1::saveReport));
    connect(actions.saveCalculation, &QAction::triggered, this,
            Reporting(this, &TForm1::saveCalculationSheet));
    connect(actions.saveEditableReport, &QAction::triggered, this,
            Reporting(this, &TForm1::saveEditableReport));
    connect(actions.forecast, &QAction::triggered, this, Reporting(this, &TForm1::showForecastWindow));
    connect(actions.instruction, &QAction::triggered, this, Reporting(this, &TForm1::showInstruction));
    connect(actions.about, &QAction::triggered, this, Reporting(this, &TForm1::showAboutBox));
    // The menu item and toolbar button 8 open the same page through one handler.
    connect(actions.methodPage, &QAction::triggered, this, Reporting(this, &TForm1::SpeedButton8Click));
}

void TForm1::setUpShortcuts()
{
    const std::pair<QKeySequence, QToolButton*> shortcuts[] = {
        {QKeySequence(QKeySequence::New), SpeedButton5},
        {QKeySequence(QKeySequence::Open), SpeedButton6},
        {QKeySequence(QKeySequence::Save), SpeedButton7},
        {QKeySequence(Qt::Key_F9), SpeedButton2},
    };
    for (const auto& [keys, button] : shortcuts) {
        // The tip reads the button's text followed by its keys as the platform writes them, for
        // example "Вычислить (F9)".
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(button->text().trimmed(), keys.toString(QKeySequence::NativeText)));
        // A key, unlike a click on the button, leaves the focus in an open cell editor: its text counts too.
        connect(new QShortcut(keys, this), &QShortcut::activated, button, [this, button = button] {
            StringGrid1->commitEditor();
            button->click();
        });
    }
}

// Must run once, after every page exists and before any fit. Each cut is then taken from these
// designed values, so fitting again does not shrink the window further. The band below the pages
// is Panel2's height less the bottom edge of the pages: a Panel2 400 high with pages at y 10, 329
// high has its bottom at 338, which leaves a band of 400 − 338 − 1 = 61.
void TForm1::rememberDesignedHeights()
{
    m_designedClientHeight = ClientArea->height();
    m_designedResultsTop = Panel1->y();
    m_bandBelowPage = Panel2->height() - w->geometry().bottom() - 1;
    m_designedHeights = {{Panel2, Panel2->height()}, {w, w->height()}};
    for (int page = 0; page < w->count(); ++page)
        for (QWidget* child : w->widget(page)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            m_designedHeights.emplace_back(child, child->height());
}

// Called after every command, undo and redo; it only reads the workbook and never changes it.
void TForm1::showWorkbook()
{
    // The text is set only when it differs, and with the signals blocked. Otherwise setText would
    // fire LabeledEdit1Change, which records the count in the history again and calls showWorkbook
    // again.
    if (LabeledEdit1->text().toStdString() != m_book.countText) {
        // The model has already applied the count rule to this text.
        const QSignalBlocker blocker(LabeledEdit1);
        LabeledEdit1->setText(QString::fromStdString(m_book.countText));
    }
    ShowCaption(Label2, m_book.aCaption);
    ShowCaption(Label4, m_book.ACaption);
    ShowCaption(Label3, m_book.bCaption);
    ShowCaption(Label6, m_book.meanErrorCaption);
    ShowCaption(Label5, m_book.r2Caption);
    LabeledEdit2->setText(QString::fromStdString(m_book.formula));
    // Result columns grow to their numbers; the observation table keeps its widths so all four columns stay
    // in view.
    for (StringGrid* grid : {StringGrid3, StringGrid2})
        grid->widenColumnsToText();

    showChart();
    showStatistics();
    showResiduals();
}

// The x of a point is its index in the series, and the labels give each index its year. The
// observed and fitted lines share one vertical scale.
void TForm1::showChart()
{
    QList<QPointF> observed;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < m_book.observedSeries.size(); ++i) {
        observed.append({static_cast<double>(i), m_book.observedSeries[i].value});
        labels.push_back(m_book.observedSeries[i].label);
    }
    QList<QPointF> fitted;
    for (std::size_t i = 0; i < m_book.fittedSeries.size(); ++i)
        fitted.append({static_cast<double>(i), m_book.fittedSeries[i].value});

    QList<double> heights;
    for (const QList<QPointF>* points : {&observed, &fitted})
        for (const QPointF& point : *points)
            heights.append(point.y());
    // Both iterators point at the end of an empty list; they are dereferenced only when there is
    // at least one value.
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    // From these values alone: the axis's own nice-number rounding depends on its previous ticks.
    const model::ChartScale scale =
        heights.isEmpty() ? model::ChartScale{0, 1, 2} : model::NiceChartScale(*low, *high);
    Chart1->draw(observed, fitted, labels, scale);
}

// The statistics lines come first, then the diagnostics. With neither, the table keeps only its
// header row, and rows left over from an earlier result go away.
void TForm1::showStatistics()
{
    std::vector<model::StatisticsLine> lines =
        m_book.statistics ? model::StatisticsLines(*m_book.statistics, DecimalSeparator())
                          : std::vector<model::StatisticsLine>();
    if (m_book.diagnostics) {
        const std::vector<model::StatisticsLine> diagnostics =
            model::DiagnosticsLines(*m_book.diagnostics, DecimalSeparator());
        lines.insert(lines.end(), diagnostics.begin(), diagnostics.end());
    }
    m_statisticsTable.setRowCount(static_cast<int>(lines.size()) + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        m_statisticsTable.setCell(model::StatisticsColumn::kLabel, row, lines[i].label);
        m_statisticsTable.setCell(model::StatisticsColumn::kValue, row, lines[i].value);
    }
}

// Without diagnostics, both lines are empty and the labels too. The zero line runs from the first
// index to the last residual's index.
void TForm1::showResiduals()
{
    QList<QPointF> residuals;
    std::vector<std::string> labels;
    double largest = 0;
    if (m_book.diagnostics) {
        labels = m_book.diagnostics->years;
        for (std::size_t i = 0; i < m_book.diagnostics->residuals.size(); ++i) {
            const double residual = m_book.diagnostics->residuals[i];
            residuals.append({static_cast<double>(i), residual});
            largest = std::max(largest, std::fabs(residual));
        }
    }
    const QList<QPointF> zero =
        residuals.isEmpty() ? QList<QPointF>() : QList<QPointF>{{0, 0}, {residuals.back().x(), 0}};
    // Symmetric about the zero line, so that signs read at a glance.
    const double half = largest > 0 ? largest : 1;
    residualChart->draw(residuals, zero, labels, model::NiceChartScale(-half, half));
}

// Fits the framed window into `available`. With a designed client height of 629, a menu 25 high
// and 600 of room, the cut is 629 + 25 − 600 = 54, clamped to between 0 and kMostHeightGivenUp.
// When the cut cannot cover the whole excess, the scroll area shows a scroll bar and the window is
// bounded by the room.
void TForm1::fitInto(const QRect& available)
{
    // Before the native window exists, the margins count as zero. They are kept in m_fittedFrame
    // so that eventFilter fits again once the real margins differ.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_fittedFrame = frame;
    const QSize room = available.size().shrunkBy(frame);
    // The menu bar sits above the client area: the window grows by it, or the tables give up rows for it.
    const int menuHeight = menuBar()->sizeHint().height();
    shortenClientArea(std::clamp(m_designedClientHeight + menuHeight - room.height(), 0, kMostHeightGivenUp));
    QSize size = ClientArea->size() + QSize(0, menuHeight);
    // A scroll bar along one side takes room from the other: that side grows by it where it can.
    const int scrollBar =
        centralWidget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, centralWidget());
    // A vertical scroll bar takes width, and a horizontal one takes height; each is checked
    // against the room it would need.
    if (size.height() > room.height())
        size.rwidth() += scrollBar;
    if (size.width() > room.width())
        size.rheight() += scrollBar;
    setFixedSize(size.boundedTo(room));
}

// With a band of 61 below the pages, a cut of 54 shrinks only Panel2 and leaves the pages whole. A
// cut of 100 also takes 100 − 61 = 39 from the pages and from each of their children. Panel2
// always loses the full cut, and Panel1 moves up by it.
void TForm1::shortenClientArea(int cut)
{
    // The empty band below the pages goes first; then the pages' tables and charts lose rows.
    const int pageCut = std::max(0, cut - m_bandBelowPage);
    ClientArea->setFixedSize(ClientArea->width(), m_designedClientHeight - cut);
    Panel1->move(Panel1->x(), m_designedResultsTop - cut);
    for (const auto& [widget, height] : m_designedHeights)
        widget->resize(widget->width(), height - (widget == Panel2 ? cut : pageCut));
}

// Spontaneous show events come from the window system, as when a minimised window is restored; the
// window is set up and fitted only for a show the program asks for.
void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow()
{
    // The filter watches the native window for the Expose event that eventFilter uses to refit.
    windowHandle()->installEventFilter(this);
    model::SetTableHeaders(m_book);
    fitInto(screen()->availableGeometry());
    CentreOnScreen(*this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A window manager tells the frame's size only once it has framed the shown window, before the window is
    // first drawn: a window fitted without it is fitted and centred again.
    if (watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->frameMargins() != m_fittedFrame) {
        fitInto(screen()->availableGeometry());
        CentreOnScreen(*this);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // closed is emitted after the base handling, whatever that handling decided about the event.
    QMainWindow::closeEvent(event);
    emit closed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedObservationFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = DroppedObservationFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted before loading, so Qt ends the drag even when the file then fails to
    // load.
    event->acceptProposedAction();
    // Reported here: Qt's drag and drop code must not be unwound.
    Reporting(this, &TForm1::loadObservationFile)(path);
}

void TForm1::LabeledEdit1Change(const QString& text)
{
    // The count goes into the history as an undoable change; the refresh then shows the rows the
    // count rule gives.
    m_history->setCountText(text.toStdString());
    showWorkbook();
}

void TForm1::LabeledEdit1KeyPress(char32_t& key)
{
    ApplyDigitFilter(key);
}

void TForm1::StringGrid1KeyPress(char32_t& key)
{
    ApplyDigitFilter(key);
}

void TForm1::StringGrid1SetEditText(int column, int row, const std::string& text)
{
    m_history->typeCell(column, row, text);
}

void TForm1::StringGrid1Paste(const std::string& text, int column, int row)
{
    // The scope guard refreshes the widgets whether the paste succeeds or throws, so a paste
    // stopped part way is still shown.
    const auto refresh = qScopeGuard([this] { showWorkbook(); });
    m_history->runCommand(QStringLiteral("вставку"),
                          [&] { model::PasteObservations(m_book, column, row, text, DecimalSeparator()); });
}

void TForm1::SpeedButton5Click()
{
    const auto refresh = qScopeGuard([this] { showWorkbook(); });
    m_history->runCommand(QStringLiteral("«Новая»"), [this] { model::NewCommand(m_book); });
}

void TForm1::SpeedButton6Click()
{
    N7Click();
}

void TForm1::N7Click()
{
    // An empty path means the dialog was cancelled; a name that does not exist is also ignored
    // without a message.
    const QString path = file_chooser::ChooseFileToOpen({this, settings::DialogFolder(), kOpenFilter});
    if (path.isEmpty() || !file_names::Exists(path))
        return;
    loadObservationFile(path);
}

void TForm1::loadObservationFile(const QString& path)
{
    // Names of spreadsheet formats are read as tables, and any other name as a text observation
    // file.
    if (model::FormatOfFileName(file_names::Bytes(path)) != model::SpreadsheetFormat::kNone) {
        loadSpreadsheet(path);
        return;
    }
    // The data are cleared only once the file has been read.
    model::ObservationFileReport report(DecimalSeparator());
    // Reading can throw before any command runs, which leaves the workbook unchanged. The report
    // collects what the reader noticed, using the current decimal separator.
    const std::vector<model::ObservationLine> lines =
        model::ReadObservationFile(file_names::Bytes(path), &report);
    {
        const auto refresh = qScopeGuard([this] { showWorkbook(); });
        m_history->runCommand(QStringLiteral("загрузку файла"),
                              [&] { model::LoadObservations(m_book, lines); });
    }
    // Reached only when the file was read and loaded without a throw, so a failed file never
    // enters the recent list.
    RecentFiles->remember(path);
    // Told over the table that shows what loaded.
    const std::string notice = model::LoadNotice(report);
    if (!notice.empty())
        Application::instance()->reportWarning(QString::fromStdString(notice));
}

void TForm1::loadSpreadsheet(const QString& path)
{
    // Read, picked and checked before anything changes: a bad file leaves the data as they were.
    const std::string file = file_names::Bytes(path);
    const model::Spreadsheet book = model::ReadSpreadsheetFile(file, model::FormatOfFileName(file));
    // value_or takes its argument already evaluated, so GuessColumns runs even when a remembered
    // pick exists; the remembered pick wins.
    model::ColumnPick pick = sheet_columns::Remembered(path, book).value_or(model::GuessColumns(book));
    if (model::PickNeedsConfirming(book, pick)) {
        // Cancelling the dialog leaves the data as they were; only a pick confirmed there is
        // remembered for this path.
        const std::optional<model::ColumnPick> chosen = sheet_columns::Choose(this, book, pick);
        if (!chosen)
            return;
        pick = *chosen;
        sheet_columns::Remember(path, pick);
    }
    const model::PickedObservations picked = model::PickObservations(book, pick, DecimalSeparator());
    {
        const auto refresh = qScopeGuard([this] { showWorkbook(); });
        m_history->runCommand(QStringLiteral("загрузку файла"),
                              [&] { model::LoadPickedObservations(m_book, picked); });
    }
    RecentFiles->remember(path);
}

void TForm1::SpeedButton7Click()
{
    const QString path = file_chooser::ChooseFileToSaveAs(
        {this, settings::DialogFolder(), kObservationFileFilter}, {QStringLiteral("txt")});
    if (path.isEmpty())
        return;
    // Writes the observation table exactly as it stands, with no computation first.
    model::WriteObservationFile(file_names::Bytes(path), m_book.observations);
    RecentFiles->remember(path);
}

void TForm1::N5Click()
{
    const auto refresh = qScopeGuard([this] { showWorkbook(); });
    m_history->runCommand(QStringLiteral("«Очистить»"), [this] { model::ClearCommand(m_book); });
}

void TForm1::SpeedButton2Click()
{
    compute();
}

// The guards run in reverse order: the widgets are refreshed first, while the wait cursor is still
// shown, and the cursor is restored after that. Both guards also run when ComputeWithStatistics
// throws.
model::ComputeOutcome TForm1::compute()
{
    // A long table takes a while: the cursor says so until the results are shown.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // What the computation wrote before a failure is shown too.
    const auto refresh = qScopeGuard([this] { showWorkbook(); });
    return model::ComputeWithStatistics(m_book, DecimalSeparator());
}

void TForm1::SpeedButton8Click()
{
    // A page that cannot be found throws here, before anything is opened.
    const QUrl page = MethodPageUrl();
    // Told later when the desktop's opener ends with an error, as it does where no browser is set up.
    shell::OpenUrl(page, [page] {
        Application::instance()->reportError(
            QStringLiteral("Не удалось открыть страницу о методе в браузере. Откройте её сами:\n%1")
                .arg(page.isLocalFile() ? QDir::toNativeSeparators(page.toLocalFile()) : page.toString()));
    });
}

void TForm1::SpeedButton9Click()
{
    close();
}

void TForm1::showForecastWindow()
{
    // The same window is shown and brought forward each time rather than a new one.
    Form4->show();
    Form4->raise();
    Form4->activateWindow();
}

void TForm1::showInstruction()
{
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::showAboutBox()
{
    // Modal: the main window waits until the box is closed.
    AboutBox1->exec();
}

void TForm1::saveChartPicture()
{
    // The picture's format follows from the chosen filter and extension, PNG or SVG.
    const QString path = file_chooser::ChooseFileToSaveAs(
        {this, settings::DialogFolder(), QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)")},
        {QStringLiteral("png"), QStringLiteral("svg")});
    if (path.isEmpty())
        return;
    exporting::SaveChartPicture(Chart1, path);
    settings::FileUsed(path);
}

void TForm1::computeForReport()
{
    // The report holds the results of the observations it shows: they are computed first, as «Вычислить»
    // computes them, so that no earlier data set's formula or chart goes into it.
    const model::ComputeOutcome outcome = compute();
    // An incomplete outcome names the first empty cell. Its row number and trimmed column header
    // go into the message, and nothing is saved.
    if (!outcome.complete())
        throw std::runtime_error(QStringLiteral("Отчёт не сохранён: в строке %1 пуста ячейка «%2». Заполните "
                                                "наблюдения, и отчёт покажет их результаты.")
                                     .arg(outcome.emptyRow)
                                     .arg(QString::fromStdString(outcome.emptyColumn).trimmed())
                                     .toStdString());
}

void TForm1::saveReport()
{
    // Runs before the dialog, so an incomplete table is refused before a path is asked for.
    computeForReport();
    const QString path = file_chooser::ChooseFileToSaveAs(
        {this, settings::DialogFolder(), QStringLiteral("Документ PDF (*.pdf)")}, {QStringLiteral("pdf")});
    if (path.isEmpty())
        return;
    // m_forecast may be empty; the report then gets a null pointer for the forecasts. When
    // WriteReport returns false, only a warning is given and the file is not recorded as used.
    if (!exporting::WriteReport(path, m_book, DecimalSeparator(), Chart1, residualChart,
                                m_forecast ? m_forecast() : nullptr)) {
        Application::instance()->reportWarning(
            QStringLiteral("Сохранение отчёта отменено: файл «%1» не записан.").arg(file_names::Shown(path)));
        return;
    }
    settings::FileUsed(path);
}

void TForm1::saveCalculationSheet()
{
    // Refused before the dialog when there is nothing computed to save.
    const std::string sheet =
        model::CalculationXlsx(m_book, m_forecast ? m_forecast() : nullptr, DecimalSeparator());
    const QString path = file_chooser::ChooseFileToSaveAs(
        {this, settings::DialogFolder(), QStringLiteral("Книга Excel (*.xlsx)")}, {QStringLiteral("xlsx")});
    if (path.isEmpty())
        return;
    // The sheet was built before the dialog, so all that can fail here is writing it to the chosen
    // path.
    model::ReplaceFile(file_names::Bytes(path), sheet);
    settings::FileUsed(path);
}

void TForm1::saveEditableReport()
{
    // Computed and checked as for the PDF report; here the writer's result is not checked, so any
    // failure can only reach the user as a throw.
    computeForReport();
    const QString path = file_chooser::ChooseFileToSaveAs(
        {this, settings::DialogFolder(), QStringLiteral("Документ OpenDocument (*.odt)")},
        {QStringLiteral("odt")});
    if (path.isEmpty())
        return;
    exporting::WriteEditableReport(path, m_book, DecimalSeparator(), Chart1, residualChart,
                                   m_forecast ? m_forecast() : nullptr);
    settings::FileUsed(path);
}
