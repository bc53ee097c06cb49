#include "forms/export.h"

#include "forms/application.h"
#include "forms/file_names.h"
#include "model/file_io.h"
#include "model/report.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QScreen>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QUrl>
#include <QWidget>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace exporting {

namespace {

// Pixels of a picture per pixel on screen: sharp on paper and on a dense screen.
constexpr qreal kPictureScale = 3;

const QString kChartImage = QStringLiteral("chart.png");
const QString kResidualImage = QStringLiteral("residuals.png");

[[noreturn]] void Fail(const QString& reason, const QString& path)
{
    throw std::runtime_error(QStringLiteral("%1\nНе удалось записать файл «%2».")
                                 .arg(reason, file_names::Shown(path))
                                 .toStdString());
}

enum class Drawing { kDone, kFailed, kCancelled };

Drawing DrawnIf(bool done)
{
    return done ? Drawing::kDone : Drawing::kFailed;
}

// Runs `write` into memory, then saves what it wrote as the observation
// file is saved: replacing `path` only once complete, through links, never
// replacing a FIFO, a device, a read-only file or one with other hard links.
// A cancelled drawing leaves the file as it was. Returns whether the file was written.
template <typename Write>
bool WriteWhole(const QString& path, Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const Drawing drawing = write(buffer);
    if (drawing == Drawing::kCancelled)
        return false;
    if (drawing == Drawing::kFailed || bytes.isEmpty())
        Fail(QStringLiteral("Не удалось нарисовать содержимое."), path);
    buffer.close();
    model::ReplaceFile(file_names::Bytes(path),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return true;
}

QImage Picture(QWidget* widget)
{
    QImage image(widget->size() * kPictureScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPictureScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget->render(&painter);
    return image;
}

// Gives every picture given only a width the height that keeps its shape:
// the layout works it out, but the OpenDocument writer would take the
// picture's height in pixels instead.
void SetPictureHeights(QTextDocument& document)
{
    QList<std::pair<int, QTextImageFormat>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextImageFormat format = fragment.fragment().charFormat().toImageFormat();
            const QImage image =
                document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (!format.isValid() || format.hasProperty(QTextFormat::ImageHeight) || image.isNull())
                continue;
            format.setHeight(format.width() * image.height() / image.width());
            pictures.append({fragment.fragment().position(), format});
        }
    }
    for (const auto& [position, format] : pictures) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

// Lays out the report's `html` with the pictures of the two charts it names.
void LayOutReport(QTextDocument& document, const std::string& html, QWidget* chart, QWidget* residualChart)
{
    QFont font = chart->font();
    font.setPointSize(9);
    document.setDefaultFont(font);
    document.addResource(QTextDocument::ImageResource, QUrl(kChartImage), Picture(chart));
    document.addResource(QTextDocument::ImageResource, QUrl(kResidualImage), Picture(residualChart));
    document.setHtml(QString::fromStdString(html));
    SetPictureHeights(document);
}

int& ProgressDelay()
{
    static int milliseconds = 500;
    return milliseconds;
}

// Prints the document on the writer's pages with 2 cm margins and the page
// number at the foot, as QTextDocument::print() does, a page at a time so
// that `progress` shows each page and may cancel. Laid out for the writer
// itself: print() would first copy the whole document.
Drawing PrintPages(QTextDocument& document, QPdfWriter& writer, QProgressDialog& progress)
{
    QPainter painter;
    if (!painter.begin(&writer))
        return Drawing::kFailed;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->setPaintDevice(&writer);
    // Margins are in the screen's pixels, which the layout scales to the writer's.
    const qreal screenDpi =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
    const qreal margin = 2 / 2.54 * screenDpi;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(margin);
    document.rootFrame()->setFrameFormat(frame);
    const QSizeF page(writer.width(), writer.height());
    document.setPageSize(page);

    const qreal deviceMargin = margin * writer.logicalDpiY() / screenDpi;
    const QPointF numberAt(page.width() - deviceMargin,
                           page.height() - deviceMargin
                               + QFontMetrics(document.defaultFont(), &writer).ascent()
                               + 5 * writer.logicalDpiY() / 72.0);
    const int pages = document.pageCount();
    progress.setMaximum(pages);
    for (int index = 0; index < pages; ++index) {
        progress.setLabelText(
            QStringLiteral("Сохранение отчёта: страница %1 из %2…").arg(index + 1).arg(pages));
        if (progress.wasCanceled())
            return Drawing::kCancelled;
        if (index > 0)
            writer.newPage();
        const QRectF view(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.setClipping(false);
        painter.setFont(document.defaultFont());
        const QString number = QString::number(index + 1);
        painter.drawText(QPointF(numberAt.x() - painter.fontMetrics().horizontalAdvance(number),
                                 numberAt.y() + view.top()),
                         number);
        painter.restore();
        progress.setValue(index + 1);
    }
    return DrawnIf(painter.end());
}

}  // namespace

void SaveChartPicture(QWidget* chart, const QString& path)
{
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        WriteWhole(path, [chart](QBuffer& file) { return DrawnIf(Picture(chart).save(&file, "PNG")); });
        return;
    }
    WriteWhole(path, [chart](QBuffer& file) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(chart->size());
        generator.setViewBox(chart->rect());
        generator.setTitle(ProgramName());
        QPainter painter;
        if (!painter.begin(&generator))
            return Drawing::kFailed;
        chart->render(&painter);
        return DrawnIf(painter.end());
    });
}

bool WriteReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                 QWidget* residualChart, const model::Table* forecast)
{
    // Shown once the report has taken longer than the delay, the time laying out its text counted.
    QProgressDialog progress(QStringLiteral("Сохранение отчёта…"), QStringLiteral("Отмена"), 0, 1,
                             chart->window());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelay());
    progress.setValue(0);

    QTextDocument document;
    LayOutReport(
        document,
        model::ReportHtml(book, separator, kChartImage.toStdString(), kResidualImage.toStdString(), forecast),
        chart, residualChart);
    return WriteWhole(path, [&](QBuffer& file) {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Производственная функция Кобба-Дугласа"));
        writer.setCreator(ProgramName());
        return PrintPages(document, writer, progress);
    });
}

void WriteEditableReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                         QWidget* residualChart, const model::Table* forecast)
{
    // Built first: a book with nothing computed is refused before anything is written.
    const std::string html = model::EditableReportHtml(book, separator, kChartImage.toStdString(),
                                                       kResidualImage.toStdString(), forecast);
    WriteWhole(path, [&](QBuffer& file) {
        QTextDocument document;
        LayOutReport(document, html, chart, residualChart);
        QTextDocumentWriter writer(&file, "odf");
        return DrawnIf(writer.write(&document));
    });
}

int SetProgressDelay(int milliseconds)
{
    return std::exchange(ProgressDelay(), milliseconds);
}

}  // namespace exporting
