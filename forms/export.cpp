#include "forms/export.h"

#include "forms/application.h"
#include "forms/file_names.h"
#include "model/file_io.h"
#include "model/report.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>
#include <QWidget>

#include <stdexcept>
#include <string_view>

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

// Runs `write` into memory, then saves what it wrote as the observation
// file is saved: replacing `path` only once complete, through links, never
// replacing a FIFO, a device, a read-only file or one with other hard links.
template <typename Write>
void WriteWhole(const QString& path, Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        Fail(QStringLiteral("Не удалось нарисовать содержимое."), path);
    buffer.close();
    model::ReplaceFile(file_names::Bytes(path),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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

}  // namespace

void SaveChartPicture(QWidget* chart, const QString& path)
{
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        WriteWhole(path, [chart](QBuffer& file) { return Picture(chart).save(&file, "PNG"); });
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
            return false;
        chart->render(&painter);
        return painter.end();
    });
}

void WriteReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                 QWidget* residualChart, const model::Table* forecast)
{
    WriteWhole(path, [&](QBuffer& file) {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // QTextDocument::print() puts its own 2 cm margins inside the page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Производственная функция Кобба-Дугласа"));
        writer.setCreator(ProgramName());

        QTextDocument document;
        LayOutReport(document,
                     model::ReportHtml(book, separator, kChartImage.toStdString(),
                                       kResidualImage.toStdString(), forecast),
                     chart, residualChart);
        document.print(&writer);
        // print() keeps its failures to itself: a report that was written has pages.
        return file.size() > 0;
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
        return writer.write(&document);
    });
}

}  // namespace exporting
